/*
 * Turns the bytes of a DPF file into items and apertures of a layer in two passes. The scan splits
 * the bytes into records and collects definitions and items per block level, with item coordinates
 * in inches and missing ones carried over from earlier records. The translation then walks that
 * tree from the top, keeps one transform per nesting depth in shared state, and adds flashes,
 * draws, arcs and polygons to the target layer. Blocks become custom apertures or are expanded in
 * place. Read runs the passes in this order and catches the exceptions by which either can end the
 * import.
 */
#include "io/dpf/read/DpfImport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomFromLayer.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "model/UndoRecorder.h"
#include "geom/Polygon.h"
#include "fab/PolygonNesting.h"
#include "layers/Layer.h"
#include "layers/LayerShapes.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "platform/RegularFile.h"
#include "platform/UiPort.h"
#include "model/PolyItem.h"
#include "model/Text.h"

namespace {

constexpr double kDpfPi = 3.14159265358979323846;
// Items of one file beyond this end the read: the scan would otherwise hold the whole of a huge
// or endless file in memory.
constexpr std::int64_t kDpfMaxItems = 50000000;
// Units codes as ToInches reads them: 4 is millimetres, 5 is inches, and other codes, such as this
// default, are thousandths of an inch.
constexpr int kDpfDefaultUnits = 6;

// Ends the import from any depth of the scan or translation. The guards on the way restore the
// depth and the list of flashed blocks, and the handler in Read logs the text and shows it with
// this title and icon.
[[noreturn]] void DpfStop(const std::string& text)
{
    throw CCommandAbortException(text.c_str(), "Warning", MsgOk | MsgIconWarning, LOG_ERROR);
}

int DpfKindOfLetter(int c)
{
    switch (std::toupper(c)) {
    case 'U': return kDpfUnits;
    case 'P': return kDpfIgnoredP;
    case 'F': return kDpfFlash;
    case 'M': return kDpfMove;
    case 'D': return kDpfDraw;
    case 'C': return kDpfArc;
    case 'I': return kDpfIgnoredI;
    case 'N': return kDpfName;
    case 'A': return kDpfAperture;
    case 'S': return kDpfIgnoredS;
    case 'X': return kDpfIgnoredX;
    case 'Y': return kDpfIgnoredY;
    case 'G': return kDpfIgnoredG;
    case 'V': return kDpfVectorGroup;
    default: return 0;
    }
}

bool DpfLetter(int c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Halves away from zero, clamped to the int range.
int DpfRound(double v)
{
    // Written as a negated comparison so that NaN, which fails every comparison, ends here and
    // does not reach lround.
    if (!(v > -2.0e9))
        return -2000000000;
    if (!(v < 2.0e9))
        return 2000000000;
    return static_cast<int>(std::lround(v));
}

// There are 2,540,000 database units to the inch, so one unit is 10 nanometres: 0.05 inch becomes
// 127000. With the clamp in DpfRound, coordinates reach about 787 inches either way.
int DpfDb(double inches) { return DpfRound(inches * 2540000.0); }

// Reads the number at the front of the text and ignores what follows, so 0.05:0.08 gives 0.05.
// Missing digits, infinity and NaN give 0.
double DpfNumber(const std::string& s, std::size_t from = 0)
{
    if (from >= s.size())
        return 0;
    const double v = std::strtod(s.c_str() + from, nullptr);
    return std::isfinite(v) ? v : 0;
}

int DpfLeadingInt(const std::string& s)
{
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(v, -2000000000LL, 2000000000LL));
}

}  // namespace

// --- the record reader

int CDpfRecordReader::PeekPrintable(std::size_t from) const
{
    for (std::size_t i = from; i < m_buf.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(m_buf[i]);
        if (c >= 0x20 && c < 0x7F)
            return c;
    }
    return -1;
}

// Returns the next record's kind, or kDpfEnd when none is left. A record starts at a letter with a
// known kind or at a parenthesis, and text gathers what comes after it. Where the character that
// ends a record belongs to the next one, m_pos stays on it.
int CDpfRecordReader::Next(std::string& text, int& number, bool& hasDefinition)
{
    text.clear();
    number = 0;
    hasDefinition = false;
    int kind = 0;
    // cls is 18 after a letter or punctuation mark and 19 after a digit or at the start of a
    // record. A letter met while it is 19 opens the next record: in F1.5,2D3,4 the D after the 2
    // ends the flash.
    int cls = 19;
    bool inQuotes = false, skipEol = false, inAttr = false;
    int vCount = -1;
    const auto store = [&](char c) {
        if (text.size() >= kDpfMaxRecord)
            DpfStop("DPF record longer than " + std::to_string(kDpfMaxRecord) + " characters near byte " +
                    std::to_string(m_pos) + ".");
        text.push_back(c);
    };
    while (m_pos < m_buf.size()) {
        const unsigned char c = static_cast<unsigned char>(m_buf[m_pos]);
        // These bytes are dropped before the other tests, so they neither end a record nor enter
        // its text, even within quotes.
        if ((c >= 0x80 && c <= 0xFE) || ((c < 0x20 || c == 0x7F) && c != '\n' && c != '\r')) {
            ++m_pos;
            continue;
        }
        // A group's record ends with its second opening parenthesis: its contents are the
        // records that follow, up to its closing parentheses with the options after them.
        if (kind == kDpfVectorGroup) {
            if (c == '\n' || c == '\r') {
                // A group that never opens ends with its line.
                const int n = PeekPrintable(m_pos + 1);
                if (DpfLetter(n))
                    break;
                ++m_pos;
                continue;
            }
            // The group's text keeps its parentheses, 1.5,2(( for V1.5,2((, and OpenGroup strips
            // them. Reading stops at the second, so the contents are left for the next calls.
            store(static_cast<char>(c));
            ++m_pos;
            if (c == '(' && ++vCount == 2)
                break;
            continue;
        }
        if (skipEol) {
            if (c == '\n' || c == '\r')
                skipEol = false;
            ++m_pos;
            continue;
        }
        if (c == '"') {
            if (kind) {
                store('"');
                inQuotes = !inQuotes;
            }
            ++m_pos;
            continue;
        }
        if (inQuotes) {
            store(static_cast<char>(c));
            ++m_pos;
            continue;
        }
        // A semicolon ends a record but stays unread. The next call meets it with no record begun
        // and skips the rest of that line as a comment.
        if (c == ';') {
            if (kind)
                break;
            skipEol = true;
            ++m_pos;
            continue;
        }
        bool plainParens = true;
        // In an aperture definition whose shape starts with T, such as A5=T,("R1"),0.1,
        // parentheses enclose a string and open no block.
        if (kind == kDpfAperture) {
            const std::size_t eq = text.find('=');
            plainParens = !(eq != std::string::npos && eq < 20 && eq + 1 < text.size() &&
                            std::toupper(static_cast<unsigned char>(text[eq + 1])) == 'T');
        }
        bool ordinary = false;
        if (c == '(' && plainParens) {
            const std::size_t attr = text.find("ATTR=");
            // Parentheses after ATTR= near the start of the text belong to the attribute and are
            // kept as ordinary characters. Until the closing one, a line end or a letter after a
            // digit does not end the record.
            if (attr != std::string::npos && attr < 80) {
                inAttr = true;
                ordinary = true;
            } else if (!kind) {
                // An opening parenthesis is a whole record by itself. If another record is under
                // way, that one is returned first, so A5=B( gives the definition and then the
                // level.
                m_recordStart = m_pos++;
                return kDpfOpenLevel;
            } else {
                break;
            }
        } else if (c == ')' && plainParens) {
            if (inAttr) {
                inAttr = false;
                ordinary = true;
            } else if (kind) {
                break;
            } else {
                m_recordStart = m_pos++;
                // The closing parenthesis starts a record that goes on collecting, because options
                // may follow it, as in ),R=90. A second closing parenthesis ends the first one's
                // record.
                kind = kDpfCloseLevel;
                cls = 19;
                continue;
            }
        }
        if (!kind) {
            kind = DpfKindOfLetter(c);
            if (kind)
                m_recordStart = m_pos;
            ++m_pos;
            if (kind == kDpfVectorGroup)
                vCount = 0;
            cls = 19;
            continue;
        }
        if (!ordinary) {
            if (c == '\n' || c == '\r') {
                const int n = PeekPrintable(m_pos + 1);
                // A record may run over a line end: it stops when the next printable character is
                // a letter or a space, and goes on when that is a digit or a mark, as with a point
                // broken after its comma.
                if (!inAttr && (DpfLetter(n) || n == ' '))
                    break;
                ++m_pos;
                continue;
            }
            if (c == ' ') {
                const int n = PeekPrintable(m_pos + 1);
                if (n == ' ' || n == ',') {
                    ++m_pos;
                    continue;
                }
                break;
            }
            const bool letter = DpfLetter(c);
            if (cls == 19 && letter && !inAttr)
                break;
            // A trailing comma before a letter is no empty coordinate: in D1,2,F3,4 the comma is
            // taken off and the F starts a flash. For an arc a C stays, because it begins the CW
            // that sets the direction.
            if (cls == 18 && letter && !text.empty() && text.back() == ',' &&
                (kind == kDpfFlash || kind == kDpfMove || kind == kDpfDraw || kind == kDpfArc) &&
                !(kind == kDpfArc && std::toupper(c) == 'C')) {
                text.pop_back();
                break;
            }
        }
        store(static_cast<char>(c));
        cls = (DpfLetter(c) || std::ispunct(c)) ? 18 : 19;
        ++m_pos;
    }
    if (kind == kDpfVectorGroup) {
        number = vCount == 2 ? 1 : 0;
        return kind;
    }
    if (!kind)
        return kDpfEnd;
    // The number must be read before the text is cut at the equals sign: A12=C,0.05 gives number
    // 12, text C,0.05 and hasDefinition true, while a bare A12 just selects the aperture.
    if (kind == kDpfAperture || kind == kDpfIgnoredP)
        number = DpfLeadingInt(text);
    // A closing parenthesis keeps its whole text, because its options hold equals signs of their
    // own.
    if (kind != kDpfCloseLevel) {
        const std::size_t eq = text.find('=');
        if (eq != std::string::npos) {
            text.erase(0, eq + 1);
            hasDefinition = true;
        }
    }
    // Aperture text keeps its case for the strings within it; DpfSplitFields raises the rest to
    // capitals later.
    if (kind != kDpfAperture)
        for (char& ch : text)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return kind;
}

int CDpfRecordReader::RecordLine()
{
    // Records come in file order: the count goes on from where it stopped.
    const std::size_t to = std::min(m_recordStart, m_buf.size());
    for (; m_counted < to; ++m_counted) {
        const char c = m_buf[m_counted];
        // A carriage return followed by a line feed counts once, at the line feed. m_counted does
        // not go back, so the bytes are walked once however many records ask for their line.
        if (c == '\n' || (c == '\r' && (m_counted + 1 >= m_buf.size() || m_buf[m_counted + 1] != '\n')))
            ++m_line;
    }
    return m_line;
}

// --- the scan pass

CDpfImport::CDpfImport(CLayerTable& design, CLayer& layer, const DpfSettings& settings)
    : m_design(design), m_layer(layer), m_settings(settings)
{
    // Stands in for items that have no aperture, whose number is -1 too. As a contour it makes
    // their draws and arcs the edges of polygons; the size of 100 units is one micron.
    m_default.number = -1;
    m_default.shape = kDpfContour;
    m_default.size1 = m_default.size2 = 100;
}

CDpfImport::~CDpfImport() = default;

double CDpfImport::ToInches(double v, int units) const
{
    if (units == 4)
        return v / 25.4;
    if (units == 5)
        return v;
    return v / 1000.0;
}

// A coordinate that is left out keeps the caller's value: "1.5," changes x alone, ",2" changes y
// alone, and an empty text changes nothing. Units come from the innermost level.
void CDpfImport::ParsePoint(const std::string& text, double& x, double& y) const
{
    if (text.empty() || text == ",")
        return;
    const int units = m_levels.back().units;
    const std::size_t comma = text.find(',');
    if (comma != 0) {
        const std::string xs = text.substr(0, std::min<std::size_t>(comma, 79));
        x = ToInches(DpfNumber(xs), units);
    }
    if (comma != std::string::npos && comma + 1 < text.size())
        y = ToInches(DpfNumber(text, comma + 1), units);
}

namespace {

// Splits at commas outside quotes. The quotes stay in the fields, and letters outside them become
// capitals so that shapes and options can be compared directly. After 1000 fields the rest of the
// text is dropped.
std::vector<std::string> DpfSplitFields(const std::string& text)
{
    std::vector<std::string> fields;
    if (text.empty())
        return fields;
    std::string cur;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            cur.push_back(c);
        } else if (c == ',' && !quoted) {
            if (fields.size() >= 999)
                break;
            fields.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(quoted ? c : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
    }
    fields.push_back(cur);
    return fields;
}

// Tells shapes apart by their first letters: BO is a box and other B words are blocks; COM is
// complex, other CO words are contours and other C words circles. Unknown words count as circles.
int DpfShapeOf(const std::string& w)
{
    const auto at = [&](std::size_t i) { return i < w.size() ? w[i] : '\0'; };
    switch (at(0)) {
    case 'B': return at(1) == 'O' ? kDpfBox : kDpfBlock;
    case 'C':
        if (at(1) == 'O')
            return at(2) == 'M' ? kDpfComplex : kDpfContour;
        return kDpfCircle;
    case 'D': return kDpfDonut;
    case 'R': return kDpfRectangle;
    case 'S': return kDpfSquare;
    case 'T': return at(1) == 'H' ? kDpfThermal : kDpfText;
    default: return kDpfCircle;
    }
}

// Compares what a definition draws and leaves out its numbers and line. Text, complex and block
// shapes never compare equal, since their strings and contents are not compared here, so a
// repeated one becomes a variant.
bool DpfSameDefinition(const DpfDefinition& a, const DpfDefinition& b)
{
    const auto open = [](int s) { return s == kDpfText || s == kDpfComplex || s == kDpfBlock; };
    return !open(a.shape) && !open(b.shape) && a.shape == b.shape && a.size1 == b.size1 && a.size2 == b.size2 &&
        a.mirror == b.mirror && a.rotation == b.rotation && a.scale == b.scale && a.reverse == b.reverse &&
        a.corner == b.corner && a.corner1 == b.corner1 && a.corner2 == b.corner2 && a.stroke == b.stroke &&
        a.textWidth == b.textWidth && a.textHeight == b.textHeight && a.squareDonut == b.squareDonut &&
        a.thermalCorner1 == b.thermalCorner1 && a.thermalCorner2 == b.thermalCorner2 && a.gap == b.gap &&
        a.spokes == b.spokes && a.spokeAngle == b.spokeAngle && a.style == b.style;
}

}  // namespace

// Reads options into d, starting at field index from. M=XY sets both mirror bits. RE reverses the
// aperture, another R with an equals sign is a rotation in degrees, ST is a stroke width in the
// given units and another S a plain scale factor.
void CDpfImport::ParseOptions(const std::vector<std::string>& fields, std::size_t from, DpfDefinition& d, int units)
{
    for (std::size_t i = from; i < fields.size(); ++i) {
        const std::string& f = fields[i];
        if (f.empty())
            continue;
        const std::size_t eq = f.find('=');
        if (f[0] == 'M' && eq != std::string::npos) {
            if (f.find('X', eq) != std::string::npos)
                d.mirror |= kDpfMirrorX;
            if (f.find('Y', eq) != std::string::npos)
                d.mirror |= kDpfMirrorY;
        } else if (f[0] == 'R') {
            if (f.size() > 1 && f[1] == 'E')
                d.reverse = 1;
            else if (eq != std::string::npos)
                d.rotation = DpfNumber(f, eq + 1);
        } else if (f[0] == 'S' && eq != std::string::npos) {
            if (f.size() > 1 && f[1] == 'T')
                d.stroke = ToInches(DpfNumber(f, eq + 1), units);
            else
                d.scale = DpfNumber(f, eq + 1);
        }
    }
}

// Definitions that share a file number form a chain: variant is the index of the next one in the
// same vector, negative at the end. The result is the index of the newest, or -1 for an unknown
// number. The hop count bounds the walk.
int CDpfImport::LastVariant(const DpfLevelData& data, int number) const
{
    for (std::size_t i = 0; i < data.definitions.size(); ++i)
        if (data.definitions[i].number == number) {
            int at = static_cast<int>(i);
            for (int hops = 0; data.definitions[static_cast<std::size_t>(at)].variant >= 0 &&
                 hops < static_cast<int>(data.definitions.size());
                 ++hops)
                at = data.definitions[static_cast<std::size_t>(at)].variant;
            return at;
        }
    return -1;
}

// A definition without a shape is read in full. When the shape is already set, as for a block at
// its closing parenthesis, the fields count as options alone.
void CDpfImport::ParseDefinition(DpfDefinition& d, const std::string& text, int units)
{
    const std::vector<std::string> f = DpfSplitFields(text);
    if (f.empty()) {
        if (!d.shape)
            d.shape = kDpfCircle;
        return;
    }
    if (d.shape) {
        ParseOptions(f, 0, d, units);
        return;
    }
    // Sizes are kept in whole database units, whereas corners, gaps, strokes and text sizes stay
    // in inches. A missing field gives 0.
    const auto size = [&](std::size_t i) { return i < f.size() ? DpfDb(ToInches(DpfNumber(f[i]), units)) : 0; };
    d.shape = DpfShapeOf(f[0]);
    std::size_t options = f.size();
    switch (d.shape) {
    case kDpfCircle:
    case kDpfSquare:
        d.size1 = d.size2 = size(1);
        options = 2;
        break;
    case kDpfRectangle:
    case kDpfDonut:
    case kDpfBox:
        d.size1 = size(1);
        if (f.size() < 3) {
            options = f.size();
            break;
        }
        d.size2 = size(2);
        options = 3;
        if (d.shape == kDpfDonut && f.size() > 3 && !f[3].empty() && f[3][0] == 'S')
            d.squareDonut = 1;
        // For a box, a fourth field that starts with one of these letters describes the corners
        // and is not read as an option: R=0.01 there is a corner radius, not a rotation.
        if (d.shape == kDpfBox && f.size() > 3 && !f[3].empty() && std::strchr("ACRS", f[3][0])) {
            const std::string& c = f[3];
            d.corner = c[0] == 'A' ? 42 : c[0] == 'C' ? 43 : c[0] == 'R' ? 44 : 45;
            const std::size_t eq = c.find('=');
            if (eq != std::string::npos) {
                d.corner1 = ToInches(DpfNumber(c, eq + 1), units);
                const std::size_t colon = c.find(':', eq);
                d.corner2 = colon != std::string::npos ? ToInches(DpfNumber(c, colon + 1), units) : d.corner1;
                // Unequal corner sizes both take the larger value: 0.1:0.2 becomes 0.2 for both.
                if (d.corner1 != d.corner2)
                    d.corner1 = d.corner2 = std::max(d.corner1, d.corner2);
            }
            options = 4;
        }
        break;
    case kDpfText: {
        std::size_t i = 1;
        // The string is the first field that starts with a parenthesis. That sign and a quote
        // right after it are cut, then everything from the last quote on, so ("R1,2") gives R1,2.
        for (; i < f.size(); ++i)
            if (!f[i].empty() && f[i][0] == '(') {
                std::string t = f[i].substr(1);
                if (!t.empty() && t[0] == '"')
                    t.erase(0, 1);
                const std::size_t q = t.rfind('"');
                if (q != std::string::npos)
                    t.erase(q);
                d.text = t;
                ++i;
                break;
            }
        for (; i < f.size(); ++i)
            if (!f[i].empty() && (std::isdigit(static_cast<unsigned char>(f[i][0])) || f[i][0] == ':' ||
                                  f[i][0] == '.')) {
                const double h = DpfNumber(f[i]);
                // A size is written height:width. Without a usable height it is 0.1 inch, and
                // without a width that is 0.8421 of the height, so 0.2 in an inch file gives a
                // width of 0.16842.
                d.textHeight = h <= 0 ? 0.1 : ToInches(h, units);
                const std::size_t colon = f[i].find(':');
                const double w = colon != std::string::npos ? DpfNumber(f[i], colon + 1) : 0;
                d.textWidth = w <= 0 ? d.textHeight * 0.8421 : ToInches(w, units);
                options = i + 1;
                break;
            }
        break;
    }
    case kDpfContour:
        d.size1 = d.size2 = 100;
        options = 1;
        break;
    case kDpfComplex:
    case kDpfBlock:
        options = 1;
        for (std::size_t i = 1; i < f.size(); ++i)
            if (!f[i].empty() && f[i][0] == 'A' && f[i].size() > 1 && std::isdigit(static_cast<unsigned char>(f[i][1]))) {
                const int n = DpfLeadingInt(f[i].substr(1));
                // The reference goes to the newest variant known at this point, so a later
                // redefinition of that aperture does not change this block.
                const int at = LastVariant(*m_levels.back().data, n);
                if (at < 0)
                    AddLogLine("DPF: block refers to undefined aperture " + std::to_string(n) + ".", LOG_WARNING);
                else
                    d.reference = m_levels.back().data->definitions[static_cast<std::size_t>(at)].number;
                options = i + 1;
                break;
            }
        if (f.size() == 1)
            options = 1;
        break;
    case kDpfThermal:
        d.thermalCorner1 = d.thermalCorner2 = d.style = 0;
        d.size1 = d.size2 = size(1);
        if (f.size() > 2)
            d.size2 = size(2);
        if (f.size() > 3)
            d.gap = ToInches(DpfNumber(f[3]), units);
        if (f.size() > 4)
            d.spokes = std::clamp(DpfLeadingInt(f[4]), 0, 360);
        if (f.size() > 5)
            d.spokeAngle = DpfNumber(f[5]);
        options = f.size();
        if (f.size() > 6) {
            const std::string& s = f[6];
            if (s.rfind("RR", 0) == 0)
                d.style = 1;
            else if (s.rfind("RS", 0) == 0)
                d.style = 0;
            else if (s.rfind("SR", 0) == 0)
                d.thermalCorner1 = d.thermalCorner2 = 1;
            else if (s.rfind("SS", 0) == 0) {
                d.thermalCorner1 = d.thermalCorner2 = 1;
                d.style = 2;
            }
            // Option reading goes back to the seventh field itself: a style code has no equals
            // sign and changes nothing there, while an option in its place, such as M=X, still
            // takes effect.
            options = 6;
        }
        break;
    default:
        break;
    }
    ParseOptions(f, options, d, units);
}

// Gives the index of an equal definition under the level's current aperture number, or adds d. New
// values for a known number do not overwrite the old definition, because stored items may refer to
// it; a variant with a number of its own joins the chain.
int CDpfImport::FindOrAddDefinition(Level& level, const DpfDefinition& d)
{
    std::vector<DpfDefinition>& defs = level.data->definitions;
    const int n = level.aperture;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].number != n)
            continue;
        int at = static_cast<int>(i);
        for (int hops = 0;; ++hops) {
            if (DpfSameDefinition(defs[static_cast<std::size_t>(at)], d))
                return at;
            const int next = defs[static_cast<std::size_t>(at)].variant;
            if (next < 0 || hops > static_cast<int>(defs.size()))
                break;
            at = next;
        }
        DpfDefinition copy = d;
        // Variants are numbered from 65535 upward, and fileNumber keeps the number written in the
        // file for messages. If A10 is first a 0.05 circle and then a 0.06 one, the second, as the
        // first variant made, becomes 65535.
        copy.number = m_nextVariant++;
        copy.fileNumber = n;
        copy.variant = -1;
        defs.push_back(std::move(copy));
        defs[static_cast<std::size_t>(at)].variant = static_cast<int>(defs.size()) - 1;
        // The level now points to the variant, so that the closing parenthesis of a block
        // redefined under an old number finds this definition and not the first one.
        level.aperture = defs.back().number;
        return static_cast<int>(defs.size()) - 1;
    }
    DpfDefinition copy = d;
    copy.number = n;
    copy.fileNumber = n;
    copy.variant = -1;
    defs.push_back(std::move(copy));
    return static_cast<int>(defs.size()) - 1;
}

namespace {

// x' = a x + b y + tx, y' = c x + d y + ty.
struct DpfAffine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    void Apply(double& x, double& y) const
    {
        const double nx = a * x + b * y + tx;
        y = c * x + d * y + ty;
        x = nx;
    }
};

// Scaled, mirrored, turned about the origin (exactly for quarter turns), then moved.
DpfAffine DpfGroupAffine(double scale, std::uint32_t mirror, double rotation, double x, double y)
{
    // The mirror acts before the turn. With scale 2, X mirror, 90 degrees and origin (1, 0), the
    // point (1, 0) goes to (-2, 0), then (0, -2), and ends at (1, -2).
    const double sx = (mirror & kDpfMirrorX) ? -scale : scale, sy = (mirror & kDpfMirrorY) ? -scale : scale;
    double cs = 1, sn = 0;
    if (rotation != 0) {
        const double r = std::fmod(rotation, 360.0);
        // Quarter turns use exact values: the computed cosine of 90 degrees is not quite 0 and
        // would tilt straight lines slightly.
        if (r == 90 || r == -270)
            cs = 0, sn = 1;
        else if (r == 180 || r == -180)
            cs = -1, sn = 0;
        else if (r == 270 || r == -90)
            cs = 0, sn = -1;
        else if (r != 0) {
            const double t = r * kDpfPi / 180.0;
            cs = std::cos(t), sn = std::sin(t);
        }
    }
    DpfAffine m;
    m.a = cs * sx, m.b = -sn * sy, m.c = sn * sx, m.d = cs * sy, m.tx = x, m.ty = y;
    return m;
}

// outer after inner.
DpfAffine DpfCompose(const DpfAffine& outer, const DpfAffine& inner)
{
    DpfAffine m;
    m.a = outer.a * inner.a + outer.b * inner.c;
    m.b = outer.a * inner.b + outer.b * inner.d;
    m.c = outer.c * inner.a + outer.d * inner.c;
    m.d = outer.c * inner.b + outer.d * inner.d;
    m.tx = outer.a * inner.tx + outer.b * inner.ty + outer.tx;
    m.ty = outer.c * inner.tx + outer.d * inner.ty + outer.ty;
    return m;
}

}  // namespace

// Notes where the group's items begin and which group encloses it; the items keep untransformed
// coordinates until the outermost group closes. Without coordinates of its own the group sits at
// the current point. The nesting limit counts open groups over all levels together.
void CDpfImport::OpenGroup(Level& l, std::string text)
{
    if (m_openGroups >= kDpfMaxLevels)
        DpfStop("DPF vector groups nested deeper than " + std::to_string(kDpfMaxLevels) + " levels.");
    VectorGroup g;
    g.x = l.qx;
    g.y = l.qy;
    while (!text.empty() && text.back() == '(')
        text.pop_back();
    ParsePoint(text, g.x, g.y);
    g.first = l.data->items.size();
    g.parent = l.open.empty() ? -1 : l.open.back();
    l.groups.push_back(g);
    l.open.push_back(static_cast<int>(l.groups.size()) - 1);
    ++m_openGroups;
}

void CDpfImport::CloseGroup(Level& l, const std::string& text)
{
    VectorGroup& g = l.groups[static_cast<std::size_t>(l.open.back())];
    // Opened with two parentheses, closed with two: the options follow the second.
    if (++g.closings < 2)
        return;
    for (const std::string& f : DpfSplitFields(text)) {
        const std::size_t eq = f.find('=');
        if (f.empty() || eq == std::string::npos)
            continue;
        if (f[0] == 'R')
            g.rotation = DpfNumber(f, eq + 1);
        else if (f[0] == 'S')
            g.scale = DpfNumber(f, eq + 1);
        else if (f[0] == 'M') {
            if (f.find('X', eq) != std::string::npos)
                g.mirror |= kDpfMirrorX;
            if (f.find('Y', eq) != std::string::npos)
                g.mirror |= kDpfMirrorY;
        }
    }
    if (!(g.scale > 0)) {
        AddLogLine("DPF: vector group scale must be positive.", LOG_WARNING);
        g.scale = 1.0;
    }
    g.applies = true;
    g.last = l.data->items.size();
    // The current point returns to the group's origin, so a draw after the group starts there and
    // not at the last point inside.
    l.qx = g.x;
    l.qy = g.y;
    l.open.pop_back();
    --m_openGroups;
    // Transforms wait for the outermost group, because its options come after the inner groups in
    // the file and are unknown until then.
    if (l.open.empty())
        ApplyGroups(l);
}

void CDpfImport::ApplyGroups(Level& l)
{
    std::vector<VectorGroup>& groups = l.groups;
    if (groups.empty())
        return;
    std::vector<DpfAffine> placed(groups.size());
    // Groups are listed in the order they opened, so a parent's placement is ready before its
    // children need it.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const VectorGroup& g = groups[i];
        const DpfAffine own = g.applies ? DpfGroupAffine(g.scale, g.mirror, g.rotation, g.x, g.y) : DpfAffine{};
        placed[i] = g.parent < 0 ? own : DpfCompose(placed[static_cast<std::size_t>(g.parent)], own);
    }
    // Each item takes the transform of the innermost group that holds it: the last one opened
    // before it, or the nearest of that one's enclosing groups that still held it.
    std::vector<DpfItem>& items = l.data->items;
    std::size_t next = 1;
    int inner = 0;
    for (std::size_t i = groups[0].first; i < groups[0].last && i < items.size(); ++i) {
        // With an outer group over items 0 to 4 and an inner one over 2 and 3, item 2 switches
        // inner to 1 and item 4 falls back to the parent, 0. The walk cannot pass group 0, since
        // the loop ends with its last item.
        while (next < groups.size() && groups[next].first <= i)
            inner = static_cast<int>(next++);
        while (groups[static_cast<std::size_t>(inner)].last <= i)
            inner = groups[static_cast<std::size_t>(inner)].parent;
        DpfItem& item = items[i];
        if (item.kind != 10 && item.kind != 11)
            continue;  // flashes and contour ends stay where they are
        const DpfAffine& m = placed[static_cast<std::size_t>(inner)];
        m.Apply(item.x1, item.y1);
        m.Apply(item.x2, item.y2);
        if (item.kind == 11)
            m.Apply(item.x3, item.y3);
    }
    groups.clear();
}

// Closed groups inside an unclosed one still get their own transform here; the unclosed one ends
// at the last item and moves nothing.
void CDpfImport::EndOpenGroups()
{
    int unclosed = 0;
    for (Level& l : m_levels) {
        if (l.open.empty())
            continue;
        unclosed += static_cast<int>(l.open.size());
        for (int at : l.open)
            l.groups[static_cast<std::size_t>(at)].last = l.data->items.size();
        l.open.clear();
        ApplyGroups(l);
    }
    m_openGroups = 0;
    if (unclosed > 0)
        AddLogLine("DPF: " + std::to_string(unclosed) +
                       " vector group(s) not closed at the end of the file; their draws and arcs are not moved.",
                   LOG_WARNING);
}

// Adds an item to the innermost level with that level's current aperture and name. Kinds are 8 for
// a flash, 10 for a draw, 11 for an arc and 0 for the end of a contour. For draws and arcs the
// first point is the end and the second the start; an arc's third is its centre.
void CDpfImport::Store(int kind, double x1, double y1, double x2, double y2, double x3, double y3, bool cw)
{
    if (m_itemCount >= kDpfMaxItems)
        DpfStop("More than " + std::to_string(kDpfMaxItems) + " DPF items.");
    Level& l = m_levels.back();
    DpfItem item;
    item.kind = kind;
    item.clockwise = cw;
    item.aperture = l.current >= 0 ? l.data->definitions[static_cast<std::size_t>(l.current)].number : -1;
    item.line = m_recordLine;
    item.name = l.name;
    item.x1 = x1;
    item.y1 = y1;
    item.x2 = x2;
    item.y2 = y2;
    item.x3 = x3;
    item.y3 = y3;
    l.data->items.push_back(std::move(item));
    ++m_itemCount;
}

// Applies one record to the innermost level. px, py hold the last coordinates given and qx, qy the
// point where the next draw starts; flashes, moves, draws and arcs leave both equal.
void CDpfImport::Record(int kind, std::string& text, int number, bool hasDefinition)
{
    Level& l = m_levels.back();
    switch (kind) {
    case kDpfOpenLevel: {
        if (m_levels.size() >= static_cast<std::size_t>(kDpfMaxLevels))
            DpfStop("DPF blocks nested deeper than " + std::to_string(kDpfMaxLevels) + " levels.");
        auto data = std::make_shared<DpfLevelData>();
        DpfDefinition* current = l.current >= 0 ? &l.data->definitions[static_cast<std::size_t>(l.current)] : &m_scratch;
        // A block starts with a copy of the definitions around it, while a complex starts with
        // none. The copy is made before the contents are attached, so the block's own entry inside
        // it does not hold these contents and the shared pointers form no ring.
        if (current->shape != kDpfComplex)
            data->definitions = l.data->definitions;
        current->block = data;
        Level child;
        child.units = l.units;
        child.data = data;
        m_levels.push_back(std::move(child));
        m_scratch = {};
        m_scratch.number = -1;
        break;
    }
    case kDpfCloseLevel: {
        // An open vector group takes the parenthesis first; the block's own is reached once its
        // groups are closed.
        if (!l.open.empty()) {
            CloseGroup(l, text);
            break;
        }
        if (m_levels.size() <= 1)
            DpfStop("Closing parenthesis without an open DPF block.");
        // Copied before the pop, which destroys the level that l refers to. With unitsGlobal set,
        // a units record inside a block stays in force after it.
        const int units = l.units;
        m_levels.pop_back();
        Level& outer = m_levels.back();
        if (m_settings.unitsGlobal)
            outer.units = units;
        // The block just closed becomes the current aperture again, so options after the
        // parenthesis go to its definition and the flashes that follow place it.
        outer.current = -1;
        for (std::size_t i = 0; i < outer.data->definitions.size(); ++i)
            if (outer.data->definitions[i].number == outer.aperture) {
                outer.current = static_cast<int>(i);
                break;
            }
        ParseDefinition(outer.current >= 0 ? outer.data->definitions[static_cast<std::size_t>(outer.current)]
                                           : m_scratch,
                        text, outer.units);
        break;
    }
    case kDpfUnits:
        l.units = text.size() > 1 && text[1] == 'M' ? 4 : (!text.empty() && text[0] == 'I') ? 5 : 6;
        break;
    case kDpfFlash:
        ParsePoint(text, l.px, l.py);
        Store(8, l.px, l.py, 0, 0, 0, 0, false);
        l.qx = l.px;
        l.qy = l.py;
        break;
    case kDpfMove:
        ParsePoint(text, l.qx, l.qy);
        l.px = l.qx;
        l.py = l.qy;
        break;
    case kDpfDraw: {
        // px, py still hold the old point, so a missing coordinate repeats it: after a move to 1,1
        // the record D2 draws from (1, 1) to (2, 1).
        ParsePoint(text, l.px, l.py);
        Store(10, l.px, l.py, l.qx, l.qy, 0, 0, false);
        l.qx = l.px;
        l.qy = l.py;
        break;
    }
    case kDpfArc: {
        // The fields are the end point and then the centre. An empty field, or CW in its place,
        // keeps the last value, and the centre is remembered from arc to arc.
        double* v[4] = {&l.px, &l.py, &l.cx, &l.cy};
        std::size_t from = 0;
        for (int i = 0; i < 4 && from <= text.size(); ++i) {
            std::size_t comma = text.find(',', from);
            if (comma == std::string::npos)
                comma = text.size();
            const std::string field = text.substr(from, comma - from);
            if (!field.empty() && field != "CW")
                *v[i] = ToInches(DpfNumber(field), l.units);
            from = comma + 1;
        }
        const bool cw = text.find(",CW") != std::string::npos;
        Store(11, l.px, l.py, l.qx, l.qy, l.cx, l.cy, cw);
        l.qx = l.px;
        l.qy = l.py;
        break;
    }
    case kDpfName:
        l.name = text;
        break;
    case kDpfAperture: {
        l.aperture = number;
        if (hasDefinition) {
            DpfDefinition d;
            d.line = m_recordLine;
            ParseDefinition(d, text, l.units);
            const int at = FindOrAddDefinition(l, d);
            // Defining the contour aperture again while it is current marks the end of the contour
            // being drawn. A change to another aperture needs no mark, as TranslateLevel sees it
            // by itself.
            if (l.data->definitions[static_cast<std::size_t>(at)].shape == kDpfContour && at == l.current)
                Store(0, l.px, l.py, 0, 0, 0, 0, false);
            l.current = at;
        } else {
            int at = LastVariant(*l.data, number);
            // An unknown number gets a zero-size circle defined under it, so the warning comes
            // once for it in this level and its items have an aperture to refer to.
            if (at < 0) {
                AddLogLine("Aperture " + std::to_string(number) + " not defined, defaulting to round, zero size.",
                           LOG_WARNING);
                DpfDefinition d;
                ParseDefinition(d, "C,0.0", l.units);
                at = FindOrAddDefinition(l, d);
            }
            l.current = at;
        }
        break;
    }
    case kDpfVectorGroup:
        if (number != 1)
            AddLogLine("DPF: vector group without its parentheses ignored.", LOG_WARNING);
        else
            OpenGroup(l, text);
        break;
    default:
        break;
    }
}

// Builds the tree under m_top and adds nothing to the layer. Errors leave by exception, so
// reaching the end of the records gives true. Vector groups still open are ended first, or the
// closed groups inside them would stay unplaced.
bool CDpfImport::Scan(std::string bytes)
{
    m_levels.clear();
    m_top = std::make_shared<DpfLevelData>();
    Level top;
    top.units = kDpfDefaultUnits;
    top.data = m_top;
    m_levels.push_back(std::move(top));
    m_scratch = {};
    m_scratch.number = -1;
    m_openGroups = 0;
    m_flashing.clear();
    m_nextVariant = 65535;
    m_itemCount = 0;
    CDpfRecordReader reader(std::move(bytes));
    std::string text;
    int number = 0;
    bool hasDefinition = false;
    std::int64_t records = 0;
    for (;;) {
        const int kind = reader.Next(text, number, hasDefinition);
        if (kind < 1) {
            EndOpenGroups();
            return true;
        }
        if (++records % 256 == 0)
            CheckAbort();
        m_recordLine = reader.RecordLine();
        Record(kind, text, number, hasDefinition);
    }
}

// --- the translation pass

struct CDpfImport::Contour {
    Contour(CLayer* layer) : list(layer, 0) {}
    CDPFContourList list;
    // corners is the ring being drawn and is emptied when it closes; list gathers the closed
    // rings, which NestContours gets together when the contour ends.
    std::vector<CPolyCrn> corners;
    const DpfDefinition* definition = nullptr;
};

// Multiplies the scales of the levels from the top to depth. A scale of 0 is passed over so that
// it does not wipe out the rest: 2, 0 and 0.5 give 1.
double CDpfImport::TotalScale(int depth) const
{
    double s = 1.0;
    for (int i = 0; i <= depth; ++i)
        if (m_transforms[static_cast<std::size_t>(i)].scale != 0)
            s *= m_transforms[static_cast<std::size_t>(i)].scale;
    return s;
}

double CDpfImport::TotalRotation(int depth) const
{
    double r = 0;
    for (int i = 0; i <= depth; ++i)
        r += m_transforms[static_cast<std::size_t>(i)].rotation;
    return std::fmod(r, 360.0);
}

int CDpfImport::MirrorParity(int depth) const
{
    int n = 0;
    for (int i = 0; i <= depth; ++i)
        if (m_transforms[static_cast<std::size_t>(i)].mirror & kDpfMirrorX)
            ++n;
    return (n & 1) ? 0x40 : 0;
}

// Takes a point in inches from its own level out to the layer and gives it in database units, with
// the polarity in the last argument. The point (0.5, 0) in a block flashed at (1, 1) with scale 2
// and 90 degrees becomes (1, 0), then (2, 1), and turned about (1, 1) ends at (1, 2).
TPt<int> CDpfImport::Place(int depth, double x, double y, bool blockMode, int& polarity)
{
    int dark = m_layer.Polarity != 0 ? 1 : 0;
    for (int i = depth; i >= 0; --i) {
        const Transform& e = m_transforms[static_cast<std::size_t>(i)];
        // An item's coordinates are already in its own level's frame, so shift and scale come from
        // the enclosing levels, whose x, y is where the block was flashed.
        if (i < depth) {
            if (e.scale != 0) {
                x *= e.scale;
                y *= e.scale;
            }
            x += e.x;
            y += e.y;
        }
        if (e.mirror & kDpfMirrorX)
            x = 2 * e.x - x;
        if (e.mirror & kDpfMirrorY)
            y = 2 * e.y - y;
        if (e.rotation != 0) {
            const double a = e.rotation * kDpfPi / 180.0, c = std::cos(a), s = std::sin(a);
            const double dx = x - e.x, dy = y - e.y;
            if (dx != 0 || dy != 0) {
                x = e.x + dx * c - dy * s;
                y = e.y + dx * s + dy * c;
            }
        }
        // Two reversals cancel. In block mode those of enclosing levels are left out, because the
        // flash of the finished custom aperture brings them in.
        if (e.reverse && (!blockMode || i == depth))
            dark ^= 1;
    }
    polarity = dark ? 0 : static_cast<int>(IF_CLEAR);
    if (!dark)
        GetDesignEnv().ViewComposites = 1;
    return TPt<int>(DpfDb(x), DpfDb(y));
}

namespace {

// Gives the D-code of a matching aperture or adds one; -1 when the shape cannot be made. Sizes are
// in database units before scaling, and the rotation is in thousandths of a degree.
int DpfFindOrAdd(CApertureList& list, int shape, double size1, double size2, double scale, int rotation, int mirror)
{
    const int e = DpfRound(size1 * scale), f = DpfRound(size2 * scale);
    std::unique_ptr<CAperture> ap(list.CreateAperture(shape, std::max(e, 0), std::max(f, 0), ApTypeThruHole, 0));
    if (!ap)
        return -1;
    // A turn or mirror makes no difference to these shapes; leaving it out lets differently turned
    // flashes share a D-code.
    if (shape != ApShapeRound && shape != ApShapeDonut) {
        ap->SetRotation(rotation);
        ap->SetMirror(mirror != 0);
    }
    return list.FindOrAddAperture(*ap, true);
}

}  // namespace

int CDpfImport::DefinitionDCode(DpfDefinition& d, CApertureList& list, double scale, int rotation, int mirror)
{
    const int s1 = DpfRound(d.size1 * scale), s2 = DpfRound(d.size2 * scale);
    if (d.shape == kDpfDonut && d.squareDonut) {
        CApDonut ap(std::max(s1, 0), std::max(s2, 0), false, 0u, 0, ApTypeThruHole, rotation, mirror != 0);
        return list.FindOrAddAperture(ap, true);
    }
    if (d.shape == kDpfThermal) {
        // The ring is half the difference of the diameters: 254000 and 203200 give 25400, which is
        // 0.01 inch. An inner size above the outer gives a negative ring, held at 0 below.
        const int ring = DpfRound((s1 - s2) / 2.0);
        const std::uint32_t corners = (d.thermalCorner1 ? 1u : 0u) | (d.thermalCorner2 ? 2u : 0u);
        CApThermal ap(std::max(s1, 0), std::max(s1, 0), std::max(ring, 0), ApShapeRound, d.style, d.spokes,
                      DpfDb(d.gap * scale), DpfRound(d.spokeAngle * 1000), corners, 0, ApTypeThruHole, rotation,
                      mirror != 0);
        return list.FindOrAddAperture(ap, true);
    }
    int shape = ApShapeRound;
    double b = d.size1;
    switch (d.shape) {
    case kDpfSquare: shape = ApShapeSquare; b = d.size2; break;
    case kDpfRectangle: shape = ApShapeRectangle; b = d.size2; break;
    case kDpfDonut: shape = ApShapeDonut; b = d.size2; break;
    case kDpfCircle: b = d.size2; break;
    default: break;
    }
    return DpfFindOrAdd(list, shape, d.size1, b, scale, rotation, mirror);
}

int CDpfImport::PlacedDCode(DpfDefinition& d, CApertureList& list, int depth)
{
    return DefinitionDCode(d, list, TotalScale(depth), static_cast<int>(TotalRotation(depth) * 1000), MirrorParity(depth));
}

void CDpfImport::OutlineFlash(const std::vector<std::pair<double, double>>& outline, double ox, double oy, int depth,
                              bool blockMode, CLayer& target, CApertureList& list, const std::string& name)
{
    // Draws a flash as a polygon: the outline is relative to (ox, oy), and its corners go through
    // Place. They share one polarity, so the last one reported serves the polygon.
    auto poly = std::make_unique<CPolygon>();
    int polarity = 0;
    for (const auto& [x, y] : outline)
        poly->AddCrn(Place(depth, x + ox, y + oy, blockMode, polarity));
    if (poly->GetCount() < 3)
        return;
    poly->Close(false);
    CDbPoly item(std::move(poly));
    item.SetDCode(DpfFindOrAdd(list, ApShapeRound, 100, 100, 1, 0, 0));
    item.SetRaster(true);
    item.SetPolarityFrom(static_cast<std::uint32_t>(polarity));
    if (!name.empty())
        item.SetUserData(StringId(name));
    target.AddItem(&item, SLOT_INDEXED, &target == &m_layer, false);
}

void CDpfImport::FlashText(DpfDefinition& d, const DpfItem& item, int depth, bool blockMode, CLayer& target,
                           CApertureList& list)
{
    const double scale = TotalScale(depth);
    const int height = DpfDb(d.textHeight);
    const int dcode = DpfFindOrAdd(list, ApShapeRound, 0.08 * height, 0.08 * height, scale, 0, 0);
    if (dcode < 0 || d.text.empty() || height <= 0)
        return;
    CText text(&list);
    text.AddLine(d.text);
    text.SetHeight(height);
    text.SetTextWidth(DpfDb(d.textWidth));
    std::unique_ptr<CTextItems> strokes = StrokeTextToItems(text, TPt<int>(0, 0), dcode);
    if (!strokes || depth + 1 >= kDpfMaxLevels)
        return;
    // The strokes get a neutral level of their own below the flash, so that Place applies the
    // text's position, scale, mirror and turn as if the text were a block.
    Transform& t = m_transforms[static_cast<std::size_t>(depth + 1)];
    t = {};
    // In block mode Place looks at the reversal of the innermost level alone, so the text's is
    // repeated here; otherwise it is already counted one level up and a copy would cancel it.
    t.reverse = blockMode ? d.reverse : 0;
    for (const auto& it : strokes->Items()) {
        const auto* draw = dynamic_cast<const CDbDraw*>(it.get());
        if (!draw)
            continue;
        int polarity = 0;
        const TPt<int> a = Place(depth + 1, (draw->GetStart().x / 2540000.0) + 0, draw->GetStart().y / 2540000.0,
                                 blockMode, polarity);
        const TPt<int> b = Place(depth + 1, draw->GetEnd().x / 2540000.0, draw->GetEnd().y / 2540000.0, blockMode,
                                 polarity);
        (void)item;
        target.AddDraw(a, b, dcode, static_cast<std::uint32_t>(polarity), 0, 0, &target == &m_layer);
    }
}

namespace {

bool DpfIsFlatBlock(const DpfLevelData& contents)
{
    for (const DpfItem& item : contents.items) {
        if (item.kind != 8 || item.aperture < 0)
            continue;
        for (const DpfDefinition& d : contents.definitions)
            if (d.number == item.aperture) {
                if (d.shape == kDpfBlock || d.shape == kDpfComplex)
                    return false;
                break;
            }
    }
    return true;
}

}  // namespace

// A definition's own contents win; otherwise the reference is followed through the same level's
// definitions. Null means that there is nothing to place.
DpfLevelData* CDpfImport::BlockContents(DpfLevelData& data, const DpfDefinition& d, int hops)
{
    if (d.block)
        return d.block.get();
    if (!d.reference || hops > 64)
        return nullptr;
    for (DpfDefinition& r : data.definitions)
        if (r.number == d.reference && &r != &d)
            return BlockContents(data, r, hops + 1);
    return nullptr;
}

// Gives the block's width and height in inches for draws and arcs made with it, by translating its
// contents onto a scratch layer and taking the extents. The result is kept in size1 and size2.
// Missing contents, or contents that place further blocks, give false and zero sizes.
bool CDpfImport::MeasureBlock(DpfDefinition& d, DpfLevelData& data, double& w, double& h)
{
    if (d.size1 > 0 && d.size2 > 0) {
        w = d.size1 / 2540000.0;
        h = d.size2 / 2540000.0;
        return true;
    }
    w = h = 0;
    if (d.measured) {
        // A block measured flat in one direction keeps that size too.
        w = std::max(d.size1, 0) / 2540000.0;
        h = std::max(d.size2, 0) / 2540000.0;
        return d.size1 > 0 || d.size2 > 0;
    }
    // Set before the attempt, so that a block that cannot be measured is not tried again for each
    // draw.
    d.measured = true;
    DpfLevelData* contents = BlockContents(data, d);
    if (!contents || !DpfIsFlatBlock(*contents))
        return false;
    // Measured apart: the apertures the contents need stay out of the design's list.
    CApertureList scratchList;
    CLayerTable scratchTable(&scratchList);
    CLayer scratch(LF_TEMPORARY, &scratchTable, 0);
    if (!scratch.Init(false))
        throw CMallocException();
    TranslateLevel(*contents, "", true, scratch, scratchList);
    scratch.RecalcExtents();
    const TRct<int> e = scratch.GetExtents(true);
    if (e.IsEmpty())
        return false;
    // Extents at both ends of the coordinate range are wider than an int: the size is clamped as
    // coordinates are.
    const auto span = [](int from, int to) {
        return static_cast<int>(std::min<std::int64_t>(std::int64_t(to) - from, 2000000000));
    };
    d.size1 = span(e.x1, e.x2);
    d.size2 = span(e.y1, e.y2);
    w = d.size1 / 2540000.0;
    h = d.size2 / 2540000.0;
    return true;
}


// Places a block: true when it became a flash of a custom aperture, false when its contents were
// expanded in place. The caller must first set this level's entry in m_transforms to the item, as
// both ways place the contents through it.
bool CDpfImport::FlashBlock(DpfDefinition& d, DpfLevelData& data, const DpfItem& item, int depth, bool blockMode,
                            CLayer& target, CApertureList& list)
{
    const double scale = TotalScale(depth);
    const double rotation = TotalRotation(depth);
    const int parity = MirrorParity(depth);
    const bool undo = &target == &m_layer;
    const STRID name = item.name.empty() ? 0 : StringId(item.name);
    int polarity = 0;
    if (d.dcode >= 10) {
        for (const tagREALDCODE& r : d.realised)
            if (r.scale == scale && r.mirror == parity && r.rotation == rotation) {
                const TPt<int> at = Place(depth, item.x1, item.y1, blockMode, polarity);
                target.AddFlash(at, r.dcode, static_cast<std::uint32_t>(polarity), 0, name, undo);
                return true;
            }
        const tagREALDCODE* made = nullptr;
        // At the same scale, the custom made straight from the contents can serve turned or
        // mirrored. fromBlock keeps copies from being made of copies, and another scale needs a
        // new custom.
        for (const tagREALDCODE& r : d.realised)
            if (r.scale == scale && r.fromBlock)
                made = &r;
        if (made) {
            auto* custom = dynamic_cast<CApCustom*>(list.GetAperture(made->dcode));
            if (!custom)
                LogAssume("RdDpf", 3174);
            else if (!custom->GetCustomAp())
                LogAssume("RdDpf", 3176);
            else {
                // The same contents turned: a rotated (and maybe mirrored) copy of the custom made first.
                double turn = std::fmod(rotation - made->rotation, 360.0);
                // Brought into the range from 0 to 360: a custom made at 90 degrees and needed at
                // 0 gives -90, which becomes 270 and is passed on as 270000 thousandths.
                if (turn < 0)
                    turn += 360.0;
                auto copy = std::make_unique<CApCustom>(custom->GetDefinitionIndex(), custom->GetType(), &list,
                                                        static_cast<int>(turn * 1000), parity != made->mirror);
                copy->SetNegDrawMode(AP_DRAW_SCRATCH);
                const int dcode = list.AddAperture(copy.get());
                if (dcode >= 0) {
                    // Given up once the list has taken the copy; if adding fails, the pointer
                    // frees it and the block is built from its contents below.
                    copy.release();
                    const TPt<int> at = Place(depth, item.x1, item.y1, blockMode, polarity);
                    target.AddFlash(at, dcode, static_cast<std::uint32_t>(polarity), 0, name, undo);
                    d.realised.push_back({dcode, false, rotation, parity, scale});
                    d.dcode = dcode;
                    return true;
                }
            }
        }
    }
    DpfLevelData* contents = BlockContents(data, d);
    if (!contents)
        DpfStop(NoContentsReason(data, d, item.line));
    // NoContentsReason uses this list to tell a block placed inside itself from an empty one. The
    // guard takes the number off again even when an exception passes.
    m_flashing.push_back(d.number);
    struct Placed {
        std::vector<int>& flashing;
        ~Placed() { flashing.pop_back(); }
    } placed{m_flashing};
    if (m_settings.createCustoms && !blockMode && DpfIsFlatBlock(*contents) && FlashBlockAsCustom(d, *contents, item, depth, target, list))
        return true;
    TranslateLevel(*contents, "", blockMode, target, list);
    return false;
}

std::string CDpfImport::NoContentsReason(const DpfLevelData& data, const DpfDefinition& d, int line) const
{
    const auto named = [](const DpfDefinition& def) {
        const char* kind = def.shape == kDpfComplex ? "COMPLEX" : def.shape == kDpfBlock ? "block" : "aperture";
        return std::string(kind) + " A" + std::to_string(def.fileNumber ? def.fileNumber : def.number) + " (line " +
            std::to_string(def.line) + ")";
    };
    const std::string flashed = ", flashed at line " + std::to_string(line) + ".";
    // References only lead to definitions made before: the chain ends.
    std::vector<const DpfDefinition*> chain{&d};
    for (;;) {
        const DpfDefinition& at = *chain.back();
        if (!at.reference) {
            // The copy of a block inside its own parentheses has no contents: the block is not
            // closed when they are read.
            const bool placing = std::find(m_flashing.begin(), m_flashing.end(), at.number) != m_flashing.end();
            if (chain.size() == 1)
                return "DPF " + named(d) + (placing ? " is used inside its own contents" : " has no contents") +
                    flashed;
            return "DPF " + named(d) + " refers to " + named(at) +
                (placing ? " inside that block's own contents" : ", which has no contents") + flashed;
        }
        const DpfDefinition* next = nullptr;
        for (const DpfDefinition& r : data.definitions)
            if (r.number == at.reference && &r != &at) {
                next = &r;
                break;
            }
        if (!next)
            return "DPF " + named(d) + " refers to A" + std::to_string(at.reference) + ", which is not defined" +
                flashed;
        chain.push_back(next);
        if (chain.size() > 64)
            return "DPF " + named(d) + " refers through more than 64 definitions" + flashed;
    }
}

// Gathers the contents on a scratch layer, turns them into one custom aperture of the given list
// and flashes it. On false the caller expands the contents instead.
bool CDpfImport::FlashBlockAsCustom(DpfDefinition& d, DpfLevelData& contents, const DpfItem& item, int depth,
                                    CLayer& target, CApertureList& list)
{
    CApertureList scratchList;
    CLayerTable scratchTable(&scratchList);
    CLayer scratch(LF_TEMPORARY, &scratchTable, 0);
    if (!scratch.Init(false))
        throw CMallocException();
    // The contents are placed with the full transform of this flash, so the custom already holds
    // its rotation, mirror and scale. These are recorded in realised below, and later flashes work
    // out the difference from them.
    TranslateLevel(contents, "", true, scratch, scratchList);
    if (scratch.IsEmpty(true))
        return false;
    int polarity = 0;
    // Block mode is off here, so the reversals of the enclosing levels enter the flash's polarity,
    // having been left out of the contents.
    const TPt<int> at = Place(depth, item.x1, item.y1, false, polarity);
    CLayerShapes shapes(scratch);
    TPt<int> origin = at;
    const int made = CreateCustomApFromLayer(shapes, scratchList, "DPFIMPORT", -1, &origin, false);
    CCustomAp* def = made >= 0 ? scratchList.GetCustomAp(made) : nullptr;
    if (!def || !def->graphic)
        return false;
    SetNegDrawMode(def->drawMode, AP_DRAW_SCRATCH);
    const int index = list.FindOrAddCustomAp(*def->graphic, def->name, true);
    if (index < 0) {
        LogAssume("RdDpf", 3247);
        return false;
    }
    if (CCustomAp* kept = list.GetCustomApAt(index))
        SetNegDrawMode(kept->drawMode, AP_DRAW_SCRATCH);
    const int dcode = list.NewAperture(ApShapeCustom, scratchList.GetWidth(made), scratchList.GetHeight(made), 0, index);
    CAperture* ap = dcode >= 0 ? list.GetAperture(dcode) : nullptr;
    if (!ap)
        return false;
    ap->SetNegDrawMode(AP_DRAW_SCRATCH);
    d.dcode = dcode;
    const STRID name = item.name.empty() ? 0 : StringId(item.name);
    target.AddFlash(at, dcode, static_cast<std::uint32_t>(polarity), 0, name, &target == &m_layer);
    d.realised.push_back({dcode, true, TotalRotation(depth), MirrorParity(depth), TotalScale(depth)});
    return true;
}

// Adds one level's items to the target and calls itself through FlashBlock for blocks. m_depth
// starts at -1, so the top level works at 0; the guard restores it after an exception as well.
void CDpfImport::TranslateLevel(DpfLevelData& data, const std::string&, bool blockMode, CLayer& target,
                                CApertureList& list)
{
    ++m_depth;
    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    } guard{m_depth};
    if (m_depth >= kDpfMaxLevels)
        DpfStop("DPF blocks nested deeper than " + std::to_string(kDpfMaxLevels) + " levels.");
    const int depth = m_depth;
    std::unique_ptr<Contour> contour;
    const DpfDefinition* previous = nullptr;
    const bool undo = &target == &m_layer;
    const auto closeContour = [&]() {
        if (contour)
            NestContours(contour->list);
        contour.reset();
    };
    for (std::size_t n = 0; n < data.items.size(); ++n) {
        const DpfItem item = data.items[n];
        if (n % 256 == 0)
            CheckAbort();
        // Blocks placed inside blocks multiply: the whole placement is bounded as the scan is.
        if (++m_placed > kDpfMaxItems)
            DpfStop("More than " + std::to_string(kDpfMaxItems) + " DPF items.");
        const STRID name = item.name.empty() ? 0 : StringId(item.name);
        if (item.kind == 0) {
            closeContour();
            continue;
        }
        DpfDefinition* found = nullptr;
        if (item.aperture >= 0)
            for (DpfDefinition& d : data.definitions)
                if (d.number == item.aperture) {
                    found = &d;
                    break;
                }
        DpfDefinition& d = found ? *found : m_default;
        d.list = &list;
        if (d.shape != kDpfContour && contour)
            closeContour();
        // Holds this depth's transform for the current item; Place, TotalScale and the blocks
        // flashed from here read it, so it is filled before them. The fraction of a degree is
        // dropped: 45.7 turns by 45.
        Transform& t = m_transforms[static_cast<std::size_t>(depth)];
        t.rotation = std::trunc(d.rotation);
        t.mirror = d.mirror;
        t.scale = d.scale;
        t.reverse = d.reverse;
        t.x = item.x1;
        t.y = item.y1;
        const double scale = TotalScale(depth);
        if (item.kind == 11 || item.kind == 10) {
            int pa = 0, pb = 0, pc = 0;
            const TPt<int> end = Place(depth, item.x1, item.y1, blockMode, pa);
            const TPt<int> start = Place(depth, item.x2, item.y2, blockMode, pb);
            const TPt<int> centre = item.kind == 11 ? Place(depth, item.x3, item.y3, blockMode, pc) : TPt<int>();
            const int parity = MirrorParity(depth);
            // An odd number of X mirrors turns a clockwise arc into a counterclockwise one and the
            // other way round.
            const bool cw = item.clockwise ? parity == 0 : parity == 0x40;
            if (d.shape == kDpfContour) {
                if (!contour || previous != &d) {
                    closeContour();
                    contour = std::make_unique<Contour>(&target);
                    contour->definition = &d;
                }
                std::vector<CPolyCrn>& c = contour->corners;
                const auto near3 = [](const TPt<int>& a, const TPt<int>& b) {
                    return std::llabs(static_cast<long long>(a.x) - b.x) <= 3 &&
                        std::llabs(static_cast<long long>(a.y) - b.y) <= 3;
                };
                if (item.kind == 10) {
                    if (c.empty()) {
                        c.emplace_back(start, false, false);
                        c.emplace_back(end, false, false);
                    } else {
                        // A draw extends the ring from whichever of its ends meets the last
                        // corner, so lines written backwards still fit. Exact matches are tried
                        // first, since both ends of a very short line can lie within the
                        // tolerance. A draw that meets at neither end adds nothing.
                        const TPt<int> p = c.back().Loc();
                        if (start == p)
                            c.emplace_back(end, false, false);
                        else if (end == p)
                            c.emplace_back(start, false, false);
                        else if (near3(start, p))
                            c.emplace_back(end, false, false);
                        else if (near3(end, p))
                            c.emplace_back(start, false, false);
                    }
                } else {
                    if (c.empty()) {
                        c.emplace_back(start, false, false);
                        c.emplace_back(centre, true, cw);
                        c.emplace_back(end, false, false);
                    } else {
                        const TPt<int> p = c.back().Loc();
                        c.emplace_back(centre, true, cw);
                        if (start == p)
                            c.emplace_back(end, false, false);
                        else if (end == p)
                            c.emplace_back(start, false, false);
                    }
                }
                if (c.size() > 1000000)
                    DpfStop("DPF contour with more than a million corners.");
                // Three corners are enough for a full circle: start, centre and an end equal to
                // the start. Lines may close within three units, or 30 nanometres, while arcs must
                // close exactly.
                const bool closed = c.size() >= 3 &&
                    (item.kind == 10 ? near3(c.front().Loc(), c.back().Loc()) : c.front().Loc() == c.back().Loc());
                if (closed) {
                    c.back().SetLoc(c.front().Loc());
                    auto poly = std::make_unique<CPolygon>();
                    for (const CPolyCrn& k : c)
                        poly->AddCrn(k);
                    poly->Close(true);
                    // The ring is emptied but the contour goes on: further draws with this
                    // aperture form another ring, such as a hole, to be nested with the first.
                    c.clear();
                    CDbPoly polyItem(std::move(poly));
                    polyItem.SetDCode(DefinitionDCode(d, list, 1, 0, 0));
                    polyItem.SetRaster(true);
                    polyItem.SetPolarityFrom(static_cast<std::uint32_t>(pa));
                    // polyItem is local and the list must refer to the item that the layer keeps,
                    // so the slots added since this count are searched for it.
                    const std::int64_t before = target.HasStorage() ? target.GetSlotCount() : 0;
                    if (target.AddItem(&polyItem, SLOT_INDEXED, undo, false) && target.HasStorage()) {
                        for (std::int64_t i = before; i < target.GetSlotCount(); ++i)
                            if (CItemSlot* s = target.GetSlot(i); s && s->HasLiveItem())
                                if (auto* p = dynamic_cast<CDbPoly*>(s->item))
                                    contour->list.Add(p);
                    }
                }
                previous = &d;
                continue;
            }
            // A block that already has a custom aperture is drawn with its D-code. Without one it
            // gets a plain shape of its measured size, a circle of its width for arcs or a
            // rectangle for draws, with one warning per definition.
            int dcode = d.dcode >= 10 ? d.dcode : -1;
            if (dcode < 0) {
                if (d.shape == kDpfBlock) {
                    double w = 0, h = 0;
                    MeasureBlock(d, data, w, h);
                    if (item.kind == 11)
                        dcode = DpfFindOrAdd(list, ApShapeRound, DpfDb(w), DpfDb(w), scale, 0, 0);
                    else
                        dcode = DpfFindOrAdd(list, ApShapeRectangle, DpfDb(w), DpfDb(h), scale, 0, 0);
                    if (!d.conversionLogged) {
                        d.conversionLogged = true;
                        AddLogLine(item.kind == 11 ? "Block aperture converted to round D" + std::to_string(dcode) +
                                           " for arcs."
                                                   : "Block aperture converted to simple rectangle D" +
                                           std::to_string(dcode) + " for draws.",
                                   LOG_WARNING);
                    }
                } else {
                    dcode = DefinitionDCode(d, list, scale, 0, 0);
                }
            }
            if (item.kind == 11)
                target.AddArc(start, centre, end, cw, dcode, static_cast<std::uint32_t>(pc), 0, name, undo);
            else
                target.AddDraw(start, end, dcode, static_cast<std::uint32_t>(pa), 0, name, undo);
            previous = &d;
            continue;
        }
        // flashes
        const double r = TotalRotation(depth);
        const double w = d.size1 / 2540000.0, h = d.size2 / 2540000.0;
        int polarity = 0;
        switch (d.shape) {
        case kDpfSquare:
        case kDpfRectangle: {
            if (std::fmod(r, 180.0) != 0 && std::fmod(r, 90.0) != 0) {
                OutlineFlash({{-w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}, {w / 2, -h / 2}, {-w / 2, -h / 2}},
                             item.x1, item.y1, depth, blockMode, target, list, item.name);
                break;
            }
            int dcode;
            // At 90 or 270 degrees the sides are swapped and no rotation is stored: 0.1 by 0.2
            // becomes 0.2 by 0.1 and shares the aperture defined that way.
            if (std::fmod(r, 180.0) != 0 && d.shape == kDpfRectangle)
                dcode = DpfFindOrAdd(list, ApShapeRectangle, d.size2, d.size1, scale, 0, 0);
            else
                dcode = PlacedDCode(d, list, depth);
            const TPt<int> at = Place(depth, item.x1, item.y1, blockMode, polarity);
            target.AddFlash(at, dcode, static_cast<std::uint32_t>(polarity), 0, name, undo);
            break;
        }
        case kDpfBox: {
            const double a = w / 2, b = h / 2;
            // Eight points run clockwise from the lower end of the left side, and the first is
            // repeated to close the outline. c1 cuts the corners along x and c2 along y.
            const auto nine = [&](double c1, double c2) {
                return std::vector<std::pair<double, double>>{{-a, -(b - c2)}, {-a, b - c2},    {-(a - c1), b},
                                                              {a - c1, b},     {a, b - c2},     {a, -(b - c2)},
                                                              {a - c1, -b},    {-(a - c1), -b}, {-a, -(b - c2)}};
            };
            if (d.corner == 44) {
                if (d.corner1 != d.corner2)
                    break;
                const double c = d.corner1;
                // In database units: a radius written with fewer digits than the sides still
                // makes the box an oblong.
                if (std::fabs(c * 2540000.0 - std::min(d.size1, d.size2) / 2.0) <= 1.0) {
                    const int dcode = DpfFindOrAdd(list, ApShapeOblong, d.size1, d.size2, scale,
                                                   static_cast<int>(r * 1000), MirrorParity(depth));
                    const TPt<int> at = Place(depth, item.x1, item.y1, blockMode, polarity);
                    target.AddFlash(at, dcode, static_cast<std::uint32_t>(polarity), 0, name, undo);
                    break;
                }
                const std::vector<std::pair<double, double>> base = nine(c, c);
                // Arc centres of the corners after points 2, 4, 6 and 8.
                const std::pair<double, double> centres[4] = {{-(a - c), b - c}, {a - c, b - c}, {a - c, -(b - c)},
                                                              {-(a - c), -(b - c)}};
                std::vector<std::pair<double, double>> outline;
                for (std::size_t i = 0; i < base.size(); ++i) {
                    outline.push_back(base[i]);
                    // These points are followed by 17 steps of 5 degrees clockwise, as the ends of
                    // the arc are base points themselves. After point 2 the angle goes from 175
                    // down to 95, and point 3 stands at 90. The outline has 9 + 4 * 17 = 77
                    // points.
                    if (i % 2 == 1 && i / 2 < 4) {
                        const auto [cx, cy] = centres[i / 2];
                        const double a0 = std::atan2(base[i].second - cy, base[i].first - cx);
                        for (int step = 1; step < 18; ++step) {
                            const double ang = a0 - step * 5.0 * kDpfPi / 180.0;
                            outline.emplace_back(cx + c * std::cos(ang), cy + c * std::sin(ang));
                        }
                    }
                }
                OutlineFlash(outline, item.x1, item.y1, depth, blockMode, target, list, item.name);
            } else if (d.corner == 45) {
                OutlineFlash(nine(d.corner1, d.corner2), item.x1, item.y1, depth, blockMode, target, list, item.name);
            } else if (d.corner == 43) {
                const double c1 = d.corner1, c2 = d.corner2;
                const std::vector<std::pair<double, double>> base = nine(c1, c2);
                // Going through an inner point between the ends of each cut gives a notch instead
                // of the slope that corner code 45 draws.
                const std::pair<double, double> inner[4] = {{-(a - c1), b - c2}, {a - c1, b - c2}, {a - c1, -(b - c2)},
                                                            {-(a - c1), -(b - c2)}};
                std::vector<std::pair<double, double>> outline;
                for (std::size_t i = 0; i < base.size(); ++i) {
                    outline.push_back(base[i]);
                    if (i % 2 == 1 && i / 2 < 4)
                        outline.push_back(inner[i / 2]);
                }
                OutlineFlash(outline, item.x1, item.y1, depth, blockMode, target, list, item.name);
            }
            break;
        }
        case kDpfText:
            FlashText(d, item, depth, blockMode, target, list);
            break;
        // A contour flash draws nothing, and neither does a flash without an aperture, as
        // m_default is a contour.
        case kDpfContour:
            break;
        case kDpfComplex:
        case kDpfBlock:
            FlashBlock(d, data, item, depth, blockMode, target, list);
            break;
        default: {
            const int dcode = PlacedDCode(d, list, depth);
            const TPt<int> at = Place(depth, item.x1, item.y1, blockMode, polarity);
            target.AddFlash(at, dcode, static_cast<std::uint32_t>(polarity), 0, name, undo);
            break;
        }
        }
        previous = &d;
    }
    // Nests the rings of a contour that runs to the end of the level; corners of a ring that did
    // not close are dropped.
    closeContour();
}

bool CDpfImport::Translate()
{
    if (!m_top || m_itemCount == 0)
        return true;
    CApertureList* list = m_design.GetApertureList();
    if (!list)
        return false;
    m_transforms.assign(static_cast<std::size_t>(kDpfMaxLevels) + 1, Transform{});
    m_depth = -1;
    m_placed = 0;
    TranslateLevel(*m_top, "", false, m_layer, *list);
    m_layer.RecalcExtents();
    return true;
}

bool CDpfImport::Read(std::string bytes, bool undoFrame)
{
    bool ok = false;
    // Runs one pass and turns an exception into a log line, a message and false. The steps after
    // it, such as ending the undo frame and the abort check, are thus reached after a failed pass
    // too.
    const auto guarded = [&](const auto& step) {
        try {
            step();
            return true;
        } catch (const CMallocException&) {
            AddLogLine("Memory allocation failure.", LOG_ERROR);
            ShowMessage(MsgOk | MsgIconError, "Error", "Memory allocation failure.");
        } catch (const CCommandAbortException& e) {
            const char* reason = e.GetReason();
            if (reason && reason[0]) {
                AddLogLine(reason, e.GetLogType());
                std::string head(reason, strnlen(reason, 10));
                for (char& c : head)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                // A user's own abort is logged but not shown. The phrase has ten characters, which
                // is why that much of the reason is compared.
                if (head != "user abort")
                    ShowMessage(e.GetMsgIcon(), e.GetTitle(), reason);
            }
        } catch (const std::bad_alloc&) {
            AddLogLine("Memory allocation failure.", LOG_ERROR);
            ShowMessage(MsgOk | MsgIconError, "Error", "Memory allocation failure.");
        } catch (...) {
            AddLogLine("Unknown exception failure during DPF import.", LOG_ERROR);
            ShowMessage(MsgOk | MsgIconError, "Error", "Unknown exception failure during DPF import.");
        }
        return false;
    };
    BeginAbortCheck(true);
    ok = guarded([&] { Scan(std::move(bytes)); });
    // Translation waits for a complete scan that found items, so a file that fails in the scan or
    // has no items adds nothing to the layer and makes no undo step.
    if (ok && m_itemCount > 0) {
        if (undoFrame)
            UndoRecorder().BeginUndoFrame();
        ok = guarded([&] { Translate(); });
        // Items added before a failure stay on the layer; ending the frame here as well keeps them
        // within the one undo step.
        if (undoFrame)
            UndoRecorder().EndUndoFrame("Import DPF");
    }
    m_levels.clear();
    m_top.reset();
    EndAbortCheck();
    return ok;
}

// Gives 1 on success and 0 otherwise. A refused file is reported, in a message or in the log,
// before the layer is touched.
int ImportDpfFile(CLayerTable& design, CLayer& layer, const std::string& path, bool report, bool batch,
                  bool undoFrame)
{
    std::string bytes;
    FileRefusal why = FileRefusal::None;
    if (!ReadRegularFile(path, kMaxImportFileBytes, bytes, &why)) {
        if (report)
            ShowMessage(MsgOk | MsgIconWarning, "Warning", FileRefusalMessage(path, why));
        else
            AddLogLine(FileRefusalMessage(path, why), LOG_ERROR);
        return 0;
    }
    layer.SetVisible(1, true);
    DpfSettings settings;
    // Both settings are on unless the profile says otherwise. With Create Customs off, blocks are
    // expanded in place; with Units Global off, the outer level keeps its own units after a block.
    settings.createCustoms = ProfileGetInt("DPF", "Create Customs", 1) != 0;
    settings.unitsGlobal = ProfileGetInt("DPF", "Units Global", 1) != 0;
    CDpfImport run(design, layer, settings);
    const bool ok = run.Read(std::move(bytes), undoFrame);
    // Batch callers, the format reader among them, get the layer without these two design-wide
    // steps.
    if (!batch) {
        design.ConvertCustomsToIntrinsics();
        design.CorrectCustomApertureOrigins(false);
    }
    SetPromptText(nullptr);
    return ok ? 1 : 0;
}
