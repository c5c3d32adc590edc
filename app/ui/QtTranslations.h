#pragma once

#include <memory>

class QCoreApplication;
class QTranslator;

// Qt's own texts (standard buttons, file, page set-up and print dialogs) in
// Chinese, as the program's own: loads Qt's zh_CN translations from Qt's
// translation folder and installs them. Null when they are not installed;
// the texts then stay English. Keep the translator while it is installed.
std::unique_ptr<QTranslator> installQtTranslations(QCoreApplication& app);
