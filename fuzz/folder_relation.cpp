// relation.txt: any bytes load or are refused without a crash; a tree that
// loads saves to text that loads again.
#include "fuzz/FuzzSupport.h"
#include "resource_library/FolderRelation.h"
#include "platform/win/MessageBox.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterTempFolder();
    win::setMessageBoxFunction([](const std::string&, const std::string&, int) { return win::IDOK; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::writeInput(data, size, "relation.txt");
    FolderRelation tree;
    if (!tree.load(path))
        return 0;
    (void)tree.findFolder(3);
    if (!tree.save("copy.txt"))
        return 0;
    FolderRelation back;
    if (!back.load("copy.txt"))
        std::abort(); // a saved tree must load
    return 0;
}
