// Qt's own texts follow the program's language once its translations are in.
#include "app/ui/QtTranslations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>

TEST(QtTranslations, StandardButtonsSpeakChinese)
{
    // The translator comes back null when Qt's translation files cannot be loaded; the assert
    // stops the test before English texts are compared.
    auto translator = installQtTranslations(*QCoreApplication::instance());
    ASSERT_NE(translator, nullptr) << "qt6-translations-l10n must be installed (scripts/deps)";
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel |
                         QDialogButtonBox::Save);
    // The '&' mnemonic markers are stripped from Yes and No before comparing; Cancel is compared
    // as is.
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove('&'), QString::fromUtf8("是(Y)"));
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text().remove('&'), QString::fromUtf8("否(N)"));
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("取消"));
    // Removing the translator puts the shared application back on Qt's default texts for later
    // tests.
    QCoreApplication::removeTranslator(translator.get());
}
