/*
 * Hands the message text unchanged to the program's message box function.
 */
#include "house3d/HouseMessage.h"

#include "platform/win/MessageBox.h"

namespace HOUSE3D {

void showHouseMessage(const std::string& text)
{
    win::messageBox(text);
}

} // namespace HOUSE3D
