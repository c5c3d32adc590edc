/*
 * Loads Qt's own Chinese translations from Qt's translation folder and installs them on the
 * application.
 */
#include "app/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

std::unique_ptr<QTranslator> installQtTranslations(QCoreApplication& app)
{
    // On a failed load, the unique_ptr deletes the translator before anything is installed.
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt_zh_CN" pulls in the per-module files (qtbase_zh_CN and the rest).
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), "qt", "_", folder)) {
        std::fprintf(stderr, "Qt's Chinese translations are not installed in %s\n", qPrintable(folder));
        return nullptr;
    }
    // The application keeps only this pointer, so the returned unique_ptr must stay alive while
    // the translator is installed.
    app.installTranslator(translator.get());
    return translator;
}
