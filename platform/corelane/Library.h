#pragma once

#include <string>
#include <vector>

namespace yake {
namespace base {

// A shared library loaded by name for the life of the object (dlopen/dlclose).
// A bare name such as "WrapOgre" is looked for as lib<name>.so and <name>.so,
// first beside the running program and in ../lib from it, then on the
// loader's own search path; a name with '/' is loaded as given.
class Library
{
public:
    explicit Library(const std::string& name);
    ~Library();

    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool isLoaded() const { return mHandle != nullptr; }
    // The address of an exported symbol; null when not loaded or not found.
    void* getSymbol(const std::string& symbol) const;
    const std::string& getName() const { return mName; }
    // The file that was loaded; empty when nothing was.
    const std::string& getPath() const { return mPath; }
    // Why loading failed (every candidate tried), or why the last lookup failed.
    const std::string& getError() const { return mError; }

    // The files tried for name, in order.
    static std::vector<std::string> candidates(const std::string& name);

private:
    std::string mName;
    std::string mPath;
    mutable std::string mError;
    void* mHandle = nullptr;
};

} // namespace base
} // namespace yake
