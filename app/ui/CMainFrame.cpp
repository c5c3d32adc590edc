/*
 * Runs the main window: construction builds the menu and two 30 ms timers, and timer 1 waits for
 * the login before it shows the window, loads the folder table, creates the three child frames,
 * the tool bar and the side panels, and queues the start resource. Commands reach OnCommand from
 * menu actions or from bus messages, which switch the active child, the tool bar's panel mode, the
 * layout or start a print. Print and capture hide the side panels, wait 100 ms, then save the
 * active view's picture. The walk loop runs a nested event loop with an application-wide key
 * filter until no walk key is held, and a close that arrives meanwhile is deferred until it ends.
 */
#include "app/ui/CMainFrame.h"

#include "input/HeldKeys.h"
#include "app/ImageFileName.h"
#include "bus/MessageIds.h"
#include "bus/MessageService.h"
#include "app/ui/QtKeyMap.h"
#include "app/StartResource.h"
#include "app/WalkStep.h"
#include "app/ui/BaseView.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CColorMenu.h"
#include "app/ui/CHTView.h"
#include "app/ui/CMuneDlg.h"
#include "app/ui/CShowLoadingInfo.h"
#include "platform/win_gui/DialogRunner.h"
#include "app/ui/DoPrintDlg.h"
#include "app/ui/WalkTarget.h"
#include "folders/folderMag.h"
#include "platform/corelane/logger.h"
#include "platform/win_gui/DesktopOpen.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// Returns the path and the 1-based position of the selected filter among the ";;"-separated
// filters: choosing "Png Files (*.png)" in the capture filter gives 2; a selected filter not in
// the list gives 0.
bool qtSaveFileChooser(const QString& filter, std::string& path, int& filterIndex)
{
    QString selected;
    const QString file = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), QString(), filter,
                                                      &selected);
    if (file.isEmpty())
        return false;
    path = file.toStdString();
    const QStringList filters = filter.split(";;");
    filterIndex = static_cast<int>(filters.indexOf(selected)) + 1;
    return true;
}

// A cancelled dialog leaves the path untouched and returns false.
bool qtOpenFileChooser(const QString& filter, std::string& path)
{
    const QString file = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(), filter);
    if (file.isEmpty())
        return false;
    path = file.toStdString();
    return true;
}

void logLine(const std::string& text)
{
    yake::logging::logger::instance().log(yake::logging::level_information, "Nestiva", text);
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent), chooseSaveFile_(qtSaveFileChooser), chooseOpenFile_(qtOpenFileChooser)
{
    setObjectName("CMainFrame");
    client_ = new QWidget(this);
    client_->setObjectName("client");
    client_->setAutoFillBackground(true);
    QPalette p = client_->palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    client_->setPalette(p);
    setCentralWidget(client_);
    makeMenu();

    // OnCreate: timers 1 and 10, every 30 ms, and the title.
    timer1_ = new QTimer(this);
    timer1_->setInterval(30);
    // Timer 1 fires every 30 ms until the login flag is set; OnTimer1 then stops it, so the
    // start-up runs once.
    connect(timer1_, &QTimer::timeout, this, [this] { OnTimer1(); });
    timer1_->start();
    timer10_ = new QTimer(this);
    timer10_->setInterval(30);
    // Timer 10's only connection stops it after its first timeout.
    connect(timer10_, &QTimer::timeout, timer10_, &QTimer::stop);
    timer10_->start();
    setWindowTitle(kTitle);
    // The destructor unregisters the same list of message ids, so the two lists must stay equal.
    registerMessages();
}

CMainFrame::~CMainFrame()
{
    // Freezing first makes layoutPanels return during teardown.
    layoutFrozen_ = true;
    if (MessageService* bus = MessageService::getInstance()) {
        for (int id : {MSG_TOOL_DRAW_PLAN, MSG_TOOL_BUILD_ROOMS, MSG_TOOL_PRINT_SCREEN, MSG_TOOL_ROAM_VIEW,
                       MSG_TOOL_TOP_VIEW, MSG_TOOL_FREE_VIEW, MSG_TOOL_LEVEL_VIEW, MSG_TOOL_PRODUCT_LIBRARY,
                       MSG_TOOL_FULL_SCREEN, MSG_TOOL_NORMAL_LAYOUT, MSG_STORAGE_BROWSE, MSG_STORAGE_LOAD_EXPORT, MSG_TOOL_UNDO,
                       MSG_TOOL_REDO})
            bus->unregisterHandler(id, this);
    }
    // Runs last, after the bus handlers are gone.
    if (destroyedHook_)
        destroyedHook_();
}

// Parent entries carry id 0 and are skipped when actions are wired; the text after a tab is only a
// label, the real shortcuts are set in makeMenu.
MenuResource CMainFrame::menuResource()
{
    MenuResource sep{QString(), CColorMenu::kSeparatorId, {}};
    MenuResource file{"文件", 0,
                      {{"新建场景\tCtrl+N", 32899, {}},
                       {"导入Cad Dxf 文件", 32884, {}},
                       {"加载导出资源", 32922, {}},
                       sep,
                       {"保存\tCtrl+S", 32883, {}},
                       {"另存为\tCtrl+Shift+S", 32783, {}},
                       sep,
                       {"打印屏幕", ID_PRINT_SCREEN, {}},
                       {"截取屏幕\tCtrl+F1", ID_CAPTURE, {}},
                       sep,
                       {"关闭", 32787, {}},
                       {"退出", ID_APP_EXIT, {}}}};
    MenuResource house{"房屋", 0,
                       {{"房屋外墙显示", 0, {{"开", 32866, {}}, {"关", 32867, {}}}},
                        {"房屋内墙显示", 0, {{"开", 32869, {}}, {"关", 32870, {}}}},
                        {"房屋屋顶显示", 0, {{"开", 32872, {}}, {"关", 32873, {}}}},
                        sep,
                        {"Bake Setting", ID_BAKE_SETTING, {}}}};
    MenuResource collab{"协同", 0,
                        {{"准备协同编辑", 32861, {}},
                         {"退出协同编辑", 32862, {}},
                         {"上传资源", ID_UPLOAD_RESOURCE, {}},
                         {"下载资源", ID_DOWNLOAD_RESOURCE, {}}}};
    MenuResource help{"帮助", 0, {{"帮助", ID_HELP, {}}, {"按键说明", ID_KEY_HELP, {}}, sep, {"关于", ID_APP_ABOUT, {}}}};
    return MenuResource{QString(), 129, {file, house, collab, help}};
}

void CMainFrame::makeMenu()
{
    menu_ = std::make_unique<CColorMenu>(1);
    menu_->loadMenu(menuResource(), this);
    setMenuBar(menu_->menuBar());
    const std::map<int, QKeySequence> accelerators = {
        {32899, QKeySequence("Ctrl+N")},  {32883, QKeySequence("Ctrl+S")},
        {32783, QKeySequence("Ctrl+Shift+S")}, {ID_CAPTURE, QKeySequence("Ctrl+F1")},
        {32909, QKeySequence("Ctrl+O")}};
    // Each action with a nonzero id is recorded, given its shortcut if listed, and routed to
    // OnCommand.
    for (QAction* action : menu_->menuBar()->findChildren<QAction*>()) {
        const int id = action->data().toInt();
        if (id == 0)
            continue;
        // A repeated id keeps only the last action in the map, though every such action stays
        // connected.
        menuActions_[id] = action;
        if (auto a = accelerators.find(id); a != accelerators.end())
            action->setShortcut(a->second);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    // Commands handled here; the scene, house and library commands arrive
    // with their owners (setCommandHandler), so their items start grayed.
    commands_[ID_PRINT_SCREEN] = [this] { startPrint(); };
    commands_[ID_CAPTURE] = [this] { startCapture(); };
    commands_[ID_HELP] = [this] { showHelp("help.chm"); };
    commands_[ID_KEY_HELP] = [this] { showHelp("按键说明.chm"); };
    commands_[ID_APP_EXIT] = [this] { close(); };
    commands_[ID_APP_ABOUT] = [this] { QMessageBox::about(this, "关于 Nestiva", QString(kTitle)); };
    commands_[ID_SHOW_PLAN] = [this] { showPlanView(); };
    commands_[ID_SHOW_3D] = [this] { show3DView(); };
    // Items without a handler start disabled; setCommandHandler enables them later.
    for (auto& [id, action] : menuActions_)
        action->setEnabled(commands_.count(id) != 0);
}

void CMainFrame::setCommandHandler(int id, std::function<void()> handler)
{
    // A second handler for an id replaces the first; an id without a menu item is still reachable
    // through OnCommand.
    commands_[id] = std::move(handler);
    if (auto a = menuActions_.find(id); a != menuActions_.end())
        a->second->setEnabled(true);
}

bool CMainFrame::OnCommand(int id)
{
    auto it = commands_.find(id);
    // An empty std::function counts as no handler, so the call returns false instead of invoking
    // it.
    if (it == commands_.end() || !it->second)
        return false;
    it->second();
    return true;
}

void CMainFrame::showHelp(const char* file)
{
    // A failure is only logged; the user sees no message.
    if (!win::openWithDesktop(file))
        logLine(std::string("cannot open the help file '") + file + "'");
}

void CMainFrame::OnTimer1()
{
    // Polled by timer 1 until the login sets the flag.
    if (!loggedIn_)
        return;
    timer1_->stop();
    showMaximizedOnScreen();
    // The folder table must be loaded before createPanels, since the web view reads its "url"
    // entry when it is created.
    folderMag::Instance().Init(QDir::currentPath().toStdString(), "folderMag.dat");
    createPanels();
    setWindowTitle(planTitle_);
    // The first instance's command line is queued only when it names a resource and a download
    // hook is set.
    if (!startResource_.empty()) {
        const std::string name = resourceFromCommandLine(startResource_);
        if (!name.empty() && hooks_.queueDownload)
            hooks_.queueDownload(name);
    }
}

void CMainFrame::showMaximizedOnScreen()
{
    // Restoring gives three quarters of the screen, centred.
    if (!testAttribute(Qt::WA_Resized)) {
        // Only when nothing sized the window yet: an available area of 1920×1040 gives a 1440×780
        // rectangle centred in it.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, screen.size() * 3 / 4, screen));
    }
    // A window manager maximises only a window it manages: when a side panel
    // made the frame's window before it was first shown, a maximise asked
    // before the window is on the screen is lost. So it shows first and is
    // maximised once it is exposed (or after 5 s, whatever came).
    show();
    auto* poll = new QTimer(this);
    // The stopwatch is owned by the lambda and deleted when the poll ends; the poll timer deletes
    // itself later.
    QElapsedTimer* waited = new QElapsedTimer;
    waited->start();
    connect(poll, &QTimer::timeout, this, [this, poll, waited] {
        QWindow* window = windowHandle();
        // Keeps waiting while the window is not exposed, up to 5000 ms; after that it maximises
        // anyway.
        if (!(window && window->isExposed()) && waited->elapsed() < 5000)
            return;
        poll->stop();
        poll->deleteLater();
        delete waited;
        showMaximized();
    });
    poll->start(20);
}

void CMainFrame::createPanels()
{
    // The templates are tried in Child order, so children_ is indexed by Child; a missing or
    // failing factory leaves its slot null, which activation and layout skip.
    const ViewFactory* factories[3] = {&templates_.plan, &templates_.view3D, &templates_.web};
    const char* names[3] = {"planFrame", "view3DFrame", "webFrame"};
    for (int i = 0; i < 3; ++i) {
        QWidget* view = *factories[i] ? (*factories[i])(client_) : nullptr;
        if (!view) {
            win::messageBox("Failed to create empty document.");
            continue;
        }
        children_[i] = new CChildFrame(view, client_);
        children_[i]->setObjectName(names[i]);
        children_[i]->hide();
        // Only the web view navigates on creation; activation navigates it again.
        if (auto* web = dynamic_cast<CHTView*>(view))
            web->OnInitialUpdate();
    }
    // layoutPanels returns while the tool bar is null, so the layout can run only from here on.
    toolBar_ = new CMuneDlg(client_);
    // Each side panel that exists gets its place.
    if (library_)
        library_->move(4, 117);
    // The frame is being maximised: the panels are placed for that width.
    const int width = mode_ == Mode::Normal ? QGuiApplication::primaryScreen()->availableGeometry().width()
                                            : geometry().width();
    // The talk panel starts in the last seventh of the width: 1920 gives 6 × 274 + 4 = 1648.
    if (talk_)
        talk_->move(6 * (width / 7) + 4, 117);
    showSidePanels(true);
    layoutPanels();
    // Set only after the first layout, so earlier resize, move and state events do no layout.
    panelsMade_ = true;
    activateChild(View3DChild);
    // The hook runs after the 3D child is active, so the scene objects find the frames made.
    if (hooks_.panelsCreated)
        hooks_.panelsCreated();
}

void CMainFrame::setSidePanels(QWidget* library, QWidget* talk)
{
    // Only stores the pointers; panels set after createPanels are not moved by it.
    library_ = library;
    talk_ = talk;
}

void CMainFrame::showSidePanels(bool show)
{
    for (QWidget* panel : {library_, talk_})
        if (panel)
            panel->setVisible(show);
}

void CMainFrame::layoutPanels()
{
    // Nothing is laid out while frozen for a close or teardown, or before the tool bar exists.
    if (layoutFrozen_ || !toolBar_)
        return;
    // Normal: the tool bar under the menu, the views below it; full screen:
    // the views fill the screen and the tool bar floats over them at the top
    // edge, where it hides.
    const bool full = mode_ == Mode::FullScreen;
    const int childTop = full ? 0 : 66;
    const int w = client_->width(), h = client_->height();
    // A 1600×900 client gives each child (0, 64, 1596, 834) in the normal layout and (0, -2, 1596,
    // 900) in full screen; the max(1, …) keeps sizes positive in a tiny client.
    for (CChildFrame* child : children_)
        if (child)
            child->setGeometry(0, childTop - 2, std::max(1, w - 4), std::max(1, h - childTop));
    // A tool bar hidden in full screen keeps its place; otherwise it spans the client's width and
    // the top 67 pixels, over the children's top edge.
    if (!(full && toolBar_->hidden()))
        toolBar_->place(QRect(0, 0, std::max(1, w), 67));
    toolBar_->show();
    toolBar_->raise();
}

void CMainFrame::onPanelMove(QWidget* panel, bool down)
{
    // Only the two known side panels move, 100 pixels down or up per call.
    if (!panel || (panel != library_ && panel != talk_))
        return;
    panel->move(panel->x(), panel->y() + (down ? 100 : -100));
    panel->show();
}

void CMainFrame::activateChild(Child which)
{
    // An empty slot leaves the active child unchanged.
    CChildFrame* target = children_[which];
    if (!target)
        return;
    active_ = which;
    for (CChildFrame* child : children_)
        if (child && child != target)
            child->hide();
    target->show();
    target->raise();
    // Raised after the target so the tool bar stays above the newly raised child.
    if (toolBar_)
        toolBar_->raise();
    if (auto* web = dynamic_cast<CHTView*>(target->view()))
        web->OnActivate();
}

bool CMainFrame::chooseOpenFile(const QString& filter, std::string& path) const
{
    // A chooser that reports success with an empty path still counts as no choice.
    return chooseOpenFile_ && chooseOpenFile_(filter, path) && !path.empty();
}

void CMainFrame::registerMessages()
{
    MessageService* bus = MessageService::getInstance();
    // Without a bus nothing is subscribed; the destructor checks the same way.
    if (!bus)
        return;
    for (int id : {MSG_TOOL_DRAW_PLAN, MSG_TOOL_BUILD_ROOMS, MSG_TOOL_PRINT_SCREEN, MSG_TOOL_ROAM_VIEW,
                   MSG_TOOL_TOP_VIEW, MSG_TOOL_FREE_VIEW, MSG_TOOL_LEVEL_VIEW, MSG_TOOL_PRODUCT_LIBRARY,
                   MSG_TOOL_FULL_SCREEN, MSG_TOOL_NORMAL_LAYOUT, MSG_STORAGE_BROWSE, MSG_STORAGE_LOAD_EXPORT, MSG_TOOL_UNDO,
                   MSG_TOOL_REDO})
        bus->subscribe(this, id, &CMainFrame::onMessage);
}

// Returns 1 for every message, unknown and no-op ones included, except a plan request refused
// during collaborative editing, which returns 0.
int CMainFrame::onMessage(MessagePtr message)
{
    switch (message->id) {
    case MSG_TOOL_DRAW_PLAN:
        if (hooks_.collaborating && hooks_.collaborating()) {
            win::messageBox("协同编辑下不能对房屋结构进行修改，请退出协同编辑后在进行处理！");
            return 0;
        }
        // Draw plan sets panel mode 2, building rooms 3 and the library 4; the view messages below
        // read these back.
        if (toolBar_)
            toolBar_->setPanelMode(2);
        showPlanView();
        setWindowTitle(planTitle_);
        return 1;
    case MSG_TOOL_BUILD_ROOMS:
        if (hooks_.endWallDrawing)
            hooks_.endWallDrawing();
        show3DView();
        if (hooks_.setViewMode)
            hooks_.setViewMode(0);
        if (toolBar_)
            toolBar_->setPanelMode(3);
        setWindowTitle(title3D_);
        return 1;
    case MSG_TOOL_PRINT_SCREEN:
        startPrint();
        return 1;
    case MSG_TOOL_ROAM_VIEW:
    case MSG_TOOL_TOP_VIEW:
    case MSG_TOOL_FREE_VIEW:
        // View messages are ignored without a tool bar or in panel mode 0; from the plan (mode 2)
        // they switch to the 3D view first, then map roam to 2, top to 1 and free to 0.
        if (toolBar_ && toolBar_->panelMode() != 0) {
            if (toolBar_->panelMode() == 2) {
                toolBar_->setPanelMode(3);
                show3DView();
            }
            if (hooks_.setViewMode)
                hooks_.setViewMode(message->id == MSG_TOOL_ROAM_VIEW ? 2 : message->id == MSG_TOOL_TOP_VIEW ? 1 : 0);
        }
        return 1;
    case MSG_TOOL_LEVEL_VIEW:
        return 1;
    case MSG_TOOL_PRODUCT_LIBRARY:
    case MSG_STORAGE_BROWSE:
        activateChild(WebChild);
        if (toolBar_)
            toolBar_->setPanelMode(4);
        setWindowTitle(title3D_);
        return 1;
    // Does nothing until an owner sets the open-package handler, since none is set in this file.
    case MSG_STORAGE_LOAD_EXPORT:
        // The library panel's "加载导出资源": the open-package command.
        OnCommand(ID_OPEN_PACKAGE);
        return 1;
    case MSG_TOOL_UNDO:
        if (hooks_.undoPlan)
            hooks_.undoPlan();
        return 1;
    case MSG_TOOL_REDO:
        if (hooks_.redoPlan)
            hooks_.redoPlan();
        return 1;
    case MSG_TOOL_FULL_SCREEN:
        setFullScreen();
        return 1;
    case MSG_TOOL_NORMAL_LAYOUT:
        setNormalLayout();
        return 1;
    default:
        return 1;
    }
}

void CMainFrame::showPlanView()
{
    activateChild(PlanChild);
    if (hooks_.startWallDrawing)
        hooks_.startWallDrawing();
    // In full screen the menu bar is hidden again and the layout redone for the plan child.
    if (mode_ == Mode::FullScreen) {
        menuBar()->hide();
        layoutPanels();
    }
}

void CMainFrame::show3DView()
{
    // The house is rebuilt, when the hook says it changed, before the 3D child is shown.
    if (hooks_.buildHouseIfChanged)
        hooks_.buildHouseIfChanged();
    activateChild(View3DChild);
}

void CMainFrame::setFullScreen()
{
    menuBar()->hide();
    if (toolBar_) {
        toolBar_->startAutoHideTimer();
        toolBar_->setAutoHide(true);
    }
    // mode_ changes before layoutPanels so the children fill the client and the tool bar floats;
    // the camera ratio hook runs after the layout.
    mode_ = Mode::FullScreen;
    showFullScreen();
    layoutPanels();
    if (hooks_.updateCameraRatio)
        hooks_.updateCameraRatio();
}

void CMainFrame::setNormalLayout()
{
    if (toolBar_) {
        toolBar_->startAutoHideTimer();
        toolBar_->setAutoHide(false);
    }
    menuBar()->show();
    // The same order as the full-screen switch, with the menu bar shown again.
    mode_ = Mode::Normal;
    showMaximized();
    layoutPanels();
    update();
    if (hooks_.updateCameraRatio)
        hooks_.updateCameraRatio();
}

bool CMainFrame::saveActiveViewImage(std::string& path)
{
    // active_ starts at the 3D child, so this works before any activation and returns false while
    // that slot is empty.
    CChildFrame* child = children_[active_];
    if (!child || !child->view())
        return false;
    if (auto* view = dynamic_cast<BaseView*>(child->view()))
        return view->saveViewImage(path);
    // The web view is no BaseView: its picture is the widget's own.
    return BaseView::saveImage(child->view()->grab().toImage(), path);
}

void CMainFrame::startPrint()
{
    // The panels stay hidden for the 100 ms until printTimer, which shows them again whether the
    // save worked or not.
    showSidePanels(false);
    QTimer::singleShot(100, this, [this] { printTimer(); });
}

void CMainFrame::printTimer()
{
    // Never print an old picture: remove it, print only a fresh one.
    std::error_code ec;
    // The error_code form does not throw when no old file exists.
    std::filesystem::remove(kPrintPicture, ec);
    std::string path = kPrintPicture;
    const bool saved = saveActiveViewImage(path);
    showSidePanels(true);
    if (!saved) {
        win::messageBox(kPictureFailedText);
        return;
    }
    // The print dialog opens 100 ms later, once the panels are back; the path is copied into the
    // lambda because the local ends here.
    QTimer::singleShot(100, this, [this, path] {
        DoPrintDlg dialog(path, this);
        runDialog(dialog);
    });
}

void CMainFrame::startCapture()
{
    // The working folder is restored after the dialog, since the folder table, help files and
    // print picture are resolved against it.
    const QString workingFolder = QDir::currentPath();
    // Cleared first so a cancelled dialog leaves no old path in capturePath().
    capturePath_.clear();
    std::string chosen;
    int index = 1;
    const QString filter = "Bmp Files (*.bmp);;Png Files (*.png);;JPEG Files (*.jpeg *.jpg)";
    if (chooseSaveFile_ && chooseSaveFile_(filter, chosen, index) && !chosen.empty()) {
        // The filter index picks the format: 1 bmp, 2 png, 3 jpeg.
        capturePath_ = captureFileName(chosen, index);
        showSidePanels(false);
        QTimer::singleShot(100, this, [this] { captureTimer(); });
    }
    QDir::setCurrent(workingFolder);
}

void CMainFrame::captureTimer()
{
    // The panels come back even when there is nothing to save.
    showSidePanels(true);
    if (capturePath_.empty())
        return;
    std::string path = capturePath_;
    if (!saveActiveViewImage(path))
        win::messageBox(kPictureFailedText);
}

void CMainFrame::onCopyData(const std::string& data)
{
    const std::string name = resourceFromHandOver(data);
    // A command line with no usable resource name is ignored.
    if (name.empty())
        return;
    logLine("resource handed over: " + name);
    if (hooks_.queueDownload)
        hooks_.queueDownload(name);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A close during a walk is refused and replayed by walkLoop after its loop ends.
    if (walkLoop_) {
        // Pass the close on once the walk loop has ended.
        quitPending_ = true;
        walkLoop_->quit();
        event->ignore();
        return;
    }
    closing_ = true;
    // Furniture in a scene without a house is asked about as a house is.
    const bool work = (hooks_.planWallCount && hooks_.planWallCount() > 0) ||
                      (hooks_.sceneHoldsWork && hooks_.sceneHoldsWork());
    // Saving is offered only when the plan has walls or the scene holds work; any answer but No
    // starts the save.
    if (work && win::messageBox(kCloseQuestion, "提示", win::MB_YESNO) != win::IDNO) {
        // The frame stays open when the save fails or is cancelled.
        if (!hooks_.saveForClose || !hooks_.saveForClose()) {
            closing_ = false;
            event->ignore();
            return;
        }
    }
    // Frozen from here so teardown events do no layout.
    layoutFrozen_ = true;
    event->accept();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Only window-state changes after the panels exist matter.
    if (event->type() != QEvent::WindowStateChange || !panelsMade_)
        return;
    // Minimising hides the side panels and the tool bar; restoring shows the panels and
    // layoutPanels shows the tool bar again.
    if (isMinimized()) {
        showSidePanels(false);
        if (toolBar_)
            toolBar_->hide();
    } else {
        // Back from the task bar: the panels come back with the frame.
        showSidePanels(true);
        layoutPanels();
    }
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (panelsMade_)
        layoutPanels();
}

void CMainFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (panelsMade_)
        layoutPanels();
}

void CMainFrame::showLoadingBox()
{
    // Made once and reused; hideLoadingBox deletes it, so the next show makes a new one.
    if (!loadingBox_)
        loadingBox_ = new CShowLoadingInfo(this);
    loadingBox_->show();
}

void CMainFrame::hideLoadingBox()
{
    if (!loadingBox_)
        return;
    loadingBox_->hide();
    delete loadingBox_;
    loadingBox_ = nullptr;
}

bool CMainFrame::walkStep(WalkTarget& target, double factor)
{
    if (!target.walking())
        return false;
    double dx = 0, dz = 0;
    // Reads the held keys through the tracker; false when no walk key is held, which also ends the
    // walking state.
    if (!WalkStep::compute([](int key) { return HeldKeys::instance().isDown(key); }, factor, dx, dz)) {
        target.setWalking(false);
        return false;
    }
    // The camera-moving flag is set only around the move itself.
    target.setCameraMoving(true);
    target.moveCamera(dx, dz);
    target.setCameraMoving(false);
    return true;
}

bool CMainFrame::walkKeysReachUs() const
{
    // A dialog or menu takes the keys, and the release of a key that went
    // down here may reach another window: the walk keys count as released.
    return !walkFocusLost_ && !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The keys go to another application or another window of ours.
    if (walkLoop_ && (event->type() == QEvent::ApplicationDeactivate ||
                      (event->type() == QEvent::WindowDeactivate && watched == this)))
        walkFocusLost_ = true;
    // While the walk loop runs, keys only move the held-key tracker.
    if (walkLoop_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
                      event->type() == QEvent::ShortcutOverride)) {
        // Auto-repeats are dropped so a held key counts once; every key event, shortcuts included,
        // is swallowed while the loop runs, so menu accelerators do not fire.
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat()) {
            const int code = QtKeyMap::virtualKey(key->key());
            if (code >= 0 && event->type() == QEvent::KeyPress)
                HeldKeys::instance().press(code);
            else if (code >= 0 && event->type() == QEvent::KeyRelease)
                HeldKeys::instance().release(code);
        }
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::walkLoop(WalkTarget& target)
{
    // A second call while a walk runs returns at once.
    if (walkLoop_)
        return;
    target.setWalkLoopActive(true);
    QEventLoop loop;
    walkLoop_ = &loop;
    // Reset per walk; the filter latches it on any deactivation until the next walk.
    walkFocusLost_ = false;
    qApp->installEventFilter(this);
    QElapsedTimer stopwatch;
    stopwatch.start();
    QTimer tick;
    tick.setSingleShot(true);
    tick.setTimerType(Qt::PreciseTimer);
    // The factor is the time since the last step in 15 ms units: 30 ms gives 2.0, a 100 ms stall
    // gives 6.67, capped at 4.
    connect(&tick, &QTimer::timeout, &loop, [&] {
        // At most 4 steps' way at once: a stall (a slow frame, a busy
        // machine) does not throw the camera far.
        const double factor =
            std::min(4.0, static_cast<double>(stopwatch.nsecsElapsed()) / 1000.0 / 15000.0);
        stopwatch.restart();
        // With the keys elsewhere, all walk keys are released in the tracker, so this step finds
        // none held and the loop ends.
        if (!walkKeysReachUs()) {
            for (int key : WalkStep::kKeys)
                HeldKeys::instance().release(key);
        }
        if (!walkStep(target, factor)) {
            loop.quit();
            return;
        }
        // The next step comes 15 ms after this one ended, however long its
        // frame took: the input that came meanwhile (a release among it) is
        // always handled between two steps.
        tick.start(15);
    });
    tick.start(15);
    loop.exec();
    // Cleanup happens before the local loop and timer go out of scope; walkLoop_ pointed at the
    // local loop, so it is reset here.
    tick.stop();
    qApp->removeEventFilter(this);
    walkLoop_ = nullptr;
    // Whatever ended the loop ended the walk: the next walk key starts another.
    target.setWalking(false);
    target.setWalkLoopActive(false);
    // A deferred close is replayed queued, so it runs once control is back in the main event loop.
    if (quitPending_) {
        quitPending_ = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}
