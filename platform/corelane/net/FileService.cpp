/*
 * Sends and receives files over one packet connection with five packet kinds on channel 0. BEGIN
 * announces id, folder id, name and size; CHUNK carries up to kChunkBytes; ACK returns the
 * receiver's running byte count; END closes a fully acknowledged file; ABORT carries an
 * AbortReason. Outgoing files sit in outgoing_ under a local id and are fed by pump, which
 * sendFile, each ACK and onDrained call to keep a byte window filled. Incoming files sit in
 * incoming_ under the sender's peer and id, written to a temporary name and renamed at END. One
 * mutex guards all state; progress callbacks and the dropped hook run after it is released, while
 * the accept and folder hooks run with it held.
 */
#include "platform/corelane/net/FileService.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/corelane/net/BitReader.h"
#include "platform/corelane/net/BitWriter.h"
#include "platform/corelane/net/NetLog.h"

namespace yake {
namespace net {

namespace {

// The first byte of every file packet; these numbers are the wire format, so both ends must agree
// on them.
enum Kind : std::uint8_t { kBegin = 1, kChunk = 2, kEnd = 3, kAck = 4, kAbort = 5 };
constexpr ChannelId kFileChannel = 0;
constexpr std::uint64_t kMaxFileBytes = 1ull << 34; // 16 GiB

// Writes the raw bytes of v, so the wire order is the host's; the hand-built CHUNK header in pump
// writes the id least significant byte first to match a little-endian host.
template <class T>
void put(BitWriter& w, T v)
{
    w.writeBits(&v, sizeof(T) * 8); // little-endian host
}

template <class T>
T get(BitReader& r)
{
    T v{};
    r.readBits(&v, sizeof(T) * 8);
    return v;
}

// Incoming transfers are keyed by sender and by the sender's own id, so two peers using the same
// id do not collide: peer 3 with id 7 gives 0x0000000300000007.
std::uint64_t keyOf(PeerId peer, std::uint32_t id)
{
    return (static_cast<std::uint64_t>(peer) << 32) | id;
}

PeerId peerOf(std::uint64_t key)
{
    return static_cast<PeerId>(key >> 32);
}

} // namespace

// Any byte outside the known reasons, including kUnspecified from a peer that sent none, reads as
// no reason given.
const char* FileService::reasonText(std::uint8_t reason)
{
    switch (reason) {
    case kRefusedName:
        return "not a plain name in a known folder, or too large";
    case kTableFull:
        return "too many files being received at once";
    case kRefusedByReceiver:
        return "refused by its receiver";
    case kCannotWrite:
        return "cannot be written";
    case kTooLong:
        return "longer than announced";
    case kIdle:
        return "no data, or too little, within the idle limit (or too slow for a full table)";
    case kSourceShrank:
        return "the sender could not read it whole";
    default:
        return "no reason given";
    }
}

FileService::FileService(std::shared_ptr<IPacketConnection> connection) : connection_(std::move(connection))
{
    // The handler captures this, so it must be cleared before the object dies; the destructor does
    // that first.
    connection_->setDrainedHandler([this](PeerId peer) { onDrained(peer); });
}

FileService::~FileService()
{
    // Unhooked before anything else, so no drain callback reaches a half-destroyed object; each
    // partial file is then closed and deleted without telling the dropped hook.
    connection_->setDrainedHandler(nullptr);
    for (auto& in : incoming_) {
        in.second->out.close();
        std::remove(in.second->tempPath.c_str());
    }
}

void FileService::setup(std::map<int, std::string> folders, FileProgressCallback sent, FileProgressCallback received,
                        int window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    folders_ = std::move(folders);
    sent_ = std::move(sent);
    received_ = std::move(received);
    // A window below one chunk would never let pump send anything, so it is raised to 1.
    window_ = window < 1 ? 1 : window;
}

void FileService::setAcceptHook(FileAcceptHook hook)
{
    std::lock_guard<std::mutex> lock(mutex_);
    accept_ = std::move(hook);
}

void FileService::setReceiveFolderHook(FileFolderHook hook)
{
    std::lock_guard<std::mutex> lock(mutex_);
    receiveFolder_ = std::move(hook);
}

void FileService::setDroppedHook(FileDroppedHook hook)
{
    std::lock_guard<std::mutex> lock(mutex_);
    dropped_ = std::move(hook);
}

void FileService::setIdleLimit(int ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    idleLimitMs_ = ms < 0 ? 0 : ms;
}

void FileService::setMinProgress(std::uint64_t bytes, int ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The rule needs both numbers: a zero window clears the byte count and a zero byte count
    // clears the window, and sweepIdle tests minProgressMs_ alone.
    minProgressBytes_ = ms > 0 ? bytes : 0;
    minProgressMs_ = bytes > 0 && ms > 0 ? ms : 0;
}

void FileService::setLiveRate(std::uint64_t bytesPerSecond, int windowMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A zero window turns the rule off; rateWindowMs_ stays at least 1 so the chunk handler always
    // compares against a positive duration.
    liveBytesPerSecond_ = windowMs > 0 ? bytesPerSecond : 0;
    rateWindowMs_ = windowMs > 0 ? windowMs : 1;
}

std::uint64_t FileService::placeFor(PeerId peer, std::chrono::steady_clock::time_point now, double& rate) const
{
    if (liveBytesPerSecond_ == 0)
        return 0;
    // Runs with mutex_ held. Only files of peers holding at least two more files than peer are
    // candidates: when peer holds none, a peer holding 2 qualifies and one holding 1 does not.
    std::map<PeerId, std::size_t> held;
    for (const auto& entry : incoming_)
        ++held[peerOf(entry.first)];
    const std::size_t mine = held.count(peer) ? held[peer] : 0;
    std::uint64_t victim = 0;
    for (const auto& entry : incoming_) {
        const std::size_t theirs = held[peerOf(entry.first)];
        if (theirs < mine + 2)
            continue;
        const Incoming& in = *entry.second;
        // Floored at 1 ms so a mark set just now cannot divide by zero.
        const double seconds = std::max(std::chrono::duration<double>(now - in.olderMark).count(), 0.001);
        const double r = static_cast<double>(in.received - in.olderReceived) / seconds;
        if (r >= static_cast<double>(liveBytesPerSecond_))
            continue;
        // Among files slower than liveBytesPerSecond_ the slowest wins, and a tie goes to the peer
        // holding more; rate is compared only once a victim exists, so its value on entry does not
        // matter.
        if (victim == 0 || r < rate || (r == rate && theirs > held[peerOf(victim)])) {
            victim = entry.first;
            rate = r;
        }
    }
    return victim;
}

void FileService::sweepIdle()
{
    // Names of aborted files are gathered under the lock and handed to the dropped hook only after
    // it is released.
    std::vector<std::pair<PeerId, std::string>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (idleLimitMs_ == 0 && minProgressMs_ == 0)
            return;
        const auto now = std::chrono::steady_clock::now();
        std::vector<std::pair<std::uint64_t, std::string>> idle;
        for (const auto& entry : incoming_) {
            Incoming& in = *entry.second;
            // The idle rule is checked first; a file it catches is not judged on progress as well.
            if (idleLimitMs_ > 0 && now - in.lastData >= std::chrono::milliseconds(idleLimitMs_)) {
                idle.emplace_back(entry.first, "no data for " + std::to_string(idleLimitMs_) + " ms");
                continue;
            }
            // A file is judged on progress only after a full window has passed since its last
            // reset.
            if (minProgressMs_ == 0 || now - in.windowStart < std::chrono::milliseconds(minProgressMs_))
                continue;
            const std::uint64_t gained = in.received - in.windowReceived;
            // The required gain is capped by what was left at the window's start: with 1 MiB
            // required and 300 KiB left, gaining 300 KiB passes.
            if (gained < std::min(minProgressBytes_, in.size - in.windowReceived)) {
                idle.emplace_back(entry.first, std::to_string(gained) + " bytes in " + std::to_string(minProgressMs_) +
                                                   " ms (at least " + std::to_string(minProgressBytes_) + ")");
                continue;
            }
            // A passing file starts a new window from now, counting from its current total.
            in.windowStart = now;
            in.windowReceived = in.received;
        }
        // Aborts wait until the loop is done because abortIncoming erases from incoming_; the log
        // line reads the name before that erase.
        for (const auto& i : idle) {
            netLog("incoming file '" + incoming_[i.first]->name + "' from peer " + std::to_string(peerOf(i.first)) +
                   " aborted: " + i.second);
            reply(peerOf(i.first), kAbort, static_cast<std::uint32_t>(i.first), kIdle);
            abortIncoming(i.first, dropped);
        }
    }
    tellDropped(dropped);
}

// The hook is copied under the lock and called without it, so a hook that calls back into this
// service, such as a setter, does not block on mutex_.
void FileService::tellDropped(const std::vector<std::pair<PeerId, std::string>>& dropped)
{
    if (dropped.empty())
        return;
    FileDroppedHook hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hook = dropped_;
    }
    if (hook)
        for (const auto& d : dropped)
            hook(d.first, d.second);
}

bool FileService::isPlainFileName(const std::string& name)
{
    // A leading dot refuses ".", ".." and hidden names, and it also means no accepted name can
    // equal a temporary name, which starts with a dot.
    if (name.empty() || name.size() > 255 || name[0] == '.')
        return false;
    // Bytes below 0x20 and 0x7f are refused; bytes from 0x80 up pass, so UTF-8 names are accepted.
    for (unsigned char c : name)
        if (c < 0x20 || c == '/' || c == '\\' || c == ':' || c == 0x7f)
            return false;
    return true;
}

// An unknown id or an empty path refuses the folder; on success the path ends in '/', so a name
// can be appended directly.
bool FileService::folderPath(int folderId, std::string& out) const
{
    auto it = folders_.find(folderId);
    if (it == folders_.end() || it->second.empty())
        return false;
    out = it->second;
    if (out.back() != '/')
        out += '/';
    return true;
}

bool FileService::sendFile(const std::string& fileName, int folderId, PeerId peer)
{
    std::unique_lock<std::mutex> lock(mutex_);
    std::string folder;
    if (!isPlainFileName(fileName) || !folderPath(folderId, folder)) {
        netLog("file '" + fileName + "' not sent: not a plain name in a known folder");
        return false;
    }
    auto o = std::make_unique<Outgoing>();
    o->name = fileName;
    o->path = folder + fileName;
    o->peer = peer;
    // Opening at the end lets tellg give the size; the stream is then rewound for pump.
    o->in.open(o->path, std::ios::binary | std::ios::ate);
    if (!o->in) {
        netLog("file '" + o->path + "' not sent: cannot be read");
        return false;
    }
    o->size = static_cast<std::uint64_t>(o->in.tellg());
    o->in.seekg(0);
    // Ids are local and only grow; the receiver tells senders apart by peer as well.
    std::uint32_t id = nextId_++;
    IPacketConnection::Bytes bytes;
    BitWriter w(bytes);
    // BEGIN goes on the same reliable channel as the chunks, ahead of the first one.
    put<std::uint8_t>(w, kBegin);
    put<std::uint32_t>(w, id);
    put<std::int32_t>(w, folderId);
    put<std::uint32_t>(w, static_cast<std::uint32_t>(fileName.size()));
    w.writeBits(fileName.data(), fileName.size() * 8);
    put<std::uint64_t>(w, o->size);
    connection_->send(peer, kFileChannel, std::move(bytes), true);
    // The Outgoing lives on the heap, so ref stays valid after the move into outgoing_ until pump
    // erases the entry.
    Outgoing& ref = *o;
    outgoing_[id] = std::move(o);
    std::string finished;
    // pump finishes at once only when nothing is left to acknowledge, as for an empty file: queued
    // and acked are both 0, so END follows BEGIN and 1.0 is reported.
    if (pump(id, ref, finished)) {
        // The callback is copied before unlocking so a concurrent setup cannot replace it while it
        // runs.
        FileProgressCallback cb = sent_;
        lock.unlock();
        if (cb)
            cb(FileSRCallbackPara{finished, 1.0f, peer});
    }
    return true;
}

// Sends chunks while fewer than `window_` are unacknowledged (over a paced
// transport: while its queue for the peer has room); the end marker follows
// the last acknowledged byte.
bool FileService::pump(std::uint32_t id, Outgoing& o, std::string& finished, int maxChunks)
{
    const bool paced = connection_->paced();
    // Without pacing the window is counted in chunk sizes: window_ 5 gives 5 × 65536 = 327680
    // unacknowledged bytes.
    const std::uint64_t window = paced ? kPacedWindowBytes : static_cast<std::uint64_t>(window_) * kChunkBytes;
    for (int sent = 0; sent < maxChunks && o.queued < o.size && o.queued - o.acked < window &&
                       !(paced && connection_->sendQueueFull(o.peer));
         ++sent) {
        // The last chunk takes the remainder: a 150000-byte file goes as 65536, 65536 and 18928
        // bytes.
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, o.size - o.queued));
        // Built by hand: the kind, then the id least significant byte first, then the data at
        // offset 5, which is where the receiver reads it.
        IPacketConnection::Bytes bytes(5 + n);
        bytes[0] = kChunk;
        for (int i = 0; i < 4; ++i)
            bytes[1 + i] = static_cast<std::uint8_t>(id >> (8 * i));
        o.in.read(reinterpret_cast<char*>(bytes.data() + 5), static_cast<std::streamsize>(n));
        // A short read means the file shrank after its size was taken; the receiver is told and
        // the entry erased, so o must not be touched afterwards.
        if (static_cast<std::size_t>(o.in.gcount()) != n) {
            netLog("file '" + o.path + "' shrank while it was sent");
            reply(o.peer, kAbort, id, kSourceShrank);
            outgoing_.erase(id);
            return false;
        }
        o.queued += n;
        connection_->send(o.peer, kFileChannel, std::move(bytes), true);
    }
    // END waits for the last acknowledgement, not just the last chunk queued, so the receiver has
    // written every byte before it renames.
    if (o.queued == o.size && o.acked == o.size) {
        reply(o.peer, kEnd, id, 0);
        finished = o.name;
        outgoing_.erase(id);
        return true;
    }
    return false;
}

// ACK carries a 64-bit running byte count and ABORT a one-byte reason; other kinds, such as END,
// carry only the id, and value is ignored.
void FileService::reply(PeerId peer, std::uint8_t kind, std::uint32_t id, std::uint64_t value)
{
    IPacketConnection::Bytes bytes;
    BitWriter w(bytes);
    put<std::uint8_t>(w, kind);
    put<std::uint32_t>(w, id);
    if (kind == kAck)
        put<std::uint64_t>(w, value);
    else if (kind == kAbort)
        put<std::uint8_t>(w, static_cast<std::uint8_t>(value));
    connection_->send(peer, kFileChannel, std::move(bytes), true);
}

void FileService::abortIncoming(std::uint64_t key, std::vector<std::pair<PeerId, std::string>>& dropped)
{
    // An unknown key does nothing, so a second abort of the same file has no effect.
    auto it = incoming_.find(key);
    if (it == incoming_.end())
        return;
    // Closed first so the temporary file is not held open while it is deleted.
    it->second->out.close();
    std::remove(it->second->tempPath.c_str());
    dropped.emplace_back(peerOf(key), it->second->name);
    incoming_.erase(it);
}

void FileService::onPacket(PeerId peer, const IPacketConnection::Bytes& bytes)
{
    std::vector<std::pair<PeerId, std::string>> dropped;
    // The packet is handled under the lock; the dropped hook is told only after, outside it.
    handlePacket(peer, bytes, dropped);
    tellDropped(dropped);
}

void FileService::handlePacket(PeerId peer, const IPacketConnection::Bytes& bytes,
                               std::vector<std::pair<PeerId, std::string>>& dropped)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Any std::exception while reading, including the name-length check below, drops the packet
    // with one log line.
    try {
        BitReader r(bytes);
        auto kind = get<std::uint8_t>(r);
        auto id = get<std::uint32_t>(r);
        std::uint64_t key = keyOf(peer, id);
        switch (kind) {
        case kBegin: {
            auto folderId = get<std::int32_t>(r);
            auto len = get<std::uint32_t>(r);
            // The length is checked against 255 and against the bytes left before the string is
            // sized, so a forged length cannot force a large allocation.
            if (len > 255 || len > r.remainingBytes())
                throw std::out_of_range("file name");
            std::string name(len, '\0');
            r.readBits(&name[0], len * 8);
            auto size = get<std::uint64_t>(r);
            std::string folder;
            std::string why;
            std::uint8_t reason = kRefusedName;
            const auto now = std::chrono::steady_clock::now();
            std::uint64_t place = 0; // the slow file this one replaces in a full table
            double placeRate = 0.0;
            // The first failing check sets why; placeFor is asked only when the table is full, and
            // a zero result refuses with kTableFull instead of kRefusedName.
            if (incoming_.count(key))
                why = "its transfer id is in use";
            else if (!isPlainFileName(name))
                why = "not a plain file name";
            else if (!folderPath(folderId, folder))
                why = "folder id " + std::to_string(folderId) + " is not known here";
            else if (size > kMaxFileBytes)
                why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
            else if (incoming_.size() >= kMaxIncoming && (place = placeFor(peer, now, placeRate)) == 0) {
                why = "the table of incoming files is full (" + std::to_string(kMaxIncoming) + " at once)";
                reason = kTableFull;
            }
            if (!why.empty()) {
                netLog("incoming file '" + name + "' from peer " + std::to_string(peer) + " refused: " + why);
                reply(peer, kAbort, id, reason);
                return;
            }
            // The accept hook runs with mutex_ held, after the service's own checks; a refusal
            // here is not a drop because the hook never took the file.
            if (accept_ && !accept_(peer, name, folderId, size)) {
                netLog("incoming file '" + name + "' refused by its receiver");
                reply(peer, kAbort, id, kRefusedByReceiver);
                return;
            }
            // From here on the accept hook has taken the file: a refusal is a drop.
            if (receiveFolder_ && (folder = receiveFolder_(peer, folderId)).empty()) {
                netLog("incoming file '" + name + "' refused: no folder to receive it into");
                reply(peer, kAbort, id, kRefusedByReceiver);
                dropped.emplace_back(peer, name);
                return;
            }
            auto in = std::make_unique<Incoming>();
            in->name = name;
            in->finalPath = folder + name;
            // The temporary file sits in the same folder so the rename at END stays within it:
            // report.txt is written as .report.txt.part.
            in->tempPath = folder + "." + name + ".part";
            in->size = size;
            // All marks start at BEGIN, so idle time, the progress window and the rate count from
            // the announcement, not from the first chunk.
            in->lastData = in->windowStart = in->olderMark = in->newerMark = now;
            in->out.open(in->tempPath, std::ios::binary | std::ios::trunc);
            if (!in->out) {
                netLog("incoming file '" + in->finalPath + "' refused: cannot be written");
                reply(peer, kAbort, id, kCannotWrite);
                dropped.emplace_back(peer, name);
                return;
            }
            // The slow file is evicted only after the newcomer's file has opened, so a newcomer
            // that cannot be written costs no one a place.
            if (place != 0) {
                netLog("incoming file '" + incoming_[place]->name + "' from peer " + std::to_string(peerOf(place)) +
                       " aborted: " + std::to_string(static_cast<std::uint64_t>(placeRate)) +
                       " bytes/s while the table is full (at least " + std::to_string(liveBytesPerSecond_) +
                       "); its place goes to '" + name + "' from peer " + std::to_string(peer));
                reply(peerOf(place), kAbort, static_cast<std::uint32_t>(place), kIdle);
                abortIncoming(place, dropped);
            }
            incoming_[key] = std::move(in);
            return;
        }
        case kChunk: {
            auto it = incoming_.find(key);
            // Chunks for an unknown key, such as ones still in flight after an abort, are ignored
            // without a reply.
            if (it == incoming_.end())
                return;
            Incoming& in = *it->second;
            // The payload follows the 5-byte kind and id header that pump builds.
            std::size_t n = bytes.size() - 5;
            // A chunk that would pass the announced size aborts the file before any of it is
            // written.
            if (in.received + n > in.size) {
                netLog("incoming file '" + in.name + "' is longer than announced: dropped");
                abortIncoming(key, dropped);
                reply(peer, kAbort, id, kTooLong);
                return;
            }
            in.out.write(reinterpret_cast<const char*>(bytes.data() + 5), static_cast<std::streamsize>(n));
            in.received += n;
            in.lastData = std::chrono::steady_clock::now();
            // The marks move at most once per rate window, the older taking the newer and the
            // newer taking now, so placeFor measures over roughly one to two windows.
            if (in.lastData - in.newerMark >= std::chrono::milliseconds(rateWindowMs_)) {
                in.olderMark = in.newerMark;
                in.olderReceived = in.newerReceived;
                in.newerMark = in.lastData;
                in.newerReceived = in.received;
            }
            // The ACK carries the running total, which the sender checks against what it has
            // queued.
            reply(peer, kAck, id, in.received);
            FileProgressCallback cb = received_;
            FileSRCallbackPara para{in.name, in.size ? static_cast<float>(double(in.received) / double(in.size)) : 1.0f, peer};
            if (para.fraction >= 1.0f)
                return; // 1.0 is reported once the file is in place
            lock.unlock();
            if (cb)
                cb(para);
            return;
        }
        case kEnd: {
            auto it = incoming_.find(key);
            if (it == incoming_.end())
                return;
            Incoming& in = *it->second;
            // Closing flushes the stream, so fail() afterwards also catches a write that failed at
            // the flush; the byte count must match exactly and the rename must succeed.
            in.out.close();
            bool ok = in.received == in.size && !in.out.fail() &&
                      std::rename(in.tempPath.c_str(), in.finalPath.c_str()) == 0;
            if (!ok) {
                netLog("incoming file '" + in.name + "' incomplete: dropped");
                abortIncoming(key, dropped);
                return;
            }
            // Copied before the erase, which frees the Incoming.
            std::string name = in.name;
            incoming_.erase(it);
            FileProgressCallback cb = received_;
            lock.unlock();
            if (cb)
                cb(FileSRCallbackPara{name, 1.0f, peer});
            return;
        }
        case kAck: {
            auto value = get<std::uint64_t>(r);
            auto it = outgoing_.find(id);
            if (it == outgoing_.end())
                return;
            Outgoing& o = *it->second;
            // Only a count between the last acknowledged one and what was queued is taken, so an
            // older or impossible ACK is ignored and acked never goes backwards.
            if (value > o.queued || value < o.acked)
                return;
            o.acked = value;
            FileProgressCallback cb = sent_;
            FileSRCallbackPara para{o.name, o.size ? static_cast<float>(double(o.acked) / double(o.size)) : 1.0f, o.peer};
            std::string finished;
            // The acknowledgement opened room in the window, so more chunks go out now; if that
            // finished the file, 1.0 is reported instead of the fraction.
            if (pump(id, o, finished))
                para.fraction = 1.0f;
            lock.unlock();
            if (cb)
                cb(para);
            return;
        }
        case kAbort: {
            // Older peers send no reason.
            const std::uint8_t reason =
                r.remainingBytes() > 0 ? get<std::uint8_t>(r) : static_cast<std::uint8_t>(kUnspecified);
            // An id found among outgoing files ends that send; otherwise the peer's incoming file
            // under that id is aborted, and an unknown id does nothing.
            auto it = outgoing_.find(id);
            if (it != outgoing_.end()) {
                netLog("file '" + it->second->name + "' refused by the peer: " + reasonText(reason));
                outgoing_.erase(it);
            } else {
                abortIncoming(key, dropped);
            }
            return;
        }
        default:
            netLog("unknown file packet dropped");
        }
    } catch (const std::exception&) {
        netLog("truncated file packet dropped");
    }
}

void FileService::onDrained(PeerId peer)
{
    std::vector<FileSRCallbackPara> done;
    FileProgressCallback cb;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Ids are taken up front; pump may erase entries, so each one is looked up again inside
        // the loop.
        std::vector<std::uint32_t> ids;
        for (const auto& o : outgoing_)
            if (o.second->peer == peer || o.second->peer == kAllPeers) // a client sends to its one peer as "all"
                ids.push_back(o.first);
        // A chunk of each file in turn until the queue is full again, so that
        // no file waits (and times out at the receiver) behind a long one.
        bool moved = true;
        // Rounds go on while some file queued a chunk and the queue has room; a round with no
        // movement means every file waits on acknowledgements or is done.
        while (moved && !connection_->sendQueueFull(peer)) {
            moved = false;
            for (std::uint32_t id : ids) {
                auto it = outgoing_.find(id);
                if (it == outgoing_.end())
                    continue;
                const std::uint64_t before = it->second->queued;
                std::string finished;
                if (pump(id, *it->second, finished, 1))
                    done.push_back(FileSRCallbackPara{finished, 1.0f, peer});
                else if (outgoing_.count(id) && outgoing_[id]->queued != before)
                    moved = true;
            }
        }
        cb = sent_;
    }
    if (cb)
        for (const auto& d : done)
            cb(d);
}

void FileService::onPeerLeft(PeerId peer)
{
    std::vector<std::pair<PeerId, std::string>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Incoming files from the peer are aborted and reported as drops; outgoing files to it are
        // forgotten with no ABORT sent. Keys are collected first because abortIncoming erases from
        // incoming_.
        std::vector<std::uint64_t> gone;
        for (const auto& in : incoming_)
            if (peerOf(in.first) == peer)
                gone.push_back(in.first);
        for (std::uint64_t key : gone)
            abortIncoming(key, dropped);
        for (auto it = outgoing_.begin(); it != outgoing_.end();)
            it = (it->second->peer == peer) ? outgoing_.erase(it) : std::next(it);
    }
    tellDropped(dropped);
}

} // namespace net
} // namespace yake
