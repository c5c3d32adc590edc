#pragma once
#include <functional>
#include <string>

// The library's user messages go through one replaceable handler, so the
// program shows them as message boxes and tests answer them without a window.
// Without a handler the text goes to standard error.
using LibraryMessageHandler = std::function<void(const std::string& text, const std::string& caption)>;

void setLibraryMessageHandler(LibraryMessageHandler handler);
void showLibraryMessage(const std::string& text, const std::string& caption);
