/*
 * Helpers for the document tests: a temporary folder made the working folder for the life of the
 * object, the path of a named test data file, and a fixture that pairs a document with the picture
 * it draws into. The fixture counts how often the picture reports a change and how many pixels
 * have one exact colour.
 */
#pragma once

#include "plan2d/doc/I2DSceneDraw.h"
#include "platform/win_gui/ClientPicture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// A fresh temporary folder made the working folder (the DXF reader writes its
// log there), removed afterwards.
class ScopedWorkingFolder
{
public:
    ScopedWorkingFolder()
    {
        // The old folder is saved first so that the destructor can return to it before removing
        // the temporary one.
        old_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "plan2d-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer it is given, which is why the string's own
        // writable data is passed.
        path_ = mkdtemp(pattern.data());
        std::filesystem::current_path(path_);
    }
    ~ScopedWorkingFolder()
    {
        // The error_code overloads report failures instead of throwing, so the destructor never
        // throws.
        std::error_code ignored;
        std::filesystem::current_path(old_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path old_;
    std::filesystem::path path_;
};

inline std::string fixture(const std::string& name)
{
    // Fixture files are read from the plan2d folder under the folder named by NESTIVA_TEST_DATA.
    return std::string(NESTIVA_TEST_DATA) + "/plan2d/" + name;
}

// A document drawing into a picture of the given size, zoom 1, plan origin at
// the picture's centre.
struct DocFixture
{
    explicit DocFixture(int width = 640, int height = 400) : picture(width, height)
    {
        doc.setWindow(&picture);
        // Panning by half the size puts plan 0,0 in the middle; for 640 by 400 the pan is -320,
        // -200, so at zoom 1 the origin is pixel 320, 200.
        doc.setPan(-width / 2, -height / 2);
        // The hook captures this, so it counts into this fixture's own field.
        picture.setChangedHook([this] { ++changes; });
    }
    PlanPoint pixel(float x, float y) const { return doc.worldToWindow({x, y}); }
    // Every pixel is compared with the exact RGB value, so anti-aliased or blended shades are not
    // counted.
    int countColour(int r, int g, int b) const
    {
        int n = 0;
        const QImage& image = picture.image();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(r, g, b))
                    ++n;
        return n;
    }

    ClientPicture picture;
    I2DSceneDraw doc;
    int changes = 0;
};
