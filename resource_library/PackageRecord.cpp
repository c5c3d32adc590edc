#include "resource_library/PackageRecord.h"

#include "resource_library/LibraryFolders.h"
#include "resource_library/add/AddJournal.h"

#include <filesystem>
#include <system_error>

namespace PackageRecord {

namespace {

AddJournal& record()
{
    static AddJournal journal;
    return journal;
}

// The description folder the record lies in.
std::string& recordFolder()
{
    static std::string folder;
    return folder;
}

}  // namespace

AddJournal* open(std::string& error)
{
    // A library in another working folder keeps a record of its own.
    const std::string folder = LibraryFolders::folder("resourcexml");
    std::error_code ec;
    const std::string where = std::filesystem::absolute(folder.empty() ? "." : folder, ec).string();
    if (record().isOpen() && recordFolder() == where)
        return &record();
    if (!record().open(folder, error))
        return nullptr;
    recordFolder() = where;
    return &record();
}

bool isOpen()
{
    return record().isOpen();
}

void close()
{
    record().close();
}

void leave()
{
    record().leave();
}

}  // namespace PackageRecord
