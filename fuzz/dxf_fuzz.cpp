// DXF drawings: any bytes go the whole way a user's file goes, read by the
// engine (odd-sized inputs with the ENTITIES section in parallel stretches),
// converted into the model, fitted, placed with the plan's mapping and
// drawn into a picture, without a crash, a hang or a leak. The bytes
// reach the reader as a memory file: nothing is written to disk but the
// reader's empty "dxf.log" in the folder the target runs in.

#include "cad/Entity.h"
#include "cad/QPainterCanvas.h"
#include "cad/View.h"
#include "cad/dxf/DrawingStore.h"

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// One memory file for the whole run, refilled for every input.
int memoryFile()
{
    static const int fd = [] {
        const int f = memfd_create("dxf_fuzz", MFD_CLOEXEC);
        if (f < 0)
            std::abort();
        return f;
    }();
    return fd;
}

bool fill(int fd, const std::uint8_t* data, std::size_t size)
{
    if (ftruncate(fd, 0) != 0)
        return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = memoryFile();
    if (!fill(fd, data, size))
        return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    // Inputs of odd size also go through the parallel reading of ENTITIES,
    // in stretches far smaller than a real load takes.
    CADIO::detail::setEntityChunkForTests(size % 2 ? 48 : 0);

    // The plan's mapping at zoom 1.2, panned, in a small window.
    VorIRI::Entity::setWorldTowindowFun([](double& x, double& y) {
        x = 32 + (x * 62.5 - 40 - 32) * 1.2;
        y = 32 + (y * 62.5 + 25 - 32) * 1.2;
    });
    {
        VorIRI::View view(path);
        if (view.initView(100, 100, 0.64, -0.4)) {
            view.setActualScale(62.5 * 1.2);
            QImage image(64, 64, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            VorIRI::QPainterCanvas canvas(painter);
            view.draw(canvas);
        }
    }
    VorIRI::Entity::setWorldTowindowFun({});
    return 0;
}
