/*
 * Creates or empties the log file, noting success; messages are dropped.
 */
#include "cad/Log.h"

namespace VorIRI {

Log::Log(const std::string& fileName)
    : mStream(fileName, std::ios::out | std::ios::trunc), mOpened(mStream.is_open())
{
}

void Log::logMessage(const std::string&) {}

} // namespace VorIRI
