// Reading and writing the external-net section body.
#include "netlist/external/ExternalNetData.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <strings.h>

#include "apertures/ApertureList.h"
#include "core/Quoting.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "netlist/external/ExternalNets.h"

namespace {

// Longer lines than any record this system writes are refused, not read piecemeal.
constexpr std::size_t kMaxRecordLine = 1 << 16;
// TakeLegalShortText compares this exactly, blanks and case included, at the start of a point's
// text.
constexpr const char* kNetShortPrefix = "NET_SHORT = ";

// Negative values are written as 32-bit two's complement, so -1 becomes ffffffff, which
// ExNetParseHex turns back into -1.
std::string ExNetHex(int32_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%x", static_cast<uint32_t>(v));
    return b;
}
std::string ExNetDec(int v) { return std::to_string(v); }
const char* ExNetYN(bool on) { return on ? "Y" : "N"; }
// Id 0 and an id without text both give a quoted empty text, which ExNetNameId reads back as 0.
std::string ExNetQuoted(STRID id)
{
    const char* t = id ? StringPtr(id) : nullptr;
    return QuoteString(t ? t : "");
}
// P2 texts: an empty one stands as a single blank.
std::string ExNetQuotedOrBlank(STRID id)
{
    // ExNetTextId reads the single blank back as id 0.
    const char* t = id ? StringPtr(id) : nullptr;
    return QuoteString(t && *t ? t : " ");
}

// Only the head is compared, so a longer word with the same start matches too unless the head ends
// with a blank.
bool ExNetStartsNoCase(std::string_view line, std::string_view head)
{
    return line.size() >= head.size() && strncasecmp(line.data(), head.data(), head.size()) == 0;
}

// %x: optional sign, hexadecimal digits, 32-bit two's complement.
bool ExNetParseHex(std::string_view t, int& out)
{
    bool neg = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        neg = t[0] == '-';
        t.remove_prefix(1);
    }
    // A bare 0x keeps its prefix here and fails below, because parsing stops at the x.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        t.remove_prefix(2);
    // Sixteen digits are the most that fit the 64-bit value.
    if (t.empty() || t.size() > 16)
        return false;
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
    if (ec != std::errc() || p != t.data() + t.size())
        return false;
    // Only the low 32 bits are kept, so 1ffffffff reads as -1. The sign is applied to the unsigned
    // value, where wrapping is defined: -10 gives fffffff0, that is -16.
    uint32_t u = static_cast<uint32_t>(v);
    if (neg)
        u = 0u - u;
    out = static_cast<int32_t>(u);
    return true;
}

// from_chars accepts a minus but no plus, so a plus is removed first. A text like 12a gives false
// although out already holds 12, so callers must not use the value after a failure.
bool ExNetParseDec(std::string_view t, int& out)
{
    if (!t.empty() && t[0] == '+')
        t.remove_prefix(1);
    if (t.empty())
        return false;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out, 10);
    return ec == std::errc() && p == t.data() + t.size();
}

// Only the first letter counts; an empty field and any other letter mean no.
bool ExNetYesField(std::string_view t) { return !t.empty() && (t[0] == 'Y' || t[0] == 'y'); }

// Tries the shape numbers 0 to 14 and compares without regard to case. Blanks become underscores
// as in WriteExternalNetData, where the name has to stay one unquoted field. An unknown name gives
// -1.
int ExNetShapeFromName(const std::string& name)
{
    for (int shape = 0; shape < 15; ++shape) {
        const char* n = CApertureList::ShapeName(shape);
        if (!n || !*n)
            continue;
        std::string written = n;
        for (char& c : written)
            if (c == ' ')
                c = '_';
        if (strcasecmp(written.c_str(), name.c_str()) == 0)
            return shape;
    }
    return -1;
}

// A text up to its first NUL: what is written of it.
std::string_view ExNetText(std::string_view t) { return t.substr(0, t.find('\0')); }
STRID ExNetTextId(const std::string& text)
{
    const std::string_view t = ExNetText(text);
    return t.empty() || t == " " ? 0 : StringId(t);
}
// Net names are written as they are ("" for none), so a blank one is a name.
STRID ExNetNameId(const std::string& text)
{
    const std::string_view t = ExNetText(text);
    return t.empty() ? 0 : StringId(t);
}

// The record's fields after its tag.
std::vector<std::string> ExNetFieldsAfterTag(std::string_view line)
{
    // With the tag gone, the field numbers used by the record methods start at 0 for the first
    // value.
    std::vector<std::string> f = SplitRecordFields(line);
    if (!f.empty())
        f.erase(f.begin());
    return f;
}

// Reads hex fields [from, from + count) into outs; false when one does not parse.
bool ExNetHexes(const std::vector<std::string>& f, std::size_t from, std::initializer_list<int*> outs)
{
    // Values before a bad field have already been stored when false is returned. The size test
    // makes a short record fail instead of reading past its fields.
    std::size_t i = from;
    for (int* o : outs) {
        if (i >= f.size() || !ExNetParseHex(f[i], *o))
            return false;
        ++i;
    }
    return true;
}

// The decimal counterpart of ExNetHexes, with the same rules for short records and bad fields.
bool ExNetDecs(const std::vector<std::string>& f, std::size_t from, std::initializer_list<int*> outs)
{
    std::size_t i = from;
    for (int* o : outs) {
        if (i >= f.size() || !ExNetParseDec(f[i], *o))
            return false;
        ++i;
    }
    return true;
}

// The internal net of a point record: "" keeps the net's (the default it was made with), a blank
// is none, anything else names it.
void ExNetTakeInternalNet(CExternalNetPt& pt, const std::string& text)
{
    if (text.empty())
        return;
    pt.internalNet = ExNetTextId(text);
}

// A contour is a count line of three fields followed by one line of four fields for each corner.
// PolyBlock tells the two apart by the number of fields alone, so these numbers must not change.
void ExNetAppendPolygonText(std::string& out, const CPolygon& c, bool isVoid)
{
    out += std::to_string(c.GetCount()) + " Y " + ExNetYN(isVoid) + "\n";
    for (const CPolyCrn& k : c.GetCrns())
        out +=
            ExNetHex(k.Loc().x) + " " + ExNetHex(k.Loc().y) + " " + ExNetYN(k.IsArc()) + " " + ExNetYN(k.IsCW()) + "\n";
}

// Reads the section line by line into m_nets. Read takes the header and hands each later line to
// Record, which picks the method for its tag. m_net is the net opened last; points, segments and
// polygons go to it, so a record of them before the first net fails. The first failure ends the
// reading and leaves in m_nets what was read up to there. Both constructor arguments are held by
// reference and must outlive the reader.
class CExNetReader {
public:
    CExNetReader(CExternalNets& nets, const ExNetLineSource& next) : m_nets(nets), m_next(next) {}

    bool Read()
    {
        std::string line;
        // An empty source is accepted as a section without data, but not one whose first line is
        // too long.
        if (!NextLine(line))
            return !m_tooLong;
        if (line.size() && line[0] == '$')
            return ExNetStartsNoCase(line, "$End");
        // The header: extents, highlight counter, segment D-code.
        std::vector<std::string> h = SplitRecordFields(line);
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0, counter = 0, dcode = 0;
        // Four hexadecimal fields and two decimal ones are needed; further fields are ignored. The
        // values are stored only when all six parse.
        if (!ExNetHexes(h, 0, {&x1, &y1, &x2, &y2}) || !ExNetDecs(h, 4, {&counter, &dcode}))
            return false;
        m_nets.extents = TRct<int>(x1, y1, x2, y2);
        m_nets.highlightCounter = counter;
        m_nets.segmentDCode = dcode;
        while (NextLine(line)) {
            // A line with a dollar sign ends the section: $End in any case is the good end,
            // anything else is a failure.
            if (!line.empty() && line[0] == '$')
                return ExNetStartsNoCase(line, "$End");
            if (!Record(line))
                return false;
        }
        // The source may also end without $End, provided that it was not a refused line that
        // stopped the loop.
        return !m_tooLong;
    }

private:
    bool NextLine(std::string& line)
    {
        if (!m_next(line))
            return false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Measured after the carriage return is removed: 65536 characters pass and 65537 are
        // refused.
        if (line.size() > kMaxRecordLine) {
            m_tooLong = true;
            return false;
        }
        return true;
    }

    // Tests look at the start of the line only and ignore case, and the first match wins. The
    // blank in the short tags keeps P, P1, P1A and P2 apart. A new tag must therefore not begin
    // with one tested before it. An unknown tag fails the whole reading.
    bool Record(const std::string& line)
    {
        if (ExNetStartsNoCase(line, "NoNet "))
            return NoNetRecord(line);
        if (ExNetStartsNoCase(line, "E "))
            return NetRecord(line);
        if (ExNetStartsNoCase(line, "ExtNet"))
            return ExtNetBlock();
        if (ExNetStartsNoCase(line, "P "))
            return OldPoint(line);
        if (ExNetStartsNoCase(line, "P1 "))
            return P1(line);
        if (ExNetStartsNoCase(line, "P1A "))
            return P1A(line);
        if (ExNetStartsNoCase(line, "P2 "))
            return P2(line);
        if (ExNetStartsNoCase(line, "NetPt"))
            return NetPtBlock();
        if (ExNetStartsNoCase(line, "S "))
            return OldSegment(line, true);
        if (ExNetStartsNoCase(line, "S1 "))
            return S1(line);
        if (ExNetStartsNoCase(line, "NetSeg"))
            return NetSegBlock();
        if (ExNetStartsNoCase(line, "Poly"))
            return PolyBlock(line);
        return false;
    }

    // "NoNet x y side layer-id": a pad the netlist lists as not connected.
    bool NoNetRecord(const std::string& line)
    {
        const std::vector<std::string> f = ExNetFieldsAfterTag(line);
        tagEXNETFREEPAD pad;
        int x = 0, y = 0, id = 0;
        // Exactly four fields and a side within the known range are required. The pad is stored
        // only after all checks, so a bad record leaves nothing behind, and it needs no open net.
        if (f.size() != 4 || !ExNetHexes(f, 0, {&x, &y}) || !ExNetDecs(f, 2, {&pad.side}) ||
            !ExNetHexes(f, 3, {&id}) || pad.side < ExNetThrough || pad.side > ExNetBottom)
            return false;
        pad.location = TPt<int>(x, y);
        pad.layerId = static_cast<uint32_t>(id);
        m_nets.notConnectedPads.push_back(pad);
        return true;
    }

    bool NetRecord(const std::string& line)
    {
        // The net is appended and made current before its fields are checked, so a record that is
        // too short leaves an unnamed net in the list.
        CExternalNet* net = m_nets.AppendUnnamedNet();
        m_net = net;
        std::vector<std::string> f = ExNetFieldsAfterTag(line);
        if (f.size() < 3)
            return false;
        m_nets.RenameNet(*net, ExNetNameId(f[0]));
        net->internalNet = ExNetNameId(f[1]);
        net->split = ExNetYesField(f[2]);
        return true;
    }

    // The block form of a net: the tag line is followed by one line each for the name, the
    // internal net and the split flag.
    bool ExtNetBlock()
    {
        CExternalNet* net = m_nets.AppendUnnamedNet();
        m_net = net;
        std::string name, internal, flag;
        if (!NextLine(name) || !NextLine(internal) || !NextLine(flag))
            return false;
        auto nameOf = [](const std::string& l) -> STRID {
            // The quote has to be the second character, after one leading letter: N"ABC" gives
            // ABC. A line without it means no name.
            if (l.size() < 2 || l[1] != '"')
                return 0;
            return ExNetNameId(ExtractQuoted(std::string_view(l).substr(1)));
        };
        m_nets.RenameNet(*net, nameOf(name));
        net->internalNet = nameOf(internal);
        net->split = ExNetYesField(flag);
        return true;
    }

    // The net owns the point from here on, before any field is parsed, so a record that fails
    // later leaves a partly filled point in the net. Null when no net is open yet.
    CExternalNetPt* NewPoint(bool takeNetInternal = true)
    {
        if (!m_net)
            return nullptr;
        auto pt = std::make_unique<CExternalNetPt>();
        if (takeNetInternal)
            pt->internalNet = m_net->internalNet;
        return m_net->AddPt(std::move(pt));
    }

    // A point without test access. P1 64 c8 a 0 12 1 0 90000 gives location (100, 200), width 10,
    // height 0, side 1, layer index 0 and rotation 90000.
    bool P1(const std::string& line)
    {
        CExternalNetPt* pt = NewPoint();
        if (!pt)
            return false;
        std::vector<std::string> f = ExNetFieldsAfterTag(line);
        int id = 0, dcode = 0;
        if (!ExNetHexes(f, 0, {&pt->location.x, &pt->location.y, &pt->padWidth, &pt->padHeight}) ||
            !ExNetDecs(f, 4, {&dcode, &pt->side, &pt->layerIndex, &pt->padRotation}))
            return false;
        // Eight fields suffice: the layer id and the texts may be missing.
        if (f.size() > 8 && !ExNetHexes(f, 8, {&id}))
            return false;
        pt->layerId = static_cast<uint32_t>(id);
        // The record has no access fields, so these are set to fixed values.
        pt->accessPresent = false;
        pt->accessFlag1 = true;
        pt->accessFlag2 = false;
        pt->accessSide = 0;
        if (f.size() > 9)
            pt->SetRefPin(f[9]);
        if (f.size() > 10)
            ExNetTakeInternalNet(*pt, f[10]);
        return true;
    }

    // Like P1, but with the test access: its location and side follow the layer id, then one or
    // two flags. The reference and the internal net move back to fields 14 and 15.
    bool P1A(const std::string& line)
    {
        CExternalNetPt* pt = NewPoint();
        if (!pt)
            return false;
        std::vector<std::string> f = ExNetFieldsAfterTag(line);
        int id = 0, dcode = 0;
        // Thirteen fields reach up to the first access flag, which is read below without a further
        // test; what comes after it may be missing.
        if (f.size() < 13 || !ExNetHexes(f, 0, {&pt->location.x, &pt->location.y, &pt->padWidth, &pt->padHeight}) ||
            !ExNetDecs(f, 4, {&dcode, &pt->side, &pt->layerIndex, &pt->padRotation}) ||
            !ExNetHexes(f, 8, {&id, &pt->accessLocation.x, &pt->accessLocation.y}) ||
            !ExNetDecs(f, 11, {&pt->accessSide}))
            return false;
        pt->layerId = static_cast<uint32_t>(id);
        pt->accessPresent = true;
        pt->accessFlag1 = ExNetYesField(f[12]);
        pt->accessFlag2 = f.size() > 13 && ExNetYesField(f[13]);
        if (f.size() > 14)
            pt->SetRefPin(f[14]);
        if (f.size() > 15)
            ExNetTakeInternalNet(*pt, f[15]);
        return true;
    }

    // The fullest point record. Its first field is the point's id, which is why the location
    // starts at field 1 here and not at 0.
    bool P2(const std::string& line)
    {
        CExternalNetPt* pt = NewPoint();
        if (!pt)
            return false;
        std::vector<std::string> f = ExNetFieldsAfterTag(line);
        // Field 22 is the last one read without a test of its own; only the number in field 23 is
        // optional.
        if (f.size() < 23)
            return false;
        int id = 0, uid = 0;
        if (!ExNetHexes(f, 0, {&uid, &pt->location.x, &pt->location.y, &pt->padWidth, &pt->padHeight}) ||
            !ExNetDecs(f, 6, {&pt->side, &pt->layerIndex, &pt->padRotation}) ||
            !ExNetHexes(f, 9, {&id, &pt->accessLocation.x, &pt->accessLocation.y}) ||
            !ExNetDecs(f, 12, {&pt->accessSide}) || !ExNetDecs(f, 18, {&pt->numberA}))
            return false;
        if (f.size() > 23 && !ExNetDecs(f, 23, {&pt->numberB}))
            return false;
        pt->uniqueId = uid;
        // A dash stands for no shape, and an unknown name gives the same -1.
        pt->padShape = f[5] == "-" ? -1 : ExNetShapeFromName(f[5]);
        pt->layerId = static_cast<uint32_t>(id);
        pt->accessPresent = true;
        pt->physicalNet = true;
        pt->accessFlag1 = ExNetYesField(f[13]);
        pt->accessFlag2 = ExNetYesField(f[14]);
        // The writer puts a single blank for an empty reference, which is undone here.
        pt->SetRefPin(f[15] == " " ? std::string() : f[15]);
        ExNetTakeInternalNet(*pt, f[16]);
        pt->textA = ExNetTextId(f[17]);
        pt->textB = ExNetTextId(f[19]);
        pt->textC = ExNetTextId(f[20]);
        pt->flagA = ExNetYesField(f[21]);
        pt->flagB = ExNetYesField(f[22]);
        // Has to come last, as it reads the point's location and textC.
        TakeLegalShortText(m_nets, *pt);
        return true;
    }

    // Sides 1 to 3 are kept and any other number becomes 0, a through point, so a side of 7 does
    // not fail the record.
    int OldSide(int side) const { return side >= 1 && side <= 3 ? side : 0; }

    bool OldPoint(const std::string& line)
    {
        CExternalNetPt* pt = NewPoint();
        if (!pt)
            return false;
        // The reference(pin) is one token; the internal net the rest of the line.
        std::vector<std::string> f = ExNetFieldsAfterTag(line);
        int dcode = 0, side = 0;
        if (!ExNetHexes(f, 0, {&pt->location.x, &pt->location.y, &pt->padWidth, &pt->padHeight}) ||
            !ExNetDecs(f, 4, {&dcode, &side, &pt->layerIndex, &pt->padRotation}))
            return false;
        pt->side = OldSide(side);
        // This record has only a layer index, so the id is looked up from it.
        pt->layerId = m_nets.GetImportLayerId(pt->layerIndex);
        if (f.size() > 8)
            pt->SetRefPin(f[8]);
        if (f.size() > 9) {
            // A name with blanks was split into several fields and is put together again: NET, A
            // and 1 give NET A 1. A run of blanks comes back as one.
            std::string rest = f[9];
            for (std::size_t i = 10; i < f.size(); ++i)
                rest += " " + f[i];
            ExNetTakeInternalNet(*pt, rest);
        }
        return true;
    }

    bool NetPtBlock()
    {
        // The point does not start with the net's internal net, because the block has a line of
        // its own for it.
        CExternalNetPt* pt = NewPoint(false);
        std::string line, nline;
        if (!pt || !NextLine(line))
            return false;
        std::vector<std::string> f = SplitRecordFields(line);
        int dcode = 0, code = 0;
        if (f.size() != 6 || !ExNetHexes(f, 0, {&pt->location.x, &pt->location.y, &pt->padWidth, &pt->padHeight}) ||
            !ExNetDecs(f, 4, {&dcode, &code}))
            return false;
        // Code 1 puts the point on the Top layer and 2 on the Bottom layer; with any other code
        // the side and layer keep their initial values. The layer id is 0 when there is no table
        // or no layer of that type.
        if (code == 1) {
            pt->side = ExNetTop;
            pt->layerIndex = 1;
            const CLayer* top = m_nets.GetTable() ? m_nets.GetTable()->FindLayerByType(LT_TOP) : nullptr;
            pt->layerId = top ? top->ID : 0;
        } else if (code == 2) {
            pt->side = ExNetBottom;
            pt->layerIndex = 2;
            const CLayer* bottom = m_nets.GetTable() ? m_nets.GetTable()->FindLayerByType(LT_BOTTOM) : nullptr;
            pt->layerId = bottom ? bottom->ID : 0;
        }
        // The second line must begin with a capital N. A quoted name directly after it becomes the
        // internal net; without the quote none is set.
        if (!NextLine(nline) || nline.empty() || nline[0] != 'N')
            return false;
        if (nline.size() > 1 && nline[1] == '"')
            pt->internalNet = ExNetTextId(ExtractQuoted(std::string_view(nline).substr(1)));
        return true;
    }

    // Shared by the three segment forms. With a layer id there are nine fields and the flags stand
    // at 7 and 8; without it there are eight, the flags move to 6 and 7, and the id is looked up
    // from the layer index. Missing and extra fields both fail.
    bool FillSegment(const std::vector<std::string>& f, CExternalNetSeg& s, bool withId)
    {
        int dcode = 0, id = 0;
        const std::size_t want = withId ? 9 : 8;
        if (f.size() != want || !ExNetHexes(f, 0, {&s.start.x, &s.start.y, &s.end.x, &s.end.y}) ||
            !ExNetDecs(f, 4, {&dcode, &s.layerIndex}))
            return false;
        std::size_t flags = 6;
        if (withId) {
            if (!ExNetHexes(f, 6, {&id}))
                return false;
            s.layerId = static_cast<uint32_t>(id);
            flags = 7;
        } else {
            s.layerId = m_nets.GetImportLayerId(s.layerIndex);
        }
        s.flag1 = ExNetYesField(f[flags]);
        s.flag2 = ExNetYesField(f[flags + 1]);
        return true;
    }

    // Null when no net is open. As with points, the segment belongs to the net before its fields
    // are read, so a failed record leaves it there.
    CExternalNetSeg* NewSegment() { return m_net ? m_net->AddSeg(std::make_unique<CExternalNetSeg>()) : nullptr; }

    bool OldSegment(const std::string& line, bool)
    {
        CExternalNetSeg* s = NewSegment();
        // The test of s comes first, since FillSegment is given a reference to it.
        return s && FillSegment(ExNetFieldsAfterTag(line), *s, false) && Grow(*s);
    }

    bool S1(const std::string& line)
    {
        CExternalNetSeg* s = NewSegment();
        return s && FillSegment(ExNetFieldsAfterTag(line), *s, true) && Grow(*s);
    }

    bool NetSegBlock()
    {
        CExternalNetSeg* s = NewSegment();
        std::string line;
        // The data line of the block has no tag, so it is split whole; ExNetFieldsAfterTag would
        // drop the first coordinate.
        return s && NextLine(line) && FillSegment(SplitRecordFields(line), *s, false) && Grow(*s);
    }

    // The header holds the extents; records do not grow them.
    bool Grow(const CExternalNetSeg&) { return true; }

    bool PolyBlock(const std::string& line)
    {
        if (!m_net)
            return false;
        CExternalNetPoly* poly = m_net->AddPoly(std::make_unique<CExternalNetPoly>());
        std::vector<std::string> f = ExNetFieldsAfterTag(line);
        if (f.empty() || !ExNetParseDec(f[0], poly->layerIndex))
            return false;
        // Only the index is in the record, so the layer id is derived from it.
        poly->layerId = m_nets.GetImportLayerId(poly->layerIndex);
        // A block cut short keeps its contours as far as they were read, made whole as its end
        // would make them (else they would be written as no complete block reads back).
        struct CloseAtEnd {
            CExternalNetPoly* poly;
            // Runs on every way out of the block, the normal EndPoly included, so no other code
            // here has to close the contours. The net owns the polygon, which therefore still
            // exists at that point.
            ~CloseAtEnd()
            {
                poly->outline.Close(false);
                for (CPolygon& v : poly->voids)
                    v.Close(false);
            }
        } closeAtEnd{poly};
        // Stays null until the first count line, so a corner before it fails the block.
        CPolygon* contour = nullptr;
        std::string l;
        while (NextLine(l)) {
            if (ExNetStartsNoCase(l, "EndPoly"))
                return true;
            std::vector<std::string> t = SplitRecordFields(l);
            // Three fields mark a count line, so a corner line must have two fields or at least
            // four. The count itself is not compared with the corners that follow.
            if (t.size() == 3) {
                // A contour's count line: the outline first, then its voids.
                const bool isVoid = ExNetYesField(t[2]) || t[2] == "1";
                if (isVoid) {
                    poly->voids.emplace_back();
                    // Adding a void may move the earlier ones in memory, so the pointer is taken
                    // anew from the vector each time.
                    contour = &poly->voids.back();
                } else {
                    contour = &poly->outline;
                }
                continue;
            }
            int x = 0, y = 0;
            if (!contour || t.size() < 2 || !ExNetHexes(t, 0, {&x, &y}))
                return false;
            contour->AddCrn(TPt<int>(x, y), t.size() > 2 && ExNetYesField(t[2]), t.size() > 3 && ExNetYesField(t[3]));
        }
        // The input ended before EndPoly, which is a failure even though the contours read so far
        // are kept.
        return false;
    }

    CExternalNets& m_nets;
    const ExNetLineSource& m_next;
    CExternalNet* m_net = nullptr;
    // Tells a refused line from the plain end of the input, since NextLine returns false for both.
    bool m_tooLong = false;
};

}  // namespace

// Splits at blanks and tabs, while a field in single or double quotes keeps its blanks and may be
// empty: E "A B" "" Y gives the four fields E, A B, an empty one and Y.
std::vector<std::string> SplitRecordFields(std::string_view line)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        if (line[i] == '"' || line[i] == '\'') {
            std::size_t end = 0;
            out.push_back(ExtractQuoted(line.substr(i), &end));
            // The end is counted from the opening quote, hence the addition.
            i += end;
            // Text glued to the closing quote belongs to no field of this system's records.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
            continue;
        }
        // A quote counts only at the start of a field; inside a word such as AB"C it is an
        // ordinary character.
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        out.emplace_back(line.substr(start, i - start));
    }
    return out;
}

// Turns a point's text into a legal short at the point's location: NET_SHORT = GND:AGND gives a
// short of the nets GND and AGND. False, with nothing changed, when the text is missing or begins
// otherwise.
bool TakeLegalShortText(CExternalNets& nets, CExternalNetPt& pt)
{
    const char* text = pt.textC ? StringPtr(pt.textC) : nullptr;
    if (!text || std::string_view(text).rfind(kNetShortPrefix, 0) != 0)
        return false;
    std::string_view rest = std::string_view(text).substr(std::char_traits<char>::length(kNetShortPrefix));
    auto s = std::make_unique<CLegalNetShort>();
    s->location = pt.location;
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view piece = rest.substr(0, colon);
        // An empty piece ends the list, so A::B yields only A. A prefix with nothing behind it
        // still makes a short, one without nets.
        if (piece.empty())
            break;
        s->nets.push_back(StringId(piece));
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    // The list takes ownership, so s must not be used after this line.
    nets.LegalShorts().push_back(std::move(s));
    pt.legalShort = true;
    return true;
}

std::string WriteExternalNetData(const CExternalNets& nets, bool hasLayer)
{
    // Without a layer the result is empty, not even a header line.
    if (!hasLayer)
        return {};
    std::string out;
    const TRct<int>& e = nets.extents;
    out += ExNetHex(e.x1) + " " + ExNetHex(e.y1) + " " + ExNetHex(e.x2) + " " + ExNetHex(e.y2) + " " +
        ExNetDec(nets.highlightCounter) + " " + ExNetDec(nets.segmentDCode) + "\n";
    for (const auto& net : nets.Nets()) {
        // The points, segments and polygons of a net must follow its E line directly, because the
        // reader adds them to the net opened last.
        out += "E " + ExNetQuoted(net->name) + " " + ExNetQuoted(net->internalNet) + " " + ExNetYN(net->split) + "\n";
        for (const auto& p : net->points) {
            const std::string loc = ExNetHex(p->location.x) + " " + ExNetHex(p->location.y);
            const std::string refPin = QuoteString(p->GetRefPin());
            // Tested before accessPresent, because points read from a P2 record have both set and
            // the shorter P1A would lose their shape, texts and flags.
            if (p->physicalNet) {
                const char* shape = CApertureList::ShapeName(p->padShape);
                // A blank inside the name would split the field on reading, so it becomes an
                // underscore, and a missing name is written as a dash.
                std::string shapeName = shape && *shape ? shape : "-";
                for (char& c : shapeName)
                    if (c == ' ')
                        c = '_';
                // "" when it is the net's own, a blank when none.
                const std::string internal = p->internalNet == net->internalNet && p->internalNet ? QuoteString("")
                    : p->internalNet ? ExNetQuoted(p->internalNet)
                                     : QuoteString(" ");
                // An empty reference is written as a blank here, unlike in P1 and P1A, where it
                // stays empty.
                const std::string rp = p->GetRefPin();
                out += "P2 " + ExNetHex(p->uniqueId) + " " + loc + " " + ExNetHex(p->padWidth) + " " +
                    ExNetHex(p->padHeight) + " " + shapeName + " " + ExNetDec(p->side) + " " + ExNetDec(p->layerIndex) +
                    " " + ExNetDec(p->padRotation) + " " + ExNetHex(static_cast<int32_t>(p->layerId)) + " " +
                    ExNetHex(p->accessLocation.x) + " " + ExNetHex(p->accessLocation.y) + " " +
                    ExNetDec(p->accessSide) + " " + ExNetYN(p->accessFlag1) + " " + ExNetYN(p->accessFlag2) + " " +
                    QuoteString(rp.empty() ? " " : rp) + " " + internal + " " + ExNetQuotedOrBlank(p->textA) + " " +
                    ExNetDec(p->numberA) + " " + ExNetQuotedOrBlank(p->textB) + " " + ExNetQuotedOrBlank(p->textC) +
                    " " + ExNetYN(p->flagA) + " " + ExNetYN(p->flagB) + " " + ExNetDec(p->numberB) + "\n";
            } else if (p->accessPresent) {
                out += "P1A " + loc + " " + ExNetHex(p->padWidth) + " " + ExNetHex(p->padHeight) + " " +
                    ExNetDec(p->layerDCode) + " " + ExNetDec(p->side) + " " + ExNetDec(p->layerIndex) + " " +
                    ExNetDec(p->padRotation) + " " + ExNetHex(static_cast<int32_t>(p->layerId)) + " " +
                    ExNetHex(p->accessLocation.x) + " " + ExNetHex(p->accessLocation.y) + " " +
                    ExNetDec(p->accessSide) + " " + ExNetYN(p->accessFlag1) + " " + ExNetYN(p->accessFlag2) + " " +
                    refPin + " " +
                    (p->internalNet == net->internalNet && p->internalNet ? QuoteString("")
                         : p->internalNet                                 ? ExNetQuoted(p->internalNet)
                                                                          : QuoteString(" ")) +
                    "\n";
            } else {
                // With GND as the net's internal net, a point with GND writes an empty text, one
                // with VCC writes VCC, and one with none writes a blank. The blank is needed,
                // since an empty text would make the point inherit GND on reading.
                const std::string internal = p->internalNet == net->internalNet && p->internalNet ? QuoteString("")
                    : p->internalNet ? ExNetQuoted(p->internalNet)
                                     : QuoteString(" ");
                out += "P1 " + loc + " " + ExNetHex(p->padWidth) + " " + ExNetHex(p->padHeight) + " " +
                    ExNetDec(p->layerDCode) + " " + ExNetDec(p->side) + " " + ExNetDec(p->layerIndex) + " " +
                    ExNetDec(p->padRotation) + " " + ExNetHex(static_cast<int32_t>(p->layerId)) + " " + refPin + " " +
                    internal + "\n";
            }
        }
        // These are the nine fields that FillSegment demands for a segment with a layer id.
        for (const auto& s : net->segments)
            out += "S1 " + ExNetHex(s->start.x) + " " + ExNetHex(s->start.y) + " " + ExNetHex(s->end.x) + " " +
                ExNetHex(s->end.y) + " " + ExNetDec(s->layerDCode) + " " + ExNetDec(s->layerIndex) + " " +
                ExNetHex(static_cast<int32_t>(s->layerId)) + " " + ExNetYN(s->flag1) + " " + ExNetYN(s->flag2) + "\n";
        for (const auto& poly : net->polygons) {
            // The outline has to come before the voids, each with its own count line whose last
            // field tells which of the two it is.
            out += "Poly " + ExNetDec(poly->layerIndex) + "\n";
            ExNetAppendPolygonText(out, poly->outline, false);
            for (const CPolygon& v : poly->voids)
                ExNetAppendPolygonText(out, v, true);
            out += "EndPoly\n";
        }
    }
    // These pads belong to no net, so they can stand after all of them.
    for (const tagEXNETFREEPAD& f : nets.notConnectedPads)
        out += "NoNet " + ExNetHex(f.location.x) + " " + ExNetHex(f.location.y) + " " + ExNetDec(f.side) + " " +
            ExNetHex(static_cast<int32_t>(f.layerId)) + "\n";
    return out;
}

// The lists in nets are not cleared first: what is read is added to them. After false they keep
// the records read before the failure, so the caller has to decide what becomes of them.
bool ReadExternalNetData(CExternalNets& nets, const ExNetLineSource& next)
{
    CExNetReader reader(nets, next);
    return reader.Read();
}
