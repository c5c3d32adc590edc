// library_dump WORKFOLDER: prints the library of a working folder.
//   folders: F resources: R
//   then one tab-separated line per node, depth first in stored order:
//   folder DEPTH ID NAME
//   resource DEPTH FOLDERID NAME KIND CAPTION THUMB FILES MISSING
// KIND is 0 without a readable description; THUMB is "thumb", "none" without
// a "pic" key, "bad" when the picture cannot be read; FILES counts the files
// the description lists, MISSING those absent (named on stderr).
// Exit 0 only when both library files were read whole and every entry has its
// description, thumbnail and files; 1 otherwise (problems on stderr); 2 for
// bad arguments.
#include "folders/folderMag.h"
#include "platform/tessel/ParseResourceCollection.h"
#include "platform/win/MessageBox.h"
#include "resource_library/FolderRelation.h"
#include "resource_library/ModelObjectProperty.h"
#include "resource_library/ResourceRegistry.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>

#include <boost/filesystem.hpp>

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace {

struct Dump
{
    std::ostringstream lines;
    int folders = 0, resources = 0;
    bool sound = true;
};

void problem(Dump& dump, const std::string& text)
{
    std::cerr << "library_dump: " << text << "\n";
    dump.sound = false;
}

const char* thumbState(const std::string& path, bool& ok)
{
    if (path.empty() || path.back() == '/') {
        ok = false;
        return "none";
    }
    QImageReader reader(QString::fromStdString(path));
    const QSize size = reader.size();
    ok = reader.canRead() && size.isValid() && size.width() <= 8192 && size.height() <= 8192;
    return ok ? "thumb" : "bad";
}

void walk(const RelationTreeNode* node, int depth, ResourceRegistry& registry, Dump& dump)
{
    for (const auto& child : node->children()) {
        const RelationNode& n = child->node();
        if (n.kind == RelationNode::Folder) {
            ++dump.folders;
            dump.lines << "folder\t" << depth << '\t' << n.id << '\t' << n.name << '\n';
            walk(child.get(), depth + 1, registry, dump);
            continue;
        }
        ++dump.resources;
        const auto object = registry.getResourceProperty(n.name);
        int files = 0, missing = 0;
        std::string caption;
        const char* thumb = "none";
        if (!object) {
            problem(dump, n.name + ": no readable description");
        } else {
            caption = object->getCaption();
            bool ok = false;
            thumb = thumbState(object->getSmallPicPath(), ok);
            if (!ok)
                problem(dump, n.name + ": thumbnail " + thumb);
            std::vector<std::string> names;
            std::vector<int> ids;
            object->getFiles(names, ids);
            files = static_cast<int>(names.size());
            for (std::size_t i = 0; i < names.size(); ++i) {
                const std::string path = folderMag::Instance().getFolder(ids[i]) + names[i];
                boost::system::error_code ec;
                if (ids[i] == 0 || !boost::filesystem::is_regular_file(path, ec)) {
                    ++missing;
                    problem(dump, n.name + ": missing file " + path);
                }
            }
        }
        dump.lines << "resource\t" << depth << '\t' << n.id << '\t' << n.name << '\t'
                   << (object ? object->getKind() : 0) << '\t' << caption << '\t' << thumb << '\t' << files << '\t'
                   << missing << '\n';
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '-') {
        std::cerr << "usage: library_dump WORKFOLDER\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    win::setMessageBoxFunction([](const std::string& text, const std::string&, int) {
        std::cerr << "library_dump: " << text << "\n";
        return win::IDOK;
    });
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::cerr << "library_dump: cannot enter " << argv[1] << "\n";
        return 1;
    }
    // The folder table talks on stdout; only the dump belongs there.
    std::fflush(stdout);
    const int out = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    folderMag::Instance().Init(".", "folderMag.dat");
    std::fflush(stdout);
    dup2(out, STDOUT_FILENO);
    close(out);
    Tessel::ParseResourceCollection::setSearchFolders({folderMag::Instance().getFolder("resourcexml")});

    Dump dump;
    FolderRelation tree;
    ResourceRegistry registry;
    if (!tree.load(std::string()))
        problem(dump, "relation.txt: " + (tree.lastError().empty() ? std::string("not read") : tree.lastError()));
    if (!registry.load(std::string()))
        problem(dump, "resourceMag.txt: " +
                          (registry.lastError().empty() ? std::string("not read") : registry.lastError()));
    if (tree.root())
        walk(tree.root(), 0, registry, dump);
    std::cout << "folders: " << dump.folders << " resources: " << dump.resources << '\n' << dump.lines.str();
    return dump.sound ? 0 : 1;
}
