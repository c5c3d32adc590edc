#pragma once

#include <string>

// Where a too-old client is sent for the new version.
extern const char* const kDownloadPage;

// The message for a refused login; "" for codes that show nothing.
std::string logInFailedText(int code);
// The message for a refused registration.
std::string registerFailedText(int code);

extern const char* const kRegisterOkText;
extern const char* const kNetworkFailedText;
