/*
 * Imports one picture. getNamePairs lists it as a single Picture pair. import checks that the
 * first pair's source is a regular file that decodes as an image, copies it at once to its new
 * path and name, and records the new name in the picture description. save then writes that
 * description. Errors are kept in mLastError.
 */
#include "import/RedaPic.h"

#include "platform/tessel/SerializePicDesc.h"
#include "platform/win/RegularFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

namespace Reda {

namespace {

// Pictures larger than this are not wall or floor pictures.
constexpr std::uintmax_t kMaxPictureBytes = std::uintmax_t(256) << 20;

// True when the file `path` holds a picture that decodes whole; else why not.
bool decodes(const std::string& path, std::string& why)
{
    std::string bytes;
    // The cap of 256 << 20 = 268,435,456 bytes also keeps the size within the int that fromRawData
    // takes.
    if (!win::readWholeFile(path, bytes, why, kMaxPictureBytes))
        return false;
    // fromRawData wraps the string without copying, so `bytes` must outlive data, buffer and
    // reader, as it does here.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Decoding the whole image, not only its header, is what proves the file is a picture.
    const QImage image = reader.read();
    if (image.isNull()) {
        why = path + ": not a picture (" + reader.errorString().toStdString() + ")";
        return false;
    }
    return true;
}

} // namespace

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
    // Appends without clearing `pairs`.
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
    const std::string source = FileCopier::correctPath(p.path) + p.name;
    std::string why;
    // When the path is not a regular file, decodes never runs and `why` stays empty, which gives
    // the message "no picture <source>".
    if (!win::whyNotRegularFile(source).empty() || !decodes(source, why)) {
        mLastError = why.empty() ? "no picture " + source : why;
        return false;
    }
    const CopyResult r = FileCopier::copyNow(FileCopier::correctPath(p.path) + p.name,
                                             FileCopier::correctPath(p.newPath) + p.newName);
    // Checked again because the source can disappear between the checks and the copy.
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
