// relation.txt: any bytes load or are refused without a crash; a tree that
// loads saves to text that loads again. Input with a line break is two files:
// the tree loads the first, another program then leaves the second in its
// place, and the tree's next changes are merged into that one.
#include "fuzz/FuzzSupport.h"
#include "resource_library/FolderRelation.h"
#include "platform/win/MessageBox.h"

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterTempFolder();
    win::setMessageBoxFunction([](const std::string&, const std::string&, int) { return win::IDOK; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* end = data + size;
    const auto* cut = std::find(data, end, std::uint8_t('\n'));
    const std::string path = fuzz::writeInput(data, static_cast<std::size_t>(cut - data), "relation.txt");
    FolderRelation tree;
    if (!tree.load(path))
        return 0;
    (void)tree.findFolder(3);
    if (!tree.save("copy.txt"))
        return 0;
    FolderRelation back;
    if (!back.load("copy.txt"))
        std::abort(); // a saved tree must load
    if (cut == end)
        return 0;
    fuzz::writeInput(cut + 1, static_cast<std::size_t>(end - cut - 1), "relation.txt");
    tree.addResourceToFolder("fuzz entry", 3);
    tree.deleteResourceNode(tree.findResource("fuzz entry"));
    FolderRelation merged;
    if (tree.addResourceToFolder("fuzz kept", 3) && !merged.load(path))
        std::abort(); // a merged save must load
    return 0;
}
