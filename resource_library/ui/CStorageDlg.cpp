/*
 * Runs a frameless side panel that lists the library's resources with thumbnails, filtered by a
 * category combo and paged by buttons, and lets an entry be dragged out onto a view. Construction
 * builds the controls, picks a skin from the UI configs and registers the panel as the library's
 * change listener. The first paint queues firstFill, which builds the thumbnail cache, the list
 * and the combo and starts the drag timer. refresh, also reached through update, rebuilds the list
 * and puts back the scroll place and any drag. Drag state lives in drop fields held by the scene
 * manager when one exists, else locally, and DragTracker updates them from the 20 ms timer and the
 * list's mouse events.
 */
#include "resource_library/ui/CStorageDlg.h"

#include "config/ConfigFile.h"
#include "config/ConfigManager.h"
#include "config/ConfigSection.h"
#include "bus/MessageData.h"
#include "bus/MessageIds.h"
#include "bus/MessageService.h"
#include "platform/win_gui/CButtonST.h"
#include "platform/win_gui/CChooseObject.h"
#include "resource_library/ModelObjectProperty.h"
#include "resource_library/RelationTreeNode.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/add/LibraryThumbnail.h"
#include "resource_library/ui/IStorageNet.h"
#include "scene3d/ISceneMag.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <cstdlib>
#include <iostream>

namespace {

// Index into thumbnails_ of the entry's small picture, or -1 when the entry has no description.
constexpr int kThumbRole = Qt::UserRole + 1;
// The entry's RelationTreeNode pointer, stored as an integer.
constexpr int kNodeRole = Qt::UserRole;
// The entry's name, readable after its node left the tree (a delete frees it).
constexpr int kNameRole = Qt::UserRole + 2;

RelationTreeNode* nodeOf(const QVariant& data)
{
    // A stored 0 gives a null node, so empty combo or item data reads as no node.
    return reinterpret_cast<RelationTreeNode*>(data.value<quintptr>());
}

QVariant dataOf(RelationTreeNode* node)
{
    return QVariant::fromValue(reinterpret_cast<quintptr>(node));
}

// The default look of a button without skin: its text on a light face.
QImage textFace(const QString& text, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(236, 240, 246));
    QPainter p(&image);
    p.setPen(QColor(150, 160, 180));
    // The border is drawn one pixel in from the right and bottom edges so it stays inside the
    // image.
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    p.setPen(QColor(30, 40, 60));
    p.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

CButtonST* makeButton(QWidget* parent, int id, const QRect& at, const QString& text)
{
    // Every button starts with a face showing its own text; OnInitDialog replaces it wherever the
    // skin has a picture.
    auto* b = new CButtonST(parent);
    b->setObjectName(QString::number(id));
    b->setGeometry(at);
    b->setText(text);
    b->setBitmaps(textFace(text, at.size()), CButtonST::kDarker);
    return b;
}

} // namespace

CStorageDlg::CStorageDlg(ResourceMag& library, const ConfigManager* configs, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint), library_(library)
{
    thumbnailWriter_ = writeLibraryThumbnail;
    setObjectName("CStorageDlg");
    setFixedSize(kWidth, kHeight);
    // Control places: dialog units × 1.5 across and × 1.625 down.
    browse_ = makeButton(this, IDC_BROWSE, QRect(3, 29, 100, 23), "浏览");
    showHide_ = makeButton(this, IDC_SHOW_HIDE, QRect(111, 29, 33, 23), "隐藏");
    combo_ = new QComboBox(this);
    combo_->setObjectName(QString::number(IDC_CATEGORY));
    combo_->setGeometry(3, 52, 115, 20);
    menu_ = makeButton(this, IDC_MENU, QRect(118, 52, 26, 20), "+");
    list_ = new CChooseObject(this);
    list_->setObjectName(QString::number(IDC_LIST));
    list_->setGeometry(4, 75, 138, 512);
    previous_ = makeButton(this, IDC_PREVIOUS, QRect(15, 593, 52, 23), "上一页");
    next_ = makeButton(this, IDC_NEXT, QRect(81, 593, 52, 23), "下一页");
    // Polls the mouse for dragging every 20 ms once firstFill starts it.
    dragTimer_ = new QTimer(this);
    dragTimer_->setInterval(20);
    // Checks every 100 ms, while auto-hide is on, whether the panel should hide or slide out.
    autoHideTimer_ = new QTimer(this);
    autoHideTimer_->setInterval(100);
    // Paces the slide-out steps at 10 ms.
    slideTimer_ = new QTimer(this);
    slideTimer_->setInterval(10);
    connect(dragTimer_, &QTimer::timeout, this, [this] { OnDragTimer(); });
    connect(autoHideTimer_, &QTimer::timeout, this, [this] { OnAutoHideTimer(); });
    connect(slideTimer_, &QTimer::timeout, this, [this] { slideStep(); });
    connect(browse_, &QAbstractButton::clicked, this, [this] { OnBrowse(); });
    connect(showHide_, &QAbstractButton::clicked, this, [this] { OnShowHide(); });
    connect(menu_, &QAbstractButton::clicked, this, [this] { showContextMenu(2); });
    connect(previous_, &QAbstractButton::clicked, this, [this] { OnPreviousPage(); });
    connect(next_, &QAbstractButton::clicked, this, [this] { OnNextPage(); });
    connect(combo_, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { onCategoryChanged(i); });
    // Thumbnails load only for rows that scroll into view.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { showVisibleThumbnails(); });
    list_->setListener(this);
    // Mouse events of the list's viewport pass through eventFilter so a drag out of the panel can
    // be tracked.
    list_->viewport()->installEventFilter(this);
    library_.setChangeListener(this);
    chooseSkin(configs);
    // Runs after chooseSkin, since the skin pictures come from the file it picked.
    OnInitDialog();
}

CStorageDlg::~CStorageDlg()
{
    // The listeners set in the constructor are taken back, so neither keeps a pointer to this
    // panel.
    library_.setChangeListener(nullptr);
    list_->setListener(nullptr);
}

CButtonST* CStorageDlg::button(int id) const
{
    // Null for any id that is not one of the five buttons.
    switch (id) {
    case IDC_BROWSE: return browse_;
    case IDC_SHOW_HIDE: return showHide_;
    case IDC_MENU: return menu_;
    case IDC_PREVIOUS: return previous_;
    case IDC_NEXT: return next_;
    default: return nullptr;
    }
}

bool CStorageDlg::dragTimerRunning() const
{
    return dragTimer_->isActive();
}

// The first file with State/Used = 1, else the first with a State section.
void CStorageDlg::chooseSkin(const ConfigManager* configs)
{
    // Cleared first, so having no configs means no skin, and the text faces stay.
    skin_ = nullptr;
    if (!configs)
        return;
    const ConfigFile* fallback = nullptr;
    for (const ConfigFile* file : configs->getConfigs("UI")) {
        const ConfigSection* state = file->getSection("State");
        if (!state)
            continue;
        if (!fallback)
            fallback = file;
        // atoi reads a missing or non-numeric value as 0, so such a value does not select the
        // file.
        if (std::atoi(state->getValue("Used").c_str()) == 1) {
            skin_ = file;
            break;
        }
    }
    if (!skin_)
        skin_ = fallback;
    // Relative picture names in the skin are resolved against this folder.
    if (skin_)
        skinFolder_ = QFileInfo(QString::fromStdString(skin_->getPath())).absolutePath().toStdString();
}

QImage CStorageDlg::skinImage(const char* key) const
{
    if (!skin_)
        return QImage();
    const ConfigSection* bar = skin_->getSection("LeftBar");
    const std::string file = bar ? bar->getValue(key) : std::string();
    if (file.empty())
        return QImage();
    // A leading '/' marks an absolute path; anything else sits under the skin's folder, e.g.
    // "a.png" becomes skinFolder_/a.png.
    const QString path = file[0] == '/' ? QString::fromStdString(file)
                                        : QString::fromStdString(skinFolder_ + "/" + file);
    // QImage is null when the file cannot be read, which callers treat like a missing key.
    return QImage(path);
}

void CStorageDlg::setButtonImages(CButtonST* b, const char* normalKey, const char* pressKey, bool resize)
{
    const QImage normal = skinImage(normalKey);
    // Without a normal picture the button keeps its current face.
    if (normal.isNull())
        return;
    const QImage pressed = skinImage(pressKey);
    // The button shows its first picture pressed or hovered, its second otherwise.
    b->setBitmaps(pressed.isNull() ? normal : pressed, normal);
    // Sized to the picture on setup; OnShowHide passes false when it swaps pictures.
    if (resize)
        b->resize(normal.size());
    b->update();
}

void CStorageDlg::OnInitDialog()
{
    // A missing background leaves paintEvent to the plain dialog painting.
    background_ = skinImage("BackGroupImage");
    setButtonImages(browse_, "BrowserButtonNormal", "BrowserButtonPress", true);
    setButtonImages(showHide_, "HideButtonNormal", "HideButtonPress", true);
    setButtonImages(menu_, "AddModelButtonNormal", "AddModelButtonPress", true);
    setButtonImages(next_, "NextButtonNormal", "NextButtonPress", true);
    setButtonImages(previous_, "PreButtonNormal", "PreButtonPress", true);
    // One item per row: the thumbnail above its caption, rows 112 pixels apart.
    list_->setFlow(QListView::TopToBottom);
    list_->setWrapping(false);
    list_->setResizeMode(QListView::Fixed);
    list_->setIconSize(QSize(90, 90));
    // The row width leaves 20 pixels of the list's 138 free, giving 118.
    list_->setGridSize(QSize(list_->width() - 20, kRowHeight));
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CStorageDlg::paintEvent(QPaintEvent* event)
{
    if (!background_.isNull()) {
        QPainter p(this);
        // A QBrush made from the image tiles it over the whole panel.
        p.fillRect(rect(), QBrush(background_));
    } else {
        QDialog::paintEvent(event);
    }
    if (!firstPaintDone_) {
        firstPaintDone_ = true;
        // Filled after this paint returns, so the panel shows at once.
        QTimer::singleShot(0, this, [this] { firstFill(); });
    }
}

// Runs once, from the timer queued by the first paint.
void CStorageDlg::firstFill()
{
    currentFolder_ = library_.root();
    // Without a root the list stays empty and the drag timer never starts.
    if (!currentFolder_)
        return;
    list_->clear();
    std::vector<std::string> paths;
    for (RelationTreeNode* node : library_.getAllResourceNodes(currentFolder_)) {
        auto object = library_.registry().getResourceProperty(node->node().name);
        // One path per resource of the whole library, empty where a resource has no description,
        // so the cache covers every category before any list is filled.
        paths.push_back(object ? object->getSmallPicPath() : std::string());
    }
    // Rebuilt before fillList, since each item stores the thumbnail index it gets from indexOf.
    thumbnails_.rebuild(paths);
    fillList(currentFolder_);
    fillCategoryCombo(currentFolder_);
    dragTimer_->start();
}

void CStorageDlg::fillCategoryCombo(RelationTreeNode* root)
{
    combo_->clear();
    // The root itself shows kAllText; each entry carries its node for onCategoryChanged and
    // refresh.
    for (RelationTreeNode* node : StorageListing::categories(root))
        combo_->addItem(node == root ? QString(StorageListing::kAllText) : QString::fromStdString(node->node().name),
                        dataOf(node));
    // An empty combo gets -1 as its index.
    combo_->setCurrentIndex(combo_->count() > 0 ? 0 : -1);
}

void CStorageDlg::fillList(RelationTreeNode* folder)
{
    addItems(folder);
    showVisibleThumbnails();
}

void CStorageDlg::addItems(RelationTreeNode* folder)
{
    // Row numbers are about to change, so no row counts as holding an icon any more.
    iconRows_.clear();
    // Updates are off during the inserts, so the list redraws once at the end.
    list_->setUpdatesEnabled(false);
    for (RelationTreeNode* node : listing_.order(library_.getAllResourceNodes(folder))) {
        const std::string& name = node->node().name;
        auto object = library_.registry().getResourceProperty(name);
        // An entry without readable description shows its name and no image.
        auto* item = new QListWidgetItem(QString::fromStdString(object ? object->getCaption() : name));
        item->setData(kNodeRole, dataOf(node));
        item->setData(kNameRole, QString::fromStdString(name));
        item->setData(kThumbRole, object ? thumbnails_.indexOf(object->getSmallPicPath()) : -1);
        // Every row is kRowHeight tall, which the scroll arithmetic in listPlace and
        // showVisibleThumbnails relies on.
        item->setSizeHint(QSize(list_->gridSize().width(), kRowHeight));
        list_->addItem(item);
    }
    list_->setUpdatesEnabled(true);
}

std::string CStorageDlg::nameAt(int row) const
{
    // Empty for a row out of range.
    QListWidgetItem* item = row >= 0 && row < list_->count() ? list_->item(row) : nullptr;
    return item ? item->data(kNameRole).toString().toStdString() : std::string();
}

CStorageDlg::ListPlace CStorageDlg::listPlace() const
{
    ListPlace place;
    place.value = list_->verticalScrollBar()->value();
    // Rows are kRowHeight apart: a scroll value of 250 with 112-pixel rows names row 2 as the top
    // entry and 26 pixels as the distance past its start.
    place.top = nameAt(place.value / kRowHeight);
    place.past = place.value % kRowHeight;
    // A drag inside the list names its entry; once the drag has left the list, a pending drop
    // names the resource instead.
    if (list_->dragging())
        place.dragged = nameAt(list_->draggedItem());
    else if (readDropFields().dropState == DragTracker::kPending)
        place.dragged = readDropFields().dropResourceName;
    return place;
}

void CStorageDlg::refill(RelationTreeNode* folder, const ListPlace& place)
{
    list_->clear();
    iconRows_.clear();
    // A null folder leaves the list empty.
    if (folder)
        addItems(folder);
    // The rows' places and the scroll range now, not at the next paint.
    list_->doItemsLayout();
    int value = place.value;
    int draggedRow = -1;
    for (int row = 0; row < list_->count(); ++row) {
        const std::string name = nameAt(row);
        // The old top entry at its new row gets the same offset back: row 5 with 26 past gives 5 ×
        // 112 + 26 = 586; when that entry is gone the old value stays.
        if (!place.top.empty() && name == place.top)
            value = row * kRowHeight + place.past;
        if (!place.dragged.empty() && name == place.dragged)
            draggedRow = row;
    }
    // The scroll bar clamps a value beyond the new range.
    list_->verticalScrollBar()->setValue(value);
    // A drag goes on with its entry at that entry's new row; an entry that
    // is gone ends it.
    if (!place.dragged.empty()) {
        // A found entry while the list is no longer dragging, such as one with a pending drop, is
        // left as it is.
        if (draggedRow >= 0 && list_->dragging()) {
            list_->setDraggedItem(draggedRow);
        } else if (draggedRow < 0) {
            list_->clearDragging();
            DragTracker::Fields fields = readDropFields();
            if (fields.dropState == DragTracker::kPending) {
                // The shared fields are written back only when the state actually changes.
                fields.dropState = DragTracker::kNone;
                writeDropFields(fields);
            }
        }
    }
    showVisibleThumbnails();
}

void CStorageDlg::showVisibleThumbnails()
{
    // The visible rows run from the top of the view to its bottom edge: a scroll value of 250 and
    // a 500-pixel viewport give rows 2 to 6 with 112-pixel rows, and fewer when the list is
    // shorter.
    const int top = list_->verticalScrollBar()->value();
    const int first = std::max(0, top / kRowHeight);
    const int last = std::min(list_->count() - 1, (top + list_->viewport()->height()) / kRowHeight);
    // Icons stay on rows up to keep rows beyond either end, so short scrolls reuse them; rows
    // farther away lose their icons.
    const int keep = 2 * kPageStep / kRowHeight;
    for (auto it = iconRows_.begin(); it != iconRows_.end();) {
        if (*it < first - keep || *it > last + keep) {
            if (QListWidgetItem* item = list_->item(*it))
                item->setIcon(QIcon());
            it = iconRows_.erase(it);
        } else {
            ++it;
        }
    }
    // An empty list gives last = -1, so nothing is loaded.
    for (int row = first; row <= last; ++row) {
        if (iconRows_.count(row))
            continue;
        QListWidgetItem* item = list_->item(row);
        const QImage image = thumbnails_.image(item->data(kThumbRole).toInt());
        if (!image.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(image)));
        // A row is marked even when it has no picture, so it is not looked up again until it
        // leaves the kept range.
        iconRows_.insert(row);
    }
}

void CStorageDlg::refresh()
{
    // The list stays where the user left it: the same category, the same
    // entry at the top of the view, a drag in progress on its entry.
    const ListPlace place = listPlace();
    RelationTreeNode* root = library_.root();
    if (root) {
        std::vector<std::string> paths;
        for (RelationTreeNode* node : library_.getAllResourceNodes(root)) {
            auto object = library_.registry().getResourceProperty(node->node().name);
            paths.push_back(object ? object->getSmallPicPath() : std::string());
        }
        // The cache is rebuilt from the whole library before any row takes an index into it.
        thumbnails_.rebuild(paths);
        RelationTreeNode* chosen = combo_->currentIndex() >= 0 ? nodeOf(combo_->currentData()) : nullptr;
        // The combo is not refilled here: the folder stays the one its current entry holds, or the
        // root when none is chosen.
        currentFolder_ = chosen ? chosen : root;
    }
    // Without a root the list ends up empty.
    refill(root ? currentFolder_ : nullptr, place);
}

void CStorageDlg::update()
{
    // Rebuilds the list through refresh instead of only scheduling a repaint.
    refresh();
}

void CStorageDlg::onCategoryChanged(int index)
{
    // A negative index changes nothing.
    if (index < 0)
        return;
    currentFolder_ = nodeOf(combo_->itemData(index));
    // Unlike refresh, no list place is carried over to the new category.
    list_->clear();
    if (currentFolder_)
        fillList(currentFolder_);
}

void CStorageDlg::OnBrowse()
{
    // Without a message service the click does nothing.
    if (MessageService* bus = MessageService::getInstance())
        bus->sendMessage(std::make_shared<MessageData>(MSG_STORAGE_BROWSE, MSG_STORAGE_BROWSE));
}

void CStorageDlg::OnNextPage()
{
    QScrollBar* bar = list_->verticalScrollBar();
    // The scroll bar clamps at its ends, so paging past the last page stays there.
    bar->setValue(bar->value() + kPageStep);
}

void CStorageDlg::OnPreviousPage()
{
    QScrollBar* bar = list_->verticalScrollBar();
    bar->setValue(bar->value() - kPageStep);
}

void CStorageDlg::OnShowHide()
{
    // Each click flips auto-hide; the button shows the show pictures while it is on and the hide
    // pictures while it is off.
    autoHide_ = !autoHide_;
    if (autoHide_) {
        setButtonImages(showHide_, "ShowButtonNormal", "ShowButtonPress", false);
        autoHideTimer_->start();
    } else {
        setButtonImages(showHide_, "HideButtonNormal", "HideButtonPress", false);
        // Stopping the timer leaves the panel where it is, hidden or not.
        autoHideTimer_->stop();
    }
}

void CStorageDlg::OnAutoHideTimer()
{
    // No decision is made while a slide is still running.
    if (slideTimer_->isActive())
        return;
    // The virtual geometry spans the whole desktop of screens, and the edge logic measures against
    // it.
    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    switch (edge_.tick(screen.width(), screen.height(), frameGeometry(), QCursor::pos())) {
    case AutoHide::Action::Hide:
        move(edge_.hiddenPosition());
        break;
    case AutoHide::Action::SlideOut:
        // The slide starts from step 0 and takes its first step at once, before the timer's first
        // tick.
        slideIndex_ = 0;
        slideStep();
        slideTimer_->start();
        break;
    case AutoHide::Action::None:
        break;
    }
}

// One step of sliding out, paced by the 10 ms timer (nothing blocks).
void CStorageDlg::slideStep()
{
    ++slideIndex_;
    move(edge_.slideStep(slideIndex_));
    repaint();
    // The timer stops after kSlideSteps steps, at the position edge_ gives for that step.
    if (slideIndex_ >= AutoHide::kSlideSteps)
        slideTimer_->stop();
}

DragTracker::Fields CStorageDlg::readDropFields() const
{
    // With a scene manager the fields are its own, so the scene sees the drop; otherwise they live
    // in localDrop_.
    if (ISceneMag* scenes = ISceneMag::getInstance())
        return {scenes->dropState, scenes->dropResourceName};
    return localDrop_;
}

void CStorageDlg::writeDropFields(const DragTracker::Fields& fields)
{
    if (ISceneMag* scenes = ISceneMag::getInstance()) {
        scenes->dropState = fields.dropState;
        scenes->dropResourceName = fields.dropResourceName;
    } else {
        localDrop_ = fields;
    }
}

DragTracker::Input CStorageDlg::pressedInput() const
{
    DragTracker::Input in;
    in.listDragging = list_->dragging();
    // The list's dragged row gives the pressed entry; an invalid row or an item without a node
    // leaves nothing pressed.
    const int row = list_->draggedItem();
    QListWidgetItem* item = row >= 0 && row < list_->count() ? list_->item(row) : nullptr;
    RelationTreeNode* node = item ? nodeOf(item->data(kNodeRole)) : nullptr;
    if (node) {
        // Any node that is not a resource counts as a folder.
        in.pressed = node->node().kind == RelationNode::Resource ? DragTracker::Pressed::Resource
                                                                 : DragTracker::Pressed::Folder;
        in.pressedName = node->node().name;
    }
    return in;
}

void CStorageDlg::applyOutcome(const DragTracker::Outcome& outcome)
{
    // The list's drag is cleared when the outcome no longer has one, and the arrow cursor comes
    // back with it.
    if (!outcome.listDragging && list_->dragging()) {
        list_->clearDragging();
        list_->viewport()->setCursor(Qt::ArrowCursor);
    }
    if (outcome.dragCursor)
        list_->viewport()->setCursor(CChooseObject::dragCursor());
}

void CStorageDlg::OnDragTimer()
{
    DragTracker::Input in = pressedInput();
    // The pointer against the panel's own window, not against Qt's cached
    // frame rectangle, whose margins are guessed while a window manager
    // frames the window.
    in.cursorInPanel = rect().contains(mapFromGlobal(QCursor::pos()));
    // The button state is polled rather than taken from an event, so the tick sees it even when no
    // mouse event arrives here.
    in.leftDown = QGuiApplication::mouseButtons() & Qt::LeftButton;
    DragTracker::Fields fields = readDropFields();
    // Each tick reads the fields, lets the tracker change them and writes them back, in that
    // order.
    const DragTracker::Outcome outcome = DragTracker::timerTick(fields, in);
    writeDropFields(fields);
    applyOutcome(outcome);
}

DragTracker::Outcome CStorageDlg::panelMove(bool inside, Qt::MouseButtons held)
{
    DragTracker::Input in = pressedInput();
    in.cursorInPanel = inside;
    // Only the left button alone counts; left together with another button counts as neither.
    in.onlyLeftHeld = held == Qt::LeftButton;
    in.noButtonHeld = held == Qt::NoButton;
    DragTracker::Fields fields = readDropFields();
    const DragTracker::Outcome outcome = DragTracker::panelMove(fields, in);
    writeDropFields(fields);
    applyOutcome(outcome);
    return outcome;
}

// Whether an event of the list's viewport is over the panel: by its position
// in the panel's own window, which the window system reports with the event
// (the list keeps the pointer during a drag, also outside the panel).
bool CStorageDlg::overPanel(const QMouseEvent& event) const
{
    return rect().contains(list_->viewport()->mapTo(this, event.position().toPoint()));
}

void CStorageDlg::leavePanel()
{
    DragTracker::Fields fields = readDropFields();
    const DragTracker::Outcome outcome = DragTracker::leavePanel(fields, pressedInput());
    writeDropFields(fields);
    applyOutcome(outcome);
}

// While a drag is out of the panel the list keeps the pointer grabbed: its
// moves and its release over a view go on to that view's own input path.
bool CStorageDlg::handOver(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    // Nothing is handed over while the pointer is over the panel or when no view lookup is set.
    if (overPanel(*event) || !viewAt_)
        return false;
    QWidget* view = viewAt_(global);
    if (!view)
        return false;
    // The copy carries the view's local position with the original buttons and modifiers, and
    // sendEvent delivers it at once.
    const QPointF local = view->mapFromGlobal(event->globalPosition());
    QMouseEvent copy(event->type(), local, event->globalPosition(), event->button(), event->buttons(),
                     event->modifiers());
    QCoreApplication::sendEvent(view, &copy);
    return true;
}

bool CStorageDlg::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Only mouse press, move and release on the list's viewport are tracked; everything else goes
    // straight to the base filter.
    if (watched != list_->viewport()
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return QDialog::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            // A press on empty list space starts no drag tracking.
            pressOnItem_ = list_->itemAt(mouse->position().toPoint()) != nullptr;
            // While an item is held the list stays where it is: no scrolling
            // towards the pointer or to the item it passes over.
            list_->setAutoScroll(!pressOnItem_);
            if (pressOnItem_) {
                DragTracker::Fields fields = readDropFields();
                DragTracker::pressOnItem(fields);
                writeDropFields(fields);
            }
        }
        break;
    case QEvent::MouseMove: {
        if (!pressOnItem_)
            break;
        // Inside the panel the tracker gets the move; outside it, with the left button held, the
        // tracker gets a leave and the move goes on to the view under the pointer.
        if (overPanel(*mouse)) {
            panelMove(true, mouse->buttons());
        } else if (mouse->buttons() & Qt::LeftButton) {
            leavePanel();
            handOver(mouse);
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        // Auto-scroll comes back on every left release, whatever the press was on.
        if (mouse->button() == Qt::LeftButton)
            list_->setAutoScroll(true);
        if (mouse->button() == Qt::LeftButton && pressOnItem_) {
            pressOnItem_ = false;
            // A release outside the panel counts as leaving it, and then goes to the view under
            // the pointer.
            if (!overPanel(*mouse))
                leavePanel();
            handOver(mouse);
        }
        break;
    default:
        break;
    }
    // Events are never swallowed here, so the list still sees every press, move and release.
    return QDialog::eventFilter(watched, event);
}

// The top strip is the panel's caption: pressing there moves the panel.
void CStorageDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->position().y() < kCaptionStrip) {
        movingByStrip_ = true;
        // The offset between the press point and the frame's corner keeps the panel from jumping
        // under the pointer.
        stripOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CStorageDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (movingByStrip_) {
        move(event->globalPosition().toPoint() - stripOffset_);
        return;
    }
    // Moves over the panel outside the list.
    if (panelMove(rect().contains(event->position().toPoint()), event->buttons()).dragCursor)
        setCursor(CChooseObject::dragCursor());
    QDialog::mouseMoveEvent(event);
}

void CStorageDlg::mouseReleaseEvent(QMouseEvent* event)
{
    // Any release ends a move by the caption strip.
    movingByStrip_ = false;
    QDialog::mouseReleaseEvent(event);
}
