/*
 * Cuts a plot file into single instructions and hands them out as strings, one per
 * GetNextInstruction call. The file is read in chunks into a window, and a cursor, m_pos, marks
 * the first unconsumed byte. ParseToken looks up the two characters at the cursor in a table, and
 * the kind found there picks the routine that either queues an instruction or skips an escape
 * sequence. DT changes the label terminator that later LB instructions are cut by, so tokens must
 * be parsed strictly in file order.
 */
#include "io/hpgl/HpglReader.h"

#include <sys/stat.h>

#include <cstring>
#include <limits>

const char* const CHpglReader::kMnemonics[130] = {
    "AA", "AC", "AD", "AF", "AH", "AP", "AR", "AS", "AT", "BF", "BL", "BP", "BR", "BZ", "CA", "CC", "CF", "CI", "CM",
    "CO", "CP", "CR", "CS", "CT", "CV", "DC", "DF", "DI", "DL", "DP", "DR", "DS", "DT", "DV", "EA", "EC", "EP", "ER",
    "ES", "EW", "FI", "FN", "FP", "FR", "FS", "FT", "GC", "GM", "GP", "IC", "IM", "IN", "IP", "IR", "IV", "IW", "KY",
    "LA", "LB", "LM", "LO", "LT", "MC", "MG", "MT", "NP", "NR", "OA", "OB", "OC", "OD", "OE", "OF", "OG", "OH", "OI",
    "OK", "OL", "OO", "OP", "OS", "OT", "OW", "PA", "PB", "PC", "PD", "PE", "PG", "PM", "PP", "PR", "PS", "PT", "PU",
    "PW", "QL", "RA", "RF", "RO", "RP", "RR", "RT", "SA", "SB", "SC", "SD", "SG", "SI", "SL", "SM", "SP", "SR", "SS",
    "ST", "SV", "TD", "TL", "TR", "UC", "UF", "UL", "VA", "VN", "VS", "WD", "WG", "WU", "XT", "YT"};

namespace {

constexpr char kEsc = 0x1B;
constexpr char kEtx = 0x03;

// Indexed by the token kind in ParseToken, so the order must follow the values of the kind
// constants. Kinds handled by the default case of DispatchByKind never fail and need no entry.
const char* const kKindMessages[6] = {
    "An error occured while parsing an hpgl normal instruction.  Unable to continue.",
    "An error occured while parsing an hpgl ESC% instruction.  Unable to continue.",
    "An error occured while parsing an hpgl ESC& instruction.  Unable to continue.",
    "An error occured while parsing an hpgl ESC* instruction.  Unable to continue.",
    "An error occured while parsing an hpgl ESCE instruction.  Unable to continue.",
    "An error occured while parsing an hpgl polyline instruction.  Unable to continue."};

// Letters that begin a mnemonic end the instruction before them.
constexpr char kInstructionEnds[] = "ABCDEFGIKLMNOPQRSTUVWXY;\x1b";
constexpr char kStarEnds[] = "ABCGHIJLMNOPQRSTUVWXY";

void UpperAscii(std::string& s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}

bool IsSeparator(char c) { return c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

CHpglReader::CHpglReader(const std::string& fileName) : m_labelTerminator(1, kEtx)
{
    m_buffer = std::make_unique<char[]>(static_cast<std::size_t>(kChunkSize));
    if (fileName.empty())
        return;
    m_file = OpenRegularFileAtMost(fileName, kMaxImportFileBytes, &m_refusal);
    if (!m_file)
        return;
    // The size is taken from the open handle and bounds all later reading: bytes appended to the
    // file afterwards are not read.
    struct stat st {};
    if (fstat(fileno(m_file), &st) != 0) {
        std::fclose(m_file);
        m_file = nullptr;
        m_refusal = FileRefusal::CannotOpen;
        return;
    }
    BuildTable();
    m_fileSize = static_cast<int64_t>(st.st_size);
    m_bytesLeft = m_fileSize;
    ReadChunk();
    m_open = true;
}

CHpglReader::~CHpglReader()
{
    if (m_file)
        std::fclose(m_file);
}

// PE gets a kind of its own because its encoded data may hold the letters that would end an
// ordinary instruction.
void CHpglReader::BuildTable()
{
    for (const char* m : kMnemonics)
        m_table[m] = std::strcmp(m, "PE") == 0 ? kPolyline : kInstruction;
    m_table[std::string{kEsc, '%'}] = kEscPercent;
    m_table[std::string{kEsc, '&'}] = kEscAmpersand;
    m_table[std::string{kEsc, '*'}] = kEscStar;
    m_table[std::string{kEsc, 'E'}] = kEscReset;
    m_table[";"] = kSeparator;
    for (const char* w : {" ", "\t", "\r", "\n", "\r\n"})
        m_table[w] = kWhite;
}

// Replaces the window, so unread bytes in it are lost. Call it only when the cursor is at the end,
// or through SlideWindow, which saves the rest first.
void CHpglReader::ReadChunk()
{
    const int64_t want = m_bytesLeft < kChunkSize ? m_bytesLeft : kChunkSize;
    std::size_t got = want > 0 && m_file ? std::fread(m_buffer.get(), 1, static_cast<std::size_t>(want), m_file) : 0;
    // A file that shrank since it was measured ends here.
    m_bytesLeft = got == static_cast<std::size_t>(want) ? m_bytesLeft - want : 0;
    m_window.assign(m_buffer.get(), got);
    m_pos = 0;
}

void CHpglReader::SlideWindow()
{
    // The tail must be copied before ReadChunk, which overwrites both the window and the cursor.
    std::string kept = m_pos < m_window.size() ? m_window.substr(m_pos) : std::string();
    ReadChunk();
    kept += m_window;
    m_window.swap(kept);
    m_pos = 0;
}

// Makes the byte i places after the cursor available, reading more if necessary; false means the
// file ends before it. It may move the cursor back to 0 and rebuild the window, so positions kept
// across a call must be offsets from m_pos, not window indices.
bool CHpglReader::Have(std::size_t i)
{
    while (m_pos + i >= m_window.size() && m_bytesLeft > 0)
        SlideWindow();
    return m_pos + i < m_window.size();
}

// Returns an offset from the cursor, or npos when the file ends first. The window grows to hold
// everything from the cursor to the match, so a token may be longer than a chunk and the caller
// can cut it out in one piece.
std::size_t CHpglReader::FindAny(std::size_t from, const char* set, std::size_t setLength, bool quotes,
                                 bool stopAtNul)
{
    bool quoted = false;
    for (std::size_t i = from; Have(i); ++i) {
        const char c = m_window[m_pos + i];
        if (quotes && c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (stopAtNul && c == '\0')
            return i;
        if (std::memchr(set, c, setLength))
            return i;
    }
    return std::string::npos;
}

// False when the range holds no digit, which callers take as a sequence without data bytes. For
// ESC*b100W the range is offsets 3 to 6 and the count 100.
bool CHpglReader::Count(std::size_t from, std::size_t to, uint64_t& count) const
{
    bool any = false;
    count = 0;
    for (std::size_t i = from; i < to; ++i) {
        const char c = m_window[m_pos + i];
        if (c < '0' || c > '9')
            continue;
        any = true;
        // A count beyond any file is as good as one past its end.
        if (count > std::numeric_limits<uint64_t>::max() / 16)
            count = std::numeric_limits<uint64_t>::max() / 16;
        else
            count = count * 10 + static_cast<uint64_t>(c - '0');
    }
    return any;
}

// Drops the data chunk by chunk instead of growing the window. A count past the end of the file
// sets m_ended, which stops the reading quietly: the callers still report success, so no parse
// error is raised.
bool CHpglReader::SkipBytes(uint64_t count)
{
    for (;;) {
        const uint64_t here = m_window.size() - m_pos;
        if (count <= here) {
            m_pos += static_cast<std::size_t>(count);
            return true;
        }
        count -= here;
        m_pos = m_window.size();
        if (m_bytesLeft <= 0) {
            m_ended = true;
            return false;
        }
        ReadChunk();
    }
}

void CHpglReader::QueueInstruction(std::string text)
{
    // Compacts in place; the write index never overtakes the read position.
    std::size_t out = 0;
    for (char c : text)
        if (c != '\r' && c != '\n')
            text[out++] = c;
    text.resize(out);
    m_queue.push_back(std::move(text));
}

bool CHpglReader::GetNextInstruction(std::string& text)
{
    // A new batch is parsed only when the queue is drained and no failure is waiting. m_batch
    // counts just the bytes of queued instructions, so skipped data does not end a batch, and a
    // batch that queues nothing means the input is finished.
    if (m_queue.empty() && m_failure.empty()) {
        m_batch = 0;
        try {
            while (m_open && m_batch < static_cast<uint64_t>(kChunkSize)) {
                if (m_pos == m_window.size() && m_bytesLeft > 0)
                    ReadChunk();
                if (!ParseToken())
                    break;
            }
        } catch (const CException_ParseFailed& e) {
            // What the batch read before the failure is still handed out.
            m_failure = e.what();
        }
    }
    if (m_queue.empty()) {
        // The stored failure is thrown once, after the last good instruction was handed out. With
        // m_ended set, later calls return false.
        if (!m_failure.empty()) {
            const std::string message = m_failure;
            m_failure.clear();
            m_ended = true;
            throw CException_ParseFailed(message);
        }
        return false;
    }
    text = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

bool CHpglReader::ParseToken()
{
    if (m_ended || (m_pos >= m_window.size() && m_bytesLeft <= 0))
        return false;
    // PJL lines, each to its line feed.
    Have(4);
    while (m_window.compare(m_pos, 5, "@PJL ") == 0) {
        const std::size_t lf = FindAny(5, "\n", 1, false, false);
        if (lf == std::string::npos) {
            // A last PJL line without line feed is the end of the reading.
            m_pos = m_window.size();
            m_ended = true;
            return false;
        }
        m_pos += lf + 1;
        Have(4);
    }
    while (Have(0) && IsSeparator(m_window[m_pos]))
        ++m_pos;
    if (!Have(0))
        return false;
    if (!Have(1)) {
        ++m_pos;  // one character alone at the end is no key
        return true;
    }
    const auto it = m_table.find(m_window.substr(m_pos, 2));
    // An unknown pair moves the cursor by one byte only, so that a mnemonic starting at the second
    // character is still found: in "XPA100", "XP" is unknown and "PA" comes next.
    if (it == m_table.end()) {
        ++m_pos;
        return true;
    }
    if (!DispatchByKind(it->second))
        throw CException_ParseFailed(kKindMessages[it->second]);
    return !m_ended;
}

bool CHpglReader::DispatchByKind(int kind)
{
    switch (kind) {
    case kInstruction:
        return ParseInstruction();
    case kEscPercent:
        return SkipEscPercent();
    case kEscAmpersand:
        return SkipEscAmpersand();
    case kEscStar:
        return SkipEscStar();
    case kEscReset:
        return SkipEscReset();
    case kPolyline:
        return ParsePolylineEncoded();
    default:
        m_pos += 2;
        return true;
    }
}

bool CHpglReader::ParseInstruction()
{
    if (m_window.compare(m_pos, 2, "LB") == 0)
        return ParseLabel();
    // The search starts after the mnemonic, whose own letters would match. The ending character is
    // not consumed: "PA100,200PD" yields "PA100,200" and leaves the cursor on "PD". Letters inside
    // double quotes do not end the instruction, and the end of the file does.
    std::size_t end = FindAny(2, kInstructionEnds, sizeof kInstructionEnds - 1, true, true);
    if (end == std::string::npos)
        end = m_window.size() - m_pos;
    std::string text = m_window.substr(m_pos, end);
    UpperAscii(text);
    m_pos += end;
    m_batch += end;
    // The terminator must be known here because it decides where the next label is cut. "DT#;"
    // makes it '#', while "DT;" restores ETX.
    if (text.compare(0, 2, "DT") == 0) {
        m_labelTerminator.assign(1, kEtx);
        for (std::size_t i = 2; i < text.size(); ++i)
            if (text[i] != '\t' && text[i] != '\r' && text[i] != '\n') {
                m_labelTerminator.assign(1, text[i]);
                break;
            }
    }
    QueueInstruction(std::move(text));
    return true;
}

// Unlike an ordinary instruction, a label without its terminator is an error. The terminator is
// consumed and kept in the queued text: "LBHello" and ETX take 8 bytes and become "LBHELLO" and
// ETX.
bool CHpglReader::ParseLabel()
{
    const std::size_t end = FindAny(2, m_labelTerminator.data(), m_labelTerminator.size(), false, false);
    if (end == std::string::npos)
        return false;
    std::string text = m_window.substr(m_pos, end);
    UpperAscii(text);
    text += m_labelTerminator;
    m_pos += end + 1;
    m_batch += end + 1;
    QueueInstruction(std::move(text));
    return true;
}

bool CHpglReader::SkipEscPercent()
{
    // The sequence runs to its closing A, B or X, as in ESC%-12345X; line breaks right after it go
    // too.
    const std::size_t end = FindAny(2, "ABX", 3, false, false);
    if (end == std::string::npos)
        return false;
    m_pos += end + 1;
    while (Have(0) && (m_window[m_pos] == '\r' || m_window[m_pos] == '\n'))
        ++m_pos;
    return true;
}

bool CHpglReader::SkipEscAmpersand()
{
    const std::size_t end = FindAny(2, "HNW", 3, false, false);
    if (end == std::string::npos)
        return false;
    uint64_t count = 0;
    if (m_window[m_pos + end] != 'W' || !Count(3, end, count)) {
        m_pos += end;
        return true;
    }
    // The cursor must pass the W first, since the count covers only the bytes after it.
    m_pos += end + 1;
    SkipBytes(count);
    return true;
}

bool CHpglReader::SkipEscStar()
{
    const std::size_t end = FindAny(2, kStarEnds, sizeof kStarEnds - 1, false, false);
    if (end == std::string::npos)
        return false;
    const char letter = m_window[m_pos + end];
    const char group = m_window[m_pos + 2];
    uint64_t count = 0;
    if (letter == 'V' && group != 'b') {
        m_pos += end;
        return true;
    }
    // Only V and W can announce data bytes. The count must be read before the cursor moves, as its
    // offsets are relative to the cursor.
    const bool counted = (letter == 'V' || letter == 'W') && Count(3, end, count);
    m_pos += end + 1;
    if (counted)
        SkipBytes(count);
    return true;
}

bool CHpglReader::SkipEscReset()
{
    if (!Have(1))
        return false;
    m_pos += 2;
    return true;
}

bool CHpglReader::ParsePolylineEncoded()
{
    // Only a semicolon ends the encoded data, since letters and quotes may belong to it; a missing
    // one is an error. The text is not put into upper case, because case matters in the encoding.
    // The semicolon stays for ParseToken to skip as a separator.
    const std::size_t end = FindAny(2, ";", 1, false, false);
    if (end == std::string::npos)
        return false;
    std::string text = m_window.substr(m_pos, end);
    m_pos += end;
    m_batch += end;
    QueueInstruction(std::move(text));
    return true;
}
