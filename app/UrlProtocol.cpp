/*
 * Reads and rewrites the nvsx protocol keys in the registry store, then writes the matching
 * desktop entry.
 */
#include "app/UrlProtocol.h"

#include "platform/win/DesktopEntry.h"
#include "platform/win/MessageBox.h"
#include "platform/win/RegistryStore.h"

namespace UrlProtocol {

std::string registeredFolder(const win::RegistryStore& registry)
{
    std::string folder;
    // A failed read gives "" rather than whatever getValue left in folder.
    if (!registry.getValue("nvsx\\folder", "", folder))
        return std::string();
    return folder;
}

bool registerProtocol(win::RegistryStore& registry, const std::string& startFolder, const std::string& program)
{
    // The deepest keys come first, so each key is removed before the key that holds it. "nvsx"
    // itself goes last.
    for (const char* key : {"nvsx\\folder", "nvsx\\DefaultIcon", "nvsx\\version", "nvsx\\shell\\open\\command",
                            "nvsx\\shell\\open", "nvsx\\shell"}) {
        if (registry.keyExists(key))
            registry.deleteKey(key);
    }
    if (registry.keyExists("nvsx"))
        registry.deleteKey("nvsx");

    // The program path is quoted so that paths with spaces stay one argument in the icon and
    // command values.
    const std::string quotedProgram = "\"" + program + "\"";
    // The chain stops at the first key or value that fails, so a failure can leave only some of
    // them written.
    const bool ok = registry.createKey("nvsx") && registry.setValue("nvsx", "", "URL:nvsx Protocol") &&
                    registry.setValue("nvsx", "URL Protocol", "") &&
                    registry.setValue("nvsx\\folder", "", startFolder) &&
                    registry.setValue("nvsx\\version", "", "0.1") &&
                    registry.setValue("nvsx\\DefaultIcon", "", quotedProgram) &&
                    registry.setValue("nvsx\\shell\\open\\command", "", quotedProgram + "\"%1\"");
    if (!ok) {
        win::messageBox(kFailedText);
        return false;
    }
    // The desktop's side; a desktop without a data folder does not stop start-up.
    win::DesktopEntry::writeUrlHandler("nestiva-nvsx.desktop", "Nestiva", kScheme, program,
                                       startFolder + "/res/nestiva.png", startFolder);
    // The desktop entry's result is not checked, so only registry failures return false.
    return true;
}

} // namespace UrlProtocol
