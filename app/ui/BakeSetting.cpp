/*
 * Runs the light-map bake dialog, whose fields edit a BakeParameters copy and whose buttons start
 * a bake, retune the finished light maps or rewrite them. A bake front end is made only when the
 * bus reports a 3D world, and the start button stays off until then. The baker's listener calls
 * arrive on its threads and only put counts and an end notice on the bus. Those messages come back
 * to the dialog carrying a serial, so an earlier bake's messages are dropped. After the end,
 * textures load in short steps spaced by view frames, and then the results are shown.
 */
#include "app/ui/BakeSetting.h"
#include "app/ui/ChainHook.h"

#include "app/ui/CDomivoApp.h"
#include "app/ui/CDomivoView.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/LightParamWindow.h"
#include "bake/Lumivane.h"
#include "bus/MessageIds.h"
#include "bus/MessageService.h"
#include "plan2d/ui/PlanDialogNumbers.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"
#include "scene3d/BakeLightListenerMessage.h"
#include "scene3d/BakeManager.h"
#include "scene3d/CollectionPara.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The 3D view's frames while a bake runs: some 30 a second leave the
// processor to the bake's threads (a software renderer draws on all cores).
constexpr int kBakeFrameMs = 33;
// The longest a texture step waits for a frame after the last step.
constexpr int kStepWaitMs = 50;

// These are the ids registerMessages subscribes to, and the destructor unregisters exactly these,
// so a new subscription must be listed here too.
const int kBusIds[] = {MSG_BAKE_OVER, MSG_COLLECTION_READY, MSG_MODEL_LIGHT_SETTINGS, MSG_BAKE_TEXELS_ADDED,
                       MSG_BAKE_TEXELS_DONE};

// An added count goes in totalCount and any other id's count goes in doneCount, which is how
// onProgress reads them back. The bake's serial rides along for the progress tracker.
void postCount(int id, int count, int serial)
{
    MessageService* bus = MessageService::getInstance();
    if (!bus)
        return;
    auto message = std::make_shared<BakeLightListenerMessage>(id);
    (id == MSG_BAKE_TEXELS_ADDED ? message->totalCount : message->doneCount) = count;
    message->serial = serial;
    bus->postMessage(message, true);
}

// Focuses and selects the rejected field so it can be retyped, and returns false so readField can
// pass the result straight back.
bool refuse(QLineEdit& edit)
{
    win::messageBox("请输入一个数字。");
    edit.setFocus();
    edit.selectAll();
    return false;
}

// Stores the value only after the optional range test passes. For an integer T the value
// truncates, so 3.9 in a division field becomes 3. When readFloat itself fails, its false is
// returned without refuse's message.
template <typename T>
bool readField(QLineEdit* edit, T& value, bool (*ok)(double) = nullptr)
{
    float v = 0;
    if (!PlanDialogNumbers::readFloat(*edit, v))
        return false;
    if (ok && !ok(v))
        return refuse(*edit);
    value = static_cast<T>(v);
    return true;
}

// Auto-default is off so that Enter in a field does not press one of these buttons.
QPushButton* button(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Controls are named by their ids and the buttons by fixed names, because every later lookup goes
// through findChild with those names.
BakeSetting::BakeSetting(CMainFrame* frame)
    : QDialog(frame), frame_(frame), feed_(&postCount)
{
    setObjectName(QString::number(kId));
    setWindowTitle("Bake Setting");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto lineEdit = [this](int id) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        return e;
    };
    auto* ambient = new QHBoxLayout;
    for (auto [id, label] : {std::pair<int, const char*>{IDC_RED, "R"}, {IDC_GREEN, "G"}, {IDC_BLUE, "B"}}) {
        ambient->addWidget(new QLabel(label, this));
        ambient->addWidget(lineEdit(id));
    }
    form->addRow(QString::fromUtf8("环境光"), ambient);
    auto* size = new QComboBox(this);
    size->setObjectName(QString::number(IDC_SIZE));
    form->addRow(QString::fromUtf8("图片宽度"), size);
    form->addRow(QString::fromUtf8("全局光系数"), lineEdit(IDC_GLOBAL));
    form->addRow(QString::fromUtf8("校正像素"), lineEdit(IDC_CORRECTION));
    form->addRow(QString::fromUtf8("半径"), lineEdit(IDC_RADIUS));
    auto* ao = new QGroupBox("AO", this);
    auto* aoForm = new QFormLayout(ao);
    aoForm->addRow(QString::fromUtf8("系数"), lineEdit(IDC_AO_FACTOR));
    aoForm->addRow(QString::fromUtf8("半球半径"), lineEdit(IDC_HEMISPHERE));
    aoForm->addRow(QString::fromUtf8("底园分块"), lineEdit(IDC_CIRCLE));
    aoForm->addRow(QString::fromUtf8("圆弧分块"), lineEdit(IDC_ARC));
    layout->addWidget(ao);
    auto* threads = new QCheckBox(QString::fromUtf8("多线程"), this);
    threads->setObjectName(QString::number(IDC_THREADS));
    layout->addWidget(threads);
    auto* status = new QLabel(this);
    status->setObjectName(QString::number(IDC_STATUS));
    layout->addWidget(status);
    auto* bar = new QProgressBar(this);
    bar->setObjectName(QString::number(IDC_PROGRESS));
    bar->setRange(0, 100);
    bar->setValue(0);
    layout->addWidget(bar);
    auto* buttons = new QHBoxLayout;
    QPushButton* start = button(this, "IDOK", "开始");
    QPushButton* exit = button(this, "IDCANCEL", "退出");
    QPushButton* update = button(this, "1053", "更新");
    QPushButton* save = button(this, "1060", "保存");
    for (QPushButton* b : {start, exit, update, save})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(start, &QPushButton::clicked, this, [this] { OnStart(); });
    connect(exit, &QPushButton::clicked, this, [this] { OnExit(); });
    connect(update, &QPushButton::clicked, this, [this] { OnUpdateLightMap(); });
    connect(save, &QPushButton::clicked, this, [this] { OnSaveLightMap(); });
    showFields();
    initControls();
    // Subscribing is deferred through the bus, and registerMessages then also picks up a world
    // that was announced earlier.
    if (MessageService* bus = MessageService::getInstance())
        bus->deferCall(this, &BakeSetting::registerMessages);
}

// The frame interval set by OnStart is put back only if a bake or its finishing was still under
// way.
BakeSetting::~BakeSetting()
{
    if (MessageService* bus = MessageService::getInstance())
        for (int id : kBusIds)
            bus->unregisterHandler(id, this);
    // The front end stops the baker before it goes.
    frontEnd_.reset();
    if (baking_ || finishing_)
        CDomivoView::setFrameInterval(0);
}

void BakeSetting::registerMessages()
{
    MessageService* bus = MessageService::getInstance();
    if (!bus)
        return;
    bus->subscribe(this, MSG_BAKE_OVER, &BakeSetting::onBakeEnd);
    bus->subscribe(this, MSG_COLLECTION_READY, &BakeSetting::onCollection);
    bus->subscribe(this, MSG_MODEL_LIGHT_SETTINGS, &BakeSetting::onLightSettings);
    bus->subscribe(this, MSG_BAKE_TEXELS_ADDED, &BakeSetting::onProgress);
    bus->subscribe(this, MSG_BAKE_TEXELS_DONE, &BakeSetting::onProgress);
    // The 3D side may have announced its world before this dialog was made.
    if (!frontEnd_)
        if (ISceneMag* mag = ISceneMag::getInstance())
            if (auto world = mag->get3DScene().getWorld())
                onCollection(std::make_shared<CollectionPara>(MSG_COLLECTION_READY, world));
}

// A lookup by an id the constructor never named yields null, so callers must pass only the ids
// created there.
QLineEdit* BakeSetting::edit(int id) const { return findChild<QLineEdit*>(QString::number(id)); }

QString BakeSetting::statusText() const { return findChild<QLabel*>(QString::number(IDC_STATUS))->text(); }

// Update and save stay off until a bake finishes, and start stays off until a front end exists.
// The default size index is set both in the box and in params_.
void BakeSetting::initControls()
{
    auto* size = findChild<QComboBox*>(QString::number(IDC_SIZE));
    size->clear();
    for (int i = 0; i < BakeParameters::kSizeCount; ++i)
        size->addItem(QString::number(BakeParameters::sizeOfIndex(i)));
    size->setCurrentIndex(BakeParameters::kDefaultSizeIndex);
    params_.sizeIndex = BakeParameters::kDefaultSizeIndex;
    findChild<QPushButton*>("1053")->setEnabled(false);
    findChild<QPushButton*>("1060")->setEnabled(false);
    findChild<QPushButton*>("IDOK")->setEnabled(frontEnd_ != nullptr);
}

// showFields restores every field, but initControls then resets the size to the default, so a size
// chosen last time is not kept.
int BakeSetting::showModal()
{
    showFields();
    initControls();
    return runDialog(*this);
}

void BakeSetting::showFields()
{
    PlanDialogNumbers::showFloat(*edit(IDC_RED), params_.ambientRed);
    PlanDialogNumbers::showFloat(*edit(IDC_GREEN), params_.ambientGreen);
    PlanDialogNumbers::showFloat(*edit(IDC_BLUE), params_.ambientBlue);
    PlanDialogNumbers::showFloat(*edit(IDC_GLOBAL), params_.globalFactor);
    PlanDialogNumbers::showFloat(*edit(IDC_CORRECTION), params_.correctionPixels);
    PlanDialogNumbers::showFloat(*edit(IDC_RADIUS), params_.radius);
    PlanDialogNumbers::showFloat(*edit(IDC_AO_FACTOR), params_.obscuranceFactor);
    PlanDialogNumbers::showFloat(*edit(IDC_HEMISPHERE), params_.hemisphereRadius);
    edit(IDC_CIRCLE)->setText(QString::number(params_.circleDivisions));
    edit(IDC_ARC)->setText(QString::number(params_.arcDivisions));
    findChild<QCheckBox*>(QString::number(IDC_THREADS))->setChecked(params_.multiThreaded != 0);
    findChild<QComboBox*>(QString::number(IDC_SIZE))->setCurrentIndex(params_.sizeIndex);
}

// Works on a copy so that a refused field leaves params_ untouched, and it stops at the first
// refusal. Correction pixels use the divisions test rather than a factor test.
bool BakeSetting::readFields()
{
    BakeParameters p = params_;
    if (!readField(edit(IDC_RED), p.ambientRed, &BakeParameters::factorOk) ||
        !readField(edit(IDC_GREEN), p.ambientGreen, &BakeParameters::factorOk) ||
        !readField(edit(IDC_BLUE), p.ambientBlue, &BakeParameters::factorOk) ||
        !readField(edit(IDC_GLOBAL), p.globalFactor, &BakeParameters::factorOk) ||
        !readField(edit(IDC_CORRECTION), p.correctionPixels, &BakeParameters::divisionsOk) ||
        !readField(edit(IDC_RADIUS), p.radius, &BakeParameters::radiusOk) ||
        !readField(edit(IDC_AO_FACTOR), p.obscuranceFactor, &BakeParameters::factorOk) ||
        !readField(edit(IDC_HEMISPHERE), p.hemisphereRadius, &BakeParameters::radiusOk) ||
        !readField(edit(IDC_CIRCLE), p.circleDivisions, &BakeParameters::divisionsOk) ||
        !readField(edit(IDC_ARC), p.arcDivisions, &BakeParameters::divisionsOk))
        return false;
    p.sizeIndex = findChild<QComboBox*>(QString::number(IDC_SIZE))->currentIndex();
    p.multiThreaded = findChild<QCheckBox*>(QString::number(IDC_THREADS))->isChecked() ? 1 : 0;
    params_ = p;
    return true;
}

// A refused field or a missing baker stops the start before any state changes.
void BakeSetting::OnStart()
{
    if (baking_ || finishing_ || !frontEnd_)
        return;
    if (!readFields())
        return;
    bake::Lumivane* baker = bake::Lumivane::getSingletonPtr();
    if (!baker)
        return;
    baking_ = true;
    // Each bake gets a new serial; onBakeEnd accepts only an end notice whose param equals it.
    ++serial_;
    progress_.start(serial_);
    feed_.start(serial_);
    findChild<QPushButton*>("1053")->setEnabled(false);
    findChild<QPushButton*>("1060")->setEnabled(false);
    // The last bake's "100%" does not stand for this one.
    findChild<QLabel*>(QString::number(IDC_STATUS))->clear();
    findChild<QProgressBar*>(QString::number(IDC_PROGRESS))->setValue(0);
    frontEnd_->collectEntities();
    CDomivoView::setFrameInterval(kBakeFrameMs);
    // The map lives in a member until finish, so the pointer handed to process outlives this call.
    paramMap_ = std::make_unique<std::map<std::string, std::string>>(params_.makeParamMap());
    baker->setRadius(params_.radius);
    baker->setAmbient(Ogre::ColourValue(params_.ambientRed, params_.ambientGreen, params_.ambientBlue, 1));
    baker->process(paramMap_.get(), params_.multiThreaded != 0);
}

// A finishing phase already under way is not cancelled here, and its scheduled steps go on.
void BakeSetting::OnExit()
{
    if (baking_) {
        // Joins the bake's threads (within a second): nothing of it arrives later.
        if (bake::Lumivane* baker = bake::Lumivane::getSingletonPtr())
            baker->closeBake();
        progress_.stop();
        CDomivoView::setFrameInterval(0);
    }
    baking_ = false;
    reject();
}

// Retunes the existing maps without a new bake: the ambient goes to the baker, and the global and
// obscurance factors go to the front end.
void BakeSetting::OnUpdateLightMap()
{
    if (!readFields() || !frontEnd_)
        return;
    if (bake::Lumivane* baker = bake::Lumivane::getSingletonPtr())
        baker->setAmbient(Ogre::ColourValue(params_.ambientRed, params_.ambientGreen, params_.ambientBlue, 1));
    frontEnd_->updateLightMap(params_.globalFactor, params_.obscuranceFactor);
}

void BakeSetting::OnSaveLightMap()
{
    if (frontEnd_)
        frontEnd_->rewriteLightMap();
}

// The bake's threads keep the ordinary priority, as the baker's own tool has
// it: lowered, they lost most of the processor to the drawing of the 3D view
// (a software renderer draws on many threads) and baked several times slower.
bool BakeSetting::outPutMessage(const std::string&) { return true; }

// Both counters only hand their counts to the feed, which posts through postCount, so no widget is
// touched on the baker's thread.
bool BakeSetting::addLightPoint(int count)
{
    feed_.addAdded(count);
    return true;
}

bool BakeSetting::processLightPoint(int count)
{
    feed_.addDone(count);
    return true;
}

// The notice carries the feed's serial as its param, which onBakeEnd compares with serial_.
void BakeSetting::bakeOver()
{
    // On the baker's thread: the last counts go before the end.
    feed_.flush();
    if (bake::Lumivane* baker = bake::Lumivane::getSingletonPtr())
        baker->queueLog("call bakesetting overfun");
    if (MessageService* bus = MessageService::getInstance())
        bus->postMessage(std::make_shared<MessageData>(MSG_BAKE_OVER, feed_.serial()), true);
}

// Builds the front end from the world with the current ambient and radius, and registers this
// dialog as the baker's listener and end callback. It also binds the frame's bake command to
// showModal. A message without a world is ignored.
int BakeSetting::onCollection(MessagePtr message)
{
    auto* para = dynamic_cast<CollectionPara*>(message.get());
    if (!para || !para->world)
        return 1;
    // A second start of the graphics side replaces the front end (one baker at a time).
    frontEnd_.reset();
    frontEnd_ = std::make_unique<BakeManager>(
        para->world, Ogre::ColourValue(params_.ambientRed, params_.ambientGreen, params_.ambientBlue, 1), params_.radius);
    bake::Lumivane& baker = bake::Lumivane::getSingleton();
    baker.regOverFunction([this] { bakeOver(); });
    baker.addBakeListener(this);
    findChild<QPushButton*>("IDOK")->setEnabled(true);
    if (frame_)
        frame_->setCommandHandler(CMainFrame::ID_BAKE_SETTING, [this] { showModal(); });
    return 1;
}

// For example, 37.456 shows as "37.46%" after the prefix, while the bar truncates it to 37.
void BakeSetting::showProgress(float percent)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(percent));
    findChild<QLabel*>(QString::number(IDC_STATUS))->setText(QString::fromUtf8("进度:") + text + "%");
    findChild<QProgressBar*>(QString::number(IDC_PROGRESS))->setValue(static_cast<int>(percent));
}

// Picks the count field by id, as postCount filled it, and redraws only when progress_.add returns
// true.
int BakeSetting::onProgress(MessagePtr message)
{
    auto* m = dynamic_cast<BakeLightListenerMessage*>(message.get());
    if (!m)
        return 1;
    const int count = m->id == MSG_BAKE_TEXELS_ADDED ? m->totalCount : m->doneCount;
    if (progress_.add(m->id, count, m->serial))
        showProgress(progress_.shown());
    return 1;
}

// An end notice counts only while baking, only once, and only for the current serial, so one from
// a closed or earlier bake is dropped.
int BakeSetting::onBakeEnd(MessagePtr message)
{
    if (!baking_ || finishing_ || !message || message->param != serial_)
        return 1;
    // Each texture costs the renderer a while (a software renderer much
    // longer): made in steps with a frame between two, the view keeps
    // moving meanwhile. The bake's threads are done: frames come at the
    // view's own pace again.
    finishing_ = true;
    progress_.stop();
    CDomivoView::setFrameInterval(0);
    finishStep();
    return 1;
}

// The first call finds stepTime_ invalid and steps at once. A false from loadLightMapTextures
// means textures remain, so the next call comes at once, finds the frame count unchanged and under
// 50 ms gone, and retries every 2 ms until a frame is drawn or 50 ms pass. A true result, or no
// front end, invalidates the timer so the next bake starts without waiting, then finishes.
void BakeSetting::finishStep()
{
    if (!finishing_)
        return;
    // The next step waits for a frame, but not for long: a view that is
    // hidden draws none.
    if (stepTime_.isValid() && CDomivoView::framesDrawn() == stepFrames_ && stepTime_.elapsed() < kStepWaitMs) {
        QTimer::singleShot(2, this, [this] { finishStep(); });
        return;
    }
    stepFrames_ = CDomivoView::framesDrawn();
    stepTime_.start();
    if (frontEnd_ && !frontEnd_->loadLightMapTextures(0.02)) {
        QTimer::singleShot(0, this, [this] { finishStep(); });
        return;
    }
    stepTime_.invalidate();
    finish();
}

// Clears the flags before the front end's onBakeOver, so baking() already reads false there.
void BakeSetting::finish()
{
    finishing_ = false;
    paramMap_.reset();
    baking_ = false;
    findChild<QPushButton*>("1053")->setEnabled(true);
    findChild<QPushButton*>("1060")->setEnabled(true);
    findChild<QProgressBar*>(QString::number(IDC_PROGRESS))->setValue(100);
    findChild<QLabel*>(QString::number(IDC_STATUS))->setText("100%");
    showFields();
    if (frontEnd_)
        frontEnd_->onBakeOver();
}

// The param is a model index. A negative index, no front end or no matching node ends the call
// quietly; otherwise the light window runs modally for that node.
int BakeSetting::onLightSettings(MessagePtr message)
{
    if (!frontEnd_ || !message || message->param < 0)
        return 1;
    ISceneMag* mag = ISceneMag::getInstance();
    yake::graphics::ISceneNode* node = mag ? mag->get3DScene().getModelNode(message->param) : nullptr;
    if (!node)
        return 1;
    LightParamWindow window(frontEnd_.get(), node->getName(), frame_);
    runDialog(window);
    return 1;
}

// The lookup by kId means a repeated log-in on the same frame makes no second dialog.
void installBakeSetting(CDomivoApp& app)
{
    chainHook(app.hooks().onLogInOk, [](CMainFrame& frame) {
        if (!frame.findChild<QDialog*>(QString::number(BakeSetting::kId)))
            new BakeSetting(&frame); // a child of the frame, deleted with it
    });
}
