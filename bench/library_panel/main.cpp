// bench_library_panel: the library panel over a generated library of 10,000
// picture resources in 100 folders, each with a thumbnail of its own, on an
// X display (run under xvfb-run). Prints one "NAME: VALUE" line per figure:
// load ms (the library read), fill ms (first paint to the filled list with
// its visible thumbnails), category ms, refresh ms (one resource added),
// page ms (one page down, thumbnails shown), rss fill MB, rss paged MB
// (after paging through the whole list), find ms (`find WORKFOLDER`, best of
// three) and fill/find.
#include "folders/folderMag.h"
#include "platform/tessel/ParseResourceCollection.h"
#include "platform/tessel/SerializePicDesc.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/ui/CStorageDlg.h"
#include "platform/win_gui/CChooseObject.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// With kSubFolders this gives 10 top-level folders plus 10 × 9 sub-folders, 100 in all, so the
// 10,000 resources fall exactly 100 to a folder.
constexpr int kTopFolders = 10;
constexpr int kSubFolders = 9; // per top-level folder: 10 + 90 = 100 folders
constexpr int kResources = 10000;

// Reads the VmRSS line of /proc/self/status, which is in kB. atof starts just past "VmRSS:", skips
// the blanks and stops at " kB", and the result is divided by 1024 to give MB. If no such line is
// found, for example where /proc is absent, it returns 0.
double rssMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

double msSince(const QElapsedTimer& t)
{
    // Uses nanoseconds so that short spans such as a single page keep their fraction of a
    // millisecond.
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

void writeText(const std::string& path, const std::string& text)
{
    // Binary mode writes the registry's "\r\n" endings byte for byte, and trunc replaces any
    // earlier content.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string entry(const std::string& text)
{
    // Length-prefixed field: entry("ab.jpg") gives "6 ab.jpg". The count is in bytes, not
    // characters.
    return std::to_string(text.size()) + " " + text;
}

// Folder ids: top-level 1..10, sub-folders 1000 + 10·top + k.
std::vector<int> leafFolders()
{
    // The order is 1, 1011..1019, 2, 1021..1029 and so on. generate relies on this order, because
    // its tree loop walks filed with one running index in the same sequence.
    std::vector<int> out;
    for (int t = 1; t <= kTopFolders; ++t) {
        out.push_back(t);
        for (int k = 1; k <= kSubFolders; ++k)
            out.push_back(1000 + 10 * t + k);
    }
    return out;
}

QImage thumbnail(int i)
{
    // Each thumbnail differs from its neighbours: hue is (i·37) mod 360 and saturation 120 + i mod
    // 100. For i = 10 that is hue 10, saturation 130, with "10" drawn in the centre.
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 37) % 360, 120 + i % 100, 200));
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
    return image;
}

void generate(const std::string& work, const std::string& table)
{
    // The folder table is written first, then every directory that generate or the library may
    // use.
    QDir().mkpath(QString::fromStdString(work));
    writeText(work + "/folderMag.dat", table);
    for (const char* f : {"pic", "smallpic", "resourcexml", "library", "plan", "mesh", "res", "texture"})
        QDir().mkpath(QString::fromStdString(work + "/" + f));
    const std::vector<int> folders = leafFolders();
    std::vector<std::vector<std::string>> filed(folders.size());
    std::vector<std::pair<std::string, std::string>> descs;
    // The working directory is not yet work at this point, so the search folder is given as an
    // absolute path. main switches to the relative form after changing into work.
    Tessel::ParseResourceCollection::setSearchFolders({work + "/resourcexml/"});
    for (int i = 0; i < kResources; ++i) {
        const std::string name = "bench_" + std::to_string(i) + ".jpg";
        const std::string desc = "bench_" + std::to_string(i) + "_desc.xml";
        const std::string thumb = "bench_" + std::to_string(i) + "_thumb.jpeg";
        // The picture file holds only seven bytes of text; the thumbnail is the real JPEG, saved
        // at quality 80.
        writeText(work + "/pic/" + name, "picture");
        thumbnail(i).save(QString::fromStdString(work + "/smallpic/" + thumb), "JPEG", 80);
        // Resources are dealt round-robin: i = 11 goes to folders[11], which is 1021. The same id
        // is stored as objectType, and the same slot of filed gets the name.
        const int folder = folders[static_cast<std::size_t>(i) % folders.size()];
        Tessel::SerializePicDesc doc(work + "/resourcexml/" + desc);
        doc.setPicInfo(name, name);
        doc.setPicProperty("caption", "资源 " + std::to_string(i));
        doc.setPicProperty("pic", thumb);
        doc.setPicProperty("objectType", std::to_string(folder));
        doc.save();
        filed[static_cast<std::size_t>(i) % folders.size()].push_back(name);
        descs.emplace_back(name, desc);
    }
    // Builds nested markup: each top folder opens with "<0(id name)", lists its own resources as
    // "<1(id file)>", then its nine sub-folder groups, and closes with ">".
    std::string tree;
    std::size_t index = 0;
    for (int t = 1; t <= kTopFolders; ++t) {
        std::string body;
        for (const std::string& r : filed[index])
            body += "<1(" + std::to_string(t) + " " + r + ")>";
        ++index;
        for (int k = 1; k <= kSubFolders; ++k, ++index) {
            const int id = 1000 + 10 * t + k;
            std::string sub;
            for (const std::string& r : filed[index])
                sub += "<1(" + std::to_string(id) + " " + r + ")>";
            body += "<0(" + std::to_string(id) + " 子类" + std::to_string(k) + ")" + sub + ">";
        }
        tree += "<0(" + std::to_string(t) + " 类别" + std::to_string(t) + ")" + body + ">";
    }
    writeText(work + "/library/relation.txt", tree);
    // Sorts by resource name as text, so bench_10 comes before bench_2. The first line of the
    // registry carries the entry count.
    std::sort(descs.begin(), descs.end());
    std::string registry = std::to_string(descs.size()) + " 0 0\r\n";
    for (const auto& d : descs)
        registry += entry(d.first) + " " + entry(d.second) + "\r\n";
    writeText(work + "/library/resourceMag.txt", registry);
}

double findMs(const std::string& work)
{
    // Best of three runs. The value starts at 1e12 so that the first run always replaces it; any
    // non-zero exit of find returns -1 instead.
    double best = 1e12;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(("find '" + work + "' > /dev/null").c_str()) != 0)
            return -1;
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    // QApplication must exist before the panel is built and before thumbnail() draws text with
    // QPainter.
    QApplication app(argc, argv);
    // The scratch directory and everything generated inside it are removed when main returns.
    QTemporaryDir scratch;
    const std::string work = scratch.path().toStdString() + "/work";
    const std::string table = "7\n6 2dfile 1 5 plan/\n4 mesh 3 5 mesh/\n3 pic 4 4 pic/\n8 smallpic 5 9 smallpic/\n"
                              "11 resourcexml 6 12 resourcexml/\n11 resourceMag 12 8 library/\n"
                              "14 folderRelation 13 8 library/\n";
    std::fprintf(stderr, "generating %d resources...\n", kResources);
    generate(work, table);
    // From here on, relative paths such as "smallpic/" and "resourcexml/" resolve inside work.
    // folderMag is initialised on the same root.
    QDir::setCurrent(QString::fromStdString(work));
    folderMag::Instance().Init(work, "folderMag.dat");
    Tessel::ParseResourceCollection::setSearchFolders({"resourcexml/"});

    std::fprintf(stderr, "rss before the library MB: %.1f\n", rssMb());
    QElapsedTimer t;
    t.start();
    // Constructing ResourceMag reads the whole library, and that is the span reported as load ms.
    ResourceMag library;
    std::printf("load ms: %.1f\n", msSince(t));

    CStorageDlg panel(library, nullptr, nullptr);
    panel.move(4, 117);
    t.restart();
    panel.show();
    // Spins until three things hold: the panel reports filled, all 10,000 rows exist, and the
    // first row's icon is set. Each processEvents call runs for at most 5 ms, so the exit is
    // noticed promptly.
    while (!(panel.filled() && panel.list()->count() == kResources && !panel.list()->item(0)->icon().isNull()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double fill = msSince(t);
    std::printf("fill ms: %.1f\n", fill);
    // Captured now and printed later, next to the figure taken after paging.
    const double rssFill = rssMb();

    t.restart();
    // Looks up the entry generate named for top folder 3. activated is emitted by hand because
    // setCurrentIndex alone does not emit it; Qt sends that signal only for user choices.
    const int index = panel.categories()->findText("类别3");
    panel.categories()->setCurrentIndex(index);
    emit panel.categories()->activated(index);
    std::printf("category ms: %.1f\n", msSince(t));

    // One more resource, added as the add commands do.
    const std::string extra = "bench_extra.jpg";
    // kResources is used as the index so the extra thumbnail gets a colour and number of its own.
    thumbnail(kResources).save(QString::fromStdString("smallpic/bench_extra_thumb.jpeg"), "JPEG", 80);
    writeText("pic/" + extra, "picture");
    Tessel::SerializePicDesc doc("resourcexml/bench_extra_desc.xml");
    doc.setPicInfo(extra, extra);
    doc.setPicProperty("caption", "新资源");
    doc.setPicProperty("pic", "bench_extra_thumb.jpeg");
    // objectType "3" files the new resource in top folder 3, the category shown at this point.
    doc.setPicProperty("objectType", "3");
    doc.save();
    // Registration happens outside the timed span, so refresh ms covers only addResource.
    library.registry().registerImported("bench_extra_desc.xml", extra);
    t.restart();
    library.addResource(extra);
    std::printf("refresh ms: %.1f\n", msSince(t));

    // Paging through the whole list.
    panel.categories()->setCurrentIndex(0);
    // Index 0 is selected the same way, with activated emitted by hand as above.
    emit panel.categories()->activated(0);
    QScrollBar* bar = panel.list()->verticalScrollBar();
    // Waits up to 20 rounds for the list to lay out its rows. If the scroll bar maximum stays 0,
    // the paging loop does not run and page ms prints 0.
    for (int i = 0; i < 20 && bar->maximum() == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10); // the list lays out its rows
    int pages = 0;
    double pageTotal = 0;
    // Pages until the bar reaches its maximum. Only the OnNextPage call itself is timed.
    while (bar->value() < bar->maximum()) {
        t.restart();
        panel.OnNextPage();
        pageTotal += msSince(t);
        ++pages;
        // Pending events run every 50 pages, outside the timed span.
        if (pages % 50 == 0)
            QCoreApplication::processEvents();
    }
    std::printf("page ms: %.3f\n", pages ? pageTotal / pages : 0.0);
    std::printf("rss fill MB: %.1f\n", rssFill);
    std::printf("rss paged MB: %.1f\n", rssMb());
    const double find = findMs(work);
    std::printf("find ms: %.1f\n", find);
    // A failed or zero find time prints 0.0 rather than dividing by it.
    std::printf("fill/find: %.1f\n", find > 0 ? fill / find : 0.0);
    return 0;
}
