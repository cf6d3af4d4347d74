/*
 * Turns an ASCII DXF stream into layers, styles, header variables, blocks and entities held in
 * memory. Read opens the file and ReadStream walks its sections; each section reader consumes
 * lines up to its end marker, and the entity readers share the ReadCodes frame. All of them draw
 * on GetLine and the shared m_value, and UngetLine lets a reader leave the code 0 that ended it
 * for its caller. Input that breaks off keeps what was read before it, and m_eofSeen, m_inputEnded
 * and m_section record how the reading ended. The rest looks up and reports on the results,
 * converts entities and keeps the layer chain of a scan record.
 */
#include "io/dxf/read/DxfReader.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <strings.h>
#include <sys/stat.h>

#include "appsvc/AbortCheck.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "geom/DoublePoint.h"
#include "platform/RegularFile.h"

namespace {

// Decimal conversion as the format's numbers are read: leading blanks, a sign, digits.
int LineInt(const std::string& s)
{
    // Out-of-range numbers stick at the nearest limit, so 99999999999 reads as INT32_MAX. A line
    // without digits reads as 0, which for a code line means the start of a new item.
    const long v = std::strtol(s.c_str(), nullptr, 10);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
}

// Text that holds no number reads as 0.0 and is not a failure; the readers fail only when the line
// itself is missing.
double LineDouble(const std::string& s)
{
    return std::strtod(s.c_str(), nullptr);
}

// One member reader: a code it knows reads its value (1), a code it does not know is 0, a missing
// value line -1.
using CodeReader = std::function<int(int code)>;

}  // namespace

CDXFReader::CDXFReader()
{
    Clear();
}

CDXFReader::~CDXFReader() = default;

// Run by the constructor and by Read, so one reader can load several files in turn. ReadStream
// does not run it: a stream read directly adds to whatever is already held. Pointers from the Find
// methods end here.
void CDXFReader::Clear()
{
    m_styles.clear();
    m_layers.clear();
    m_modelSpace.m_entities.clear();
    m_blocks.clear();
    m_header.clear();
    m_lineTypes.clear();
    m_pushedBack = false;
    m_weightedLines = 0;
}

// Gives 0 outside ReadStream, which detaches the stream when it returns.
long long CDXFReader::Offset() const
{
    return m_file ? static_cast<long long>(std::ftell(m_file)) : 0;
}

// ---- tokeniser

bool CDXFReader::GetLine(std::string* text)
{
    // m_value still holds the returned line, so it is delivered again without touching the stream
    // or counting the line twice.
    if (m_pushedBack) {
        m_pushedBack = false;
        if (text)
            *text = m_value;
        return true;
    }
    if (!m_file)
        return false;
    // Read whole, whatever its length; the line ending (LF or CR LF) is dropped, and a last line
    // without one keeps every character.
    std::string line;
    // Only an end of file before the first character means that no line is left. An empty line is
    // a line and returns true with an empty value.
    int c = std::fgetc(m_file);
    if (c == EOF) {
        m_inputEnded = true;
        return false;
    }
    ++m_lines;
    while (c != EOF && c != '\n') {
        line.push_back(static_cast<char>(c));
        c = std::fgetc(m_file);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    m_value = std::move(line);
    if (text)
        *text = m_value;
    return true;
}

// Both lines pass through m_value, so the code is converted before the second read overwrites it.
// False means that either line was missing; m_code may already have changed by then.
bool CDXFReader::GetPair()
{
    if (!GetLine())
        return false;
    m_code = LineInt(m_value);
    return GetLine();
}

bool CDXFReader::GetInt(int& value)
{
    if (!GetLine())
        return false;
    value = LineInt(m_value);
    return true;
}

bool CDXFReader::GetDouble(double& value)
{
    if (!GetLine())
        return false;
    value = LineDouble(m_value);
    return true;
}

// The value is read as base 16, so 1F gives 31.
bool CDXFReader::GetHex(int& value)
{
    if (!GetLine())
        return false;
    value = static_cast<int>(std::strtoul(m_value.c_str(), nullptr, 16));
    return true;
}

// Takes back the latest line only, and one at a time; a second call before the next GetLine
// returns false. When ReadLayer meets code 0 it returns that line, and the GetPair in
// ReadLayerTable then reads 0 and LAYER as a whole pair.
bool CDXFReader::UngetLine()
{
    if (m_pushedBack)
        return false;
    m_pushedBack = true;
    return true;
}

// ---- file

bool CDXFReader::Read(const std::string& path, const std::string& title, std::optional<ProgressHandle> progress)
{
    // Clearing comes first, so a file that cannot be opened leaves an empty model rather than the
    // previous one. That is also the one case that returns false, since ReadStream reports true
    // even for input that breaks off.
    Clear();
    m_title = title;
    SetPrompt(m_title.c_str(), "getting file size...");
    FileRefusal why = FileRefusal::None;
    std::FILE* f = OpenRegularFileAtMost(path, kMaxImportFileBytes, &why);
    if (!f) {
        Clear();
        ReportError(FileRefusalMessage(path, why), -3);
        return false;
    }
    struct stat st {};
    // The size feeds the progress position in ReadEntities; an unknown or zero size becomes 1.
    m_fileSize = ::fstat(::fileno(f), &st) == 0 && st.st_size > 0 ? static_cast<long long>(st.st_size) : 1;
    // Closes the file on every way out, exceptions included. ReadStream has already cleared m_file
    // by then, so the reader never keeps a closed stream.
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};
    return ReadStream(f, progress);
}

bool CDXFReader::ReadStream(std::FILE* stream, std::optional<ProgressHandle> progress)
{
    m_file = stream;
    m_pushedBack = false;
    m_entityStart = 0;
    m_progressUpdates = 0;
    m_lines = 0;
    m_inputEnded = m_eofSeen = false;
    m_section.clear();
    // The stream belongs to the caller; the reader just forgets it on return and does not close
    // it.
    struct Detach {
        std::FILE*& f;
        ~Detach() { f = nullptr; }
    } detach{m_file};
    // Reaching the end without an EOF pair leaves m_eofSeen false, which is how a truncated file
    // can be told from a finished one, as the result is true for both.
    while (GetPair()) {
        if (m_code == 0 && m_value == "EOF") {
            m_eofSeen = true;
            break;
        }
        if (m_value != "SECTION")
            continue;
        // False from a section ends the whole read, and later sections are not looked at.
        const bool read = ReadSection(progress);
        // A section that used up the input never met its end.
        if (!m_inputEnded)
            m_section.clear();
        if (!read)
            break;
    }
    return true;
}

bool CDXFReader::ReadSection(std::optional<ProgressHandle> progress)
{
    // The section's name selects its reader, which then consumes everything up to ENDSEC. A
    // section with an unrecognised name stays in this loop until its ENDSEC. Running out of input
    // returns true, and the next GetPair in ReadStream then finds nothing and ends the loop.
    while (GetPair()) {
        if (m_code == 0 && m_value == "ENDSEC")
            return true;
        if (m_code == 2)
            m_section = m_value;
        if (m_value == "HEADER") {
            SetPrompt(m_title.c_str(), "reading header...");
            return ReadHeader();
        }
        if (m_value == "CLASSES")
            return SkipToEndSec();
        if (m_value == "TABLES") {
            SetPrompt(m_title.c_str(), "reading tables...");
            return ReadTables();
        }
        if (m_value == "BLOCKS") {
            SetPrompt(m_title.c_str(), "reading blocks...");
            return ReadBlocks();
        }
        if (m_value == "ENTITIES") {
            // Progress is measured from here, so the bytes of earlier sections do not count
            // towards it.
            m_entityStart = Offset();
            SetPrompt(m_title.c_str(), "reading entities...");
            return ReadEntities(m_modelSpace, progress, "ENDSEC");
        }
    }
    return true;
}

// False means the input ran out before ENDSEC.
bool CDXFReader::SkipToEndSec()
{
    while (GetPair())
        if (m_code == 0 && m_value == "ENDSEC")
            return true;
    return false;
}

bool CDXFReader::SkipToEndTab()
{
    while (GetPair())
        if (m_code == 0 && m_value == "ENDTAB")
            return true;
    return false;
}

// ---- header

bool CDXFReader::ReadHeader()
{
    // Code and value are read in separate steps because the code decides how its value is
    // converted. Code 9 opens a variable, 999 carries a comment, and 0 leads to the end of the
    // section.
    int code = 0;
    while (GetInt(code)) {
        if (code == 9) {
            auto var = std::make_unique<CDXFHeaderVariable>();
            if (!GetLine(&var->m_name))
                return false;
            // The variable is stored before the result is checked, so one cut short keeps the
            // values it had received.
            const bool ok = ReadHeaderVariable(*var);
            m_header.push_back(std::move(var));
            if (!ok)
                return false;
        } else if (code == 999) {
            if (!GetLine())
                return false;
        } else if (code == 0) {
            std::string line;
            while (GetLine(&line))
                if (line == "ENDSEC")
                    return true;
            return false;
        } else {
            // Any other code stops more than the header: false passes through ReadSection to
            // ReadStream, which leaves its loop.
            UngetLine();
            return false;
        }
    }
    return false;
}

bool CDXFReader::ReadHeaderVariable(CDXFHeaderVariable& var)
{
    // Reads values until the next variable (9) or the end of the section (0), and returns that
    // code line for ReadHeader to act on. For $EXTMIN the codes 10, 20 and 30 fill m_x, m_y and
    // m_z. The text codes share one field, as do the integer ones, so the last value read stays.
    int code = 0;
    while (GetInt(code)) {
        if (code == 0 || code == 9) {
            UngetLine();
            return true;
        }
        bool ok = true;
        switch (code) {
        case 1: case 2: case 3: case 6: case 7: case 8:
            ok = GetLine(&var.m_text);
            break;
        case 5:
            ok = GetHex(var.m_int);
            break;
        case 10: ok = GetDouble(var.m_x); break;
        case 20: ok = GetDouble(var.m_y); break;
        case 30: ok = GetDouble(var.m_z); break;
        case 40: case 50:
            ok = GetDouble(var.m_real);
            break;
        case 62: case 70: case 280: case 290: case 370: case 380: case 390:
            ok = GetInt(var.m_int);
            break;
        default:
            // The value of an unknown code still has to be consumed, or the next GetInt would take
            // it for a code.
            ok = GetLine();
        }
        if (!ok)
            return false;
    }
    return true;
}

// ---- tables

bool CDXFReader::ReadTables()
{
    // A table reader fails only when the input has run out, so true is returned even then;
    // ReadStream finds the end by itself, and the tables read so far are kept.
    while (GetPair()) {
        if (m_code != 0)
            continue;
        if (m_value == "ENDSEC")
            return true;
        if (m_value != "TABLE")
            continue;
        // The table's name is expected in the pair right after TABLE. If that pair has another
        // code, the table is skipped up to its ENDTAB.
        if (!GetPair())
            return true;
        bool ok = true;
        if (m_code != 2)
            ok = SkipToEndTab();
        else if (m_value == "LAYER")
            ok = ReadLayerTable();
        else if (m_value == "STYLE")
            ok = ReadStyleTable();
        else if (m_value == "LTYPE")
            ok = ReadLineTypeTable();
        else if (m_value == "UCS")
            ok = ReadUcsTable();
        else
            ok = SkipToEndTab();
        if (!ok)
            return true;
    }
    return true;
}

bool CDXFReader::ReadLayerTable()
{
    // Pairs of the table's own head, such as its entry count, have codes other than 0 and are
    // passed over. Each ReadLayer leaves its closing code 0 unread, so this loop sees the next
    // LAYER or the ENDTAB.
    while (GetPair()) {
        if (m_code != 0)
            continue;
        if (m_value == "ENDTAB")
            return true;
        if (m_value == "LAYER" && !ReadLayer())
            return false;
    }
    return false;
}

bool CDXFReader::ReadStyleTable()
{
    while (GetPair()) {
        if (m_code != 0)
            continue;
        if (m_value == "ENDTAB")
            return true;
        if (m_value == "STYLE" && !ReadStyle())
            return false;
    }
    return false;
}

// No UCS entry is stored; the table is only passed over.
bool CDXFReader::ReadUcsTable()
{
    return SkipToEndTab();
}

bool CDXFReader::ReadLayer()
{
    // Filled locally and stored at the end, so an entry with a missing value line is dropped.
    // Input that stops where a code was due just ends the loop, and the layer is kept with what it
    // has.
    CDXFLayer layer;
    int code = 0;
    while (GetInt(code)) {
        if (code == 0) {
            UngetLine();
            break;
        }
        bool ok = true;
        switch (code) {
        case 2: ok = GetLine(&layer.m_name); break;
        case 6: ok = GetLine(&layer.m_lineType); break;
        case 62:
            ok = GetInt(layer.m_colour);
            // The sign is dropped, so -7 becomes 7. INT32_MIN has no positive counterpart in an
            // int, and std::abs on it would be undefined, hence the separate case.
            layer.m_colour = layer.m_colour == INT32_MIN ? INT32_MAX : std::abs(layer.m_colour);
            break;
        case 70: ok = GetInt(layer.m_flags); break;
        default: ok = GetLine();
        }
        if (!ok)
            return false;
    }
    m_layers.push_back(std::make_unique<CDXFLayer>(layer));
    return true;
}

bool CDXFReader::ReadStyle()
{
    // Follows the same steps as ReadLayer. Names are not compared with earlier entries, so
    // duplicates are stored and FindStyle returns the first.
    CDXFStyleTableEntry style;
    int code = 0;
    while (GetInt(code)) {
        if (code == 0) {
            UngetLine();
            break;
        }
        bool ok = true;
        switch (code) {
        case 2: ok = GetLine(&style.m_name); break;
        case 3: ok = GetLine(&style.m_font); break;
        case 4: ok = GetLine(&style.m_bigFont); break;
        case 40: ok = GetDouble(style.m_height); break;
        case 41: ok = GetDouble(style.m_widthFactor); break;
        case 42: ok = GetDouble(style.m_lastHeight); break;
        case 50: ok = GetDouble(style.m_oblique); break;
        case 70: ok = GetInt(style.m_flags); break;
        case 71: ok = GetInt(style.m_generation); break;
        default: ok = GetLine();
        }
        if (!ok)
            return false;
    }
    m_styles.push_back(std::make_unique<CDXFStyleTableEntry>(style));
    return true;
}

// ---- blocks

bool CDXFReader::ReadBlocks()
{
    while (GetPair()) {
        if (m_code != 0)
            continue;
        if (m_value == "ENDSEC")
            return true;
        if (m_value == "BLOCK") {
            // Stored before it is read, so a block cut short by the end of input still appears
            // with the entities it had received.
            m_blocks.push_back(std::make_unique<CDXFBlock>());
            // The result is not needed here: the next GetPair shows whether any input is left.
            ReadBlock(*m_blocks.back());
        }
    }
    return false;
}

bool CDXFReader::ReadBlock(CDXFBlock& block)
{
    block.m_name.clear();
    block.m_description.clear();
    block.m_layer.clear();
    block.m_base = {};
    block.m_flags = 0;
    block.m_entities.clear();
    int code = 0;
    while (GetInt(code)) {
        if (code == 0) {
            UngetLine();
            break;
        }
        // The common codes are offered first and land in the block's own entity fields. Only a 0,
        // which has consumed nothing, lets the switch below read the value.
        int r = ReadCommonCode(code, block);
        if (r == 0) {
            bool ok = true;
            switch (code) {
            case 2: ok = GetLine(&block.m_name); break;
            case 4: ok = GetLine(&block.m_description); break;
            case 10: ok = GetDouble(block.m_base.x); break;
            case 20: ok = GetDouble(block.m_base.y); break;
            case 30: ok = GetDouble(block.m_base.z); break;
            case 70: ok = GetInt(block.m_flags); break;
            default: ok = GetLine();
            }
            r = ok ? 1 : -1;
        }
        if (r < 0)
            return false;
    }
    // The code 0 was returned above, so the first entity name, or ENDBLK for an empty block, is
    // read as a complete pair. Blocks pass no progress handle, so the bar does not move for them.
    return ReadEntities(block, std::nullopt, "ENDBLK");
}

// ---- entities

bool CDXFReader::ReadEntities(CDXFBlock& container, std::optional<ProgressHandle> progress, const char* endName)
{
    // Collects entities until endName, which is ENDSEC for the model space and ENDBLK for a block.
    // Input that ends sooner also returns true and keeps the entities read so far.
    long long zeroPairs = 0;
    while (GetPair()) {
        if (m_code != 0)
            continue;
        if (m_value == endName)
            return true;
        // Updated on the first entity and every hundredth after it, on a scale of 0 to 50. With
        // entities starting at byte 2000 of 12000 and the stream at 7000, the position is 5000 *
        // 50 / 10000 = 25.
        if (progress && zeroPairs % 100 == 0) {
            const long long span = m_fileSize - m_entityStart;
            const long long done = Offset() - m_entityStart;
            const long long pos = span > 0 ? done * 50 / span : 0;
            SetProgressPos(*progress, static_cast<int>(pos < 0 ? 0 : pos > 50 ? 50 : pos));
            ++m_progressUpdates;
        }
        ++zeroPairs;
        // Copied because reading the entity overwrites m_value.
        const std::string name = m_value;
        const bool ok = ReadEntity(name, container);
        CheckAbort(true);
        if (!ok)
            return false;
    }
    return true;
}

// Must consume nothing when it returns 0, because the caller then offers the same code to another
// reader. The codes listed here are taken before an entity's own reader sees them, so that reader
// cannot give 62 or 100 another meaning.
int CDXFReader::ReadCommonCode(int code, CDXFEntity& e)
{
    bool ok = true;
    switch (code) {
    case 5: ok = GetLine(&e.m_handle); break;
    case 6: ok = GetLine(&e.m_lineType); break;
    case 8: ok = GetLine(&e.m_layer); break;
    case 100: ok = GetLine(&e.m_subclass); break;
    case 102: ok = GetLine(&e.m_appGroup); break;
    case 330: ok = GetLine(&e.m_owner); break;
    case 39: ok = GetDouble(e.m_thickness); break;
    case 62:
        ok = GetInt(e.m_colour);
        // Keeps the magnitude as ReadLayer does, with the same guard for INT32_MIN.
        e.m_colour = e.m_colour == INT32_MIN ? INT32_MAX : std::abs(e.m_colour);
        break;
    default:
        return 0;
    }
    return ok ? 1 : -1;
}

namespace {

// The frame every entity reader shares: codes until 0 (left for the caller) or the end of the
// file; false when a value line is missing.
bool ReadCodes(CDXFReader& r, CDXFEntity& e, const CodeReader& own)
{
    // Each code goes to the common reader, then to the entity's own, and is otherwise discarded
    // with its value. Input that ends where a code was due returns true, so the entity is still
    // stored; input that ends between a code and its value returns false.
    int code = 0;
    while (r.GetInt(code)) {
        if (code == 0) {
            r.UngetLine();
            return true;
        }
        int done = r.ReadCommonCode(code, e);
        if (done == 0)
            done = own(code);
        // Dropping the value line keeps codes and values in step; without it the value would be
        // read as the next code.
        if (done == 0)
            done = r.GetLine() ? 1 : -1;
        if (done < 0)
            return false;
    }
    return true;
}

int D(CDXFReader& r, double& v)
{
    return r.GetDouble(v) ? 1 : -1;
}

int I(CDXFReader& r, int& v)
{
    return r.GetInt(v) ? 1 : -1;
}

int S(CDXFReader& r, std::string& v)
{
    return r.GetLine(&v) ? 1 : -1;
}

// Codes base, base + 10, base + 20 of a point.
int P(CDXFReader& r, int code, int base, tagDXF3D& p)
{
    // For base 11 the codes are 11, 21 and 31. Any other code returns 0 with nothing read, so
    // several points can be tried in turn.
    if (code == base)
        return D(r, p.x);
    if (code == base + 10)
        return D(r, p.y);
    if (code == base + 20)
        return D(r, p.z);
    return 0;
}

// The three components arrive as codes 210, 220 and 230.
int Extrusion(CDXFReader& r, int code, tagDXF3D& p)
{
    return P(r, code, 210, p);
}

// Stores a copy on the heap, in file order. The ATTRIB branch depends on that order when it looks
// for the insert before it.
template <class T>
void Append(CDXFBlock& container, const T& local)
{
    container.m_entities.push_back(std::make_unique<T>(local));
}

// An exact comparison of location only; widths and bulge do not count.
bool SameVertex(const CDXFVertex& a, const CDXFVertex& b)
{
    return a.m_location.x == b.m_location.x && a.m_location.y == b.m_location.y && a.m_location.z == b.m_location.z;
}

// Bit 1 of the flags marks a closed outline, made explicit here by repeating the first vertex: a
// square of four corners becomes five vertices. Nothing is added if the ends already meet or there
// are fewer than two vertices. The bit stays set, so code that draws the outline must not close it
// again on the strength of the flag.
void CloseVertices(int flags, std::vector<CDXFVertex>& v)
{
    if ((flags & 1) && v.size() >= 2 && !SameVertex(v.front(), v.back()))
        v.push_back(v.front());
}

}  // namespace

// Each branch here fills a local entity and stores it once all its pairs are read, so a missing
// value line leaves no half-filled entity behind. False is passed up to end the reading, whereas
// an entity dropped on purpose returns true.
bool CDXFReader::ReadEntity(const std::string& name, CDXFBlock& c)
{
    CDXFReader& r = *this;
    if (name == "3DFACE" || name == "SOLID" || name == "TRACE") {
        CDXF3DFace face;
        CDXFSolid solid;
        CDXFTrace trace;
        const bool isFace = name == "3DFACE";
        // The three kinds share the corner layout, so one reader serves all of them through
        // pointers to whichever local was named. The other two locals stay unused.
        tagDXF3D* corners = isFace ? face.m_corner : name == "SOLID" ? solid.m_corner : trace.m_corner;
        CDXFEntity& e = isFace ? static_cast<CDXFEntity&>(face)
                               : name == "SOLID" ? static_cast<CDXFEntity&>(solid) : static_cast<CDXFEntity&>(trace);
        // For a 3DFACE this points at the unused trace, but the reader returns before it gets to
        // the extrusion.
        tagDXF3D* ext = name == "SOLID" ? &solid.m_extrusion : &trace.m_extrusion;
        const bool ok = ReadCodes(r, e, [&](int code) {
            // Corner i uses the codes 10 + i, 20 + i and 30 + i: code 22 is the y of corner 2.
            // With four corners these groups cannot overlap.
            for (int i = 0; i < 4; ++i)
                if (int d = P(r, code, 10 + i, corners[i]))
                    return d;
            if (isFace)
                return code == 70 ? I(r, face.m_invisible) : 0;
            return Extrusion(r, code, *ext);
        });
        if (!ok)
            return false;
        if (isFace)
            Append(c, face);
        else if (name == "SOLID")
            Append(c, solid);
        else
            Append(c, trace);
        return true;
    }
    if (name == "ARC") {
        CDXFArc e;
        if (!ReadCodes(r, e, [&](int code) {
                if (int d = P(r, code, 10, e.m_centre))
                    return d;
                switch (code) {
                case 40: return D(r, e.m_radius);
                case 50: return D(r, e.m_start);
                case 51: return D(r, e.m_end);
                }
                return Extrusion(r, code, e.m_extrusion);
            }))
            return false;
        Append(c, e);
        return true;
    }
    if (name == "CIRCLE") {
        CDXFCircle e;
        if (!ReadCodes(r, e, [&](int code) {
                if (int d = P(r, code, 10, e.m_centre))
                    return d;
                if (code == 40)
                    return D(r, e.m_radius);
                return Extrusion(r, code, e.m_extrusion);
            }))
            return false;
        Append(c, e);
        return true;
    }
    if (name == "DIMENSION") {
        CDXFDimension e;
        if (!ReadCodes(r, e, [&](int code) {
                // The five points have the bases 10 to 14, so together they take the codes 10 to
                // 14, 20 to 24 and 30 to 34 without a clash.
                if (int d = P(r, code, 10, e.m_defPoint))
                    return d;
                if (int d = P(r, code, 11, e.m_textMiddle))
                    return d;
                if (int d = P(r, code, 12, e.m_blockInsert))
                    return d;
                if (int d = P(r, code, 13, e.m_defPoint2))
                    return d;
                if (int d = P(r, code, 14, e.m_defPoint3))
                    return d;
                switch (code) {
                case 1: return S(r, e.m_text);
                case 2: return S(r, e.m_block);
                case 3: return S(r, e.m_style);
                case 41: return D(r, e.m_lineSpacing);
                case 42: return D(r, e.m_measurement);
                case 51: return D(r, e.m_horizontal);
                case 53: return D(r, e.m_textRotation);
                case 70: return I(r, e.m_typeFlags);
                case 71: return I(r, e.m_attachment);
                case 72: return I(r, e.m_lineSpacingStyle);
                }
                return Extrusion(r, code, e.m_extrusion);
            }))
            return false;
        Append(c, e);
        return true;
    }
    if (name == "ELLIPSE") {
        CDXFEllipse e;
        if (!ReadCodes(r, e, [&](int code) {
                if (int d = P(r, code, 10, e.m_centre))
                    return d;
                if (int d = P(r, code, 11, e.m_majorAxis))
                    return d;
                switch (code) {
                case 40: return D(r, e.m_ratio);
                case 41: return D(r, e.m_startParam);
                case 42: return D(r, e.m_endParam);
                }
                return Extrusion(r, code, e.m_extrusion);
            }))
            return false;
        Append(c, e);
        return true;
    }
    if (name == "HATCH")
        return ReadHatch(c);
    if (name == "INSERT") {
        CDXFInsert e;
        if (!ReadCodes(r, e, [&](int code) {
                if (int d = P(r, code, 10, e.m_point))
                    return d;
                switch (code) {
                case 2: return S(r, e.m_block);
                case 41: return D(r, e.m_scaleX);
                case 42: return D(r, e.m_scaleY);
                case 43: return D(r, e.m_scaleZ);
                case 44: return D(r, e.m_columnSpacing);
                case 45: return D(r, e.m_rowSpacing);
                case 50: return D(r, e.m_rotation);
                // Must be non-zero for the ATTRIB entities that follow to be attached to this
                // insert.
                case 66: return I(r, e.m_attributesFollow);
                case 70: return I(r, e.m_columns);
                case 71: return I(r, e.m_rows);
                }
                return Extrusion(r, code, e.m_extrusion);
            }))
            return false;
        Append(c, e);
        return true;
    }
    if (name == "ATTRIB") {
        // The attributes of the insert before them (66 set); one elsewhere is passed over.
        CDXFAttrib e;
        if (!ReadCodes(r, e, [&](int code) {
                if (int d = P(r, code, 10, e.m_align1))
                    return d;
                if (int d = P(r, code, 11, e.m_align2))
                    return d;
                switch (code) {
                case 1: return S(r, e.m_text);
                case 2: return S(r, e.m_tag);
                case 7: return S(r, e.m_style);
                case 40: return D(r, e.m_height);
                case 41: return D(r, e.m_xScale);
                case 50: return D(r, e.m_rotation);
                case 51: return D(r, e.m_oblique);
                case 70: return I(r, e.m_flags);
                case 71: return I(r, e.m_generation);
                case 72: return I(r, e.m_hJustify);
                case 73: return I(r, e.m_fieldLength);
                case 74: return I(r, e.m_vJustify);
                }
                return Extrusion(r, code, e.m_extrusion);
            }))
            return false;
        // An attribute is never stored as an entity itself, so the insert remains the last one and
        // a run of attributes all reach it. The type is checked before the cast, since the last
        // entity may be of another kind.
        if (!c.m_entities.empty() && c.m_entities.back()->m_type == DXF_T_INSERT) {
            auto& insert = static_cast<CDXFInsert&>(*c.m_entities.back());
            if (insert.m_attributesFollow)
                insert.m_attributes.push_back(e);
        }
        return true;
    }
    if (name == "LINE") {
        CDXFLine e;
        bool weighted = false;
        if (!ReadCodes(r, e, [&](int code) {
                if (int d = P(r, code, 10, e.m_start))
                    return d;
                if (int d = P(r, code, 11, e.m_end))
                    return d;
                if (code == 370) {
                    // Hundredths of a millimetre; -1 to -3 (by layer, by block, default) are no
                    // width of the line's own.
                    int weight = 0;
                    if (!r.GetInt(weight))
                        return -1;
                    // Only the fact is kept, not the weight: 25 marks the line, while 0 and -1 do
                    // not. If the code is repeated, the last value decides.
                    weighted = weight > 0;
                    return 1;
                }
                return Extrusion(r, code, e.m_extrusion);
            }))
            return false;
        Append(c, e);
        // Counted after the entity was read in full, so a line that fails does not add to the
        // total.
        if (weighted)
            ++m_weightedLines;
        return true;
    }
    if (name == "LWPOLYLINE")
        return ReadLWPolyline(c);
    if (name == "MLINE") {
        CDXFMLine e;
        if (!ReadCodes(r, e, [&](int code) {
                if (int d = P(r, code, 10, e.m_start))
                    return d;
                switch (code) {
                case 2: return S(r, e.m_style);
                case 40: return D(r, e.m_scale);
                case 70: return I(r, e.m_justification);
                case 71: return I(r, e.m_flags);
                case 72: return I(r, e.m_vertexCount);
                case 73: return I(r, e.m_elementCount);
                case 340: return I(r, e.m_styleHandle);
                }
                return Extrusion(r, code, e.m_extrusion);
            }))
            return false;
        Append(c, e);
        return true;
    }
    if (name == "MTEXT") {
        CDXFMText e;
        if (!ReadCodes(r, e, [&](int code) {
                // Long text comes in several pieces, which are joined in file order with nothing
                // between them, so "AB" followed by "CD" gives "ABCD".
                if (code == 1 || code == 3) {
                    std::string part;
                    if (!r.GetLine(&part))
                        return -1;
                    e.m_text += part;
                    return 1;
                }
                if (code == 11 || code == 21 || code == 31) {
                    double& v = code == 11 ? e.m_direction.x : code == 21 ? e.m_direction.y : e.m_direction.z;
                    if (D(r, v) < 0)
                        return -1;
                    // Rounding residue such as 1e-15 becomes exactly 0, so an axis-parallel
                    // direction has a true zero component.
                    if (std::abs(v) <= 1e-12)
                        v = 0;
                    return 1;
                }
                if (int d = P(r, code, 10, e.m_insert))
                    return d;
                switch (code) {
                case 7: return S(r, e.m_style);
                case 40: return D(r, e.m_height);
                case 41: return D(r, e.m_refWidth);
                case 42: return D(r, e.m_textWidth);
                case 43: return D(r, e.m_textHeight);
                case 44: return D(r, e.m_lineSpacing);
                case 50: return D(r, e.m_rotation);
                case 71: return I(r, e.m_attachment);
                case 72: return I(r, e.m_drawingDirection);
                case 73: return I(r, e.m_lineSpacingStyle);
                }
                return Extrusion(r, code, e.m_extrusion);
            }))
            return false;
        Append(c, e);
        return true;
    }
    if (name == "POINT") {
        CDXFPoint e;
        if (!ReadCodes(r, e, [&](int code) {
                if (int d = P(r, code, 10, e.m_location))
                    return d;
                if (code == 50)
                    return D(r, e.m_xAxisAngle);
                return Extrusion(r, code, e.m_extrusion);
            }))
            return false;
        Append(c, e);
        return true;
    }
    if (name == "POLYLINE")
        return ReadPolyline(c);
    if (name == "RTEXT") {
        CDXFRText e;
        if (!ReadCodes(r, e, [&](int code) {
                if (int d = P(r, code, 10, e.m_insert))
                    return d;
                switch (code) {
                case 1: return S(r, e.m_text);
                case 7: return S(r, e.m_style);
                case 40: return D(r, e.m_height);
                case 50: return D(r, e.m_rotation);
                case 70: return I(r, e.m_flags);
                }
                return Extrusion(r, code, e.m_extrusion);
            }))
            return false;
        Append(c, e);
        return true;
    }
    if (name == "SHAPE") {
        CDXFShape e;
        if (!ReadCodes(r, e, [&](int code) {
                if (int d = P(r, code, 10, e.m_insert))
                    return d;
                switch (code) {
                case 2: return S(r, e.m_name);
                case 40: return D(r, e.m_size);
                case 41: return D(r, e.m_xScale);
                case 50: return D(r, e.m_rotation);
                case 51: return D(r, e.m_oblique);
                }
                return Extrusion(r, code, e.m_extrusion);
            }))
            return false;
        Append(c, e);
        return true;
    }
    if (name == "SPLINE") {
        CDXFSpline e;
        // A control point comes as two codes, so its x is held here until its y arrives. The
        // values 1, 2, 3, 4 under the codes 10, 20, 10, 20 give (1, 2) and (3, 4).
        double heldX = 0;
        if (!ReadCodes(r, e, [&](int code) {
                switch (code) {
                case 10: return D(r, heldX);
                case 20: {
                    double y = 0;
                    if (D(r, y) < 0)
                        return -1;
                    // The y completes the point, so an x with no y after it adds nothing. The
                    // lists grow with the values found; the counts from codes 72 and 73 are stored
                    // but size nothing.
                    e.m_controls.emplace_back(heldX, y);
                    return 1;
                }
                case 40: {
                    double k = 0;
                    if (D(r, k) < 0)
                        return -1;
                    e.m_knots.push_back(k);
                    return 1;
                }
                case 42: return D(r, e.m_knotTolerance);
                case 43: return D(r, e.m_controlTolerance);
                case 70: return I(r, e.m_flags);
                case 71: return I(r, e.m_degree);
                case 72: return I(r, e.m_knotCount);
                case 73: return I(r, e.m_controlCount);
                }
                return Extrusion(r, code, e.m_extrusion);
            }))
            return false;
        Append(c, e);
        return true;
    }
    if (name == "TEXT") {
        CDXFText e;
        if (!ReadCodes(r, e, [&](int code) {
                if (int d = P(r, code, 10, e.m_align1))
                    return d;
                if (int d = P(r, code, 11, e.m_align2))
                    return d;
                switch (code) {
                case 1: return S(r, e.m_text);
                case 7: return S(r, e.m_style);
                case 40: return D(r, e.m_height);
                case 41: return D(r, e.m_xScale);
                case 50: return D(r, e.m_rotation);
                case 51: return D(r, e.m_oblique);
                case 71: return I(r, e.m_generation);
                case 72: return I(r, e.m_hJustify);
                case 73: return I(r, e.m_vJustify);
                }
                return Extrusion(r, code, e.m_extrusion);
            }))
            return false;
        // Decided after all pairs are consumed, so leaving the entity out does not disturb the
        // reading of the next one.
        switch (e.m_vJustify) {
        case 38: case 66166: case 20094620: case 22158812: case 90484904:
            return true;  // not a text anyone placed
        default:
            Append(c, e);
            return true;
        }
    }
    return true;  // a name the model does not hold: its pairs are passed over
}

bool CDXFReader::ReadLWPolyline(CDXFBlock& c)
{
    // Read in its compact form but stored as a CDXFPolyline, so the container holds a single kind
    // of polyline for both DXF spellings.
    CDXFLWPolyline e;
    CDXFReader& r = *this;
    // Vertex values before the first vertex spoil this entity only: it is dropped and the
    // entities after it are read.
    bool orphan = false;
    if (!ReadCodes(r, e, [&](int code) {
            switch (code) {
            case 10: {
                // Each code 10 opens a new vertex, and the y, widths and bulge after it go to the
                // latest one. The vertex must therefore exist before its x is read.
                e.m_vertices.emplace_back();
                return D(r, e.m_vertices.back().m_location.x);
            }
            case 20: case 40: case 41: case 42: {
                if (e.m_vertices.empty()) {
                    orphan = true;
                    // The value is read and thrown away, so that the following codes stay in step.
                    double ignored = 0;
                    return D(r, ignored);
                }
                CDXFVertex& v = e.m_vertices.back();
                return D(r, code == 20 ? v.m_location.y : code == 40 ? v.m_startWidth
                                                        : code == 41 ? v.m_endWidth : v.m_bulge);
            }
            case 38: return D(r, e.m_elevation);
            case 43: return D(r, e.m_constantWidth);
            case 70: return I(r, e.m_flags);
            // Stored as the file gives it; the vertex list grows by the vertices found, not by
            // this number.
            case 90: return I(r, e.m_vertexCount);
            }
            return Extrusion(r, code, e.m_extrusion);
        }))
        return false;
    if (orphan)
        return true;
    // Has to come before the conversion, which copies the vertex list as it stands.
    CloseVertices(e.m_flags, e.m_vertices);
    CDXFPolyline pl;
    pl.AssignFromLWPolyline(e);
    Append(c, pl);
    return true;
}

bool CDXFReader::ReadPolyline(CDXFBlock& c)
{
    // Here the vertices are separate VERTEX entities after the polyline's own pairs. ReadCodes
    // returns the code 0 of the first one, and ReadVertices then takes over up to SEQEND.
    CDXFPolyline e;
    CDXFReader& r = *this;
    if (!ReadCodes(r, e, [&](int code) {
            if (int d = P(r, code, 10, e.m_elevation))
                return d;
            switch (code) {
            case 40: return D(r, e.m_startWidth);
            case 41: return D(r, e.m_endWidth);
            case 70: return I(r, e.m_flags);
            case 71: return I(r, e.m_meshM);
            case 72: return I(r, e.m_meshN);
            case 73: return I(r, e.m_smoothM);
            case 74: return I(r, e.m_smoothN);
            case 75: return I(r, e.m_surfaceType);
            }
            return Extrusion(r, code, e.m_extrusion);
        }))
        return false;
    if (!ReadVertices(e.m_vertices))
        return false;
    // Needs the full list, so it can run only after ReadVertices; code 70 has been read by then.
    CloseVertices(e.m_flags, e.m_vertices);
    Append(c, e);
    return true;
}

// Vertices are added to the caller's list as they are completed. Input that ends before SEQEND
// still returns true, and the polyline is stored with the vertices it has. False comes only from a
// vertex with a missing value line.
bool CDXFReader::ReadVertices(std::vector<CDXFVertex>& vertices)
{
    while (GetPair()) {
        if (m_code != 0)
            continue;
        if (m_value == "SEQEND")
            return true;
        if (m_value == "VERTEX") {
            CDXFVertex v;
            if (!ReadVertex(v))
                return false;
            vertices.push_back(v);
        }
    }
    return true;
}

// A vertex is read like any entity, common codes included, and leaves its closing code 0 for
// ReadVertices.
bool CDXFReader::ReadVertex(CDXFVertex& v)
{
    CDXFReader& r = *this;
    return ReadCodes(r, v, [&](int code) {
        if (int d = P(r, code, 10, v.m_location))
            return d;
        switch (code) {
        case 40: return D(r, v.m_startWidth);
        case 41: return D(r, v.m_endWidth);
        case 42: return D(r, v.m_bulge);
        case 70: return I(r, v.m_flags);
        // The four codes map to the indexes 0 to 3, so code 73 fills m_face[2].
        case 71: case 72: case 73: case 74: return I(r, v.m_face[code - 71]);
        }
        return 0;
    });
}

// ---- lookups and report

CDXFBlock* CDXFReader::FindBlock(const std::string& name) const
{
    // Names must match exactly, case included, and the first match wins. The reader keeps
    // ownership: the pointer outlives later additions, because the vector holds pointers, but not
    // a Clear. FindLayer and FindLineType follow the same rules.
    for (const auto& b : m_blocks)
        if (b->m_name == name)
            return b.get();
    return nullptr;
}

CDXFLayer* CDXFReader::FindLayer(const std::string& name) const
{
    for (const auto& l : m_layers)
        if (l->m_name == name)
            return l.get();
    return nullptr;
}

// Unlike the other lookups this one ignores case, so STANDARD finds Standard. With duplicates the
// earliest entry is returned.
CDXFStyleTableEntry* CDXFReader::FindStyle(const std::string& name) const
{
    for (const auto& s : m_styles)
        if (strcasecmp(s->m_name.c_str(), name.c_str()) == 0)
            return s.get();
    return nullptr;
}

// Takes ownership of the style, which must not be null because it is dereferenced at once. The
// reference stays valid while more styles are added, until Clear. Nothing checks the name, so if
// it is already present FindStyle goes on returning the older entry.
CDXFStyleTableEntry& CDXFReader::AddStyle(std::unique_ptr<CDXFStyleTableEntry> style)
{
    m_styles.push_back(std::move(style));
    return *m_styles.back();
}

const CDXFLineType* CDXFReader::FindLineType(const std::string& name) const
{
    for (const auto& t : m_lineTypes)
        if (t->m_name == name)
            return t.get();
    return nullptr;
}

// Writes one line per style in table order, and an empty string if there are none. The big font is
// named in place of the normal one when both are set.
std::string CDXFReader::StyleReport() const
{
    std::string out;
    for (const auto& s : m_styles) {
        const bool big = !s->m_bigFont.empty();
        const std::string& file = big ? s->m_bigFont : s->m_font;
        // Sized from the two strings of variable length, with 200 characters to spare for the
        // fixed words and three %g numbers, so a long font path is not cut.
        std::vector<char> line(s->m_name.size() + file.size() + 200);
        std::snprintf(line.data(), line.size(),
                      "%s%s, height %g, width factor %g, obliquing angle %g degrees, %sfont filename %s\n",
                      (s->m_flags & 1) ? "(Shape file)" : "", s->m_name.c_str(), s->m_height, s->m_widthFactor,
                      s->m_oblique, big ? "big " : "", file.c_str());
        out += line.data();
    }
    return out;
}

void CDXFReader::WriteStyleReport(std::FILE* stream) const
{
    // A null stream is accepted and nothing is written.
    if (stream)
        std::fputs(StyleReport().c_str(), stream);
}

// ---- entity operations

void CDXFInsert::AssignFromDimension(const CDXFDimension& d)
{
    // Makes this insert stand for the dimension by placing its block once, at full size, at the
    // dimension's block insertion point. Attributes, spacings and counts are reset, so nothing
    // remains from an earlier use of the object.
    m_attributes.clear();
    m_handle = d.m_handle;
    m_layer = d.m_layer;
    m_thickness = d.m_thickness;
    m_colour = d.m_colour;
    m_block = d.m_block;
    m_point = d.m_blockInsert;
    m_scaleX = m_scaleY = m_scaleZ = 1;
    m_columnSpacing = m_rowSpacing = 0;
    m_rotation = d.m_textRotation;
    m_attributesFollow = 0;
    m_columns = m_rows = 0;
    m_extrusion = d.m_extrusion;
}

// Everything assigned here is copied, so the source can be discarded afterwards, as ReadLWPolyline
// does with its local.
void CDXFPolyline::AssignFromLWPolyline(const CDXFLWPolyline& s)
{
    m_vertices.clear();
    m_handle = s.m_handle;
    m_lineType = s.m_lineType;
    m_layer = s.m_layer;
    m_thickness = s.m_thickness;
    m_colour = s.m_colour;
    // The compact form has a single number for its elevation, which becomes the z of the elevation
    // point.
    m_elevation.z = s.m_elevation;
    // One constant width serves as both default widths: 0.5 gives a start and an end of 0.5.
    // Widths set on single vertices travel with the vertex list.
    m_startWidth = m_endWidth = s.m_constantWidth;
    m_flags = s.m_flags;
    m_extrusion = s.m_extrusion;
    m_vertices = s.m_vertices;
}

// Both the defaults and the vertices have to be checked, because a polyline with zero defaults can
// still have one wide segment. Zero and negative widths count as none.
bool CDXFPolyline::HasNoWidth() const
{
    if (m_startWidth > 0 || m_endWidth > 0)
        return false;
    for (const CDXFVertex& v : m_vertices)
        if (v.m_startWidth > 0 || v.m_endWidth > 0)
            return false;
    return true;
}

// ---- scan record

CDXFScanFile::Range::Range() : minX(DBL_MAX), maxX(-DBL_MAX), minY(DBL_MAX), maxY(-DBL_MAX) {}

// The range starts inverted, with the minimum at DBL_MAX and the maximum at -DBL_MAX, so the first
// value sets both ends: 5 gives 5 to 5. While minX is above maxX, no value has been added.
void CDXFScanFile::Range::AddX(double x)
{
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
}

void CDXFScanFile::Range::AddY(double y)
{
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
}

CDXFScanFile::CDXFScanFile() = default;

// Each step detaches the next node before the old head is destroyed, so a node dies with no
// successor attached. Unlike CDXFReader, this class closes its stream itself.
CDXFScanFile::~CDXFScanFile()
{
    // The chain goes node by node: a long one would recurse through the destructors.
    while (m_firstLayer)
        m_firstLayer = std::move(m_firstLayer->next);
    if (m_file)
        std::fclose(m_file);
}

// Appends at the tail, so the chain keeps the order of the calls and no walk is needed. The colour
// loses its sign as in ReadLayer.
void CDXFScanFile::AddLayer(const std::string& name, int colour)
{
    auto node = std::make_unique<LayerNode>();
    node->name = name;
    node->colour = colour == INT32_MIN ? INT32_MAX : std::abs(colour);
    // Taken before the move, which leaves node empty. The chain owns the nodes through next;
    // m_lastLayer only points at the newest one.
    LayerNode* raw = node.get();
    if (m_lastLayer)
        m_lastLayer->next = std::move(node);
    else
        m_firstLayer = std::move(node);
    m_lastLayer = raw;
    ++m_layerCount;
}
