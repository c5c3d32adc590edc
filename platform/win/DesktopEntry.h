#pragma once

#include <string>

namespace win {

// The URL protocol as the desktop knows it: an XDG desktop entry whose
// MimeType is the protocol's x-scheme-handler, made the default handler in the
// user's mimeapps.list.
struct DesktopEntry
{
    // $XDG_DATA_HOME/applications (else ~/.local/share/applications).
    static std::string applicationsFolder();
    // $XDG_CONFIG_HOME/mimeapps.list (else ~/.config/mimeapps.list).
    static std::string mimeAppsPath();

    // Writes "<fileName>" under the applications folder: a Name, Exec
    // ("<program>" %u, so the URL arrives bare), Icon, Path (the working
    // folder) and MimeType=x-scheme-handler/<scheme>; then makes it the
    // default for that handler. False when a file cannot be written.
    static bool writeUrlHandler(const std::string& fileName, const std::string& name, const std::string& scheme,
                                const std::string& program, const std::string& icon, const std::string& folder);
};

} // namespace win
