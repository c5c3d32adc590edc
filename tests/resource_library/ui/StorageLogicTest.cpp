// The library panel's logic without widgets: the list order with recently
// added resources first, the category entries, thumbnails (picture names,
// shared indexes, lazy decoding, bad pictures, the bounded cache kept across
// rebuilds), the edge auto-hide and the drag states.
#include "resource_library/RelationTreeNode.h"
#include "resource_library/ui/AutoHide.h"
#include "resource_library/ui/DragTracker.h"
#include "resource_library/ui/StorageListing.h"
#include "resource_library/ui/ThumbnailList.h"
#include "tests/support/TempFolder.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The application comes from the shell tests' main (offscreen).
QGuiApplication& gui()
{
    return *qApp;
}

// Maps nodes to their names in the same order, so the order checks below compare plain string
// lists.
std::vector<std::string> names(const std::vector<RelationTreeNode*>& nodes)
{
    std::vector<std::string> out;
    for (auto* n : nodes)
        out.push_back(n->node().name);
    return out;
}

// root: folder 1 holding r1, r2, r3 and r4, r5 added later; folder 2 empty.
struct Tree
{
    // The root is itself a Folder node, and categories() is expected to return it as the first
    // entry ahead of its folder children.
    RelationTreeNode root{RelationNode{RelationNode::Folder, -99999, "sys root"}};
    // Folder 1 gets its resources in the constructor; folder 2 is left with no children, and it
    // still counts as a category entry.
    RelationTreeNode* f1 = root.appendChild({RelationNode::Folder, 1, "客厅家具"});
    RelationTreeNode* f2 = root.appendChild({RelationNode::Folder, 2, "卧室家具"});
    Tree()
    {
        // The resources are appended r1 to r5 in turn, so with nothing noted as added, the child
        // order is exactly this order.
        for (const char* r : {"r1", "r2", "r3", "r4", "r5"})
            f1->appendChild({RelationNode::Resource, 1, r});
        // A resource hanging straight off the root is not a folder, so categories() must skip it:
        // the root has three children but only two are top-level folders.
        root.appendChild({RelationNode::Resource, 0, "loose"});
    }
    // Only folder 1's direct children are collected, in insertion order; the pointers stay owned
    // by the tree, so the Tree must outlive any list built from them.
    std::vector<RelationTreeNode*> collected() const
    {
        std::vector<RelationTreeNode*> out;
        for (const auto& c : f1->children())
            out.push_back(c.get());
        return out;
    }
};

TEST(StorageListing, RecentlyAddedComeFirstNewestOnTop)
{
    Tree t;
    StorageListing listing;
    // With no additions noted, order() keeps the input order unchanged.
    EXPECT_EQ(names(listing.order(t.collected())), (std::vector<std::string>{"r1", "r2", "r3", "r4", "r5"}));
    listing.noteAdded("r4");
    // A noted name that is absent from the input adds nothing: the result below still has exactly
    // five entries.
    listing.noteAdded("elsewhere"); // added to another folder: not in this list
    listing.noteAdded("r5");
    // The most recently noted name comes first (r5, then r4), and every name never noted follows
    // in its input order.
    EXPECT_EQ(names(listing.order(t.collected())), (std::vector<std::string>{"r5", "r4", "r1", "r2", "r3"}));
    // Noting r4 again moves it to the front instead of listing it twice, so the list stays at five
    // names.
    listing.noteAdded("r4"); // added again: newest now
    EXPECT_EQ(names(listing.order(t.collected())), (std::vector<std::string>{"r4", "r5", "r1", "r2", "r3"}));
}

TEST(StorageListing, CategoriesAreTheRootAndTheTopLevelFolders)
{
    Tree t;
    const auto entries = StorageListing::categories(&t.root);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], &t.root);
    EXPECT_EQ(entries[1], t.f1);
    EXPECT_EQ(entries[2], t.f2);
    // A null root yields an empty list.
    EXPECT_TRUE(StorageListing::categories(nullptr).empty());
}

// The extension check ignores case (a.Jpeg, a.PNG) and looks only at the last extension of the
// last path part. So x.tar.jpeg counts, while dir.jpg/file and a trailing-slash folder do not. tga
// and dds are refused even though they are image formats.
TEST(ThumbnailList, PictureNamesByExtension)
{
    const struct
    {
        const char* path;
        bool picture;
    } cases[] = {{"a.jpg", true},      {"a.Jpeg", true},      {"a.PNG", true},  {"a.bmp", true},
                 {"a.gif", true},      {"a.tif", true},       {"a.tiff", true}, {"a.exif", true},
                 {"a.tga", false},     {"a.dds", false},      {"noext", false}, {"dir.jpg/file", false},
                 {"smallpic/", false}, {"x.tar.jpeg", true}};
    // The path is streamed into the failure message so a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailList::isPictureFileName(c.path), c.picture) << c.path;
}

class ThumbnailFiles : public ::testing::Test
{
protected:
    void SetUp() override { gui(); }
    // Writes a solid-colour RGB32 image of the given size into the temporary folder and returns
    // its path. The save is checked here so that a missing image format shows up at once, not as a
    // later decode mismatch.
    std::string picture(const std::string& name, QSize size, const char* format, QColor colour = Qt::red)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const std::string path = folder_.file(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), format));
        return path;
    }
    // Each test gets its own folder, so file names may repeat across tests.
    TempFolder folder_;
};

TEST_F(ThumbnailFiles, SharedIndexAndDecodingOnFirstRequest)
{
    const std::string a = picture("a.jpg", {200, 200}, "JPEG");
    const std::string b = picture("b.png", {40, 300}, "PNG", Qt::blue);
    ThumbnailList list;
    // Of the five paths, "smallpic/" and c.tga fail the name check and the second a reuses a's
    // slot. That leaves two entries: a at index 0 and b at index 1.
    list.rebuild({a, "smallpic/", b, a, folder_.file("c.tga")});
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.indexOf(a), 0);
    EXPECT_EQ(list.indexOf(b), 1);
    EXPECT_EQ(list.indexOf(folder_.file("c.tga")), -1);
    // rebuild only records paths; no file is read until image() asks for a row.
    EXPECT_EQ(list.decodeCount(), 0); // nothing read before a row is drawn
    const QImage image = list.image(1);
    // The 40 × 300 picture comes back 90 × 90, which is the cell size this default-constructed
    // list uses; the aspect ratio is not kept.
    EXPECT_EQ(image.size(), QSize(90, 90)); // stretched to the cell
    EXPECT_EQ(QColor(image.pixel(45, 45)), QColor(Qt::blue));
    // The second request for row 1 is served from the cache, so the decode count stays at one.
    list.image(1);
    EXPECT_EQ(list.decodeCount(), 1);
    // Indexes below zero or equal to count() give a null image instead of reading anything.
    EXPECT_TRUE(list.image(-1).isNull());
    EXPECT_TRUE(list.image(2).isNull());
}

TEST_F(ThumbnailFiles, BadPicturesGiveNoImage)
{
    const std::string good = picture("good.jpg", {120, 120}, "JPEG");
    std::ifstream in(good, std::ios::binary);
    // Reads the whole valid JPEG so that its first half can be written out as a truncated copy.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(folder_.file(name), std::ios::binary) << content;
        return folder_.file(name);
    };
    // Each bad case fails differently: cut-off data, text bytes, an empty file, a side of 8193
    // pixels, and a path with no file at all.
    const std::vector<std::string> bad = {
        write("truncated.jpg", bytes.substr(0, bytes.size() / 2)),
        write("garbage.png", "this is not a picture at all"),
        write("empty.jpeg", ""),
        picture("oversized.png", {8193, 4}, "PNG"),
        folder_.file("missing.jpg"),
    };
    // A directory whose name ends in .jpg passes the name check but is not a file, so it must give
    // no image.
    std::filesystem::create_directories(folder_.file("folder.jpg"));
    // 8192 is accepted while 8193 above is refused, which pins the size limit to an inclusive 8192
    // on the longest side.
    const std::string edge = picture("edge.png", {8192, 2}, "PNG"); // the largest side allowed
    std::vector<std::string> paths = bad;
    paths.push_back(folder_.file("folder.jpg"));
    paths.push_back(good);
    paths.push_back(edge);
    ThumbnailList list;
    list.rebuild(paths);
    for (const std::string& path : paths) {
        if (path != good && path != edge) {
            // Any path left out of the list gets index -1, and image(-1) is null too, so this
            // holds whichever way a bad path was treated by rebuild.
            EXPECT_TRUE(list.image(list.indexOf(path)).isNull()) << path;
        }
    }
    EXPECT_FALSE(list.image(list.indexOf(good)).isNull());
    EXPECT_FALSE(list.image(list.indexOf(edge)).isNull());
}

TEST_F(ThumbnailFiles, CacheKeptAcrossRebuildsPerModificationTimeAndBounded)
{
    const std::string a = picture("a.png", {10, 10}, "PNG");
    const std::string b = picture("b.png", {10, 10}, "PNG");
    const std::string c = picture("c.png", {10, 10}, "PNG");
    // A 90 × 90 cell and a cache of at most two decoded pictures.
    ThumbnailList list(QSize(90, 90), 2);
    list.rebuild({a, b});
    list.image(0);
    list.image(1);
    // Swapping the order changes every index, but the decode count stays at two. So cached
    // pictures are found by path, not by row.
    list.rebuild({b, a}); // indexes change, pictures do not
    list.image(0);
    list.image(1);
    EXPECT_EQ(list.decodeCount(), 2);
    // A picture written anew is read again.
    std::filesystem::last_write_time(a, std::filesystem::last_write_time(a) + std::chrono::seconds(5));
    // After a's modification time moves forward by five seconds, the rebuilt list decodes a again:
    // 2 + 1 = 3 decodes.
    list.rebuild({a, b});
    list.image(0);
    EXPECT_EQ(list.decodeCount(), 3);
    // The cache holds two: c pushes out the least recently used.
    list.rebuild({a, b, c});
    list.image(2);
    EXPECT_EQ(list.cachedCount(), 2u);
}

// Screen 1280 × 1024, panel 147 × 626.
TEST(AutoHide, EdgesDecideWhereThePanelHides)
{
    // Every case starts a fresh AutoHide, so no hidden state carries from one case to the next.
    // The hidden positions leave a strip on screen: on the left, x = 2 - w keeps columns 0 and 1
    // visible, while on the right, x = W - 4 keeps four columns.
    const int W = 1280, H = 1024, w = 147, h = 626;
    const struct
    {
        QRect panel;
        QPoint cursor;
        AutoHide::Action action;
        QPoint hiddenAt, shownAt;
    } cases[] = {
        {{3, 117, w, h}, {600, 500}, AutoHide::Action::Hide, {2 - w, 117}, {-2, 117}},             // left
        {{3, 117, W - 6, h}, {600, 900}, AutoHide::Action::Hide, {2 - (W - 6), 117}, {-2, 117}},   // left before right
        {{W - w - 2, 117, w, h}, {600, 500}, AutoHide::Action::Hide, {W - 4, 117}, {W - w + 3, 117}}, // right
        {{400, 2, w, h}, {100, 900}, AutoHide::Action::Hide, {400, 4 - h}, {400, -2}},               // top
        {{400, H - h, w, h}, {100, 100}, AutoHide::Action::Hide, {400, H - 4}, {400, H - h + 3}},    // bottom
        {{4, 117, w, h}, {600, 500}, AutoHide::Action::None, {}, {}},                               // no edge
        {{3, 117, w, h}, {50, 300}, AutoHide::Action::None, {}, {}},                                // cursor inside
    };
    for (const auto& c : cases) {
        AutoHide edge;
        // The panel rect is streamed on failure because the rects alone tell the cases apart.
        EXPECT_EQ(edge.tick(W, H, c.panel, c.cursor), c.action) << c.panel.x() << "," << c.panel.y();
        if (c.action == AutoHide::Action::Hide) {
            EXPECT_TRUE(edge.hidden());
            EXPECT_EQ(edge.hiddenPosition(), c.hiddenAt);
            EXPECT_EQ(edge.shownPosition(), c.shownAt);
        }
    }
}

TEST(AutoHide, TheStripBringsThePanelBackInTenSteps)
{
    const int w = 147, h = 626;
    AutoHide edge;
    // x = 3 is within the left threshold (x = 4 is not, per the case table), and the cursor at
    // (600, 500) is outside the panel, so the first tick hides it.
    ASSERT_EQ(edge.tick(1280, 1024, {3, 117, w, h}, {600, 500}), AutoHide::Action::Hide);
    // Hidden at x = 2 - w: the strip is x 0 and 1.
    EXPECT_EQ(edge.tick(1280, 1024, {2 - w, 117, w, h}, {600, 500}), AutoHide::Action::None);
    // A cursor at x = 1 lies in the two-column strip left by the hidden panel, so the tick answers
    // SlideOut and clears the hidden flag before any step is taken.
    EXPECT_EQ(edge.tick(1280, 1024, {2 - w, 117, w, h}, {1, 300}), AutoHide::Action::SlideOut);
    EXPECT_FALSE(edge.hidden());
    // Worked step for w = 147 and i = 4: (2 - 147) + 143·4 / 10 = -145 + 57 = -88. At i = 10 it is
    // -145 + 143 = -2, which is the shown position.
    std::vector<int> xs;
    for (int i = 1; i <= AutoHide::kSlideSteps; ++i)
        xs.push_back(edge.slideStep(i).x());
    // (2 - w) + (w - 4)·i / 10, truncated toward zero, then -2.
    EXPECT_EQ(xs, (std::vector<int>{-131, -117, -103, -88, -74, -60, -45, -31, -17, -2}));
}

TEST(DragTracker, TimerTicks)
{
    using P = DragTracker::Pressed;
    const struct
    {
        const char* name;
        bool inside, dragging, leftDown;
        P pressed;
        int before;
        int after;
        bool dragAfter;
        const char* nameAfter;
    } cases[] = {
        {"press on a resource, button held", true, true, true, P::Resource, -1, 1, true, "sofa"},
        {"press on a folder entry", true, true, true, P::Folder, -1, -1, false, ""},
        {"index names no item after a refill", true, true, true, P::Nothing, -1, -1, false, ""},
        {"released over the panel", true, true, false, P::Resource, 1, -1, false, "old"},
        {"outside with a pending drop: kept", false, true, true, P::Resource, 1, 1, true, "old"},
        {"outside after release: kept", false, false, false, P::Resource, 1, 1, false, "old"},
        {"consumed: the drag ends, back over the panel", true, true, true, P::Resource, -2, -1, false, "old"},
        {"consumed, cursor outside", false, true, true, P::Resource, -2, -2, false, "old"},
        {"over the panel without a drag", true, false, false, P::Nothing, 1, -1, false, "old"},
    };
    for (const auto& c : cases) {
        // Every case starts with the name "old". So a changed name can only come from the pressed
        // item, which is named "sofa" whenever one is pressed.
        DragTracker::Fields f{c.before, "old"};
        DragTracker::Input in;
        in.cursorInPanel = c.inside;
        in.listDragging = c.dragging;
        in.leftDown = c.leftDown;
        in.pressed = c.pressed;
        // With nothing pressed, the name given is empty, as after a refill where the index names
        // no item.
        in.pressedName = c.pressed == P::Nothing ? "" : "sofa";
        // The cases trace the three drop states: -1 moves to 1 only over the panel with the left
        // button held on a resource. Releasing over the panel drops 1 back to -1. Outside the
        // panel the state is kept. A consumed -2 returns to -1 only once the cursor is back over
        // the panel.
        const auto out = DragTracker::timerTick(f, in);
        EXPECT_EQ(f.dropState, c.after) << c.name;
        EXPECT_EQ(out.listDragging, c.dragAfter) << c.name;
        // The name is checked only on the -1 to 1 transition, the one step where the pressed
        // resource's name is taken over.
        if (c.after == 1 && c.before == -1) {
            EXPECT_EQ(f.dropResourceName, c.nameAfter) << c.name;
        }
    }
}

TEST(DragTracker, PanelMoves)
{
    using P = DragTracker::Pressed;
    const struct
    {
        const char* name;
        bool inside, dragging, onlyLeft, none;
        P pressed;
        int before, after;
        bool dragAfter, cursor;
    } cases[] = {
        {"left held over the panel", true, true, true, false, P::Resource, -1, 1, true, true},
        {"left and right held", true, true, false, false, P::Resource, -1, -1, true, false},
        {"no button", true, true, false, true, P::Resource, 1, -1, false, false},
        {"consumed", true, true, true, false, P::Resource, -2, -2, false, false},
        {"folder entry", true, true, true, false, P::Folder, -1, -1, false, false},
        {"no drag", true, false, true, false, P::Resource, -1, -1, false, false},
    };
    for (const auto& c : cases) {
        // Only the left button held alone, over the panel, on a resource, turns -1 into 1 and asks
        // for the drag cursor. With left and right both held the state stays -1 but the drag is
        // kept. With no button, a pending 1 falls back to -1 and the drag ends. A consumed -2
        // stays and ends the drag.
        DragTracker::Fields f{c.before, ""};
        DragTracker::Input in;
        in.cursorInPanel = c.inside;
        in.listDragging = c.dragging;
        in.onlyLeftHeld = c.onlyLeft;
        in.noButtonHeld = c.none;
        in.pressed = c.pressed;
        in.pressedName = "bed";
        const auto out = DragTracker::panelMove(f, in);
        EXPECT_EQ(f.dropState, c.after) << c.name;
        EXPECT_EQ(out.listDragging, c.dragAfter) << c.name;
        EXPECT_EQ(out.dragCursor, c.cursor) << c.name;
    }
}

TEST(DragTracker, LeavingThePanelAndANewPress)
{
    using P = DragTracker::Pressed;
    const struct
    {
        const char* name;
        bool dragging;
        P pressed;
        int before, after;
        bool dragAfter;
    } cases[] = {
        {"a resource: pending, though nothing saw it over the panel", true, P::Resource, -1, 1, true},
        {"already pending", true, P::Resource, 1, 1, true},
        {"consumed: the drag ends", true, P::Resource, -2, -2, false},
        {"a folder entry", true, P::Folder, -1, -1, false},
        {"the drag ended over the panel", false, P::Resource, -1, -1, false},
    };
    for (const auto& c : cases) {
        DragTracker::Fields f{c.before, "old"};
        DragTracker::Input in;
        in.listDragging = c.dragging;
        in.pressed = c.pressed;
        in.pressedName = "bed";
        // Leaving the panel while dragging a resource makes the drop pending even from -1. It also
        // rewrites the name to "bed" whenever the state ends at 1, including the case that was
        // already pending. A folder entry or a finished drag leaves the state alone.
        const auto out = DragTracker::leavePanel(f, in);
        EXPECT_EQ(f.dropState, c.after) << c.name;
        EXPECT_EQ(out.listDragging, c.dragAfter) << c.name;
        EXPECT_EQ(f.dropResourceName, c.after == 1 ? "bed" : "old") << c.name;
    }
    // A press on an item ends a consumed drop; a pending one is the press's own.
    for (const auto& [before, after] : {std::pair{-2, -1}, std::pair{-1, -1}, std::pair{1, 1}}) {
        DragTracker::Fields f{before, "old"};
        // Only the consumed state changes: -2 becomes -1, while -1 and a pending 1 stay as they
        // are.
        DragTracker::pressOnItem(f);
        EXPECT_EQ(f.dropState, after) << before;
    }
}

} // namespace
