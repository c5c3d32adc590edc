#include "app/StartResource.h"

#include "platform/corelane/logger.h"

#include <cctype>

namespace {

const char* const kScheme = "nvsx:";

void ignored(const std::string& commandLine)
{
    yake::logging::logger::instance().log(yake::logging::level_warning, "Nestiva",
                                          "command line ignored, no resource in it: '" + commandLine + "'");
}

std::string trimmed(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

} // namespace

std::string resourceFromCommandLine(const std::string& commandLine)
{
    std::string text = trimmed(commandLine);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    const std::size_t n = std::char_traits<char>::length(kScheme);
    bool schemeOk = text.size() > n;
    for (std::size_t i = 0; schemeOk && i < n; ++i)
        schemeOk = std::tolower(static_cast<unsigned char>(text[i])) == kScheme[i];
    // A quote left inside means a malformed line (an unbalanced or doubled URL).
    if (!schemeOk || text.find('"') != std::string::npos) {
        ignored(commandLine);
        return std::string();
    }
    return text.substr(n);
}

std::string resourceFromHandOver(const std::string& commandLine)
{
    std::string name = resourceFromCommandLine(commandLine);
    // A desktop or browser may end the URL with '/'; that is no part of the name.
    // (Names ending in digits or in non-ASCII letters keep them.)
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    if (name.empty() && !commandLine.empty())
        ignored(commandLine);
    return name;
}
