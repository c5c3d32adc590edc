// nestiva: the interior-design program.
//   nestiva [nvsx:RESOURCE]
// Needs an X display (the 3D view embeds a native GL window). Its working
// folder is the per-user folder seeded from the shipped media folder
// ($NESTIVA_MEDIA_DIR, else the source tree's media/).

#include "app/ui/CDomivoApp.h"
#include "app/ui/ProgramParts.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string programPath(const char* argv0)
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0)
        return std::string(buffer, static_cast<std::size_t>(n));
    return argv0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || !*platform) {
        // The 3D view needs X11; under Wayland the X server of the session serves.
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        platform = "xcb";
    }
    const char* display = std::getenv("DISPLAY");
    if (std::string(platform) == "xcb" && (!display || !*display)) {
        std::cerr << "nestiva: no X display (DISPLAY is not set); start it inside a desktop session or under "
                     "xvfb-run.\n";
        return 2;
    }
    if (geteuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX"))
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1); // the browser's sandbox refuses root

    const char* media = std::getenv("NESTIVA_MEDIA_DIR");
    CDomivoApp::staticConstruction(media && *media ? media : NESTIVA_SOURCE_MEDIA);

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings); // only the 3D view is native
    QApplication qt(argc, argv);
    qt.setApplicationDisplayName("Nestiva_(V1.0)");
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);

    int code = 0;
    {
        CDomivoApp app(qt, arguments, programPath(argv[0]));
        installProgramParts(app);
        code = app.InitInstance();
        if (code == CDomivoApp::kGoOn)
            code = qt.exec();
        app.ExitInstance();
    }
    return code;
}
