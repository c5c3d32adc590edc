#pragma once
// Working folders for the transfer loopback tests: copies of the shipped
// folder that talk to the test server, with or without the model kModel.
#include <filesystem>
#include <string>

#include "tests/support/TestServerAddress.h"
#include "tests/support/WorkingFolderCopy.h"

namespace transferloop {

using workfolder::text;
using workfolder::write;

inline const char* const kModel = "nestiva_sofa1.mesh";

// Takes kModel and everything named after it out of a working folder's library.
inline void dropModel(const std::filesystem::path& to)
{
    workfolder::dropResource(to, "nestiva_sofa1", "<1(1001 nestiva_sofa1.mesh)>");
}

// A copy of the shipped working folder that talks to the test server; without
// `keep` kModel is taken out of its library.
inline void makeWorkingFolder(const std::filesystem::path& to, bool keep)
{
    workfolder::copyWorkingFolder(to, kTestServerIp);
    if (!keep)
        dropModel(to);
}

} // namespace transferloop
