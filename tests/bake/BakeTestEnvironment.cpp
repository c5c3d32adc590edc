/*
 * Builds the shared fixtures for the bake tests. The sample scene is built lazily on first use,
 * kept for the whole run and freed by a gtest global environment at teardown. The ray kernel is
 * chosen from an environment variable. Helpers give unique temporary folders and uniquely named
 * entities, and entityOf calls sample() itself. RecordingListener guards every member that touches
 * recorded state with the one mutex, so bake threads can report while a test reads the totals.
 */
#include "tests/bake/BakeTestEnvironment.h"

#include "tests/support/HeadlessOgre.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdlib>
#include <stdexcept>

namespace bake_test {

namespace {

// Created by the first sample() call and deleted only in TearDown, so one scene serves every test.
bake::BakeSample* theSample = nullptr;

class Environment : public ::testing::Environment {
public:
    void TearDown() override
    {
        delete theSample;
        theSample = nullptr;
    }
};

// Registering during static initialisation hands the Environment to gtest. The stored pointer
// exists only to make the call run.
const ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace

bake::BakeSample& sample()
{
    if (!theSample) {
        // Built once; later calls return the same scene, so tests share its state.
        theSample = new bake::BakeSample(HeadlessOgre::engine());
        theSample->build(1);
    }
    return *theSample;
}

bake::RayScene::Kernel kernel()
{
    const char* k = std::getenv("NESTIVA_BAKE_TEST_KERNEL");
    // An unset variable, or any value other than exactly "reference", selects Embree.
    return k && std::string(k) == "reference" ? bake::RayScene::Kernel::Reference : bake::RayScene::Kernel::Embree;
}

std::string freshFolder(const std::string& name)
{
    const boost::filesystem::path p =
        boost::filesystem::temp_directory_path() / "nestiva_bake_tests" / boost::filesystem::unique_path(name + "-%%%%%%");
    boost::filesystem::create_directories(p);
    return p.string() + "/";
}

Ogre::Entity* entityOf(const std::string& meshName)
{
    // A plain static, not guarded by the listener's mutex, giving test-entity-0, test-entity-1 and
    // so on.
    static int counter = 0;
    return sample().sceneManager()->createEntity("test-entity-" + std::to_string(counter++), meshName);
}

bool RecordingListener::outPutMessage(const std::string& text)
{
    {
        // The text is stored before the injected throw, so a failing message still shows up in
        // texts().
        std::lock_guard<std::mutex> lock(mutex_);
        texts_.push_back(text);
    }
    // An empty throwOn turns injection off, so no message throws, not even an empty one.
    if (!throwOn.empty() && text == throwOn)
        throw std::runtime_error("injected failure");
    return true;
}

bool RecordingListener::reconstructTris(int n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    reconstructed_ += n;
    return true;
}

bool RecordingListener::addLightPoint(int n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    lightPoints_ += n;
    return true;
}

bool RecordingListener::processLightPoint(int n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    processed_ += n;
    return true;
}

std::vector<std::string> RecordingListener::texts() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy taken under the lock, so callers can iterate it while bake threads keep
    // appending.
    return texts_;
}

long long RecordingListener::lightPoints() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lightPoints_;
}

long long RecordingListener::processed() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return processed_;
}

long long RecordingListener::reconstructed() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return reconstructed_;
}

} // namespace bake_test
