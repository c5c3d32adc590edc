#pragma once

#include "bake/BakeListener.h"
#include "bake/RayScene.h"
#include "bake/sample/BakeSample.h"

#include <mutex>
#include <string>
#include <vector>

namespace Ogre {
class Entity;
}

namespace bake_test {

/// The headless engine of the whole test program, with the furnished sample
/// room built once.
bake::BakeSample& sample();
/// The ray kernel of the whole bakes: Embree, or the reference loop when
/// NESTIVA_BAKE_TEST_KERNEL=reference (for thread checkers, which do not see
/// into Embree's own threads).
bake::RayScene::Kernel kernel();
/// A folder of its own under the test's temporary folder, ending in '/'.
std::string freshFolder(const std::string& name);
/// An entity over a mesh of the sample meshes' kind, with a unique name.
Ogre::Entity* entityOf(const std::string& meshName);

/// Records every listener call; thread-safe.
class RecordingListener : public bake::BakeListener {
public:
    bool outPutMessage(const std::string& text) override;
    bool outDebugInfo(const std::string&) override { return true; }
    bool addTris(int) override { return true; }
    bool reconstructTris(int n) override;
    bool addLightPoint(int n) override;
    bool processLightPoint(int n) override;

    std::vector<std::string> texts() const;
    long long lightPoints() const;
    long long processed() const;
    long long reconstructed() const;

    /// When set, outPutMessage throws on this text.
    std::string throwOn;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
    long long lightPoints_ = 0;
    long long processed_ = 0;
    long long reconstructed_ = 0;
};

} // namespace bake_test
