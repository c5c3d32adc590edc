#pragma once

#include <string>

namespace sample_catalogue {
struct Model;
}
class ResourceMag;

// Writes the sample library into a working folder: every file under its
// fixed name "nestiva_" slug, described, registered and filed as an imported
// package would be. Runs in the working folder (it changes the current
// directory there, as the program does).
class SampleLibraryWriter
{
public:
    explicit SampleLibraryWriter(std::string workFolder);

    bool run(std::string& error);

    int models() const { return models_; }
    int wallpapers() const { return wallpapers_; }
    int floors() const { return floors_; }
    int plans() const { return plans_; }

    // The folder a user would add a model from: mesh, material script,
    // textures and a 200 × 200 preview, all named after the slug.
    static bool writeModelFolder(const std::string& slug, const std::string& folder, std::string& error);

private:
    bool prepare(std::string& error);
    bool addModel(ResourceMag& mag, const sample_catalogue::Model& model, std::string& error);
    bool addPictures(ResourceMag& mag, std::string& error);
    bool addFlat(ResourceMag& mag, std::string& error);
    bool registerResource(ResourceMag& mag, const std::string& name, const std::string& desc, int folder,
                          std::string& error);

    std::string work_;
    int models_ = 0, wallpapers_ = 0, floors_ = 0, plans_ = 0;
};
