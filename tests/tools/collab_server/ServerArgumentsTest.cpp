// The server program refuses arguments it cannot use, before it opens any port.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "tools/collab_server/ServerProcess.h"

TEST(ServerArguments, BadArgumentsEndWithStatusTwo)
{
    const std::string program = std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva_collab_server";
    // Each case gives one flag with a value the server must refuse: missing, empty, malformed or
    // out of range. args[0] names that flag in any failure message.
    const std::vector<std::vector<std::string>> cases = {
        {"--address", "localhost"}, {"--address", "127.0.0.1:40000"}, {"--port", "1"}, {"--address"},
        {"--hash-passes", "0"},     {"--accounts-per-hour", "-1"},     {"--min-free-mb", "1x"},
        {"--hash-memory-kb"},       {"--login-failures", ""},           {"--max-package-mb", "0"},
        {"--log-interval-ms", "999"}, {"--pair-within-ms", "0"},        {"--log-kb-per-minute", "0"}};
    for (const auto& args : cases) {
        collab_server::ServerProcess server;
        EXPECT_FALSE(server.start(program, args, 5000, true)) << args[0];
        EXPECT_FALSE(server.running());
        // WEXITSTATUS only means something once WIFEXITED shows a normal exit, so a crash or
        // signal fails here first. Status 2 is the refusal code this test expects.
        ASSERT_TRUE(WIFEXITED(server.earlyExitStatus())) << args[0];
        EXPECT_EQ(WEXITSTATUS(server.earlyExitStatus()), 2) << args[0];
    }
}
