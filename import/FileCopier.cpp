#include "import/FileCopier.h"

#include <boost/filesystem.hpp>

namespace fs = boost::filesystem;

namespace Reda {

namespace {

std::string tempBeside(const fs::path& target, boost::system::error_code& ec)
{
    const fs::path folder = target.parent_path();
    const fs::path model = target.filename().string() + ".%%%%-%%%%.part";
    return (folder / fs::unique_path(model, ec)).string();
}

bool ensureFolder(const fs::path& target, boost::system::error_code& ec)
{
    const fs::path folder = target.parent_path();
    if (folder.empty() || fs::is_directory(folder, ec))
        return true;
    fs::create_directories(folder, ec);
    return !ec;
}

} // namespace

const char* toString(CopyOutcome outcome)
{
    switch (outcome) {
    case CopyOutcome::Copied: return "copied";
    case CopyOutcome::SameFile: return "same file";
    case CopyOutcome::SourceMissing: return "source missing";
    case CopyOutcome::AlreadyCopied: return "already copied";
    case CopyOutcome::Failed: return "failed";
    }
    return "failed";
}

FileCopier::~FileCopier()
{
    dropStaged();
}

std::string FileCopier::correctPath(const std::string& path)
{
    if (path.empty() || path.back() == '/' || path.back() == '\\')
        return path;
    return path + "/";
}

bool FileCopier::sameFile(const std::string& a, const std::string& b)
{
    if (fs::path(a).lexically_normal() == fs::path(b).lexically_normal())
        return true;
    boost::system::error_code ec;
    return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

CopyResult FileCopier::stage(const std::string& source, const std::string& target, bool replace,
                             bool createFolder)
{
    CopyResult r;
    r.source = source;
    r.target = target;
    for (const auto& s : mStaged) {
        if (s.second == target) {
            r.outcome = CopyOutcome::AlreadyCopied;
            return r;
        }
    }
    boost::system::error_code ec;
    if (!fs::exists(source, ec)) {
        r.outcome = CopyOutcome::SourceMissing;
        return r;
    }
    const bool targetExists = fs::exists(target, ec);
    if (sameFile(source, target)) {
        r.outcome = CopyOutcome::SameFile;
        return r;
    }
    if (targetExists && !replace) {
        r.error = "the target exists";
        return r;
    }
    if (createFolder && !ensureFolder(target, ec)) {
        r.error = ec.message();
        return r;
    }
    ec.clear();
    const std::string temp = tempBeside(target, ec);
    if (!ec)
        fs::copy_file(source, temp, fs::copy_option::fail_if_exists, ec);
    if (ec) {
        boost::system::error_code ignored;
        fs::remove(temp, ignored);
        r.error = ec.message();
        return r;
    }
    mStaged.emplace_back(temp, target);
    r.outcome = CopyOutcome::Copied;
    return r;
}

std::string FileCopier::stageWritten(const std::string& target, std::string& error)
{
    boost::system::error_code ec;
    if (!ensureFolder(target, ec)) {
        error = ec.message();
        return std::string();
    }
    ec.clear();
    const std::string temp = tempBeside(target, ec);
    if (ec) {
        error = ec.message();
        return std::string();
    }
    mStaged.emplace_back(temp, target);
    return temp;
}

bool FileCopier::commit(std::string& error)
{
    while (!mStaged.empty()) {
        boost::system::error_code ec;
        fs::rename(mStaged.front().first, mStaged.front().second, ec);
        if (ec) {
            error = mStaged.front().second + ": " + ec.message();
            dropStaged();
            return false;
        }
        mStaged.erase(mStaged.begin());
    }
    return true;
}

void FileCopier::dropStaged()
{
    for (const auto& s : mStaged) {
        boost::system::error_code ignored;
        fs::remove(s.first, ignored);
    }
    mStaged.clear();
}

CopyResult FileCopier::copyNow(const std::string& source, const std::string& target)
{
    FileCopier copier;
    CopyResult r = copier.stage(source, target, true, true);
    std::string error;
    if (r.outcome == CopyOutcome::Copied && !copier.commit(error)) {
        r.outcome = CopyOutcome::Failed;
        r.error = error;
    }
    return r;
}

std::vector<CopyResult> FileCopier::copyPairs(const std::vector<NamePair>& pairs)
{
    std::vector<CopyResult> results;
    for (const NamePair& p : pairs)
        results.push_back(copyNow(correctPath(p.path) + p.name, correctPath(p.newPath) + p.newName));
    return results;
}

} // namespace Reda
