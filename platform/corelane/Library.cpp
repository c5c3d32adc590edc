/*
 * Loads a shared library by trying candidate paths in turn. candidates() keeps a name containing
 * '/' as it is. For other names it makes file names and places them beside the program, then in
 * ../lib, then bare for the loader's search path. The constructor stops at the first successful
 * dlopen and otherwise gathers every failure message, joined by "; ".
 */
#include "platform/corelane/Library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace yake {
namespace base {
namespace {

std::string programFolder()
{
    char buf[PATH_MAX];
    // readlink does not add a terminator, so the string is built from n. On failure the folder is
    // empty and only the loader's search path is tried.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return std::string();
    const std::string exe(buf, static_cast<std::size_t>(n));
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

} // namespace

std::vector<std::string> Library::candidates(const std::string& name)
{
    if (name.empty())
        return {};
    if (name.find('/') != std::string::npos)
        return {name};
    std::vector<std::string> files;
    // "WrapOgre" yields, in order, libWrapOgre.so and WrapOgre.so in the program's folder, then in
    // its ../lib, then both bare, and last "WrapOgre" itself.
    if (name.find(".so") != std::string::npos) {
        files.push_back(name);
    } else {
        files.push_back("lib" + name + ".so");
        files.push_back(name + ".so");
    }
    std::vector<std::string> out;
    const std::string here = programFolder();
    if (!here.empty()) {
        for (const auto& f : files)
            out.push_back(here + "/" + f);
        for (const auto& f : files)
            out.push_back(here + "/../lib/" + f);
    }
    for (const auto& f : files)
        out.push_back(f);
    if (name.find(".so") == std::string::npos)
        out.push_back(name);
    return out;
}

Library::Library(const std::string& name) : mName(name)
{
    for (const auto& path : candidates(name)) {
        // A candidate path that does not exist is skipped without adding to the error, so mError
        // lists only real load failures. Bare names always go to dlopen.
        if (path.find('/') != std::string::npos && ::access(path.c_str(), F_OK) != 0)
            continue;
        // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than
        // at a later call.
        mHandle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (mHandle) {
            mPath = path;
            mError.clear();
            return;
        }
        const char* err = ::dlerror();
        mError += (mError.empty() ? "" : "; ") + std::string(err ? err : path + ": cannot be loaded");
    }
    // This is reached when no candidate existed, or when name was empty.
    if (mError.empty())
        mError = "library '" + name + "' not found";
}

Library::~Library()
{
    if (mHandle)
        ::dlclose(mHandle);
}

void* Library::getSymbol(const std::string& symbol) const
{
    if (!mHandle)
        return nullptr;
    ::dlerror();
    // dlerror was cleared just before, so a message read after a failed lookup belongs to this
    // lookup.
    void* p = ::dlsym(mHandle, symbol.c_str());
    if (!p) {
        const char* err = ::dlerror();
        mError = err ? err : "symbol '" + symbol + "' not found";
    }
    return p;
}

} // namespace base
} // namespace yake
