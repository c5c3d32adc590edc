/*
 * Sends every message box to the installed function if there is one, else to the default function,
 * else to standard error.
 */
#include "platform/win/MessageBox.h"

#include <cstdio>

namespace win {

namespace {

int stderrMessageBox(const std::string& text, const std::string& caption, int buttons)
{
    if (caption.empty())
        std::fprintf(stderr, "%s\n", text.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    // Without a real box, a yes/no question is answered No and any other box OK.
    return buttons == MB_YESNO ? IDNO : IDOK;
}

// Function-local statics are built on first use, so both handlers exist even for boxes shown
// during static initialisation.
MessageBoxFunction& current()
{
    static MessageBoxFunction f;
    return f;
}

MessageBoxFunction& fallback()
{
    static MessageBoxFunction f;
    return f;
}

} // namespace

int messageBox(const std::string& text, const std::string& caption, int buttons)
{
    if (current())
        return current()(text, caption, buttons);
    if (fallback())
        return fallback()(text, caption, buttons);
    return stderrMessageBox(text, caption, buttons);
}

MessageBoxFunction setMessageBoxFunction(MessageBoxFunction function)
{
    MessageBoxFunction previous = std::move(current());
    current() = std::move(function);
    return previous;
}

void setDefaultMessageBoxFunction(MessageBoxFunction function)
{
    fallback() = std::move(function);
}

} // namespace win
