#pragma once

// A big library model for the screen tests that transfer one: added with the
// library's add tool (library_add, a dependency of the test program).
#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

// A model of about `megabytes` MB added to the library of `work` with the
// library's add tool: the sofa's mesh and material with a fabric picture of
// noise at full JPEG quality, big enough. Its name, "" when the add failed.
inline std::string addBigModel(const std::filesystem::path& work, const std::filesystem::path& scratch, int megabytes)
{
    namespace fs = std::filesystem;
    const fs::path model = scratch / "big_model";
    fs::create_directories(model);
    const fs::path media = NESTIVA_MEDIA_DIR;
    for (const fs::path& from : {media / "mesh/nestiva_sofa1.mesh", media / "res/nestiva_sofa1.material",
                                 media / "texture/nestiva_sofa1_legs.jpg"})
        fs::copy_file(from, model / from.filename(), fs::copy_options::overwrite_existing);
    std::mt19937 noise(7);
    const auto jpeg = [&](int side) {
        QImage image(side, side, QImage::Format_RGB32);
        for (int y = 0; y < side; ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < side; ++x)
                line[x] = 0xff000000u | (noise() & 0xffffffu);
        }
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        image.save(&out, "JPG", 100);
        return bytes;
    };
    // Noise costs the same bytes per pixel at every size.
    const double perPixel = double(jpeg(512).size()) / (512.0 * 512.0);
    const QByteArray fabric = jpeg(int(std::sqrt(megabytes * 1e6 / perPixel)));
    std::ofstream(model / "nestiva_sofa1_fabric.jpg", std::ios::binary).write(fabric.constData(), fabric.size());
    const std::string add = "'" + std::string(NESTIVA_BINARY_DIR) + "/bin/library_add' '" + work.string() +
                            "' model '" + (model / "nestiva_sofa1.mesh").string() + "' - 24999 大沙发 2>/dev/null";
    FILE* tool = ::popen(add.c_str(), "r");
    if (!tool)
        return {};
    std::string output;
    char buf[256];
    while (std::fgets(buf, sizeof buf, tool))
        output += buf;
    const int status = ::pclose(tool);
    const std::string mark = "added: ";
    const std::size_t at = output.find(mark);
    if (status != 0 || at == std::string::npos)
        return {};
    std::string name = output.substr(at + mark.size());
    name.erase(name.find_last_not_of("\r\n") + 1);
    return name;
}
