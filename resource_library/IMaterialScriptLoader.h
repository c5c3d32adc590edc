#pragma once
#include <string>

// Loads a material script that a package brought into the 3D engine, so the
// models using it show at once. The engine side implements it; without one
// the library only files the script.
class IMaterialScriptLoader {
public:
    virtual ~IMaterialScriptLoader() = default;
    virtual void loadMaterialScript(const std::string& fileName) = 0;
};
