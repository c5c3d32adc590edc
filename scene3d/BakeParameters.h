#pragma once

#include <map>
#include <string>

// The values of the bake dialog, widget-free: defaults, the baker's
// parameter map and the accepted range of every field.
class BakeParameters
{
public:
    // Light-map sizes offered: 2 to the power 4 to 10.
    static constexpr int kSizeCount = 7;
    static constexpr int kDefaultSizeIndex = 3;

    float ambientRed = 0.5f, ambientGreen = 0.5f, ambientBlue = 0.5f;
    int sizeIndex = kDefaultSizeIndex;
    float globalFactor = 4.0f;
    float correctionPixels = 3.0f;
    float radius = 15.0f;
    float obscuranceFactor = 0.1f;
    float hemisphereRadius = 20.0f;
    int circleDivisions = 3;
    int arcDivisions = 3;
    int multiThreaded = 1;

    // Texels of a light-map side for a size index (16 … 1024; out of range clamped).
    static int sizeOfIndex(int index);
    // The map the baker reads ("Width", "MaxD", …, "ThreadCount" "3").
    std::map<std::string, std::string> makeParamMap() const;

    // Ranges of the fields a bake reads unchecked otherwise.
    static bool divisionsOk(double v) { return v >= 0 && v <= 64; }
    static bool radiusOk(double v) { return v > 0; }
    static bool particlesOk(double v) { return v >= 0 && v <= 10000000; }
    static bool bouncesOk(double v) { return v >= 0 && v <= 1000; }
    static bool angleOk(double v) { return v >= 0 && v <= 180; }
    static bool factorOk(double v) { return v >= 0; }
};
