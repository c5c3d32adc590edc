#pragma once

// The loopback address the tests' collaboration servers listen on and their
// clients connect to: not 127.0.0.1, where a user's own server may be
// listening on the same fixed ports, so the suite runs beside it.
inline constexpr const char* kTestServerIp = "127.0.0.2";
