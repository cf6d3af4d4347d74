/*
 * Turns the bytes of a file or of text in memory into Gerber blocks, one buffer of up to 64 KB at
 * a time. Fill reads and translates a buffer; CutPlainBlocks takes many simple blocks from it at
 * once, and AppendGerberBlock takes a single block of whatever kind, refilling as needed. Both
 * move the same read position and line count, so calls to them can be mixed freely. An include
 * swaps in its own source and a fresh State, and the outer ones come back when it ends.
 * DetectBlockTerminators decides from the first bytes whether blocks end at a terminator or at
 * line ends, so it has to run before blocks are read.
 */
#include "io/gerber/BlockReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <sys/stat.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "appsvc/LogList.h"
#include "core/AsciiText.h"
#include "io/gerber/DataCode.h"
#include "io/gerber/FileFormat.h"
#include "platform/RegularFile.h"

// ---- Byte sources -----------------------------------------------------------------------------

std::unique_ptr<CFileByteSource> CFileByteSource::Open(const std::string& path)
{
    std::FILE* f = OpenRegularFile(path);
    if (!f)
        return nullptr;
    return std::unique_ptr<CFileByteSource>(new CFileByteSource(f));
}

CFileByteSource::~CFileByteSource() { std::fclose(m_file); }

// A read that fails after delivering some bytes returns those bytes first; the stream's error flag
// stays set, so the next call, getting none, returns -1. Zero means the end of the file.
long CFileByteSource::Read(char* buffer, std::size_t size)
{
    const std::size_t n = std::fread(buffer, 1, size, m_file);
    if (n == 0 && std::ferror(m_file))
        return -1;
    return static_cast<long>(n);
}

// Gives -1 for anything without a fixed length, such as a pipe, and when the status cannot be had.
long long CFileByteSource::Size() const
{
    struct stat st {};
    if (::fstat(::fileno(m_file), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<long long>(st.st_size);
}

long CMemoryByteSource::Read(char* buffer, std::size_t size)
{
    // m_pos moves by no more than what is left, so the subtraction cannot wrap; at the end n is 0,
    // which callers take as the end of the data.
    const std::size_t n = std::min(size, m_text.size() - m_pos);
    std::memcpy(buffer, m_text.data() + m_pos, n);
    m_pos += n;
    return static_cast<long>(n);
}

// ---- The block reader -------------------------------------------------------------------------

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kDetectBytes = 2048;
constexpr char kCtrlZ = 26;
constexpr std::size_t kMostPlainBlocks = 256;  // cut in one go

// The one- or two-digit number after the G of a block; -1 when there is none.
int CommentNumber(std::string_view block)
{
    if (block.size() < 2 || block[0] != 'G' || !IsAsciiDigit(block[1]))
        return -1;
    int n = block[1] - '0';
    // Looks at two digits at most: "G04" gives 0 * 10 + 4 = 4, "G4" gives 4 too, and "G041" is
    // still 4.
    if (block.size() > 2 && IsAsciiDigit(block[2]))
        n = n * 10 + (block[2] - '0');
    return n;
}

// Characters that need a decision; all others are stored as they come.
enum : unsigned char { kPlain = 0, kSpecial = 1 };
// Lookup table built at compile time. It must mark the same bytes as SpecialBits16 below, or a run
// would end at different places depending on which of the two scanned it. Bytes from 0x80 up are
// plain.
struct CharClasses {
    unsigned char c[256];
    constexpr CharClasses() : c{}
    {
        for (int i = 0; i < 0x20; ++i)
            c[i] = kSpecial;
        c[0x7f] = kSpecial;
        c[static_cast<unsigned char>(' ')] = kSpecial;
        c[static_cast<unsigned char>('*')] = kSpecial;
        c[static_cast<unsigned char>('$')] = kSpecial;
        c[static_cast<unsigned char>('%')] = kSpecial;
    }
};
constexpr CharClasses kClasses;

}  // namespace

// The numbers 40 to 49 count as comments beside 4, so "G45" keeps its spaces just as "G04" does.
bool IsCommentBlock(std::string_view block)
{
    const int n = CommentNumber(block);
    return n == 4 || (n >= 40 && n <= 49);
}

// Returns how many characters to skip: 3 for "N12G01", 1 for a lone "N", 0 when the block does not
// start with 'N'.
std::size_t SkipSequenceNumber(std::string_view block)
{
    if (block.empty() || block[0] != 'N')
        return 0;
    std::size_t i = 1;
    while (i < block.size() && IsAsciiDigit(block[i]))
        ++i;
    return i;
}

#if defined(__SSE2__)
// The special bytes of the sixteen at p as bits: those up to the space, DEL, '*', '$' and '%'.
[[gnu::always_inline]] inline unsigned SpecialBits16(const char* p)
{
    // The load needs no alignment, but all sixteen bytes must be readable. The minimum has to be
    // unsigned: as signed values, bytes from 0x80 up would fall below the space and count as
    // special.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Bytes up to 0x20 are those the unsigned minimum with 0x20 leaves as they are; '$' and '%'
    // the two that give '%' with their lowest bit set.
    __m128i special = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(' ')), v);
    special = _mm_or_si128(special, _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(1)), _mm_set1_epi8('%')));
    special = _mm_or_si128(special, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x7f)),
                                                 _mm_cmpeq_epi8(v, _mm_set1_epi8('*'))));
    return static_cast<unsigned>(_mm_movemask_epi8(special));
}

// The same for the 64 bytes at p.
[[gnu::always_inline]] inline uint64_t SpecialBits64(const char* p)
{
    // Bit i stands for byte p + i: a special byte at p + 20 is bit 4 of the second group and lands
    // at 16 + 4 = 20.
    return static_cast<uint64_t>(SpecialBits16(p)) | (static_cast<uint64_t>(SpecialBits16(p + 16)) << 16) |
        (static_cast<uint64_t>(SpecialBits16(p + 32)) << 32) | (static_cast<uint64_t>(SpecialBits16(p + 48)) << 48);
}
#endif

// Sixteen at a time where the processor can: cutting the blocks is the lexer's one serial step.
std::size_t PlainRunEnd(const char* buf, std::size_t from, std::size_t len)
{
#if defined(__SSE2__)
    // Only whole groups of sixteen inside len are loaded; the loop below takes the rest. From 3
    // with len 40, the groups start at 3 and 19, and bytes 35 to 39 are looked at singly. The
    // result is `from` itself when that byte is special, and len when none is.
    for (; from + 16 <= len; from += 16)
        if (const unsigned mask = SpecialBits16(buf + from))
            return from + static_cast<std::size_t>(__builtin_ctz(mask));
#endif
    while (from < len && kClasses.c[static_cast<unsigned char>(buf[from])] == kPlain)
        ++from;
    return from;
}

CGerberBlockReader::CGerberBlockReader(IByteSource& source) : m_source(&source), m_state(std::make_unique<State>()) {}

CGerberBlockReader::~CGerberBlockReader() = default;

void CGerberBlockReader::ResetBlockReader()
{
    // The buffer is moved out before the assignment, which would otherwise drop its storage. All
    // other State settings go back to their defaults, while the source, line count and parameter
    // mode lie outside State and stay.
    std::vector<char> keep = std::move(m_state->buffer);
    *m_state = State();
    m_state->buffer = std::move(keep);
}

void CGerberBlockReader::SetCharacterSet(int code) { m_state->characterSet = code; }
void CGerberBlockReader::SetDropSpaces(bool on) { m_state->dropSpaces = on; }
void CGerberBlockReader::SetRs274xAware(bool on) { m_state->rs274xAware = on; }
void CGerberBlockReader::SetTerminatorsPresent(bool on) { m_state->terminatorsPresent = on; }
bool CGerberBlockReader::TerminatorsPresent() const { return m_state->terminatorsPresent; }
int CGerberBlockReader::ControlCount() const { return m_state->controlCount; }

void CGerberBlockReader::Log(std::string text, int type)
{
    if (m_logSink)
        m_logSink->emplace_back(std::move(text), type);
    else
        AddLogLine(text, type);
}

// Overwrites the buffer from its start, so it may be called only when all buffered bytes are used.
// Once the source has ended or failed, m_sourceDone keeps it from being read again.
bool CGerberBlockReader::Fill()
{
    State& s = *m_state;
    if (m_sourceDone)
        return false;
    if (s.buffer.size() < kChunk)
        s.buffer.resize(kChunk);
    const long n = m_source->Read(s.buffer.data(), kChunk);
    if (n <= 0) {
        m_sourceDone = true;
        if (n < 0)
            ResetBlockReader();
        return false;
    }
    // Translated in place, once per read, so that all later comparisons see the translated
    // characters.
    if (s.characterSet != 0)
        TranslateDataCode(s.buffer.data(), n, s.characterSet, 0);
    s.pos = 0;
    s.len = static_cast<std::size_t>(n);
    return true;
}

void CGerberBlockReader::DetectBlockTerminators(const tagFILEFORMAT& format)
{
    State& s = *m_state;
    // Bytes still unread in the buffer are examined as they are; new ones are read only when there
    // are none. Either way they stay buffered for the block reader, as nothing here consumes them.
    if (s.pos >= s.len && !m_sourceDone) {
        // Gather up to 2,048 bytes: a source may hand out less per read.
        if (s.buffer.size() < kChunk)
            s.buffer.resize(kChunk);
        std::size_t got = 0;
        while (got < kDetectBytes) {
            // Asks only for what is missing: with a source giving 500 bytes a read, the fifth read
            // asks for 48. A failure counts as the end here, and the bytes gathered so far are
            // kept.
            const long n = m_source->Read(s.buffer.data() + got, kDetectBytes - got);
            if (n <= 0) {
                m_sourceDone = true;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        if (s.characterSet != 0)
            TranslateDataCode(s.buffer.data(), static_cast<std::ptrdiff_t>(got), s.characterSet, 0);
        s.pos = 0;
        s.len = got;
    }
    const std::size_t end = std::min(s.len, s.pos + kDetectBytes);
    bool found = false;
    for (std::size_t i = s.pos; i < end && !found; ++i)
        found = s.buffer[i] == '*' || s.buffer[i] == '$';
    // honorCrLf overrides whatever was found: line ends then end the blocks. Empty data gives
    // false as well.
    s.terminatorsPresent = !format.honorCrLf && end > s.pos && found;
}

// The restored State holds the outer file's buffer and position, so reading goes on right after
// the last byte taken there. It is a different State object: a reference to the old one is invalid
// after this call.
void CGerberBlockReader::CloseInclude()
{
    m_include.reset();
    m_source = m_outerSource;
    m_sourceDone = m_outerDone;
    m_parameterMode = m_outerParameterMode;
    m_outerSource = nullptr;
    RestoreBlockReaderState(std::move(m_outerState));
}

bool CGerberBlockReader::OpenInclude(std::unique_ptr<IByteSource> include)
{
    // Includes go one level deep. A refused one leaves the reader as it was.
    if (m_include || !include)
        return false;
    // Read before the state is saved, because saving with reset clears m_state's character set.
    const int charset = m_format ? m_format->characterSet : m_state->characterSet;
    m_outerState = SaveBlockReaderState(true);
    m_outerSource = m_source;
    m_outerDone = m_sourceDone;
    m_outerParameterMode = m_parameterMode;
    m_include = std::move(include);
    m_source = m_include.get();
    m_sourceDone = false;
    m_parameterMode = 0;
    // Has to come before the detection below, which translates the bytes it reads with this set.
    SetCharacterSet(charset);
    SetRs274xAware(true);
    SetDropSpaces(true);
    if (m_format)
        DetectBlockTerminators(*m_format);
    return true;
}

void CGerberBlockReader::EndAll()
{
    // The include must be closed first: CloseInclude puts back the outer m_sourceDone and State,
    // which would undo the two steps below.
    if (m_include)
        CloseInclude();
    m_sourceDone = true;
    ResetBlockReader();
}

std::unique_ptr<CGerberBlockReader::State> CGerberBlockReader::SaveBlockReaderState(bool reset)
{
    // Copies the buffer with its unread bytes too, so the saved state can resume without reading
    // the source again.
    auto copy = std::make_unique<State>(*m_state);
    if (reset) {
        *m_state = State();
    }
    return copy;
}

void CGerberBlockReader::RestoreBlockReaderState(std::unique_ptr<State> saved)
{
    if (saved)
        m_state = std::move(saved);
}

std::size_t CGerberBlockReader::ReadGerberBlock(std::string& block)
{
    block.clear();
    return AppendGerberBlock(block);
}

// Returns the number of blocks cut; 0 means nothing was consumed and AppendGerberBlock must take
// the next one. starts receives each block's offset in text, lines the line count as of that
// block; both need room for the smaller of maxBlocks and kMostPlainBlocks.
std::size_t CGerberBlockReader::CutPlainBlocks(std::string& text, std::size_t maxBlocks, std::size_t maxBytes,
                                              std::size_t* starts, int* lines)
{
    State& s = *m_state;
    if (!s.terminatorsPresent || m_parameterMode != 0)
        return 0;
    const char* buf = s.buffer.data();
    const std::size_t len = s.len;
    std::size_t from = 0;
    std::size_t end = s.pos;  // after the last block's '*'
    int endLine = m_line;
    std::size_t count = 0;
    std::size_t stars[kMostPlainBlocks];
    maxBlocks = std::min(maxBlocks, kMostPlainBlocks);
    // The special bytes of 64 at a time, each byte looked at once: a block is shorter than that,
    // and finding each one's end on its own went over the bytes after it again.
    std::size_t maskAt = 0, maskEnd = 0;
    uint64_t mask = 0;
    // Calls must come with p never decreasing, as the mask covers only maskAt to maskEnd. With
    // maskAt 100 and p 130 the mask is shifted by 30, and a lowest set bit of 5 gives 135. Near
    // the buffer's end PlainRunEnd takes over, since 64 bytes could not be loaded.
    const auto runEnd = [&](std::size_t p) {
#if defined(__SSE2__)
        for (;;) {
            if (p >= maskEnd) {
                if (p + 64 > len)
                    return PlainRunEnd(buf, p, len);
                maskAt = p;
                maskEnd = p + 64;
                mask = SpecialBits64(buf + p);
            }
            if (const uint64_t m = mask >> (p - maskAt))
                return p + static_cast<std::size_t>(__builtin_ctzll(m));
            p = maskEnd;
        }
#else
        return PlainRunEnd(buf, p, len);
#endif
    };
    while (count < maxBlocks) {
        std::size_t p = end;
        // Line ends are counted in a local and taken over only with an accepted block; otherwise
        // they stay unread and the next call counts them.
        int line = endLine;
        for (; p < len && (buf[p] == '\n' || buf[p] == '\r'); ++p)
            line += buf[p] == '\n';
        const std::size_t run = runEnd(p);
        // Left to AppendGerberBlock: empty blocks, blocks whose '*' is not buffered yet, those
        // holding another special character, those with a sequence number, and those starting with
        // two letters.
        if (run == p || run >= len || buf[run] != '*' || buf[p] == 'N' ||
            (run - p >= 2 && IsAsciiLetter(buf[p]) && IsAsciiLetter(buf[p + 1])))
            break;
        // The first block is taken even when it is longer than maxBytes, so a small limit cannot
        // stop the reading.
        if (count == 0)
            from = p;
        else if (run + 1 - from > maxBytes)
            break;
        starts[count] = p - from;
        stars[count] = run - from;
        lines[count] = line;
        ++count;
        end = run + 1;
        endLine = line;
    }
    if (count == 0)
        return 0;
    const std::size_t base = text.size();
    // One copy takes all blocks with the line ends between them, and each '*' then becomes the
    // terminating zero. "\nX1Y2D01*\nX3D01*" is copied from its first X: the starts are 0 and 9,
    // the zeros go to 7 and 14, and the line end at 8 belongs to no block.
    text.append(buf + from, end - from);
    char* const out = text.data() + base;
    for (std::size_t i = 0; i < count; ++i) {
        out[stars[i]] = '\0';
        starts[i] += base;
    }
    s.pos = end;
    m_line = endLine;
    return count;
}

// Returns the length of the block added, without a terminating zero. Empty blocks are skipped, so
// 0 means the reading has ended.
std::size_t CGerberBlockReader::AppendGerberBlock(std::string& text)
{
    // The block is built in place at the end of the caller's text: the lexer gathers a batch's
    // blocks in one string without copying each of them again.
    const std::size_t base = text.size();
    {
        // Most blocks are line ends, then plain characters up to a '*', all in the bytes buffered:
        // taken in one go, as the loop below would take them.
        State& s = *m_state;
        if (s.terminatorsPresent) {
            const char* buf = s.buffer.data();
            const std::size_t len = s.len;
            std::size_t pos = s.pos;
            int lines = 0;
            for (; pos < len && (buf[pos] == '\n' || buf[pos] == '\r'); ++pos)
                lines += buf[pos] == '\n';
            const std::size_t run = PlainRunEnd(buf, pos, len);
            // Nothing has been changed up to here, so when the test fails the loop below starts
            // again from the same position and counts the line ends itself.
            if (run > pos && run < len && buf[run] == '*') {
                text.append(buf + pos, run - pos);
                s.pos = run + 1;
                m_line += lines;
                return run - pos;
            }
        }
    }
    const auto block = [&] { return std::string_view(text.data() + base, text.size() - base); };
    const auto size = [&] { return text.size() - base; };
    const auto empty = [&] { return text.size() == base; };
    for (;;) {
        // Checked on each pass, before more is added. Cutting back to base drops only this block
        // and leaves the caller's earlier ones in text.
        if (size() > kMaxGerberBlock) {
            Log("Gerber block longer than " + std::to_string(kMaxGerberBlock) + " bytes: reading stops.\n", LOG_ERROR);
            EndAll();
            text.resize(base);
            return 0;
        }
        // Taken anew on each pass because CloseInclude replaces the State object.
        State& s = *m_state;
        if (s.pos >= s.len && !Fill()) {
            if (m_include) {
                // A pending block is handed out while the include's parameter mode stands; the
                // outer file comes back on the next call.
                if (!empty())
                    return size();
                CloseInclude();
                continue;
            }
            ResetBlockReader();
            // Data that ends without a terminator still yields its last block; the call after that
            // returns 0.
            return size();
        }
        const char* buf = m_state->buffer.data();
        std::size_t pos = m_state->pos;
        const std::size_t len = m_state->len;
        // Runs of plain characters go in at once.
        const std::size_t run = PlainRunEnd(buf, pos, len);
        if (run > pos) {
            text.append(buf + pos, run - pos);
            m_state->pos = run;
            // Back to the top for the length check and, when the run reached the buffer's end, a
            // refill: a block may span several buffers.
            continue;
        }
        const char c = buf[pos];
        m_state->pos = pos + 1;
        State& st = *m_state;
        switch (c) {
        case '\n':
        case '\r':
            // With terminators a block may run over several lines, and a CR LF pair counts as one
            // line. Without them the line end closes the block, and the second character of the
            // pair finds it empty and is skipped.
            if (st.terminatorsPresent) {
                if (c == '\n')
                    ++m_line;
            } else if (!empty()) {
                return size();
            }
            break;
        case kCtrlZ:
            // The rest of this file is never read.
            m_sourceDone = true;
            // Drops the buffered rest, so the next call finds neither bytes nor a source to read.
            // A block pending in an include goes out first, and that next call closes the include.
            st.pos = st.len;
            if (!empty())
                return size();
            if (m_include) {
                CloseInclude();  // ends the include only
                break;
            }
            ResetBlockReader();
            return 0;
        case ' ':
            // With dropSpaces and rs274xAware on, "X1 Y2" becomes "X1Y2" while "G04 a b" keeps its
            // spaces. Leading spaces are dropped even before a comment, as the block is still
            // empty then.
            if (!st.dropSpaces ||
                (!empty() && st.rs274xAware &&
                 ((m_parameterMode == 1 && text[base] == '0') || IsCommentBlock(block()))))
                text += c;
            break;
        case '$':
            // Ends a block only when a format other than RS-274X names '$' as its terminator;
            // otherwise it is stored as text.
            if (st.rs274xAware && m_format && m_format->dialect != kDialectRS274X && m_format->terminator[0] == '$') {
                if (!empty())
                    return size();
            } else {
                text += c;
            }
            break;
        case '*':
            if (!empty())
                return size();
            break;
        // Dropped, because the lexer's batches mark the end of each text with a zero.
        case '\0':
            break;
        case '%':
            if (!st.rs274xAware) {
                text += c;
                break;
            }
            // Inside a G04 comment the sign is plain text and must not switch the parameter mode.
            // The numbers 40 to 49 are not exempt here.
            if (CommentNumber(block()) == 4) {
                text += c;
                break;
            }
            if (m_parameterMode == 0) {
                m_parameterMode = 1;
                break;
            }
            if (m_format && m_format->dialect == kDialectEIE && size() > 6 && block().starts_with("FORMAT"))
                return size();
            if (size() > 1 && IsAsciiLetter(text[base]) && IsAsciiLetter(text[base + 1])) {
                if (m_messages)
                    Log("Missing '*' line terminator inside '%' delimited RS-274X parameter block: \"" + std::string(block()) + "\"",
                        LOG_WARNING);
                return size();
            }
            m_parameterMode = 0;
            break;
        default:
            ++st.controlCount;  // other control characters
            break;
        }
    }
}
