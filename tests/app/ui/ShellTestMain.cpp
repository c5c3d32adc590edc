// Window tests run with their own Qt application, user folders in a fresh
// temporary folder and a working folder copied from media/.
#include <gtest/gtest.h>

#include "app/WorkingFolder.h"
#include "tests/support/TestServerAddress.h"

#include <QApplication>
#include <QDir>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    const fs::path root = fs::temp_directory_path() / ("nestiva_shell_" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (const char* sub : {"cache", "runtime", "config", "data", "work"})
        fs::create_directories(root / sub);
    fs::permissions(root / "runtime", fs::perms::owner_all);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("NESTIVA_WORK_DIR", (root / "work").c_str(), 1);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    bool listing = false; // test discovery at build time has no display
    for (int i = 1; i < argc; ++i)
        listing = listing || std::string(argv[i]) == "--gtest_list_tests";
#ifdef NESTIVA_SHELL_ON_DISPLAY
    setenv("QT_QPA_PLATFORM", listing ? "offscreen" : "xcb", 1);
#else
    (void)listing;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
    WorkingFolder::seed((root / "work").string(), NESTIVA_MEDIA_DIR);
    // The program connects to the tests' own server address.
    std::ofstream((root / "work" / "netConnect.cfg").string(), std::ios::trunc)
        << "[Setting]\nIpPort=" << kTestServerIp << "\n";
    WorkingFolder::enter((root / "work").string());

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings); // only the 3D view is native
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    fs::remove_all(root, ec);
    return result;
}
