#pragma once

// Golden pictures compared with a small tolerance: a pixel differs only when
// no pixel of the golden picture within one pixel of it has every channel
// within `channelTolerance`, so anti-aliased text that shifts by a pixel
// passes and a missing or moved line does not. Set NESTIVA_UPDATE_GOLDEN=1 to
// write the pictures instead.

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

inline std::string goldenPath(const std::string& name)
{
    return std::string(NESTIVA_TEST_DATA) + "/plan2d/" + name + ".png";
}

inline int differingPixels(const QImage& actual, const QImage& golden, int channelTolerance)
{
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage g = golden.convertToFormat(QImage::Format_RGB32);
    auto close = [&](QRgb p, QRgb q) {
        return std::abs(qRed(p) - qRed(q)) <= channelTolerance &&
               std::abs(qGreen(p) - qGreen(q)) <= channelTolerance &&
               std::abs(qBlue(p) - qBlue(q)) <= channelTolerance;
    };
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            bool matched = false;
            for (int dy = -1; dy <= 1 && !matched; ++dy)
                for (int dx = -1; dx <= 1 && !matched; ++dx) {
                    const int gx = x + dx, gy = y + dy;
                    if (gx >= 0 && gy >= 0 && gx < g.width() && gy < g.height())
                        matched = close(p, g.pixel(gx, gy));
                }
            if (!matched)
                ++count;
        }
    return count;
}

// Checks the picture against the golden one; on failure the picture is
// written next to the build for a look.
inline void expectMatchesGolden(const QImage& actual, const std::string& name,
                                int allowedPixels = 40, int channelTolerance = 48)
{
    const std::string path = goldenPath(name);
    if (std::getenv("NESTIVA_UPDATE_GOLDEN")) {
        ASSERT_TRUE(actual.save(QString::fromStdString(path), "PNG"));
        return;
    }
    const QImage golden(QString::fromStdString(path));
    ASSERT_FALSE(golden.isNull()) << "no golden picture " << path;
    ASSERT_EQ(actual.size(), golden.size());
    const int both = std::max(differingPixels(actual, golden, channelTolerance),
                              differingPixels(golden, actual, channelTolerance));
    if (both > allowedPixels) {
        const std::string out = std::string(NESTIVA_BINARY_DIR) + "/" + name + ".actual.png";
        actual.save(QString::fromStdString(out), "PNG");
        ADD_FAILURE() << name << ": " << both << " pixels differ (allowed " << allowedPixels
                      << "); picture written to " << out;
    }
}
