#pragma once

#include "collab/ITransferLibrary.h"

class ResourceMag;

namespace collab {

/// The transfer service's view of the program's library (ResourceMag, the
/// folder table's "compressResource" folder, export packages). Without a
/// manager given, the process-wide one is taken at its first use.
class ResourceMagTransferLibrary : public ITransferLibrary {
public:
    explicit ResourceMagTransferLibrary(ResourceMag* mag = nullptr) : given_(mag) {}

    bool hasResource(const std::string& name) override;
    int kindOf(const std::string& name) override;
    std::string caption(const std::string& name) override;
    FileList fileList(const std::string& name) override;
    bool findResourceFolder(const std::string& name, int& category, int& subFolder) override;
    void refile(const std::string& name) override;
    int packageFolderId() override;
    std::string packageFolder() override;
    bool writePackage(const std::string& name, const std::string& path, bool sceneEntries) override;
    bool readPackage(const std::string& path) override;

private:
    ResourceMag& mag();

    ResourceMag* given_;
};

} // namespace collab
