#pragma once

#include <cstdint>
#include <string>

namespace collab {

/// The registration record: a leading int32 and 19 narrow (UTF-8) strings, in
/// record order. The two reserved strings travel empty.
struct UserRegInfo {
    std::int32_t leading = 0;
    std::string userName;
    std::string password;
    std::string hintQuestion;
    std::string hintAnswer;
    std::string fullName;
    std::string reserved1;
    std::string position;
    std::string email;
    std::string fixedPhone;
    std::string mobilePhone;
    std::string location1;
    std::string location2;
    std::string location3;
    std::string streetAddress;
    std::string postCode;
    std::string companyName;
    std::string industry;
    std::string reserved2;
    std::string companyProfile;
};

} // namespace collab
