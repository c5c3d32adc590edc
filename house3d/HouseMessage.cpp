#include "house3d/HouseMessage.h"

#include "house3d/IHouseMeshBackend.h"

#include <iostream>

namespace HOUSE3D {

namespace {

std::function<void(const std::string&)>& handler()
{
    static std::function<void(const std::string&)> h;
    return h;
}

IHouseMeshBackend*& backend()
{
    static IHouseMeshBackend* b = nullptr;
    return b;
}

} // namespace

void showHouseMessage(const std::string& text)
{
    if (handler())
        handler()(text);
    else
        std::cerr << text << '\n';
}

void setHouseMessageHandler(std::function<void(const std::string&)> h)
{
    handler() = std::move(h);
}

void setHouseMeshBackend(IHouseMeshBackend* b)
{
    backend() = b;
}

IHouseMeshBackend* houseMeshBackend()
{
    return backend();
}

} // namespace HOUSE3D
