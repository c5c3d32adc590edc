#pragma once

#include <istream>
#include <string>

namespace Reda {

// Reads a material script line by line. Lines are read whole, whatever their
// length; reading ends cleanly at the end of the input or at a read failure.
class RedaStream {
public:
    explicit RedaStream(std::istream& in) : mIn(in) {}

    // The next line without its line break, trimmed of blanks, tabs and line
    // breaks at both ends when `trim` is set. False when no line is left.
    bool readLine(std::string& line, bool trim);

    // Hands a line that was read back, so the next read returns it again.
    void unread(const std::string& rawLine);

    // `text` without blanks, tabs and line breaks at either end.
    static std::string trim(const std::string& text);

private:
    std::istream& mIn;
    std::string mPending;
    bool mHasPending = false;
};

} // namespace Reda
