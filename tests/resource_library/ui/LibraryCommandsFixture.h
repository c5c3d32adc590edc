/*
 * Gives each library-command test a fresh copy of the shipped media as its working directory, with
 * the folder table rooted there. Message boxes are recorded into messages_ as "caption: text" and
 * answered with answer_. Each test gets its own copy of the run's generated model folder at
 * user-model. answerAddDialog installs a dialog runner that picks a category and fills the add
 * dialog. addModel pairs that runner with the panel's add command. TearDown clears the runner,
 * restores the previous message-box function and returns to the old directory.
 */
#pragma once
// The library panel's commands over a copy of the shipped library: a fresh
// working folder with its folder table, a library of it, message boxes
// recorded and answered, a generated model folder to add, and the add
// dialog answered through the dialog runner.
#include "folders/folderMag.h"
#include "platform/tessel/ParseResourceCollection.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/ui/CAddModelDialog.h"
#include "resource_library/ui/CModelTypeChooseDlg.h"
#include "resource_library/ui/CStorageDlg.h"
#include "platform/win_gui/CChooseObject.h"
#include "tests/support/TempFolder.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace librarycommands {

namespace fs = std::filesystem;

// One generated model folder for the run; tests copy it.
inline const std::string& sampleModelFolder()
{
    static TempFolder folder;
    static const std::string path = folder.file("sofa3");
    // The static locals run the generator only once per run; later calls return the same path
    // without regenerating.
    static const bool made =
        std::system((std::string(LIBRARY_GEN) + " --model-folder sofa3 " + path + " >/dev/null 2>&1").c_str()) == 0;
    EXPECT_TRUE(made);
    return path;
}

inline QTreeWidgetItem* findItem(QTreeWidget* tree, const QString& label)
{
    // MatchRecursive also searches child items; if several labels match, the first is taken.
    const auto found = tree->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
    return found.empty() ? nullptr : found.front();
}

class LibraryCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(NESTIVA_MEDIA_DIR, work_.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The old directory is saved before the change so TearDown can restore it; relative names
        // such as folderMag.dat then resolve inside the work folder.
        old_ = fs::current_path();
        fs::current_path(work_.path());
        folderMag::Instance().Init(work_.path(), "folderMag.dat");
        // As in the program before a scene is opened: no document folders.
        Tessel::ParseResourceCollection::setSearchFolders({});
        // answer_ is read when each box appears, so a test can change it before running a command.
        previousBox_ = win::setMessageBoxFunction([this](const std::string& text, const std::string& caption, int) {
            messages_.push_back(caption.empty() ? text : caption + ": " + text);
            return answer_;
        });
        library_ = std::make_unique<ResourceMag>();
        model_ = work_.file("user-model");
        // Each test copies the shared folder, so its changes never reach the generated original.
        fs::copy(sampleModelFolder(), model_, fs::copy_options::recursive);
    }
    void TearDown() override
    {
        // Clearing the runner stops this test's answers from handling dialogs in a later test.
        setDialogRunner(nullptr);
        win::setMessageBoxFunction(previousBox_);
        fs::current_path(old_);
    }
    // Answers the add dialog (and its category chooser) as a user would.
    void answerAddDialog(const std::string& path, const std::string& preview, const std::string& name,
                         const QString& category)
    {
        // Captures by value because the runner outlives this call's arguments.
        setDialogRunner([=](QDialog& d) -> int {
            if (auto* chooser = dynamic_cast<CModelTypeChooseDlg*>(&d)) {
                chooser->fillOnce();
                QTreeWidgetItem* item = findItem(chooser->tree(), category);
                // An unknown category rejects the chooser instead of selecting nothing.
                if (!item)
                    return QDialog::Rejected;
                chooser->tree()->setCurrentItem(item);
                return QDialog::Accepted;
            }
            auto* add = dynamic_cast<CAddModelDialog*>(&d);
            if (!add)
                return QDialog::Rejected;
            add->pathEdit()->setText(QString::fromStdString(path));
            add->previewEdit()->setText(QString::fromStdString(preview));
            add->nameEdit()->setText(QString::fromStdString(name));
            add->accept();
            // Returns whatever result accept() left on the dialog.
            return add->result();
        });
    }
    std::vector<std::string> listed(CStorageDlg& panel)
    {
        std::vector<std::string> out;
        for (int i = 0; i < panel.list()->count(); ++i)
            out.push_back(panel.list()->item(i)->text().toStdString());
        return out;
    }
    std::string addModel(CStorageDlg& panel, const std::string& caption)
    {
        // The count before the command lets the check below confirm that the add grew the
        // registry.
        const std::size_t before = library_->registry().localNames().size();
        answerAddDialog(model_ + "/nestiva_sofa3.mesh", model_ + "/nestiva_sofa3_preview.jpeg", caption, "+客厅家具");
        panel.runCommand(CStorageDlg::ID_ADD_FURNITURE_HERE);
        EXPECT_GT(library_->registry().localNames().size(), before);
        // Gives an empty string when the panel recorded no added entry.
        return panel.listing().addedOrder().empty() ? std::string() : panel.listing().addedOrder().back();
    }

    TempFolder work_;
    fs::path old_;
    std::string model_;
    std::unique_ptr<ResourceMag> library_;
    std::vector<std::string> messages_;
    int answer_ = win::IDOK;
    win::MessageBoxFunction previousBox_;
};

}  // namespace librarycommands
