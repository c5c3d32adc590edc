#pragma once

// The working folder of the 3D scene tests: a fresh copy of
// tests/data/scene3d entered as the current folder, with the services the
// scene reads (folder table, configuration, bus, scene port) and message
// boxes answered by the test. One per test executable (the library's
// resource manager is process-wide).

#include "config/ConfigManager.h"
#include "bus/MessageService.h"
#include "folders/folderMag.h"
#include "platform/win/MessageBox.h"
#include "scene3d/ScenePort.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class SceneTestFolder : public ::testing::Environment
{
public:
    static SceneTestFolder*& instance()
    {
        static SceneTestFolder* folder = nullptr;
        return folder;
    }

    void SetUp() override
    {
        instance() = this;
        folder_ = std::make_unique<TempFolder>();
        std::filesystem::copy(NESTIVA_TEST_DATA "/scene3d", folder_->path(), std::filesystem::copy_options::recursive);
        std::filesystem::remove(folder_->file("make_fixture.py"));
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_->path());
        folderMag::Instance().Init(folder_->path(), "folderMag.dat");
        config_ = std::make_unique<ConfigManager>("Main.cfg");
        bus_ = std::make_unique<MessageService>();
        port_ = std::make_unique<ScenePort>();
        win::setMessageBoxFunction([this](const std::string& text, const std::string& caption, int) {
            boxes.push_back(caption + ": " + text);
            if (answers.empty())
                return static_cast<int>(win::IDOK);
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    void TearDown() override
    {
        win::setMessageBoxFunction({});
        port_.reset();
        bus_.reset();
        config_.reset();
        std::filesystem::current_path(previous_);
        folder_.reset();
        instance() = nullptr;
    }

    std::string file(const std::string& name) const { return folder_->file(name); }

    std::vector<std::string> boxes;
    std::deque<int> answers;

private:
    std::unique_ptr<TempFolder> folder_;
    std::filesystem::path previous_;
    std::unique_ptr<ConfigManager> config_;
    std::unique_ptr<MessageService> bus_;
    std::unique_ptr<ScenePort> port_;
};
