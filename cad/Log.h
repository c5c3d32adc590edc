#pragma once
// The library's log file: created (empty) when a drawing is loaded; messages
// are not written.

#include <fstream>
#include <string>

namespace VorIRI {

class Log {
public:
    explicit Log(const std::string& fileName);
    void logMessage(const std::string& message);
    bool isOpen() const { return mOpened; }

private:
    std::ofstream mStream;
    bool mOpened = false;
};

} // namespace VorIRI
