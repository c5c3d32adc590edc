// The library panel's 属性 and 上传资源 over the file-transfer service: the
// service and its queue run over a recording connection, the server's
// replies are delivered as messages. What goes out when logged out or
// unconnected, the property replies and the forms they open, the upload
// road from the existence reply to the queued upload, remembered location
// levels, handlers connected once, replies naming unknown resources; and
// the records the forms' values become.
#include "collab/FileTransferServiceHolder.h"
#include "collab/ILogInNetService.h"
#include "collab/PropertyMessages.h"
#include "collab/ResourceMagTransferLibrary.h"
#include "collab/TransferMessages.h"
#include "collab/TransferRowTable.h"
#include "config/ConfigManager.h"
#include "resource_library/ui/FileTransferStorageNet.h"
#include "resource_library/ui/PicturePropertyDlg.h"
#include "resource_library/ui/PropertyForm.h"
#include "resource_library/ui/PropertyRecords.h"
#include "resource_library/ui/UploadHousePropertyDlg.h"
#include "resource_library/ui/UploadModelPropertyDlg.h"
#include "tests/collab/TransferTestSupport.h"
#include "tests/resource_library/ui/LibraryCommandsFixture.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace librarycommands;

namespace {

// The tests pair the extensions with form kinds: a picture reply or upload opens "338", a plan
// reply opens "340", and a model ("339") is what a mesh name brings up.
const char* const kPicture = "nestiva_wall_linen.jpg";
const char* const kPlan = "nestiva_flat.2dhouse";
const char* const kSofa = "nestiva_sofa3.mesh";

class PanelOverTransfer : public LibraryCommands {
protected:
    void SetUp() override
    {
        // The base fixture runs first, so library_ exists before the transfer library wraps it.
        LibraryCommands::SetUp();
        transferLibrary_ = std::make_unique<collab::ResourceMagTransferLibrary>(library_.get());
        holder_ = std::make_unique<collab::FileTransferServiceHolder>(*transferLibrary_, rows_);
        // Messages meant for the user are collected instead of shown, so each test can compare
        // them as a list.
        holder_->setUserMessage([this](const std::string& m) { messages_.push_back(m); });
        host_.decoder = &conn_;
        // The shared_ptr has an empty deleter, so the service never deletes the fixture-owned
        // connection. The online check reads online_ on each call, which lets a test drop the
        // connection mid-flow.
        holder_->service().startWith(host_, std::shared_ptr<yake::net::INetEventConnection>(&conn_, [](auto*) {}),
                                     [this] { return online_; });
        // Anything sent while the service starts is discarded, so sentIds() lists only what the
        // panel sends.
        conn_.sent.clear();
        panel_ = std::make_unique<CStorageDlg>(*library_, nullptr, nullptr);
        // The network object asks for the holder at each use, so clearing holderShown_ makes the
        // service disappear without rebuilding the panel.
        panel_->adoptNetwork(std::make_unique<FileTransferStorageNet>([this] { return holderShown_ ? holder_.get() : nullptr; }));
        // Setting a non-empty user name is what makes the panel count as logged in for the tests
        // below.
        collab::getCurrentUserName() = "tester";
    }
    void TearDown() override
    {
        // The user name is process-wide, so it is cleared here to keep it from leaking into other
        // tests.
        collab::getCurrentUserName().clear();
        // The panel was built over *library_, so it is destroyed before the base fixture tears the
        // library down.
        panel_.reset();
        LibraryCommands::TearDown();
    }
    // Message ids in the order they were sent, counted from after the service started.
    std::vector<int> sentIds() const { return conn_.ids(); }
    // Answers every property form: records its kind and what it shows,
    // picks the locations asked for, then OK (or Cancel).
    void answerForms()
    {
        // The runner stands in for modal execution: any dialog that is not a PropertyForm is
        // rejected unshown.
        setDialogRunner([this](QDialog& d) -> int {
            auto* form = dynamic_cast<PropertyForm*>(&d);
            if (!form)
                return QDialog::Rejected;
            forms_.push_back(form->objectName().toStdString());
            // initialize() must run before any pick, since the combos are filled there.
            form->initialize();
            if (!pick_.empty()) {
                QComboBox* level1 = form->combo(1106);
                level1->setCurrentIndex(level1->findText(QString::fromStdString(pick_[0])));
                // setCurrentIndex alone does not emit activated in Qt, so the signal is emitted by
                // hand to make the form refill the lower levels as a user's choice would.
                emit level1->activated(level1->currentIndex());
            }
            // The levels 2 and 3 shown are read after firstPaint but before the test's own picks
            // for those levels. So shownLevels_ records what the form starts with, including any
            // remembered location.
            form->firstPaint();
            // A form without one of these combos records an empty string for it.
            shownLevels_.emplace_back(form->combo(1107) ? form->combo(1107)->currentText().toStdString() : "",
                                      form->combo(1108) ? form->combo(1108)->currentText().toStdString() : "");
            if (auto* name = qobject_cast<QLineEdit*>(form->control(1005)))
                shownName_ = name->text().toStdString();
            if (auto* brand = qobject_cast<QLineEdit*>(form->control(1006)))
                shownBrand_ = brand->text().toStdString();
            // Levels 2 and 3 are picked only when all three are given. Level 2 is activated first
            // so that the level 3 list holds its children before level 3 is chosen.
            if (pick_.size() == 3) {
                form->combo(1107)->setCurrentIndex(form->combo(1107)->findText(QString::fromStdString(pick_[1])));
                emit form->combo(1107)->activated(form->combo(1107)->currentIndex());
                form->combo(1108)->setCurrentIndex(form->combo(1108)->findText(QString::fromStdString(pick_[2])));
            }
            // Runs just before OK, for example to go offline while the form is still open.
            if (beforeOk_)
                beforeOk_();
            if (!acceptForms_)
                return QDialog::Rejected;
            // Accepting and then returning result() gives the caller the same value exec() would.
            form->accept();
            return form->result();
        });
    }

    std::unique_ptr<collab::ResourceMagTransferLibrary> transferLibrary_;
    collab::TransferRowTable rows_;
    transfertest::RecordingConnection conn_;
    transfertest::DirectHost host_;
    std::unique_ptr<collab::FileTransferServiceHolder> holder_;
    std::unique_ptr<CStorageDlg> panel_;
    // Together with the user name, online_ and holderShown_ are the three conditions the offline
    // test switches off one at a time.
    bool online_ = true;
    bool holderShown_ = true;
    std::vector<std::string> forms_;
    std::vector<std::pair<std::string, std::string>> shownLevels_;
    std::string shownName_, shownBrand_;
    std::vector<std::string> pick_;
    bool acceptForms_ = true;
    std::function<void()> beforeOk_;
};

}  // namespace

TEST_F(PanelOverTransfer, LoggedOutUnconnectedOrWithoutServiceSendsNothing)
{
    const struct {
        const char* user;
        bool online;
        bool service;
    } cases[] = {{"", true, true}, {"tester", false, true}, {"tester", true, false}};
    // Each case removes exactly one condition: no user, no connection, or no service.
    panel_->setTargetName(kSofa);
    for (const auto& c : cases) {
        collab::getCurrentUserName() = c.user;
        online_ = c.online;
        holderShown_ = c.service;
        for (int id : {CStorageDlg::ID_PROPERTIES, CStorageDlg::ID_UPLOAD_RESOURCE}) {
            messages_.clear();
            // The command still reports itself handled; only the offline message comes out.
            EXPECT_TRUE(panel_->runCommand(id));
            EXPECT_EQ(messages_, std::vector<std::string>{CStorageDlg::kOffline}) << c.user << c.online << c.service;
        }
    }
    // None of the six runs put anything on the connection.
    EXPECT_TRUE(conn_.sent.empty());
}

TEST_F(PanelOverTransfer, PropertyRepliesOpenTheFormAndOkSendsTheEdit)
{
    ConfigManager config("Main.cfg");
    const std::string name = addModel(*panel_, "属性凳子");
    panel_->setTargetName(name);
    // Each command sends its own query, so two commands give two queries; replies are then handled
    // one by one.
    panel_->runCommand(CStorageDlg::ID_PROPERTIES);
    panel_->runCommand(CStorageDlg::ID_PROPERTIES);
    ASSERT_EQ(sentIds(), (std::vector<int>{102, 102}));
    EXPECT_EQ(conn_.last<collab::c2sEvtPropertyQueryMsg>(102)->name, name);
    answerForms();

    collab::ModelProperty record;
    record.resourceName = name;
    record.caption = "属性凳子";
    record.brand = "老牌子";
    record.price = 12.5f;
    record.priceUnit = "套";
    record.location1 = "中国";
    // Not uploaded: code -1, or no caption. Each reply is handled once.
    collab::ModelProperty noCaption = record;
    noCaption.caption.clear();
    // A reply code of -1, or a reply with an empty caption, counts as not uploaded. Each reply
    // gives one message and opens no form.
    for (const auto& [reply, code] : {std::make_pair(record, -1), std::make_pair(noCaption, 1)}) {
        messages_.clear();
        host_.deliver(collab::c2sEvtModelPropertyMsg(reply, code));
        EXPECT_EQ(messages_, std::vector<std::string>{CStorageDlg::kNotUploaded});
    }
    EXPECT_TRUE(forms_.empty());

    // Code 0: the form opens, OK is refused, nothing is sent.
    messages_.clear();
    // With code 0 the form opens, but OK is refused with kNoRight, and the sent count stays at the
    // two queries.
    host_.deliver(collab::c2sEvtModelPropertyMsg(record, 0));
    EXPECT_EQ(forms_, std::vector<std::string>{"339"});
    EXPECT_EQ(messages_, std::vector<std::string>{PropertyForm::kNoRight});
    EXPECT_EQ(sentIds().size(), 2u);

    // Code 1: the record shown; OK sends the edit as 96 with code 0 and
    // queues nothing.
    messages_.clear();
    host_.deliver(collab::c2sEvtModelPropertyMsg(record, 1));
    EXPECT_EQ(forms_.size(), 2u);
    EXPECT_EQ(shownName_, "属性凳子");
    EXPECT_EQ(shownBrand_, "老牌子");
    // The first message is streamed only to show it if this expectation fails.
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    ASSERT_EQ(sentIds(), (std::vector<int>{102, 102, 96}));
    const auto* edit = conn_.last<collab::c2sEvtModelPropertyMsg>(96);
    EXPECT_EQ(edit->code, 0);
    EXPECT_EQ(edit->record.resourceName, name);
    EXPECT_EQ(edit->record.caption, "属性凳子");
    EXPECT_EQ(edit->record.brand, "老牌子");
    EXPECT_FLOAT_EQ(edit->record.price, 12.5f);
    EXPECT_EQ(edit->record.priceUnit, "套");
    EXPECT_EQ(edit->record.location1, "中国");
    // The record's category and folder come from where the library files the resource, since the
    // reply set neither.
    int category = 0, sub = 0;
    ASSERT_TRUE(library_->findResourceFolder(name, category, sub));
    EXPECT_EQ(edit->record.category, category);
    EXPECT_EQ(edit->record.folder, sub);
    // Editing properties queues no upload and sends no file, unlike the upload road below.
    EXPECT_FALSE(rows_.hasRow(name));
    EXPECT_TRUE(conn_.files.empty());

    // A reply naming a resource the library does not know: dropped.
    collab::ModelProperty stranger = record;
    stranger.resourceName = "no-such-resource.mesh";
    messages_.clear();
    // An unknown resource name is dropped silently: no message, no form, no send.
    host_.deliver(collab::c2sEvtModelPropertyMsg(stranger, 1));
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(forms_.size(), 2u);
    EXPECT_EQ(sentIds().size(), 3u);
}

TEST_F(PanelOverTransfer, EachKindOfReplyOpensItsFormAndSendsItsMessage)
{
    ConfigManager config("Main.cfg");
    panel_->setTargetName(kSofa);
    // The replies below name other resources than the target kSofa and still open their forms.
    panel_->runCommand(CStorageDlg::ID_PROPERTIES);
    answerForms();
    collab::WallPaperProperty picture;
    picture.resourceName = kPicture;
    picture.caption = "墙纸";
    picture.brand = "纸厂";
    collab::HouseProperty plan;
    plan.resourceName = kPlan;
    plan.caption = "两室一厅";
    plan.houseType = "公寓";
    plan.usableArea = 60.5f;
    const struct {
        std::function<void()> deliver;
        const char* form;
        int sent;
    } cases[] = {
        {[&] { host_.deliver(collab::c2sEvtWallpaperPropertyMsg(picture, 1)); }, "338", 99},
        {[&] { host_.deliver(collab::c2sEvtHousePropertyMsg(plan, 1)); }, "340", 100},
    };
    // forms_ is cleared per case so each reply is checked against exactly one form, and the last
    // id sent must be that kind's edit.
    for (const auto& c : cases) {
        forms_.clear();
        c.deliver();
        EXPECT_EQ(forms_, std::vector<std::string>{c.form});
        EXPECT_EQ(sentIds().back(), c.sent);
    }
    // The fields of the sent records match what the replies carried.
    const auto* house = conn_.last<collab::c2sEvtHousePropertyMsg>(100);
    EXPECT_EQ(house->record.resourceName, kPlan);
    EXPECT_FLOAT_EQ(house->record.usableArea, 60.5f);
    EXPECT_EQ(conn_.last<collab::c2sEvtWallpaperPropertyMsg>(99)->record.brand, "纸厂");
}

TEST_F(PanelOverTransfer, UploadAsksTheServerThenSendsTheRecordAndQueuesTheUpload)
{
    ConfigManager config("Main.cfg");
    const std::string name = addModel(*panel_, "上传凳子");
    panel_->setTargetName(name);
    // Two commands send two existence queries before any reply arrives.
    panel_->runCommand(CStorageDlg::ID_UPLOAD_RESOURCE);
    panel_->runCommand(CStorageDlg::ID_UPLOAD_RESOURCE);
    ASSERT_EQ(sentIds(), (std::vector<int>{97, 97}));
    EXPECT_EQ(conn_.last<collab::c2sResourceExistMsg>(97)->name, name);
    answerForms();

    // Held by the server: the message, once.
    messages_.clear();
    // Code 1 means the server already holds it: one message, and no form.
    host_.deliver(collab::s2cResourceExistMsg(name, 1));
    EXPECT_EQ(messages_, std::vector<std::string>{CStorageDlg::kExistsOnServer});
    // Replies naming resources the library does not know.
    messages_.clear();
    // Unknown names are ignored for both codes.
    host_.deliver(collab::s2cResourceExistMsg("no-such-resource.mesh", 1));
    host_.deliver(collab::s2cResourceExistMsg("no-such-resource.mesh", 0));
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(forms_.empty());

    // Missing: the form with the caption, the record (96, code 0), then the
    // upload starts (70 names the resource first).
    pick_ = {"中国", "上海市", "徐汇区"};
    // Code 0 opens the model form for the named resource, sends its record, and then starts the
    // upload.
    host_.deliver(collab::s2cResourceExistMsg(name, 0));
    EXPECT_EQ(forms_, std::vector<std::string>{"339"});
    EXPECT_EQ(shownName_, "上传凳子");
    // Nothing is remembered before the first upload, so levels 2 and 3 start empty.
    EXPECT_EQ(shownLevels_.back(), std::make_pair(std::string(), std::string()));
    ASSERT_EQ(sentIds(), (std::vector<int>{97, 97, 96, 70}));
    const auto* sent = conn_.last<collab::c2sEvtModelPropertyMsg>(96);
    EXPECT_EQ(sent->code, 0);
    EXPECT_EQ(sent->record.resourceName, name);
    EXPECT_EQ(sent->record.caption, "上传凳子");
    EXPECT_EQ(sent->record.location2, "上海市");
    EXPECT_EQ(sent->record.location3, "徐汇区");
    // The form left the unit empty, so the record keeps its default unit.
    EXPECT_EQ(sent->record.priceUnit, "个");
    EXPECT_EQ(conn_.last<collab::c2sSendFileRequestMsg>(70)->names.front(), name);
    EXPECT_TRUE(rows_.hasRow(name));
    EXPECT_TRUE(panel_->uploadLocationRemembered());

    // The next upload form starts with the remembered levels 2 and 3; its
    // upload waits behind the first.
    pick_ = {"中国"};
    // Only level 1 is picked this time, so the levels 2 and 3 shown must come from what the first
    // upload remembered.
    panel_->setTargetName(kSofa);
    panel_->runCommand(CStorageDlg::ID_UPLOAD_RESOURCE);
    host_.deliver(collab::s2cResourceExistMsg(kSofa, 0));
    ASSERT_EQ(forms_.size(), 2u);
    EXPECT_EQ(shownLevels_.back(), std::make_pair(std::string("上海市"), std::string("徐汇区")));
    EXPECT_EQ(conn_.last<collab::c2sEvtModelPropertyMsg>(96)->record.resourceName, kSofa);
    EXPECT_TRUE(rows_.hasRow(kSofa));
    // The second upload gets its row, but it waits because the first is still queued ahead of it.
    EXPECT_EQ(holder_->waiting(), 1u);

    // Cancel sends nothing.
    acceptForms_ = false;
    // The count is taken here so the cancelled form can be shown to add no messages at all.
    const std::size_t before = conn_.sent.size();
    host_.deliver(collab::s2cResourceExistMsg(kPicture, 0));
    EXPECT_EQ(forms_.back(), "338");
    EXPECT_EQ(conn_.sent.size(), before);
    EXPECT_FALSE(rows_.hasRow(kPicture));
}

TEST_F(PanelOverTransfer, ConnectionLostWhileTheFormIsOpenQueuesNothingAndSaysSo)
{
    ConfigManager config("Main.cfg");
    panel_->setTargetName(kSofa);
    panel_->runCommand(CStorageDlg::ID_UPLOAD_RESOURCE);
    answerForms();
    // The connection drops after the form opens but before OK.
    beforeOk_ = [this] { online_ = false; };
    messages_.clear();
    host_.deliver(collab::s2cResourceExistMsg(kSofa, 0));
    EXPECT_EQ(forms_.size(), 1u);
    EXPECT_EQ(messages_, std::vector<std::string>{CStorageDlg::kOffline});
    // Only the single existence query went out: no record, and no upload.
    EXPECT_EQ(sentIds(), std::vector<int>{97});
    EXPECT_FALSE(rows_.hasRow(kSofa));
}

TEST(PropertyRecords, FormValuesBecomeTheRecordOfTheirKind)
{
    PropertyValues v;
    v.resourceName = "r";
    v.caption = "标题";
    v.category = 5;
    v.subFolder = 9;
    // All fields are strings keyed by name; each record builder takes the keys its kind uses and
    // ignores the rest.
    v.fields = {{"brand", "牌"}, {"price", "12.5"}, {"location2", "上海市"}, {"details", "说明"},
                {"houseType", "公寓"}, {"usableArea", "60.25"}, {"buildingArea", "not a number"},
                {"sceneType", "客厅"}, {"sceneNature", "样板"}, {"propertyPrice", "1e6"}, {"launchDate", "2026/1/2"}};
    // price parses "12.5", and with no unit key the unit stays at its default.
    const collab::ModelProperty model = PropertyRecords::modelRecord(v);
    EXPECT_EQ(model.resourceName, "r");
    EXPECT_EQ(model.caption, "标题");
    EXPECT_EQ(model.category, 5);
    EXPECT_EQ(model.folder, 9);
    EXPECT_EQ(model.brand, "牌");
    EXPECT_FLOAT_EQ(model.price, 12.5f);
    EXPECT_EQ(model.priceUnit, "个") << "an empty unit keeps the default";
    EXPECT_EQ(model.launchDate, "2026/1/2");
    EXPECT_EQ(model.reserved2, 0);
    const collab::WallPaperProperty picture = PropertyRecords::wallpaperRecord(v);
    EXPECT_EQ(picture.location2, "上海市");
    EXPECT_EQ(picture.category, 5);
    // usableArea parses "60.25". buildingArea's unparsable text leaves 0, orientation is absent so
    // it stays empty, and typeTag is fixed whatever the values hold.
    const collab::HouseProperty house = PropertyRecords::houseRecord(v);
    EXPECT_EQ(house.houseType, "公寓");
    EXPECT_FLOAT_EQ(house.usableArea, 60.25f);
    EXPECT_FLOAT_EQ(house.buildingArea, 0.0f) << "a text that is no number keeps 0";
    EXPECT_EQ(house.orientation, "");
    EXPECT_EQ(house.typeTag, "2dhouse");
    // roomType is read from the sceneType key, and price from propertyPrice, so "1e6" parses as
    // 1,000,000. designStyle has no key and keeps its default.
    const collab::SceneProperty scene = PropertyRecords::sceneRecord(v);
    EXPECT_EQ(scene.roomType, "客厅");
    EXPECT_EQ(scene.designStyle, "其它");
    EXPECT_EQ(scene.roomNature, "其它") << "the nature choice is not part of the record";
    EXPECT_FLOAT_EQ(scene.price, 1e6f);
    EXPECT_EQ(scene.details, "说明");

    // What a form shows of a record becomes the same record again.
    collab::HouseProperty full = house;
    full.orientation = "南";
    full.buildingArea = 88.5f;
    // valuesOf marks a house as kind 1 and writes 88.5 back as "88.5", so parsing that text again
    // gives the same float.
    PropertyValues shown = PropertyRecords::valuesOf(full);
    EXPECT_EQ(shown.kind, 1);
    EXPECT_EQ(shown.fields.at("buildingArea"), "88.5");
    // Round trip: the values shown for a full house record rebuild a record equal to it, and the
    // same holds for a model with a non-default unit.
    EXPECT_EQ(PropertyRecords::houseRecord(shown), full);
    collab::ModelProperty m = model;
    m.priceUnit = "套";
    EXPECT_EQ(PropertyRecords::modelRecord(PropertyRecords::valuesOf(m)), m);
}
