// Drawing pieces, texts, labels, the *LINES* and *TEXT* items and the copper pours.
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "libs/pads/PadsFields.h"
#include "libs/pads/PadsParser.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"

namespace durnet {
namespace {

// Turns the drawing items of a PADS text file into database polygons, texts and shapes. The item
// readers take a header line, then call ReadPiece, ReadText or ReadPourPiece, which pull further
// data lines through ExpectDataLine, so the number of lines consumed must match the counts in the
// headers. Lines and text items are handed over as they are read, to a net, a shape or m_loose.
// Pours are collected in m_pours instead, because a later item can supersede an earlier one, and
// EmitPours hands them over once reading is done. Coordinates are combined in long long and
// clamped to int.
int Saturate(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v; }

// The sum is formed in long long because two large ints can overflow; a result beyond the int
// range sticks at INT_MAX or INT_MIN instead of wrapping.
TPt<int> Add(const TPt<int>& a, const TPt<int>& b)
{
    return TPt<int>(Saturate((long long)a.x + b.x), Saturate((long long)a.y + b.y));
}

// Gives an empty view for id 0 and for a null StringPtr, so callers can compare without a null
// check. The characters are not copied.
std::string_view TextOf(STRID id)
{
    const char* p = id ? StringPtr(id) : nullptr;
    return p ? std::string_view(p) : std::string_view();
}

// Only a is folded to upper case, and only for ASCII letters, so b must be written in capitals:
// "CopCut" matches "COPCUT", but a pattern with a small letter would never match.
bool SameNoCase(std::string_view a, const char* b)
{
    const std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
        if (c != b[i])
            return false;
    }
    return true;
}

// Tenths of a degree as written, in thousandths.
int Tenths(int v) { return (int)((long long)(v / 10) * 1000); }

// Lets a half-built polygon be released through FreePolygon when a reader returns early; a plain
// delete would bypass that routine.
struct PolyDeleter {
    void operator()(pxdb::CPolygon* p) const { CPadsParser::FreePolygon(p); }
};
using PolyPtr = std::unique_ptr<pxdb::CPolygon, PolyDeleter>;

// Moves the corners, arc centres included, by the same offset. The extents are reset last, after
// the final corner has its new place.
void Translate(pxdb::CPolygon& poly, const TPt<int>& by)
{
    for (auto it = poly.GetFirstCrn(); it; ++it)
        if (*it)
            (*it)->SetLoc(Add((*it)->GetLoc(), by));
    poly.ResetExtents();
}

// Sums in long long, so the halved result fits an int again. Halves are cut toward zero: 0 and 5
// give 2, -5 and 0 give -2.
TPt<int> Midpoint(const TPt<int>& a, const TPt<int>& b)
{
    return TPt<int>((int)(((long long)a.x + b.x) / 2), (int)(((long long)a.y + b.y) / 2));
}

// Text sizes: the stored height, the character width and the stroke.
struct TextSizes {
    int height, width, stroke;
};
// Height becomes 8/10 of the value read and width 6/10 of that. A stroke of a fifth of the new
// height or more is replaced by a tenth of it: height 100 with stroke 20 gives 80, 48 and 8, while
// stroke 10 stays 10.
TextSizes SizesOf(int height, int stroke)
{
    const int h = (int)((long long)height * 8 / 10);
    const int w = (int)((long long)h * 6 / 10);
    if (stroke >= h / 5)
        stroke = h / 10;
    return {h, w, stroke};
}

}  // namespace

// Must be called between a text's header line and its characters. It consumes a line only for
// PL_POWERPCB versions from 9 up, except 1991 to 2004; otherwise it reads nothing and returns
// true. Getting this wrong would take the font line for the text itself.
bool CPadsParser::SkipFontLine()
{
    if (m_flavour == PL_POWERPCB && m_version >= 9 && !(m_version > 1990 && m_version < 2005))
        return ExpectDataLine();
    return true;
}

namespace {

constexpr int kMaxPieceCorners = 10000;
// How many lines a refused piece may pass over: a count from a damaged file must not eat the rest.
constexpr int kMaxPieceLinesPassed = 1000000;

}  // namespace

// Expects the piece header to be the current line and reads the corner lines after it. Null means
// either a piece left out on purpose or a failed read. Otherwise the caller receives a polygon
// already moved by origin; terminal is the optional last header number, or -1.
pxdb::CPolygon* CPadsParser::ReadPiece(STRID name, const TPt<int>& origin, int& terminal)
{
    terminal = -1;
    STRID type = 0;
    int count = 0, width = 0, layer = 0;
    if (!GetWord(type) || !GetInteger(count))
        return nullptr;
    if (count < 2 || count > kMaxPieceCorners) {
        // Said, and its corner lines passed over, so that they are not read as the next piece.
        const std::string why = "A piece has " + std::to_string(count) + " corners; 2 to " +
                                std::to_string(kMaxPieceCorners) + " are read: it is left out.";
        ReportError(why.c_str());
        for (int i = 0; i < count && i <= kMaxPieceLinesPassed; ++i)
            if (!ExpectDataLine())
                break;
        return nullptr;
    }
    if (!GetSize(width) || !GetLayerField(layer, false))
        return nullptr;
    const std::string_view t = TextOf(type);
    // Depends on ReadLinesItem having stored the item type in m_contextName first. Within a COPCUT
    // item, CIRCUT and COPCUT pieces are passed over.
    const bool inCutItem = SameNoCase(TextOf(m_contextName), "COPCUT");
    bool closed = false, circle = false, copperCircle = false;
    int fill = 0, kind = 0;
    bool skip = false;
    // These types are open lines without fill, which the defaults already describe, so the branch
    // is empty. It has to stay, or they would end in the unknown type branch.
    if (SameNoCase(t, "OPEN") || SameNoCase(t, "COPOPN") || SameNoCase(t, "ARWLN1") || SameNoCase(t, "ARWLN2") ||
        SameNoCase(t, "ARWLIN1") || SameNoCase(t, "ARWLIN2") || SameNoCase(t, "ARWHD1") || SameNoCase(t, "ARWHD2") ||
        SameNoCase(t, "EXTLN1") || SameNoCase(t, "EXTLN2")) {
    } else if (SameNoCase(t, "CLOSED")) {
        closed = true;
    } else if (SameNoCase(t, "COPCLS")) {
        closed = true;
        fill = 2;
    } else if (SameNoCase(t, "CIRCLE")) {
        closed = circle = true;
    } else if (SameNoCase(t, "COPCIR")) {
        closed = circle = copperCircle = true;
        fill = 2;
    } else if (SameNoCase(t, "CIRCUT")) {
        closed = circle = true;
        fill = 5;
        skip = inCutItem;
    } else if (SameNoCase(t, "COPCUT")) {
        closed = true;
        fill = 5;
        kind = 5;
        skip = inCutItem;
    } else if (SameNoCase(t, "KPTCIR") || SameNoCase(t, "KPTCLS") || SameNoCase(t, "BASPNT") ||
               SameNoCase(t, "BRDCIR")) {
        skip = true;
    } else {
        ReportError("Unknown PIECE type.");
        skip = true;
    }
    if (skip) {
        // The corner lines belong to the piece even when nothing is made of it.
        for (int i = 0; i < count; ++i)
            if (!ExpectDataLine())
                break;
        return nullptr;
    }
    PolyPtr poly(new pxdb::CPolygon(name));
    SetBoolField(*poly, pxdb::PropId::Closed, closed);
    SetBoolField(*poly, pxdb::PropId::Circle, circle);
    SetIntField(*poly, pxdb::PropId::Layer, layer);
    if (kind)
        SetIntField(*poly, pxdb::PropId::Usage, kind);
    pxdb::CLineContext* line = FindLineContext(width, "Line");
    // Fill 0 means no fill context here, whereas ReadPourPiece uses 1 for that.
    pxdb::CFillContext* fillCtx = fill ? FindFillContext(fill, width) : nullptr;
    SetObjField(*poly, pxdb::PropId::Context, FindOrAddContext(line, fillCtx));
    if (HasMoreFields()) {
        int t2 = -1;
        terminal = GetInteger(t2) ? t2 : -1;
    }
    TPt<int> first, second, last;
    for (int i = 0; i < count; ++i) {
        TPt<int> p;
        if (!ExpectDataLine() || !GetCoord(p))
            return nullptr;
        if (i == 0)
            first = p;
        if (i == 1)
            second = p;
        poly->AddCorner(new pxdb::CPolyCrn(p));
        last = p;
        // A line with only a coordinate is a plain corner. Further fields make it the start of an
        // arc, described by two angles and two opposite corners of a box.
        if (!HasMoreFields())
            continue;
        int start = 0, sweep = 0;
        TPt<int> a, b;
        if (!GetInteger(start) || !GetInteger(sweep) || !GetCoord(a) || !GetCoord(b))
            return nullptr;
        start = Tenths(start);
        sweep = Tenths(sweep);
        // Taking the minimum and maximum lets the box corners come in either order. A box from
        // (0,0) to (200,100) has its centre at (100,50) and a radius of 50, half the shorter side.
        const long long minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
        const long long minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
        const TPt<int> centre((int)((minX + maxX) / 2), (int)((minY + maxY) / 2));
        // An arc line yields three corners: its start, the centre flagged as an arc, and the
        // computed end. A negative sweep marks the arc as clockwise.
        poly->AddCorner(new pxdb::CPolyCrn(centre, true, sweep < 0));
        const long long radius = std::min(maxX - minX, maxY - minY) / 2;
        // The end starts as a point radius to the right of the origin, is turned to the end angle
        // and then moved to the centre.
        const TPt<int> end = Add(centre, RotatePoint(TPt<int>(Saturate(radius), 0), EndAngle(start, sweep)));
        poly->AddCorner(new pxdb::CPolyCrn(end));
        last = end;
    }
    if (circle && poly->CornerCount() >= 2) {
        pxdb::CPolyCrn* c = poly->GetCrn(1);
        // The two corners of a circle are taken as the ends of a diameter: (0,0) and (100,0) give
        // the centre (50,0).
        const TPt<int> mid = Midpoint(first, second);
        if (copperCircle) {
            // A copper circle is drawn as an arc about its centre.
            *c = pxdb::CPolyCrn(mid, true, c->IsCW());
            SetBoolField(*poly, pxdb::PropId::Circle, false);
        } else {
            c->SetLoc(mid);
        }
    }
    // Repeats the first point unless the outline already ends there. For a copper circle this
    // gives the arc its end, back at the start.
    if (closed && last != first)
        poly->AddCorner(new pxdb::CPolyCrn(first));
    // The move comes last, so the closing test and the circle centre work on coordinates as read,
    // and the added corners are shifted too.
    Translate(*poly, origin);
    return poly.release();
}

// Starts on the header line and leaves the line holding the characters as the current one. The new
// text belongs to the caller; nothing is allocated before the last read that can fail.
pxdb::CText* CPadsParser::ReadText(const TPt<int>& origin)
{
    TPt<int> at;
    int angle = 0, layer = 0, height = 0, stroke = 0;
    if (!GetCoord(at) || !GetAngle(angle) || !GetLayerField(layer, false) || !GetSize(height) || !GetSize(stroke))
        return nullptr;
    at = Add(at, origin);
    bool mirrored = false;
    int hjust = 0, vjust = 0;  // 1 centre, 2 right / down
    if (OldLayout()) {
        mirrored = HasMoreFields() && *RestOfLine() == 'M';
    } else {
        STRID w = 0;
        // The three words are optional but ordered, so justification can only follow a mirror
        // word. A missing or unknown word leaves its default, and the comparison is
        // case-sensitive.
        if (GetWord(w)) {
            mirrored = TextOf(w) == "M";
            if (GetWord(w)) {
                hjust = TextOf(w) == "CENTER" ? 1 : TextOf(w) == "RIGHT" ? 2 : 0;
                if (GetWord(w))
                    vjust = TextOf(w) == "CENTER" ? 1 : TextOf(w) == "DOWN" ? 2 : 0;
            }
        }
    }
    if (!SkipFontLine() || !ExpectDataLine())
        return nullptr;
    const std::string_view line = LineText();
    const TextSizes s = SizesOf(height, stroke);
    const long long n = (long long)line.size();
    long long dx = 0, dy = 0;
    // Justification is turned into a shift of the insertion point, estimated from the character
    // width and the byte count. With width 48 and four characters, CENTER shifts by -96 and RIGHT
    // by -192.
    if (hjust == 1)
        dx = -((long long)s.width * n) / 2;
    else if (hjust == 2)
        dx = -((long long)s.width * n);
    // For height 80 the vertical shift is 35 for CENTER, 70 for DOWN and -10 otherwise.
    if (vjust == 1)
        dy = (long long)s.height * 7 / 16;
    else if (vjust == 2)
        dy = (long long)s.height * 7 / 8;
    else
        dy = -(long long)s.height / 8;
    // The shift is turned with the text so that it runs along the baseline. This uses the angle as
    // read, so it must precede the swap below.
    at = Add(at, RotatePoint(TPt<int>(Saturate(dx), Saturate(dy)), angle));
    if (mirrored && (angle == 90000 || angle == 270000))
        angle = angle == 90000 ? 270000 : 90000;
    auto* text = new pxdb::CText(StringId(line));
    SetIntField(*text, pxdb::PropId::Layer, layer);
    SetPlacement(*text, CTransform(at, angle, mirrored));
    SetIntField(*text, pxdb::PropId::TextHeight, s.height < 0 ? 0 : s.height);
    SetIntField(*text, pxdb::PropId::TextWidth, s.width < 0 ? 0 : s.width);
    SetIntField(*text, pxdb::PropId::LineWidth, s.stroke < 0 ? 0 : s.stroke);
    return text;
}

// Works like ReadText, but skips one leading token, takes no origin and applies no justification:
// the position goes into the placement as read.
pxdb::CText* CPadsParser::ReadLabel()
{
    PadsToken unused;
    TPt<int> at;
    int angle = 0, layer = 0, height = 0, stroke = 0;
    if (!GetToken(unused) || !GetCoord(at) || !GetAngle(angle) || !GetLayerField(layer, false) || !GetSize(height) ||
        !GetSize(stroke))
        return nullptr;
    const bool mirrored = HasMoreFields() && *RestOfLine() == 'M';
    if (!SkipFontLine() || !ExpectDataLine())
        return nullptr;
    const TextSizes s = SizesOf(height, stroke);
    auto* text = new pxdb::CText(StringId(LineText()));
    SetIntField(*text, pxdb::PropId::Layer, layer);
    SetPlacement(*text, CTransform(at, angle, mirrored));
    SetIntField(*text, pxdb::PropId::TextHeight, s.height < 0 ? 0 : s.height);
    SetIntField(*text, pxdb::PropId::TextWidth, s.width < 0 ? 0 : s.width);
    SetIntField(*text, pxdb::PropId::LineWidth, stroke < 0 ? 0 : stroke);
    return text;
}

bool CPadsParser::ReadLinesItem()
{
    STRID name = 0, type = 0;
    TPt<int> origin;
    int pieces = 0, unused = 0;
    if (!GetWord(name) || !GetWord(type))
        return false;
    // Has to be set before any piece is read, since ReadPiece looks at it to decide about cutouts.
    m_contextName = type;
    if (!GetCoord(origin) || !GetIntegerInRange(pieces, 0, 1000000))
        return false;
    if (!OldLayout() && !GetInteger(unused))
        return false;
    int texts = 0;
    pxdb::CNet* net = nullptr;
    // One optional field has two meanings: a number is the count of texts, a word is the net that
    // receives the pieces. An item therefore never has both.
    if (HasMoreFields()) {
        PadsToken t;
        GetToken(t);
        if (t.kind == PadsToken::INTEGER)
            texts = t.i;
        else if (t.kind == PadsToken::WORD)
            net = FindOrAddNet(t.word);
        else
            ReportError("Unknown extra parameter.");
    }
    pxdb::CShape* shape = nullptr;
    if ((pieces > 0 || texts > 0) && !net) {
        shape = new pxdb::CShape(name);
        SetIntField(*shape, pxdb::PropId::Layer, 1);
    }
    // Hands the shape to m_loose on every return from here on, so a read that fails halfway still
    // keeps the pieces already added.
    struct ShapeToLoose {
        CPadsParser& parser;
        pxdb::CShape* shape;
        ~ShapeToLoose()
        {
            if (shape)
                parser.m_loose.push_back(shape);
        }
    } toLoose{*this, shape};
    const bool board = TextOf(type) == "BOARD";
    for (int i = 0; i < pieces; ++i) {
        // The first piece bears the item's name, later ones a suffix: X, X-1, X-2.
        const STRID pieceName = i == 0 ? name : StringId(std::string(TextOf(name)) + "-" + std::to_string(i));
        if (!ExpectDataLine())
            return false;
        int terminal = -1;
        pxdb::CPolygon* poly = ReadPiece(pieceName, origin, terminal);
        // A left-out piece must not end the item, so reading goes on with the next one. A text
        // that fails, below, does end it.
        if (!poly)
            continue;
        // Replaces any Usage that ReadPiece has set.
        if (board)
            SetIntField(*poly, pxdb::PropId::Usage, 2);
        KeepPolygon(poly);
        if (net)
            net->AddChild(poly);
        else
            shape->AddChild(poly);
    }
    for (int i = 0; i < texts; ++i) {
        if (!ExpectDataLine())
            return false;
        pxdb::CText* text = ReadText(origin);
        if (!text)
            return false;
        if (shape) {
            KeepObject(text);
            shape->AddChild(text);
        } else {
            m_loose.push_back(text);
        }
    }
    return true;
}

// A free text has no item around it, so its position is used without an offset.
bool CPadsParser::ReadTextItem()
{
    pxdb::CText* text = ReadText(TPt<int>(0, 0));
    if (!text)
        return false;
    m_loose.push_back(text);
    return true;
}

// ---- Copper pours -------------------------------------------------------------------------------

pxdb::CPolygon* CPadsParser::ReadPourPiece(STRID itemType, STRID name, const TPt<int>& origin, int flags)
{
    const std::string_view it = TextOf(itemType);
    int fill = 1;
    if (it == "HATOUT" || it == "PADTHERM" || it == "VIATHERM")
        fill = 2;
    else if (it == "VOIDOUT")
        fill = 5;
    else if (it == "POUROUT")
        fill = (flags & 32) ? 1 : 2;
    STRID type = 0;
    int corners = 0, arcs = 0, width = 0, layer = 0;
    if (!GetWord(type) || !GetIntegerInRange(corners, 2, 65535) || !GetIntegerInRange(arcs, 0, 65535) ||
        !GetSize(width) || !GetLayerField(layer, false))
        return nullptr;
    const std::string_view t = TextOf(type);
    bool closed = true, circle = false;
    if (t == "SEG") {
        closed = false;
    } else if (t == "POLY") {
    } else if (t == "CUTOUT") {
        // A CUTOUT piece overrides the fill chosen from the item type.
        fill = 5;
    } else if (t == "CIRCLE") {
        circle = true;
    }
    PolyPtr poly(new pxdb::CPolygon(name));
    SetBoolField(*poly, pxdb::PropId::Closed, closed);
    SetBoolField(*poly, pxdb::PropId::Circle, circle);
    SetBoolField(*poly, pxdb::PropId::Cutout, fill == 5);
    SetIntField(*poly, pxdb::PropId::Layer, layer);
    pxdb::CLineContext* line = FindLineContext(width, "Line");
    pxdb::CFillContext* fillCtx = fill != 1 ? FindFillContext(fill, width) : nullptr;
    SetObjField(*poly, pxdb::PropId::Context, FindOrAddContext(line, fillCtx));
    TPt<int> first, second, previous(0, 0), last;
    // Arc lines come on top of the corner lines, so both counts are needed to find the end of the
    // piece.
    const int lines = corners + arcs;
    for (int i = 0; i < lines; ++i) {
        TPt<int> p;
        if (!ExpectDataLine() || !GetCoord(p))
            return nullptr;
        if (i == 0)
            first = p;
        if (i == 1)
            second = p;
        last = p;
        if (!HasMoreFields()) {
            poly->AddCorner(new pxdb::CPolyCrn(p));
            previous = p;
            continue;
        }
        int start = 0, sweep = 0;
        if (!GetInteger(start) || !GetInteger(sweep))
            return nullptr;
        start = Tenths(start);
        sweep = Tenths(sweep);
        poly->AddCorner(new pxdb::CPolyCrn(p, true, sweep < 0));
        // The radius is the distance from the corner before to the centre, cut to a whole number:
        // from (0,0) to (30,40) it is 50. Doubles keep the squares from overflowing.
        const double dx = (double)previous.x - p.x, dy = (double)previous.y - p.y;
        const long long radius = (long long)std::trunc(std::sqrt(dx * dx + dy * dy));
        const TPt<int> end = Add(p, RotatePoint(TPt<int>(Saturate(radius), 0), EndAngle(start, sweep)));
        poly->AddCorner(new pxdb::CPolyCrn(end));
        previous = p;
    }
    if (circle && poly->CornerCount() >= 2) {
        // The second corner becomes the circle's centre.
        pxdb::CPolyCrn* c = poly->GetCrn(1);
        *c = pxdb::CPolyCrn(Midpoint(first, second), true, c->IsCW());
        poly->ResetExtents();
    }
    if (closed && last != first)
        poly->AddCorner(new pxdb::CPolyCrn(first));
    Translate(*poly, origin);
    return poly.release();
}

// Reads one pour item into m_pours and decides where its polygons will go: the net of its root
// owner, or a shape of its own. If a piece fails, those read before it stay in the entry for
// EmitPours.
bool CPadsParser::ReadPour()
{
    STRID name = 0, type = 0;
    if (!GetWord(name) || !GetWord(type))
        return false;
    std::size_t index;
    // A repeated name reuses its entry, which keeps the type from the first header and gathers
    // further polygons. An index is held because push_back may move the entries.
    if (auto it = m_pourByName.find(name); it != m_pourByName.end()) {
        index = it->second;
    } else {
        index = m_pours.size();
        PadsPourEntry e;
        e.name = name;
        e.type = type;
        m_pours.push_back(e);
        m_pourByName.emplace(name, index);
    }
    TPt<int> origin;
    int pieces = 0, flags = 0;
    if (!GetCoord(origin) || !GetIntegerInRange(pieces, 1, 65535) || !GetIntegerInRange(flags, 0, 65535))
        return false;
    pxdb::CNet* target = nullptr;
    STRID owner = 0;
    if (HasMoreFields() && GetWord(owner)) {
        // An item naming itself as owner is a root, and only then is a net name read.
        if (owner == name) {
            m_pours[index].owner = name;
            STRID netName = 0;
            if (HasMoreFields() && GetWord(netName)) {
                m_pours[index].ownNet = FindOrAddNet(netName);
                target = m_pours[index].ownNet;
            }
        } else if (auto o = m_pourByName.find(owner); o != m_pourByName.end()) {
            m_pours[index].owner = owner;
            // Up the owner chain to its root; a chain that loops ends after every entry was seen.
            std::size_t root = o->second;
            for (std::size_t steps = 0; steps < m_pours.size(); ++steps) {
                const PadsPourEntry& r = m_pours[root];
                if (!r.owner || r.owner == r.name)
                    break;
                auto next = m_pourByName.find(r.owner);
                if (next == m_pourByName.end())
                    break;
                root = next->second;
            }
            // Example: HATOUT B is owned by POUROUT A. A's own polygons will be dropped and B's go
            // to A's net. The index test keeps an item from superseding itself when the chain
            // leads back to it.
            if (TextOf(m_pours[root].type) == "POUROUT" && root != index)
                m_pours[root].superseded = true;
            target = m_pours[root].ownNet;
        }
    }
    PadsPourEntry& entry = m_pours[index];
    pxdb::CShape* shape = nullptr;
    if (!target) {
        shape = new pxdb::CShape(name);
        SetIntField(*shape, pxdb::PropId::Layer, 1);
    }
    // A shape of an earlier header of this item never holds anything: its polygons follow the latest.
    delete entry.shape;
    entry.targetNet = target;
    entry.shape = shape;
    for (int i = 0; i < pieces; ++i) {
        if (!ExpectDataLine())
            return false;
        pxdb::CPolygon* poly =
            ReadPourPiece(type, StringId(std::string(TextOf(name)) + "-" + std::to_string(i)), origin, flags);
        if (!poly)
            return false;
        // A degenerate polygon is freed at once, but its number is used up, so the names can have
        // gaps.
        if (poly->IsDegenerate()) {
            FreePolygon(poly);
            continue;
        }
        m_pours[index].polygons.push_back(poly);
    }
    return true;
}

// Must run after the last ReadPour, because any later item can still mark an entry as superseded.
// Superseded polygons and shapes are freed; the others go to the net, the shape or m_loose.
void CPadsParser::EmitPours()
{
    for (PadsPourEntry& e : m_pours) {
        if (e.superseded) {
            for (pxdb::CPolygon* p : e.polygons)
                FreePolygon(p);
            delete e.shape;
        } else {
            for (pxdb::CPolygon* p : e.polygons) {
                KeepPolygon(p);
                if (e.targetNet)
                    e.targetNet->AddChild(p);
                else if (e.shape)
                    e.shape->AddChild(p);
                else
                    m_loose.push_back(p);
            }
            if (e.shape)
                m_loose.push_back(e.shape);
        }
        // The entries give up their pointers here, so a second call finds nothing to free or hand
        // over twice.
        e.polygons.clear();
        e.shape = nullptr;
    }
}

}  // namespace durnet
