#pragma once

// Puts a comma-decimal locale in force (C and C++ global locales) for the life
// of the object, so a test can show that files are written and read in the C
// locale whatever the user's locale is. scripts/deps generates de_DE.UTF-8;
// where no such locale exists, active() is false and the test should skip.

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

class ScopedCommaLocale {
public:
    ScopedCommaLocale()
        : mOldC(std::setlocale(LC_ALL, nullptr)), mOldCpp(std::locale())
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
            if (!std::setlocale(LC_ALL, name))
                continue;
            try {
                std::locale::global(std::locale(name));
            } catch (const std::runtime_error&) {
                // The C locale alone is in force; that is what printf/strtod see.
            }
            std::setlocale(LC_ALL, name); // std::locale::global resets the C locale too
            mActive = std::string(std::localeconv()->decimal_point) == ",";
            return;
        }
    }
    ~ScopedCommaLocale()
    {
        std::locale::global(mOldCpp);
        std::setlocale(LC_ALL, mOldC.c_str());
    }
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    bool active() const { return mActive; }

private:
    std::string mOldC;
    std::locale mOldCpp;
    bool mActive = false;
};
