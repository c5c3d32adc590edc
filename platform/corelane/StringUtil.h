#pragma once

#include "platform/corelane/Color.h"
#include "platform/corelane/Vector3.h"
#include "platform/corelane/Vector4.h"

#include <string>

namespace yake {

// Text helpers for configuration and file values. Numbers are read in the C
// format whatever the process's locale (a decimal comma never breaks a file).
class StringUtil
{
public:
    // s without leading and trailing blanks (space, tab, CR, LF, VT, FF).
    static std::string trim(const std::string& s);

    // One number, blanks around it allowed; defaultValue for anything else.
    static math::Real parseReal(const std::string& s, math::Real defaultValue = 0);

    // Three numbers separated by blanks; defaultValue unless exactly three parse.
    static math::Vector3 parseVector3(const std::string& s,
                                      const math::Vector3& defaultValue = math::Vector3::ZERO);

    // Four numbers separated by blanks; defaultValue unless exactly four parse.
    static math::Vector4 parseVector4(const std::string& s, const math::Vector4& defaultValue = math::Vector4());

    // "r g b" or "r g b a" (alpha 1 when absent); defaultValue for anything else.
    static math::Color parseColor(const std::string& s,
                                  const math::Color& defaultValue = math::Color(0, 0, 0, 1));
};

} // namespace yake
