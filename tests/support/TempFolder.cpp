/*
 * Creates a uniquely named folder under the system temp folder with mkdtemp and removes it
 * recursively on destruction. It also reads or writes whole files as raw bytes.
 */
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "nestiva-test-XXXXXX").string();
    // mkdtemp fills in the trailing XXXXXX in place, so the buffer must be writable; the filled-in
    // name is what mPath keeps.
    if (!mkdtemp(&pattern[0]))
        throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
}

TempFolder::~TempFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
}

std::string TempFolder::write(const std::string& name, const std::string& content) const
{
    writeWholeFile(file(name), content);
    return file(name);
}

std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeWholeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}
