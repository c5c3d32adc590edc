/*
 * Forwards library messages and their caption unchanged to win::messageBox.
 */
#include "resource_library/LibraryMessage.h"

#include "platform/win/MessageBox.h"

void showLibraryMessage(const std::string& text, const std::string& caption)
{
    win::messageBox(text, caption);
}
