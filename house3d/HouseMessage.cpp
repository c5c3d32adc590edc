#include "house3d/HouseMessage.h"

#include "house3d/IHouseMeshBackend.h"

#include "platform/win/MessageBox.h"

namespace HOUSE3D {

namespace {

IHouseMeshBackend*& backend()
{
    static IHouseMeshBackend* b = nullptr;
    return b;
}

} // namespace

void showHouseMessage(const std::string& text)
{
    win::messageBox(text);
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
