#pragma once
#include <string>

// The library's user messages go through the program's one message box
// function (win::messageBox): a box in the program, standard error without
// one, answered by tests.
void showLibraryMessage(const std::string& text, const std::string& caption);
