#pragma once

// The one way engine tests start OGRE: headless (no render system, default
// hardware buffers, textures and programs), once per test executable, owned
// by a test environment and shut down after the last test. Include it in one
// source file of an executable and link house3d_ogre; the tests then borrow
// the running engine.
#include "house3d/ogre/OgreEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class HeadlessOgre : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string error;
        engine_ = HOUSE3D::OgreEngine::startHeadless("headless_ogre_test.log", error);
        ASSERT_TRUE(engine_) << "OGRE does not start headless: " << error;
    }
    void TearDown() override { engine_.reset(); }

    /// The running engine, for what the tests hand it to.
    static HOUSE3D::OgreEngine& engine() { return *engine_; }

private:
    inline static std::unique_ptr<HOUSE3D::OgreEngine> engine_;
};

// Registered before main runs the tests; gtest owns the environment.
inline ::testing::Environment* const headlessOgreEnvironment =
    ::testing::AddGlobalTestEnvironment(new HeadlessOgre);
