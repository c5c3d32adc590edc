/*
 * Reads DXF text through a fixed window of file bytes loaded with pread, and turns it into lines
 * and group-code/value pairs. Each public function locks its handle with LockedReader for the call
 * and passes the tag_READER to the detail functions, which keep position, mark, window and section
 * state in it. getPair first tries to read a pair straight from the window and otherwise reads two
 * lines with getLine. mark and rewind let a caller read ahead and step back. forkReader,
 * restartReader, readerStop and continueFrom let a second reader start at any offset over the same
 * descriptor and hand its stopping state back.
 */
#include "cad/dxf/DxfReader.h"
#include "cad/dxf/DxfReaderLock.h"

#include "cad/dxf/DxfLoadListener.h"
#include "cad/dxf/DxfNumber.h"
#include "cad/dxf/DxfText.h"

#include <cerrno>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace CADIO {

using reader_detail::LockedReader;

namespace {

// Reads the window at position with pread, so that readers of several
// parts of one file (threads reading entities) may share the descriptor.
bool loadWindowAt(tag_READER* r, std::uint64_t position)
{
    // pread takes its own offset and leaves the stream's file position alone, so several readers
    // can use this descriptor at the same time.
    const int fd = fileno(r->file);
    std::uint32_t got = 0;
    // pread may return fewer bytes than asked for, so it is called again; an interrupted call is
    // retried, and end of file or an error keeps what was read so far.
    while (got < static_cast<std::uint32_t>(kWindowSize)) {
        const ssize_t n = ::pread(fd, r->window + got, kWindowSize - got, static_cast<off_t>(position + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::uint32_t>(n);
    }
    // The window is set even when nothing was read, and a window of zero bytes makes the result
    // false.
    r->windowStart = position;
    r->windowValid = got;
    return r->windowValid > 0;
}

// Makes the window hold the current position; false at the end of the file.
bool windowHoldsPosition(tag_READER* r)
{
    // A position at or past the measured length is the end, and no read is tried.
    if (r->position >= r->length)
        return false;
    if (r->position >= r->windowStart && r->position < r->windowStart + r->windowValid)
        return true;
    // The reload starts the window at position, so it holds the position whenever at least one
    // byte came back.
    return loadWindowAt(r, r->position) && r->position < r->windowStart + r->windowValid;
}

// Names are compared exactly and with case; any other name, an empty one included, counts as
// SEC_OTHER.
int classifySection(const char* name)
{
    if (!std::strcmp(name, "HEADER"))
        return SEC_HEADER;
    if (!std::strcmp(name, "TABLES"))
        return SEC_TABLES;
    if (!std::strcmp(name, "BLOCKS"))
        return SEC_BLOCKS;
    if (!std::strcmp(name, "ENTITIES"))
        return SEC_ENTITIES;
    return SEC_OTHER;
}

} // namespace

// Looks raw up in a fixed table of known $ACADVER values and returns its text.
const char* versionText(const char* raw)
{
    static const struct { const char* raw; const char* text; } kVersions[] = {
        {"AC1006", "R10"}, {"AC1009", "R11"}, {"AC1012", "R13"},
        {"AC1014", "R14"}, {"AC1015", "AutoCAD 2000"}, {"AC1018", "AutoCAD 2004"},
    };
    for (const auto& v : kVersions)
        if (!std::strcmp(raw, v.raw))
            return v.text;
    // Every raw value not in the table gets this one message.
    return "The version of the dxf file is too high!Good luck!";
}

namespace detail {

// Returns 1 for each line it reads and 0 only at the end. A line ends at CR, LF or CRLF.
// Characters past size - 1 are skipped along with the line, so the next call never sees them.
int getLine(tag_READER* r, char* text, int size)
{
    if (r->position >= r->length)
        return 0;
    if (!windowHoldsPosition(r)) {
        // The file is shorter than measured, or cannot be read: its end.
        r->length = r->position;
        return 0;
    }
    // One byte is kept for the terminator, so with size 0 the line is skipped and text is never
    // written.
    const int room = size > 0 ? size - 1 : 0;
#ifdef __SSE2__
    // The most common case: a line shorter than 16 characters, found and
    // copied 16 bytes at a time.
    {
        const std::uint64_t offset = r->position - r->windowStart;
        // The 16-byte store below writes 16 bytes into text, so room must be at least 16. The 17th
        // byte lets a CR be checked for the LF after it.
        if (room >= 16 && offset + 17 <= r->windowValid) {
            const char* begin = r->window + offset;
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
            const int ends = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')),
                                                            _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r'))));
            if (ends) {
                // The lowest mask bit is the earliest ending. For "LINE\r\n" it is bit 4, so
                // length is 4 and step is 2.
                const int length = __builtin_ctz(static_cast<unsigned>(ends));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(text), chunk);
                text[length] = '\0';
                // The byte after the ending is in the window (offset + 17).
                const int step = begin[length] == '\r' && begin[length + 1] == '\n' ? 2 : 1;
                r->position += static_cast<std::uint64_t>(length + step);
                return 1;
            }
        }
    }
#endif
    // The common case: the whole line, its ending included, lies in the
    // window and fits: copied while it is scanned.
    if (size > 0) {
        const std::uint64_t offset = r->position - r->windowStart;
        const char* begin = r->window + offset;
        const char* end = r->window + r->windowValid;
        // The copy stops after room bytes or at the window's end, whichever comes first.
        const char* limit = end - begin > room ? begin + room : end;
        const char* p = begin;
        while (p < limit && *p != '\r' && *p != '\n') {
            text[p - begin] = *p;
            ++p;
        }
        // A CR in the window's last byte is left to the loop below, which can load the next window
        // to look for an LF. A line cut at room also goes there, starting again from the unchanged
        // position.
        if (p < end && (*p == '\r' || *p == '\n') && (*p == '\n' || p + 1 < end)) {
            text[p - begin] = '\0';
            const char ending = *p++;
            if (ending == '\r' && *p == '\n')
                ++p;
            r->position += static_cast<std::uint64_t>(p - begin);
            return 1;
        }
    }
    int kept = 0;
    while (windowHoldsPosition(r)) {
        const std::uint64_t offset = r->position - r->windowStart;
        const char* begin = r->window + offset;
        const char* end = r->window + r->windowValid;
        const char* stop = begin;
        while (stop < end && *stop != '\r' && *stop != '\n')
            ++stop;
        const int run = static_cast<int>(stop - begin);
        // With room 3 and a 5-byte run, take is 3 and kept becomes 3. Every later run takes 0 but
        // is still consumed.
        const int take = run < room - kept ? run : room - kept;
        if (take > 0) {
            std::memcpy(text + kept, begin, static_cast<std::size_t>(take));
            kept += take;
        }
        r->position += static_cast<std::uint64_t>(run);
        if (stop < end) {
            const char ending = *stop;
            ++r->position;
            // A CR whose LF lies in the next window still counts as one line ending.
            if (ending == '\r' && windowHoldsPosition(r) && r->window[r->position - r->windowStart] == '\n')
                ++r->position;
            break;
        }
    }
    if (size > 0)
        text[kept] = '\0';
    return 1;
}

namespace {

// The common pair found straight in the window: a code line of blanks and
// up to four digits, and a value line shorter than the value buffer, both
// whole in the window with the byte after them and within the length
// measured at opening. False for anything else, which the line-by-line
// reading then reads (giving the same pair for these lines).
bool simplePair(const tag_READER* r, int& code, const char*& value, std::size_t& length, std::uint64_t& consumed)
{
    // Only looks at the window and never moves the position, so a false result leaves the reader
    // ready for the line-by-line reading.
    if (r->position < r->windowStart)
        return false;
    const std::uint64_t offset = r->position - r->windowStart;
    if (offset >= r->windowValid)
        return false;
    const char* const begin = r->window + offset;
    const char* const end = r->window + r->windowValid;
    const char* p = begin;
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    code = 0;
    const char* digits = p;
    // A fifth digit stops the loop while p is still on a digit, and the check below then rejects
    // the pair.
    while (p < end && *p >= '0' && *p <= '9' && p - digits < 4)
        code = code * 10 + (*p++ - '0');
    // At least the ending and one more byte must be in the window, so that the CRLF test reads
    // only window bytes.
    if (p == digits || end - p < 2 || (*p != '\r' && *p != '\n'))
        return false;
    p += *p == '\r' && p[1] == '\n' ? 2 : 1;
    value = p;
    const char* stop = nullptr;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    // Each step needs 17 window bytes: 16 for the load and one after them. Scanning stops before
    // it could pass the value buffer. If no ending is found, stop stays null and the pair goes the
    // slow way.
    for (const char* q = value; end - q >= 17 && q - value < kValueLineSize - 16; q += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const int ends = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr)));
        if (ends) {
            stop = q + __builtin_ctz(static_cast<unsigned>(ends));
            break;
        }
    }
#else
    for (const char* q = value; end - q >= 2 && q - value < kValueLineSize - 1; ++q)
        if (*q == '\r' || *q == '\n') {
            stop = q;
            break;
        }
#endif
    if (!stop)
        return false;
    length = static_cast<std::size_t>(stop - value);
    p = stop + (*stop == '\r' && stop[1] == '\n' ? 2 : 1);
    consumed = static_cast<std::uint64_t>(p - begin);
    // A value that exactly fills the buffer is refused, so the value and its terminator always
    // fit.
    return length < static_cast<std::size_t>(kValueLineSize) && r->position + consumed <= r->length;
}

bool getSimplePair(tag_READER* r)
{
    int code = 0;
    const char* value = nullptr;
    std::size_t length = 0;
    std::uint64_t consumed = 0;
    if (!simplePair(r, code, value, length, consumed))
        return false;
#ifdef __SSE2__
    // A short value (the most common) goes over as its 16 bytes at once;
    // the buffer holds far more than 16.
    if (length < 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r->value),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(value)));
    else
#endif
        std::memcpy(r->value, value, length);
    r->value[length] = '\0';
    r->position += consumed;
    r->code = code;
    // Testing the first letter spares a strcmp for most values.
    if (code == 0 && r->value[0] == 'E' && std::strcmp(r->value, "ENDSEC") == 0)
        r->sectionOpen = 0;
    return true;
}

} // namespace

// If either line is missing, the result is 0. A code line that is not a number gives code 0 with
// the value ENDSEC, so callers looking for a section's end stop there.
int getPair(tag_READER* r)
{
    if (r->position < r->length && getSimplePair(r))
        return 1;
    char codeLine[kCodeLineSize];
    if (!getLine(r, codeLine, kCodeLineSize))
        return 0;
    if (!getLine(r, r->value, kValueLineSize))
        return 0;
    int code = 0;
    if (!parseGroupCode(codeLine, code)) {
        // Not a DXF pair: treat it as the end of the section.
        r->code = 0;
        std::strcpy(r->value, "ENDSEC");
        r->sectionOpen = 0;
        return 1;
    }
    r->code = code;
    if (code == 0 && r->value[0] == 'E' && std::strcmp(r->value, "ENDSEC") == 0)
        r->sectionOpen = 0;
    return 1;
}

// The pair is taken only when its code is first or second and its value is a plain decimal. In
// every other case the position does not move, and the caller reads the pair as usual. For
// "10\n1.5\n" with first 10, number becomes 1.5 and code 10.
bool getNumberPair(tag_READER* r, int first, int second, double& number)
{
    int code = 0;
    const char* value = nullptr;
    std::size_t length = 0;
    std::uint64_t consumed = 0;
    if (r->position >= r->length || !simplePair(r, code, value, length, consumed) || (code != first && code != second))
        return false;
    // The value as parseDouble reads it when it is a plain decimal: blanks
    // (within the line) and a '+' before it; the line's ending stops the
    // digits as the end of the text would.
    const char* p = value;
    const char* const end = value + length;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\v' || *p == '\f'))
        ++p;
    if (p < end && *p == '+')
        ++p;
    if (p == end || !parsePlainDecimal(p, number))
        return false;
    r->position += consumed;
    r->code = code;
    return true;
}

void rewind(tag_READER* r)
{
    // The window is reloaded only when mark lies outside the loaded bytes.
    r->position = r->mark;
    if (r->mark < r->windowStart || r->mark >= r->windowStart + r->windowValid)
        loadWindowAt(r, r->mark);
}

bool skipToNextRecord(tag_READER* r)
{
    for (;;) {
        // Setting mark before each pair leaves it at the start of the code-0 pair that was found,
        // so rewind reads that pair again.
        r->mark = r->position;
        if (!getPair(r))
            return false;
        if (r->code == 0)
            return true;
    }
}

// Returns 1 just after the code-0 pair named name. It returns -1 after a stop or ENDSEC record,
// without rewinding. It returns 0 at the end of the input, back at the starting position and with
// mark set to it.
int findPair(tag_READER* r, const char* name, const char* stop)
{
    const std::uint64_t start = r->position;
    while (getPair(r)) {
        if (r->code != 0)
            continue;
        if (!std::strcmp(r->value, name))
            return 1;
        if (stop && (!std::strcmp(r->value, stop) || !std::strcmp(r->value, "ENDSEC")))
            return -1;
    }
    r->mark = start;
    rewind(r);
    return 0;
}

tag_READER* forkReader()
{
    // Every field starts at zero, so there is no file and no window until restartReader gives
    // them.
    return static_cast<tag_READER*>(std::calloc(1, sizeof(tag_READER)));
}

void freeForkedReader(tag_READER* r)
{
    if (!r)
        return;
    if (r->vertices)
        GlobalFree(r->vertices);
    std::free(r);
}

void restartReader(tag_READER* r, const tag_READER* from, std::uint64_t position)
{
    r->size = sizeof(tag_READER);
    r->file = from->file;
    r->length = from->length;
    r->mark = position;
    r->position = position;
    r->section = from->section;
    r->table = from->table;
    r->inBlock = from->inBlock;
    r->sectionOpen = from->sectionOpen;
    r->windowStart = 0;
    // The empty window makes the first read load bytes at position through the shared descriptor.
    r->windowValid = 0;   // read at the first pair
    r->vertexCount = 0;
    r->listener = nullptr;
    r->stopAt = 0;
}

ReaderStop readerStop(const tag_READER* r)
{
    // A snapshot of the state continueFrom needs; the window and the value text are not part of
    // it.
    return {r->length, r->mark, r->position, r->section, r->table, r->inBlock, r->sectionOpen, r->code};
}

void continueFrom(tag_READER* r, const ReaderStop& stop)
{
    r->length = stop.length;
    r->mark = stop.mark;
    r->position = stop.position;
    r->section = stop.section;
    r->table = stop.table;
    r->inBlock = stop.inBlock;
    r->sectionOpen = stop.sectionOpen;
    r->code = stop.code;
    r->vertexCount = 0;
    // The window is reloaded only when it does not already hold the new position.
    if (r->position < r->windowStart || r->position >= r->windowStart + r->windowValid)
        loadWindowAt(r, r->position);
}

} // namespace detail

HGLOBAL readerOpen(const char* path)
{
    if (!path)
        return nullptr;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; only a regular
    // file is read at all.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    // GHND gives zeroed memory, so every field not set below starts at zero.
    HGLOBAL handle = GlobalAlloc(GHND, sizeof(tag_READER));
    if (!handle) {
        std::fclose(file);
        return nullptr;
    }
    LockedReader r(handle);
    r->size = sizeof(tag_READER);
    r->file = file;
    // If seeking fails, length stays 0 and every read reports the end at once.
    if (fseeko(file, 0, SEEK_END) == 0) {
        const off_t length = ftello(file);
        r->length = length > 0 ? static_cast<std::uint64_t>(length) : 0;
    }
    // The first window is loaded here so that readerIsBinary can check the file's start before any
    // pair is read.
    loadWindowAt(r.get(), 0);
    return handle;
}

int readerClose(HGLOBAL reader)
{
    int closed = 0;
    {
        LockedReader r(reader);
        if (!r)
            return 0;
        // The result is 1 only when fclose succeeds and the handle is then freed.
        closed = std::fclose(r->file) == 0 ? 1 : 0;
        r->file = nullptr;
        if (r->vertices)
            GlobalFree(r->vertices);
        r->vertices = nullptr;
    }
    // GlobalFree returns null on success.
    return GlobalFree(reader) == nullptr ? closed : 0;
}

void readerSetListener(HGLOBAL reader, DxfLoadListener* listener)
{
    LockedReader r(reader);
    if (r)
        r->listener = listener;
}

std::uint64_t readerPosition(HGLOBAL reader)
{
    LockedReader r(reader);
    return r ? r->position : 0;
}

bool readerIsBinary(HGLOBAL reader)
{
    // sizeof counts the string's terminating zero, so the window must also hold a zero byte right
    // after these characters.
    static const char kSentinel[] = "AutoCAD Binary DXF\r\n\x1a";
    LockedReader r(reader);
    // This holds only while the window still starts at byte 0.
    return r && r->windowStart == 0 && r->windowValid >= sizeof(kSentinel)
        && std::memcmp(r->window, kSentinel, sizeof(kSentinel)) == 0;
}

bool readerEndedInsideSection(HGLOBAL reader)
{
    LockedReader r(reader);
    return r && r->sectionOpen != 0;
}

int readerGetLine(HGLOBAL reader, char* text, int size)
{
    LockedReader r(reader);
    return r ? detail::getLine(r.get(), text, size) : 0;
}

int readerGetPair(HGLOBAL reader, int* code, char* value)
{
    LockedReader r(reader);
    if (!r || !detail::getPair(r.get()))
        return 0;
    *code = r->code;
    // strcpy copies the whole value text, so value needs room for as many bytes as r->value can
    // hold.
    std::strcpy(value, r->value);
    return 1;
}

void readerMark(HGLOBAL reader)
{
    LockedReader r(reader);
    if (r)
        r->mark = r->position;
}

void readerRewind(HGLOBAL reader)
{
    LockedReader r(reader);
    if (r)
        detail::rewind(r.get());
}

int readerFindPair(HGLOBAL reader, const char* name)
{
    LockedReader r(reader);
    return r && detail::findPair(r.get(), name, nullptr) == 1 ? 1 : 0;
}

int readerNextSection(HGLOBAL reader)
{
    LockedReader r(reader);
    if (!r)
        return 0;
    // The state is reset first, so the result is SEC_NONE when no further SECTION record is found.
    // The section's name is the value of the pair right after SECTION.
    r->section = SEC_NONE;
    r->table = TAB_NONE;
    r->inBlock = 0;
    if (detail::findPair(r.get(), "SECTION", nullptr) == 1) {
        r->sectionOpen = 1;
        if (detail::getPair(r.get()))
            r->section = classifySection(r->value);
    }
    return r->section;
}

} // namespace CADIO
