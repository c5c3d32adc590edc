/*
 * Reads a stream line by line with one line of push-back: unread stores a line that the next
 * readLine returns instead of reading, handled like a fresh line.
 */
#include "import/RedaStream.h"

namespace Reda {

namespace {
const char* const kWhite = " \t\r\n";
}

std::string RedaStream::trim(const std::string& text)
{
    const std::size_t b = text.find_first_not_of(kWhite);
    if (b == std::string::npos)
        return std::string();
    const std::size_t e = text.find_last_not_of(kWhite);
    return text.substr(b, e - b + 1);
}

bool RedaStream::readLine(std::string& line, bool trimLine)
{
    if (mHasPending) {
        line = mPending;
        mHasPending = false;
    } else if (!std::getline(mIn, line)) {
        return false;
    }
    if (trimLine)
        line = trim(line);
    else if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

void RedaStream::unread(const std::string& rawLine)
{
    mPending = rawLine;
    mHasPending = true;
}

} // namespace Reda
