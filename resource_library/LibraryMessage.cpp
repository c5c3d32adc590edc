#include "resource_library/LibraryMessage.h"

#include <cstdio>

namespace {
LibraryMessageHandler& handler()
{
    static LibraryMessageHandler h;
    return h;
}
}  // namespace

void setLibraryMessageHandler(LibraryMessageHandler h)
{
    handler() = std::move(h);
}

void showLibraryMessage(const std::string& text, const std::string& caption)
{
    if (handler())
        handler()(text, caption);
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}
