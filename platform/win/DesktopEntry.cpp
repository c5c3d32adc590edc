/*
 * Registers a program as the handler for a URL scheme in two steps. It writes a desktop entry into
 * the user's applications folder, then edits mimeapps.list so that its Default Applications
 * section names that entry for x-scheme-handler/<scheme>. The second file is written only if the
 * first succeeded.
 */
#include "platform/win/DesktopEntry.h"

#include "platform/win/AtomicFile.h"

#include "platform/win/UserFolders.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace win {

namespace {

// Parent folders are created first, since the temporary file cannot be made in a missing folder.
// Errors from that step are ignored and show up as a failed write, and the writer's error text is
// dropped.
bool writeAtomically(const std::string& path, const std::string& text)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string error;
    return writeFileAtomically(path, text, error);
}

// Exec arguments: quotes around the program, with '"', '`', '$' and '\' escaped.
std::string quoteExec(const std::string& s)
{
    // For example, /opt/a$b becomes "/opt/a\$b", so the dollar sign is read literally on the Exec
    // line.
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::string DesktopEntry::applicationsFolder()
{
    return userFolder("XDG_DATA_HOME", "/.local/share") + "/applications";
}

std::string DesktopEntry::mimeAppsPath()
{
    return userFolder("XDG_CONFIG_HOME", "/.config") + "/mimeapps.list";
}

bool DesktopEntry::writeUrlHandler(const std::string& fileName, const std::string& name, const std::string& scheme,
                                   const std::string& program, const std::string& icon, const std::string& folder)
{
    const std::string mime = "x-scheme-handler/" + scheme;
    std::ostringstream entry;
    entry << "[Desktop Entry]\n"
          << "Type=Application\n"
          << "Name=" << name << "\n"
          << "Exec=" << quoteExec(program) << " %u\n"
          << "Icon=" << icon << "\n"
          << "Path=" << folder << "\n"
          << "Terminal=false\n"
          << "NoDisplay=true\n"
          << "MimeType=" << mime << ";\n";
    if (!writeAtomically(applicationsFolder() + "/" + fileName, entry.str()))
        return false;

    // mimeapps.list: replace or add the handler's line in [Default Applications],
    // keeping every other line as it was.
    std::vector<std::string> lines;
    {
        // A missing or unreadable mimeapps.list reads as no lines, and the file is then built from
        // nothing.
        std::ifstream in(mimeAppsPath());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    const std::string section = "[Default Applications]";
    const std::string wanted = mime + "=" + fileName;
    bool inSection = false, done = false;
    std::vector<std::string> out;
    // An existing line for this scheme inside the section is replaced by the wanted line at its
    // first occurrence, and later duplicates are dropped. If the section ends without one, the
    // wanted line goes just before the next header.
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] == '[') {
            if (inSection && !done) {
                out.push_back(wanted);
                done = true;
            }
            inSection = line == section;
        } else if (inSection && line.compare(0, mime.size() + 1, mime + "=") == 0) {
            if (!done)
                out.push_back(wanted);
            done = true;
            continue;
        }
        out.push_back(line);
    }
    // When the file ended inside the section, the line is appended there. Otherwise a new section
    // header is added at the end first.
    if (!done) {
        if (!inSection)
            out.push_back(section);
        out.push_back(wanted);
    }
    std::string text;
    for (const std::string& line : out)
        text += line + "\n";
    return writeAtomically(mimeAppsPath(), text);
}

} // namespace win
