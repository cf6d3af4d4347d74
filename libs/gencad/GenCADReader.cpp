/*
 * Turns GenCAD text into the record model. Bytes from a file or from memory pass through
 * FillBuffer to ReadLine, which splits one line into fields that GetField, GetCoord and their kin
 * convert on request. ReadSections picks a section reader by the opening $ word, and that one
 * hands its lines to record readers and stores the results in m_model. They all share the current
 * line, so a reader that goes one line too far calls ReRead. Coordinates are converted while
 * reading, with the unit then in force. Components wait until the end, when their names can be
 * made unique; a CParserException ends the read in ReadSections.
 */
#include "libs/gencad/GenCADReader.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <unordered_map>
#include <unordered_set>

#include "core/StringTable.h"
#include "pxdb/Domain.h"

namespace ambery {

// Formats in two passes: the first call writes nothing and returns the length, the second fills a
// string of that size. An empty or failed result gives an empty string.
std::string Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // The measuring call uses up args, so the second pass needs its own copy.
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        // vsnprintf also writes a terminating zero, so the string gets one character more and is
        // cut back afterwards.
        out.resize((std::size_t)n + 1);
        std::vsnprintf(out.data(), out.size(), fmt, again);
        out.resize((std::size_t)n);
    }
    va_end(again);
    return out;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The length of the number at the front of text (after its blanks), 0 when there is none.
std::size_t NumberLength(std::string_view t, bool withFraction)
{
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < t.size() && IsDigit(t[i]))
        ++i, ++digits;
    if (withFraction && i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    // The exponent counts if at least one digit follows it: "2e3" has length 3, but "2e" and "2e+"
    // have length 1, the rest being plain text.
    if (withFraction && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-'))
            ++j;
        if (j < t.size() && IsDigit(t[j])) {
            while (j < t.size() && IsDigit(t[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

std::string_view SkipBlanks(std::string_view t)
{
    std::size_t i = 0;
    while (i < t.size() && IsBlank(t[i]))
        ++i;
    return t.substr(i);
}

}  // namespace

// Converts the front of the text and ignores what follows, so "12.5mm" is 12.5 and text without a
// number is 0. from_chars does not depend on the locale, so the decimal sign is a point
// everywhere.
double LeadingDouble(std::string_view text)
{
    std::string_view t = SkipBlanks(text);
    std::size_t n = NumberLength(t, true);
    if (n == 0)
        return 0;
    std::string_view num = t.substr(0, n);
    bool negative = false;
    // from_chars refuses a leading plus, so the sign is taken off here and put back at the end.
    if (num[0] == '+' || num[0] == '-') {
        negative = num[0] == '-';
        num.remove_prefix(1);
    }
    double v = 0;
    auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), v, std::chars_format::general);
    // from_chars leaves v unchanged when out of range, so the direction is read from the
    // exponent's sign: "1e999" becomes infinite, "1e-999" zero.
    if (ec == std::errc::result_out_of_range) {
        // Too large is infinite (refused where it matters), too small is zero.
        v = (num.find_first_of("eE") != std::string_view::npos && num[num.find_first_of("eE") + 1] == '-') ? 0.0
                                                                                                           : HUGE_VAL;
    } else if (ec != std::errc())
        v = 0;
    (void)end;
    return negative ? -v : v;
}

// Reads whole digits and stops at a point, so "12.9" is 12. Numbers too large for an int stick at
// INT_MIN or INT_MAX instead of wrapping.
int LeadingInt(std::string_view text)
{
    std::string_view t = SkipBlanks(text);
    std::size_t n = NumberLength(t, false);
    if (n == 0)
        return 0;
    std::string_view num = t.substr(0, n);
    bool negative = false;
    if (num[0] == '+' || num[0] == '-') {
        negative = num[0] == '-';
        num.remove_prefix(1);
    }
    long long v = 0;
    auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
    (void)end;
    // One more than INT_MAX is let through because its negative is INT_MIN, a valid int. Without
    // the minus sign the last line brings it down to INT_MAX.
    if (ec != std::errc() || v > (long long)INT_MAX + 1)
        return negative ? INT_MIN : INT_MAX;
    v = negative ? -v : v;
    return v > INT_MAX ? INT_MAX : (int)v;
}

// ReadFile closes the file itself; this covers an exception that ReadSections does not catch, such
// as failed memory allocation.
CGenCADReader::~CGenCADReader()
{
    if (m_file)
        std::fclose(m_file);
}

// Leaves the buffer alone while bytes remain. A memory source has no m_file, so its end is final;
// a file gets its next block, which overwrites the one m_buffer pointed at. A read that returns no
// bytes counts as the end.
bool CGenCADReader::FillBuffer()
{
    if (m_bufferPos < m_buffer.size())
        return true;
    if (!m_file)
        return false;
    if (m_fileBlock.empty())
        m_fileBlock.resize(FILE_BLOCK);
    const std::size_t n = std::fread(m_fileBlock.data(), 1, m_fileBlock.size(), m_file);
    m_buffer = std::string_view(m_fileBlock.data(), n);
    m_bufferPos = 0;
    return n > 0;
}

int CGenCADReader::NextByte()
{
    if (!FillBuffer())
        return EOF;
    // The cast keeps byte 0xFF at 255; as a negative char it could be taken for EOF.
    return (unsigned char)m_buffer[m_bufferPos++];
}

int CGenCADReader::PeekByte()
{
    if (!FillBuffer())
        return EOF;
    return (unsigned char)m_buffer[m_bufferPos];
}

// Makes the next line with at least one field current, skipping blank ones, which still count in
// m_lineNumber. False at the end of the source.
bool CGenCADReader::ReadLine()
{
    // A line handed back is still in m_lineText and m_fields, so nothing is read again and the
    // line number stays. One line can be handed back, not two.
    if (m_reread) {
        m_reread = false;
        return true;
    }
    for (;;) {
        // One physical line, or the next 2,047 characters of a longer one; CR LF reads as LF.
        std::string chunk;
        int c = NextByte();
        if (c == EOF)
            return false;
        while (c != EOF) {
            // PeekByte may load a new block here, which does no harm because c already holds its
            // byte. A CR without LF after it stays in the text.
            if (c == '\r' && PeekByte() == '\n')
                c = NextByte();
            chunk.push_back((char)c);
            // Each piece of an overlong line becomes a line with its own number: 5,000 characters
            // give pieces of 2,047, 2,047 and 906.
            if (c == '\n' || chunk.size() == MAX_LINE)
                break;
            c = NextByte();
        }
        // A zero byte ends the line's text.
        std::size_t nul = chunk.find('\0');
        if (nul != std::string::npos)
            chunk.resize(nul);
        while (!chunk.empty() && chunk.back() == '\n')
            chunk.pop_back();
        m_lineText = chunk;
        ++m_lineNumber;

        m_fieldCount = 0;
        // Declared per line, so an unclosed quote runs to the end of its line and no further.
        bool quoted = false;
        std::size_t i = 0;
        const std::string& s = m_lineText;
        // Fields after the 25th are dropped, though m_lineText keeps them for messages.
        while (m_fieldCount < MAX_FIELDS) {
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
                ++i;
            if (i >= s.size())
                break;
            std::string& f = m_fields[m_fieldCount];
            f.clear();
            // Blanks inside quotes belong to the field, and the quote marks are kept here for
            // GetField to remove. A quote may also open in mid-field: A"B C" is one field.
            while (i < s.size() && (quoted || (s[i] != ' ' && s[i] != '\t'))) {
                if (s[i] == '"')
                    quoted = !quoted;
                f.push_back(s[i]);
                ++i;
            }
            ++m_fieldCount;
        }
        if (m_fieldCount > 0)
            return true;
    }
}

// A missing field gives a message, not an empty string. It matches no keyword and starts with a
// letter, so GetInt and GetDouble turn it into 0, while an error text that includes it explains
// itself.
std::string CGenCADReader::GetField(int n) const
{
    if (n < 0 || n >= m_fieldCount)
        return Format("Missing field #%d on line %d ('%s')", n + 1, m_lineNumber, m_lineText.c_str());
    std::string f = m_fields[n];
    // Outer quotes are removed: "A B" in quotes becomes A B. A closing quote is taken off if there
    // was an opening one.
    if (!f.empty() && f.front() == '"') {
        f.erase(0, 1);
        if (!f.empty() && f.back() == '"')
            f.pop_back();
    }
    return f;
}

// Converts a length to whole model units, 2,540,000 to the inch, since m_unitFactor turns file
// units into inches. With THOU, 10 becomes 0.01 inch and then 25,400; with MM, 1 becomes 100,000.
// A missing field is 0.
int CGenCADReader::GetCoord(int n) const
{
    if (n < 0 || n >= m_fieldCount)
        return 0;
    double v = LeadingDouble(GetField(n)) * m_unitFactor * 2540000.0;
    // Rounds to nearest with halves away from zero, so positive and negative coordinates mirror
    // each other.
    double r = v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
    // Checked before the cast, since converting a double outside the int range is undefined. The
    // negated form also catches NaN, for which both comparisons are false. The limit lies near 845
    // inches.
    if (!(r >= (double)INT_MIN && r <= (double)INT_MAX))
        throw CParserException(Format("Coordinate '%s' out of range on line %d ('%s')", GetField(n).c_str(),
                                      m_lineNumber, m_lineText.c_str()));
    return (int)r;
}

int CGenCADReader::GetMirror(int n) const
{
    std::string f = GetField(n);
    if (f == "MIRRORX")
        return MIRROR_X;
    if (f == "MIRRORY")
        return MIRROR_Y;
    return MIRROR_NONE;
}

void CGenCADReader::Log(const std::string& text) const
{
    if (m_domain)
        m_domain->AddLogEntry(StringId(text));
}

std::string CGenCADReader::UnrecognizedKeyword() const
{
    return Format("Unrecognized keyword '%s' on line %d ('%s') in %s section", GetField(0).c_str(), m_lineNumber,
                  m_lineText.c_str(), m_sectionText.c_str());
}

void CGenCADReader::ThrowUnrecognizedKeyword() const { throw CParserException(UnrecognizedKeyword()); }

// The line number remembers what was logged, so asking again on the same line adds no second
// message.
std::string CGenCADReader::GetLayerField(int n, bool used)
{
    if (n < 0 || n >= m_fieldCount) {
        if (m_missingLayerLine != m_lineNumber) {
            m_missingLayerLine = m_lineNumber;
            Log(GetField(n));
        }
        return std::string();
    }
    std::string name = GetField(n);
    if (used)
        AddUsedLayer(name);
    return name;
}

// Attributes are appended, so entries already in the list stay. At the end of the source there is
// no line to hand back.
void CGenCADReader::ReadAttributeLines(std::vector<CGenCADAttribute>& attributes)
{
    while (ReadLine()) {
        CGenCADAttribute attr;
        if (!ReadAttribute(attr)) {
            ReRead();
            return;
        }
        attributes.push_back(attr);
    }
}

// Line count, unit factor and model are not reset, so a second read with the same reader would add
// to the first.
bool CGenCADReader::ReadFile(pxdb::CPcbDomain* domain, const std::string& path)
{
    m_domain = domain;
    m_path = path;
    // Binary mode leaves line ends to ReadLine, so a file and bytes in memory are read alike.
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) {
        Log(Format("Could not open '%s'", path.c_str()));
        return false;
    }
    m_buffer = {};
    m_bufferPos = 0;
    bool ok = ReadSections();
    std::fclose(m_file);
    m_file = nullptr;
    m_buffer = {};
    return ok;
}

void CGenCADReader::SetSource(pxdb::CPcbDomain* domain, std::string_view bytes)
{
    m_domain = domain;
    m_path.clear();
    m_buffer = bytes;
    m_bufferPos = 0;
}

bool CGenCADReader::ReadBuffer(pxdb::CPcbDomain* domain, std::string_view bytes)
{
    SetSource(domain, bytes);
    bool ok = ReadSections();
    // Drops the view, as the caller's bytes need not live longer than this call.
    m_buffer = {};
    return ok;
}

// Runs sections in file order, and a section may come more than once. Outside a section a line
// must open one, or the read fails.
bool CGenCADReader::ReadSections()
{
    struct Section {
        const char* name;
        void (CGenCADReader::*reader)();
    };
    static const Section sections[] = {
        {"$HEADER", &CGenCADReader::ReadHeaderSection},
        {"$BOARD", &CGenCADReader::ReadBoardSection},
        {"$PADS", &CGenCADReader::ReadPadsSection},
        {"$PADSTACKS", &CGenCADReader::ReadPadstacksSection},
        {"$ARTWORKS", &CGenCADReader::ReadArtworksSection},
        {"$SHAPES", &CGenCADReader::ReadShapesSection},
        {"$COMPONENTS", &CGenCADReader::ReadComponentsSection},
        {"$DEVICES", &CGenCADReader::ReadDevicesSection},
        {"$SIGNALS", &CGenCADReader::ReadSignalsSection},
        {"$TRACKS", &CGenCADReader::ReadTracksSection},
        {"$LAYERS", &CGenCADReader::ReadLayersSection},
        {"$ROUTES", &CGenCADReader::ReadRoutesSection},
        {"$MECH", &CGenCADReader::ReadMechSection},
        {"$TESTPINS", &CGenCADReader::ReadTestpinsSection},
        {"$POWERPINS", &CGenCADReader::ReadPowerpinsSection},
        {"$PSEUDOS", &CGenCADReader::ReadPseudosSection},
        {"$CHANGES", &CGenCADReader::ReadChangesSection},
    };
    try {
        while (ReadLine()) {
            std::string word = GetField(0);
            const Section* found = nullptr;
            for (const Section& s : sections)
                if (word == s.name) {
                    found = &s;
                    break;
                }
            if (!found)
                throw CParserException(Format("Unrecognized section '%s' on line %d ('%s')", word.c_str(), m_lineNumber,
                                              m_lineText.c_str()));
            (this->*found->reader)();
        }
        LogSkippedBoardLines();
        StoreComponents();
        // Has to follow the last section, because $LAYERS may come after the records that use its
        // layers.
        CompleteLayers();
        return true;
    } catch (const CParserException& e) {
        // After a fatal error the components read so far still reach the model, but missing layers
        // are not filled in.
        LogSkippedBoardLines();
        StoreComponents();
        Log(e.GetText());
        return false;
    }
}

std::string CGenCADReader::OfFile() const { return m_path.empty() ? std::string() : " of " + m_path; }

// With the names R1, R1, R1N1 and R1 in the file, the second becomes R1N2, because R1N1 is taken
// further down, and the fourth becomes R1N3.
void CGenCADReader::StoreComponents()
{
    // Holds the names of the whole file before the first one is changed, so a made name cannot
    // collide with a component that comes later.
    std::unordered_set<std::string> names;
    for (const CReadComponent& c : m_readComponents)
        names.insert(c.component->m_name);
    std::unordered_map<std::string, int> holder;  // name -> header line of the component keeping it
    std::unordered_map<std::string, int> lastSuffix;  // name -> the last k given to a later one
    for (CReadComponent& c : m_readComponents) {
        CGenCADComponent& comp = *c.component;
        const auto [first, fresh] = holder.emplace(comp.m_name, c.line);
        if (!fresh) {
            // k only grows per name: every smaller one is taken already
            int& k = lastSuffix[comp.m_name];
            std::string made;
            do
                made = Format("%sN%d", comp.m_name.c_str(), ++k);
            while (names.count(made));
            names.insert(made);
            holder.emplace(made, c.line);
            Log(Format("Component name '%s' on line %d%s is taken by line %d: imported as '%s'", comp.m_name.c_str(),
                       c.line, OfFile().c_str(), first->second, made.c_str()));
            comp.m_name = made;
        }
        const STRID key = StringId(comp.m_name);
        m_model.m_components.Set(key, std::move(c.component));
    }
    m_readComponents.clear();
}

// Reports what went over the limit: 130 unknown lines give 100 messages and then one for the other
// 30.
void CGenCADReader::LogSkippedBoardLines()
{
    if (m_boardUnknownLines > MAX_BOARD_LOG)
        Log(Format("%d more unrecognized keywords in $BOARD sections skipped", m_boardUnknownLines - MAX_BOARD_LOG));
}

void CGenCADReader::BeginSection()
{
    m_sectionLine = m_lineNumber;
    m_sectionText = m_lineText;
}

// BeginSection must have run before, as the message quotes the opening line. Missing end words are
// thus fatal in all sections.
bool CGenCADReader::ReadSectionLine(std::string_view endWord)
{
    if (!ReadLine())
        throw CParserException(Format("End-of-file encountered in section starting on line %d ('%s')", m_sectionLine,
                                      m_sectionText.c_str()));
    return GetField(0) != endWord;
}

// The unit applies from its line on: coordinates read earlier were converted with the factor
// before it, at first 1.0 for inches.
void CGenCADReader::ReadHeaderSection()
{
    BeginSection();
    while (ReadSectionLine("$ENDHEADER")) {
        std::string word = GetField(0);
        if (word == "GENCAD" || word == "USER" || word == "DRAWING" || word == "REVISION" || word == "ORIGIN" ||
            word == "INTERTRACK" || word == "CADID")
            continue;
        if (word == "UNITS") {
            std::string unit = GetField(1);
            // An unknown unit word keeps the factor already in force.
            double factor = m_unitFactor;
            bool counted = true;
            if (unit == "INCH")
                factor = 1.0;
            else if (unit == "THOU")
                factor = 0.001;
            else if (unit == "MM")
                factor = 1.0 / 25.4;
            else if (unit == "MM100")
                factor = 1.0 / 2540.0;
            else if (unit == "USER")
                factor = 1.0 / GetDouble(2);
            else if (unit == "USERM")
                factor = 1.0 / (GetDouble(2) * 2.54);
            else if (unit == "USERMM")
                factor = 1.0 / (GetDouble(2) * 25.4);
            else
                counted = false;
            // A count of 0 or none would make every length infinite.
            if (counted && !std::isfinite(factor))
                throw CParserException(Format("Invalid unit count '%s' on line %d ('%s')", GetField(2).c_str(),
                                              m_lineNumber, m_lineText.c_str()));
            m_unitFactor = factor;
            continue;
        }
        // Header attributes are parsed so that they pass as known lines, then dropped.
        CGenCADAttribute attr;
        if (ReadAttribute(attr))
            continue;
        ThrowUnrecognizedKeyword();
    }
}

void CGenCADReader::ReadPadsSection()
{
    BeginSection();
    // One object serves all lines, so whatever ReadPad leaves untouched carries over from the pad
    // before. Other section readers with a record declared outside the loop work the same way.
    CGenCADPad pad;
    while (ReadSectionLine("$ENDPADS")) {
        if (!ReadPad(pad))
            ThrowUnrecognizedKeyword();
        m_model.m_pads.Add(pad);
    }
}

void CGenCADReader::ReadPadstacksSection()
{
    BeginSection();
    CGenCADPadstack padstack;
    while (ReadSectionLine("$ENDPADSTACKS")) {
        if (!ReadPadstack(padstack))
            ThrowUnrecognizedKeyword();
        m_model.m_padstacks.Add(padstack);
    }
}

void CGenCADReader::ReadArtworksSection()
{
    BeginSection();
    CGenCADArtwork artwork;
    while (ReadSectionLine("$ENDARTWORKS")) {
        if (!ReadArtwork(artwork))
            ThrowUnrecognizedKeyword();
        m_model.m_artworks.Add(artwork);
    }
}

void CGenCADReader::ReadLayersSection()
{
    BeginSection();
    while (ReadSectionLine("$ENDLAYERS")) {
        CGenCADLayer layer;
        if (ReadLayerDefine(layer)) {
            // ALL and INNER never become layers of their own, and of several definitions with one
            // name the first stays.
            if (layer.m_name != "ALL" && layer.m_name != "INNER" && m_model.m_layers.FindByName(layer.m_name) < 0)
                m_model.m_layers.Add(layer);
            continue;
        }
        CGenCADLayerSet set;
        if (ReadLayerSet(set)) {
            m_model.m_layerSets.Add(set);
            continue;
        }
        ThrowUnrecognizedKeyword();
    }
}

void CGenCADReader::ReadPseudosSection()
{
    BeginSection();
    while (ReadSectionLine("$ENDPSEUDOS")) {
        std::string word = GetField(0);
        int kind = -1;
        // The position in kPseudoKinds is also the index into m_pseudos, so both must keep the
        // same order.
        for (int k = 0; k < PSEUDO_KIND_COUNT; ++k)
            if (word == kPseudoKinds[k]) {
                kind = k;
                break;
            }
        // The throw does not return, so -1 never gets used as an index.
        if (kind < 0)
            ThrowUnrecognizedKeyword();
        m_model.m_pseudos[kind].Add(CGenCADPseudo{GetField(1), GetField(2)});
    }
}

// The content is skipped, but the end word is still required.
void CGenCADReader::ReadChangesSection()
{
    BeginSection();
    while (ReadSectionLine("$ENDCHANGES")) {}
}

// Stores features up to the first line that is none and hands that back to ReadBoardSection. These
// features do not get the outline mark. At the end of the source it just stops, and the next
// ReadSectionLine throws.
void CGenCADReader::ReadBoardFeatures(const std::string& layer)
{
    while (ReadLine()) {
        std::unique_ptr<CGenCADFeature> f = ReadFeature(layer, std::string(), false);
        if (!f) {
            ReRead();
            return;
        }
        m_model.m_boardGeometry.Add(std::move(f));
    }
}

// Features directly in the section form the board outline; those after CUTOUT or MASK go through
// ReadBoardFeatures. Unknown keywords are logged and skipped here, where other sections fail.
void CGenCADReader::ReadBoardSection()
{
    BeginSection();
    int artworks = 0;
    while (ReadSectionLine("$ENDBOARD")) {
        std::string word = GetField(0);
        if (word == "THICKNESS")
            continue;
        if (word == "CUTOUT") {
            ReadBoardFeatures(std::string());
            continue;
        }
        if (word == "MASK") {
            ReadBoardFeatures(GetLayerField(2, false));
            continue;
        }
        if (word == "ARTWORK") {
            // Taken before ReadArtwork, because a reader that goes on to further lines replaces
            // the fields.
            std::string layer = GetLayerField(2, false);
            CGenCADArtwork artwork;
            ReadArtwork(artwork);
            // The running number keeps artworks of this section apart even under one name: LOGO
            // twice gives LOGO_BS0 and LOGO_BS1. The reference below must carry the changed name
            // to find its artwork.
            artwork.m_name = Format("%s_BS%d", artwork.m_name.c_str(), artworks++);
            artwork.m_layer = layer;
            m_model.m_artworks.Add(artwork);
            CGenCADArtworkReference ref;
            ref.m_name = artwork.m_name;
            m_model.m_boardArtworks.push_back(ref);
            continue;
        }
        if (std::unique_ptr<CGenCADFeature> f = ReadFeature(std::string(), std::string(), false)) {
            f->SetBoardOutline(true);
            m_model.m_boardGeometry.Add(std::move(f));
            continue;
        }
        if (word == "CADID")
            continue;
        // The counter is a member, so the limit covers all $BOARD sections of the file together.
        if (++m_boardUnknownLines <= MAX_BOARD_LOG)
            Log(UnrecognizedKeyword());
    }
}

// Tries one record reader after another on the same line. This works because a reader that does
// not know the keyword consumes nothing.
void CGenCADReader::ReadMechSection()
{
    BeginSection();
    while (ReadSectionLine("$ENDMECH")) {
        CGenCADMechanicalDevice mech;
        if (ReadMechanical(mech)) {
            m_model.m_mechDevices.Add(mech);
            continue;
        }
        std::string word = GetField(0);
        if (word == "HOLE" || word == "FHOLE") {
            CGenCADHole hole{GetCoord(1), GetCoord(2), GetCoord(3)};
            (word == "HOLE" ? m_model.m_holes : m_model.m_fholes).push_back(hole);
            m_model.m_mechHoleSizes.Add(hole.m_size);
            continue;
        }
        CGenCADFiducialReference fiducial;
        if (ReadMechFiducial(fiducial)) {
            m_model.m_mechFiducials.push_back(fiducial);
            continue;
        }
        CGenCADArtworkReference ref;
        if (ReadArtworkRef(ref, true)) {
            m_model.m_mechArtworks.push_back(ref);
            continue;
        }
        CGenCADFiducial fid;
        if (ReadFid(fid)) {
            m_model.m_mechFids.push_back(fid);
            continue;
        }
        ThrowUnrecognizedKeyword();
    }
}

void CGenCADReader::ReadShapesSection()
{
    BeginSection();
    CGenCADShape shape;
    while (ReadSectionLine("$ENDSHAPES")) {
        if (!ReadShape(shape))
            ThrowUnrecognizedKeyword();
        m_model.m_shapes.Add(shape);
    }
}

void CGenCADReader::ReadComponentsSection()
{
    BeginSection();
    while (ReadSectionLine("$ENDCOMPONENTS")) {
        // Saved before ReadComponent moves on to later lines, so that messages about a renamed
        // component point at its header line.
        const int line = m_lineNumber;
        std::unique_ptr<CGenCADComponent> component;
        if (!ReadComponent(component))
            ThrowUnrecognizedKeyword();
        // Goes to a waiting list instead of the model, since a later component may already own the
        // name a duplicate would get.
        m_readComponents.push_back({std::move(component), line});
    }
}

void CGenCADReader::ReadDevicesSection()
{
    BeginSection();
    CGenCADDevice device;
    while (ReadSectionLine("$ENDDEVICES")) {
        if (!ReadDevice(device))
            ThrowUnrecognizedKeyword();
        m_model.m_devices.Add(device);
    }
}

void CGenCADReader::ReadSignalsSection()
{
    BeginSection();
    while (ReadSectionLine("$ENDSIGNALS")) {
        std::unique_ptr<CGenCADSignal> signal;
        if (!ReadSignal(signal))
            ThrowUnrecognizedKeyword();
        // Copied before the move: the order in which arguments are evaluated is not fixed, so
        // signal could be empty by the time its name is read.
        const STRID key = signal->m_name;
        m_model.m_signals.Set(key, std::move(signal));
    }
}

void CGenCADReader::ReadTracksSection()
{
    BeginSection();
    CGenCADTrack track;
    while (ReadSectionLine("$ENDTRACKS")) {
        if (!ReadTrack(track))
            ThrowUnrecognizedKeyword();
        m_model.m_tracks.Add(track);
    }
}

void CGenCADReader::ReadRoutesSection()
{
    BeginSection();
    CGenCADRoute route;
    while (ReadSectionLine("$ENDROUTES")) {
        if (!ReadRoute(route))
            ThrowUnrecognizedKeyword();
        m_model.m_routes.push_back(route);
    }
}

void CGenCADReader::ReadTestpinsSection()
{
    BeginSection();
    CGenCADFixturePin pin;
    while (ReadSectionLine("$ENDTESTPINS")) {
        if (!ReadFixturePin(pin, false))
            ThrowUnrecognizedKeyword();
        m_model.m_testPins.push_back(pin);
    }
}

void CGenCADReader::ReadPowerpinsSection()
{
    BeginSection();
    CGenCADFixturePin pin;
    while (ReadSectionLine("$ENDPOWERPINS")) {
        if (!ReadFixturePin(pin, true))
            ThrowUnrecognizedKeyword();
        m_model.m_powerPins.push_back(pin);
    }
}

// Adds a layer with just a name for each used name that neither a layer nor a layer set has, so
// that records do not refer to an unknown layer.
void CGenCADReader::CompleteLayers()
{
    for (const std::string& name : m_model.m_usedLayers) {
        // Left out here as in ReadLayersSection, so these two words do not turn into layers by
        // being used.
        if (name == "ALL" || name == "INNER")
            continue;
        if (m_model.m_layerSets.FindByName(name) >= 0 || m_model.m_layers.FindByName(name) >= 0)
            continue;
        CGenCADLayer layer;
        layer.m_name = name;
        m_model.m_layers.Add(layer);
    }
}

}  // namespace ambery
