// Temporary files beside their targets: one recognisable name, and a writer
// judged ended by its process (pid and start time on this boot), not by age.
#include "platform/win/AtomicFile.h"
#include "platform/win/TempFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// mkdtemp fills in the XXXXXX with a unique name. path ends in "/" so file names append directly,
// and it stays empty if the folder cannot be made.
struct Folder {
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "nestiva-temps-XXXXXX").string();
        path = ::mkdtemp(&pattern[0]) ? pattern + "/" : std::string();
    }
    ~Folder() { fs::remove_all(path); }
    std::set<std::string> names() const
    {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(path))
            out.insert(e.path().filename().string());
        return out;
    }
    std::string path;
};

// A file as a writer leaves it when it dies half-way.
std::string leaveTemp(const std::string& target)
{
    // mkstemp needs a pattern ending in XXXXXX, which it replaces and creates. Only the file name
    // is returned, for comparing with folder listings.
    std::string pattern = win::tempPatternBeside(target);
    const int fd = ::mkstemp(&pattern[0]);
    EXPECT_GE(fd, 0);
    ::close(fd);
    return fs::path(pattern).filename().string();
}

// The tag of a process that has ended: a child that ran and was reaped.
win::WriterTag endedChild(std::string* leftBehind = nullptr, const std::string& target = std::string())
{
    // The child writes its own tag, plus a temporary's name after a newline when a target is
    // given, into the pipe and then exits. The parent reads to end-of-file and reaps it, so the
    // process is gone before its tag is parsed.
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        std::string text = win::WriterTag::self().text();
        if (!target.empty())
            text += "\n" + leaveTemp(target);
        (void)!::write(pipeFds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    // The parent closed its write end above, so read reaches end-of-file once the child exits.
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::size_t nl = text.find('\n');
    if (leftBehind && nl != std::string::npos)
        *leftBehind = text.substr(nl + 1);
    win::WriterTag tag;
    // Without a newline, nl is npos and substr takes the whole text.
    EXPECT_TRUE(win::WriterTag::parse(text.substr(0, nl), tag)) << text;
    return tag;
}

} // namespace

TEST(TempFiles, AWriterIsEndedOnlyWhenItsProcessIsGone)
{
    const win::WriterTag self = win::WriterTag::self();
    EXPECT_FALSE(self.ended());
    EXPECT_EQ(self.boot.size(), 8u);

    win::WriterTag otherStart = self; // the same pid, another process (pid reused)
    otherStart.start += 1;
    win::WriterTag otherBoot = self;
    // Picking whichever of the two fixed values differs from this boot's guarantees another boot.
    otherBoot.boot = self.boot == "00000000" ? "11111111" : "00000000";
    win::WriterTag otherSpace = endedChild(); // a writer in another container cannot be looked up
    // In another pid namespace the pid cannot be looked up, so the writer is not judged ended.
    // Only a boot mismatch, in the next case, makes it ended.
    otherSpace.space += 1;
    win::WriterTag otherSpaceOtherBoot = otherSpace;
    otherSpaceOtherBoot.boot = otherBoot.boot;
    struct Case {
        const char* name;
        win::WriterTag tag;
        bool ended;
    } cases[] = {
        {"this process", self, false},
        {"a running process (the parent) under a wrong start time",
         {self.boot, self.space, static_cast<long>(::getppid()), 0}, true},
        {"a child that has ended", endedChild(), true},
        {"same pid, other start time", otherStart, true},
        {"same process, other boot", otherBoot, true},
        {"another pid namespace", otherSpace, false},
        {"another pid namespace, before the last restart", otherSpaceOtherBoot, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.tag.ended(), c.ended) << c.name;

    win::WriterTag parsed;
    EXPECT_TRUE(win::WriterTag::parse(self.text(), parsed));
    EXPECT_EQ(parsed.text(), self.text());
    // These texts are refused: an empty or too short text, a seven-character first field, letters
    // or a minus sign in a number, an empty or extra field, and an eleven-digit number.
    for (const char* bad : {"", "abc", "01234567.1.2", "0123456.9.1.2", "01234567.9.x.2", "01234567.9.1.",
                            "01234567.9.-1.2", "01234567.x.1.2", "01234567.9.1.2.3", "01234567.9.99999999999.2"})
        EXPECT_FALSE(win::WriterTag::parse(bad, parsed)) << bad;
}

TEST(TempFiles, OnlyTheTemporariesOfEndedWritersAreRemoved)
{
    Folder folder;
    std::string deadTemp;
    // The dead child leaves a temporary beside texture.png and sends back its name.
    endedChild(&deadTemp, folder.path + "texture.png");
    ASSERT_EQ(deadTemp.rfind(win::kTempPrefix, 0), 0u) << deadTemp;
    ASSERT_NE(deadTemp.find("texture.png"), std::string::npos);
    // This temporary belongs to the running test process, so it must survive the cleanup.
    const std::string liveTemp = leaveTemp(folder.path + "mesh.mesh");
    // Names that merely look alike, and files of the folder, stay.
    for (const std::string& name : {std::string("texture.png"), std::string(".nestiva-tmp.junk"),
                                    std::string(".nestiva-tmp.0000000.1.2.3.x"), std::string("relation.txt.Ab3dE9")})
        std::ofstream(folder.path + name) << "x";

    const auto removed = win::removeStaleTempFiles(folder.path);
    // Exactly one file, the dead writer's, is removed, and it is returned with the folder
    // prefixed.
    EXPECT_EQ(removed, std::vector<std::string>{folder.path + deadTemp});
    const std::set<std::string> left = folder.names();
    EXPECT_EQ(left, (std::set<std::string>{liveTemp, "texture.png", ".nestiva-tmp.junk",
                                           ".nestiva-tmp.0000000.1.2.3.x", "relation.txt.Ab3dE9"}));
    // A folder that does not exist yields an empty list.
    EXPECT_TRUE(win::removeStaleTempFiles(folder.path + "missing/").empty());

    // A whole write leaves nothing behind but its target.
    std::string error;
    ASSERT_TRUE(win::writeFileAtomically(folder.path + "whole.txt", "text", error)) << error;
    // A completed atomic write adds only its target, with no temporary left beside it.
    EXPECT_EQ(folder.names().size(), left.size() + 1);
}
