#pragma once

#include <string>

// The resource name in a command line handed to the program by its URL
// protocol. Two forms arrive: the quoted URL of a command entry
// ("\"nvsx:name\"") and the bare URL a desktop handler passes (nvsx:name).
// The name is the text after "nvsx:" (the scheme is matched without regard to
// case); a line that holds no such URL, or no name after it, gives "" and a
// log line.
std::string resourceFromCommandLine(const std::string& commandLine);

// A hand-over from a second instance: the same, then trailing '/' are removed
// (a name "chair/" arrives as "chair").
std::string resourceFromHandOver(const std::string& commandLine);
