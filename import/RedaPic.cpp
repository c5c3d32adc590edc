#include "import/RedaPic.h"

#include "platform/tessel/SerializePicDesc.h"

namespace Reda {

RedaPic::RedaPic(const std::string& picFile, const std::string& picFolder, const std::string& picDescPath)
    : mPicDesc(new Tessel::SerializePicDesc(picDescPath))
    , mPicFile(picFile)
    , mPicFolder(picFolder)
{
    mPicDesc->parse(); // a new description does not exist yet
}

RedaPic::~RedaPic() = default;

bool RedaPic::getNamePairs(std::vector<NamePair>& pairs)
{
    pairs.push_back(makeNamePair(mPicFile, "Picture", mPicFolder, "File"));
    return true;
}

bool RedaPic::import(const std::vector<NamePair>& pairs)
{
    mLastError.clear();
    if (pairs.empty()) {
        mLastError = "no picture given";
        return false;
    }
    const NamePair& p = pairs.front();
    const CopyResult r = FileCopier::copyNow(FileCopier::correctPath(p.path) + p.name,
                                             FileCopier::correctPath(p.newPath) + p.newName);
    if (r.outcome == CopyOutcome::SourceMissing) {
        mLastError = "no picture " + r.source;
        return false;
    }
    if (r.outcome == CopyOutcome::Failed) {
        mLastError = "cannot copy " + r.source + " to " + r.target + ": " + r.error;
        return false;
    }
    addPicInfo(p.newName, p.newName);
    return true;
}

std::vector<CopyResult> RedaPic::doCopy(const std::vector<NamePair>& pairs)
{
    return FileCopier::copyPairs(pairs);
}

void RedaPic::addProperty(const std::string& key, const std::string& value)
{
    mPicDesc->setPicProperty(key, value);
}

void RedaPic::addPicInfo(const std::string& name, const std::string& file)
{
    mPicDesc->setPicInfo(name, file);
}

bool RedaPic::save()
{
    mLastError.clear();
    if (mPicDesc->save())
        return true;
    mLastError = mPicDesc->getLastError();
    return false;
}

} // namespace Reda
