/*
 * Holds custom aperture definitions and moves them to and from a text section that runs from
 * $CustomApertureData to $End. A definition is a header line, a record count and that many
 * records, where a polygon record is followed by its point lines. Readers find the section, skip
 * to the wanted header and build a primitive chain that reaches the definition only when its whole
 * body was read. The file position is shared state: each step leaves it where the next one starts.
 * Polygons and perimeter are caches derived from the graphic.
 */
#include "apertures/CustomAp.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "apertures/ApMacro.h"
#include "apertures/ApNumText.h"
#include "apertures/ApPorts.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/AsciiText.h"
#include "libs/polygon/ZandroPoly.h"
#include "platform/AtomicFile.h"
#include "platform/UiPort.h"

namespace {

// Header text beyond this many characters is ignored.
constexpr size_t kHeaderLineMax = 1024;
// Upper bound for the record count of one body; a larger count makes the body unreadable instead
// of starting a huge loop.
constexpr long long kMaxRecords = 10000000;
constexpr long long kMaxPolygonPoints = 10000000;

bool IEqualsPrefix(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && SameNoCase(text.substr(0, prefix.size()), prefix);
}

bool IEqualsName(std::string_view a, std::string_view b) { return SameNoCase(a, b); }

// Whitespace-separated words of a line.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> w;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t')
            ++j;
        if (j > i)
            w.push_back(line.substr(i, j - i));
        i = j;
    }
    return w;
}

// Reads n hexadecimal words from w starting at index first; false when one is missing or bad.
bool HexWords(const std::vector<std::string_view>& w, size_t first, size_t n, int32_t* out)
{
    for (size_t k = 0; k < n; ++k) {
        if (first + k >= w.size())
            return false;
        // The whole word must be consumed, so a word such as 12G fails even though it starts with
        // hex digits.
        if (apnum::ReadHex(w[first + k], out[k]) != w[first + k].size())
            return false;
    }
    return true;
}

struct Header {
    std::string name;
    int32_t width = 0, height = 0, mode = 1, flags = 0;
};

// "%s %x %x %x %x": fields past the name that are missing keep their values.
bool ScanHeader(std::string_view line, Header& h)
{
    // The numbers are hexadecimal: "ROUND 64 32" gives width 100 and height 50 and leaves mode and
    // flags as the caller set them. Reading stops at the first word that is no number, so later
    // fields are not shifted.
    auto w = Words(line.substr(0, kHeaderLineMax));
    if (w.empty())
        return false;
    h.name = std::string(w[0]);
    int32_t* fields[4] = {&h.width, &h.height, &h.mode, &h.flags};
    for (size_t k = 0; k < 4 && k + 1 < w.size(); ++k) {
        int32_t v;
        if (apnum::ReadHex(w[k + 1], v) == 0)
            break;
        *fields[k] = v;
    }
    return true;
}

// Reads the line after a header. This count is decimal, unlike the record fields; a negative,
// missing or too large one gives false.
bool ReadCount(CApLineSource& file, long long& count)
{
    std::string line;
    if (!file.ReadLine(line))
        return false;
    std::string_view v = apnum::TrimView(line);
    if (apnum::ReadInt(v, count) == 0 || count < 0 || count > kMaxRecords)
        return false;
    return true;
}

// Number and size of a tool defined inside the body being read; shapes in the same body may take
// their size from it.
struct BodyTool {
    int number;
    int size;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// the definition record

CCustomAp::CCustomAp(const CCustomAp& o) { CopyFrom(o); }

// The self-assignment test is needed because Reset would destroy the source before it is copied.
CCustomAp& CCustomAp::operator=(const CCustomAp& o)
{
    if (this != &o) {
        Reset();
        CopyFrom(o);
    }
    return *this;
}

CCustomAp::~CCustomAp() { Reset(); }

// Overwrites the pointers without freeing them, so the target must own nothing yet: a new object
// or one just Reset. The graphic is duplicated, while the polygon cache is left empty and built
// again on demand.
void CCustomAp::CopyFrom(const CCustomAp& o)
{
    name = o.name;
    renamedTo = o.renamedTo;
    graphic = o.graphic ? new CGraphic(*o.graphic) : nullptr;
    drawMode = o.drawMode;
    exportBits = o.exportBits;
    flags = o.flags;
    mark = o.mark;
    useCount = o.useCount;
    polygons = nullptr;
    perimeter = -1;
}

void CCustomAp::Reset()
{
    delete graphic;
    graphic = nullptr;
    FreePolygons();
    name.clear();
    renamedTo.clear();
    useCount = 0;
    mark = 0;
    flags = 0;
    drawMode = 1;
    exportBits = 0;
    perimeter = -1;
}

// The perimeter is measured on the polygons, so it is dropped with them; -1 marks it as not
// computed.
void CCustomAp::FreePolygons()
{
    delete polygons;
    polygons = nullptr;
    perimeter = -1;
}

// Takes ownership of g and frees the previous graphic. Passing the current pointer again is
// allowed and only drops the caches, which is useful after the graphic was changed in place.
void CCustomAp::SetGraphic(CGraphic* g)
{
    if (g != graphic)
        delete graphic;
    graphic = g;
    FreePolygons();
}

void CCustomAp::SetScratchIfClear()
{
    if (graphic && graphic->FirstIsClear())
        drawMode = 2;
}

// Built at the first call and kept. The definition owns the list, so the pointer is good only
// until the graphic is set, the polygons are freed or the definition is reset. Null when there is
// no graphic.
CZandroPolyList* CCustomAp::GetPolygons()
{
    if (!polygons && graphic)
        polygons = graphic->MakePolyList(nullptr, true);
    return polygons;
}

// Stays -1 when there is no graphic or no first outline, and the next call then tries again.
int CCustomAp::GetPerimeter()
{
    if (perimeter < 0) {
        CZandroPolyList* p = GetPolygons();
        // The length of the first outline, as the definitions have always been compared.
        const CZandroPoly* first = p ? p->GetFirstPoly() : nullptr;
        if (first && first->GetOutline())
            perimeter = ZRound(first->GetOutline()->Length());
    }
    return perimeter;
}

int CCustomAp::GetWidth() const { return graphic ? graphic->width : 0; }
int CCustomAp::GetHeight() const { return graphic ? graphic->height : 0; }

bool CCustomAp::Flatten(CApertureList& list)
{
    if (!graphic)
        return false;
    // A list of its own, not the cached one, because ExposeVoids changes it. The old graphic stays
    // in place until the replacement exists, so a false result leaves the definition as it was.
    std::unique_ptr<CZandroPolyList> polys(graphic->MakePolyList(nullptr, true));
    if (!polys || polys->IsEmpty())
        return false;
    polys->ExposeVoids();
    CGraphic* flat = AperturePolygons().PolyListToMacroGraphic(*polys, list);
    if (!flat)
        return false;
    SetGraphic(flat);
    return true;
}

// Emits the layout that ScanHeader and ReadCount take apart: size, mode and flags in hex, the
// count in decimal. Without a graphic the sizes and the count are 0 and no records follow.
bool CCustomAp::Write(std::string& out, const std::string& prefix) const
{
    out += prefix + name + " " + apnum::Hex(GetWidth()) + " " + apnum::Hex(GetHeight()) + " " + apnum::Hex(drawMode) +
        " " + apnum::Hex(static_cast<int32_t>(flags)) + "\r\n";
    out += prefix + apnum::Dec(graphic ? graphic->GetCount() : 0) + "\r\n";
    return graphic ? graphic->WriteRecords(out, prefix) : true;
}

// Hands back the old value, so a caller can restore the mode afterwards.
int SetNegDrawMode(int& field, int value)
{
    int old = field;
    field = value;
    return old;
}

// ---------------------------------------------------------------------------------------
// text file

std::optional<CApTextFile> CApTextFile::Open(const std::string& path)
{
    // Through stdio rather than a file stream: every design reads the intrinsic apertures this
    // way, and the streams' code alone put about half a megabyte of the C++ library in memory.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return std::nullopt;
    std::string text;
    char chunk[16384];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        text.append(chunk, n);
    // fread gives 0 both at the end and on an error, so the stream has to be asked before it is
    // closed; a partly read file is not returned.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return std::nullopt;
    return CApTextFile(std::move(text));
}

// Accepts CR, LF or CR LF as the line end and strips it. "A\r\n\nB" gives "A", an empty line and
// "B": an empty line is still true, and false comes only at the end of the text.
bool CApTextFile::ReadLine(std::string& line)
{
    line.clear();
    if (m_pos >= m_text.size())
        return false;
    size_t e = m_pos;
    while (e < m_text.size() && m_text[e] != '\n' && m_text[e] != '\r')
        ++e;
    line.assign(m_text, m_pos, e - m_pos);
    if (e < m_text.size()) {
        if (m_text[e] == '\r' && e + 1 < m_text.size() && m_text[e + 1] == '\n')
            ++e;
        ++e;
    }
    m_pos = e;
    return true;
}

// ---------------------------------------------------------------------------------------
// the section

bool WriteCustomApertures(const CApertureList& list, std::string& out, int index)
{
    const auto& defs = list.Definitions();
    // Null, hidden and graphic-less definitions are left out and count as success, so they do not
    // stop the rest.
    auto one = [&](const CCustomAp* d) { return d && d->graphic && !d->IsHidden() ? d->Write(out, "") : true; };
    // Here index counts from 0 and a negative one means all definitions; the reading functions
    // count positions from 1.
    if (index >= 0) {
        if (index >= static_cast<int>(defs.size()))
            return false;
        return one(defs[static_cast<size_t>(index)]);
    }
    for (const CCustomAp* d : defs)
        if (!one(d))
            return false;
    return true;
}

bool WriteCustomApertures(const CApertureList& list, FILE* file, int index)
{
    if (!file)
        return false;
    // The text is complete before the first byte is written, so a definition that fails leaves the
    // file untouched. A short write gives false.
    std::string out;
    if (!WriteCustomApertures(list, out, index))
        return false;
    return std::fwrite(out.data(), 1, out.size(), file) == out.size();
}

bool WriteCustomApLibrary(const CApertureList& list, const std::vector<int>& indexes, const std::string& path,
                          std::string* error)
{
    // All definitions are gathered first, so a failing index returns before the file at path is
    // replaced.
    std::string text = "$CustomApertureData\n";
    for (int i : indexes)
        if (!WriteCustomApertures(list, text, i)) {
            if (error)
                *error = "definition " + std::to_string(i) + " could not be written";
            return false;
        }
    text += "$End\n";
    return WriteFileAtomically(path, text, error);
}

// Rewinds first, so it works from any position. On success the next line read is the first one
// inside the section.
bool FindCustomApertureSection(CApLineSource& file)
{
    file.Rewind();
    std::string line;
    while (file.ReadLine(line))
        if (IEqualsName(apnum::TrimView(line), "$CustomApertureData"))
            return true;
    return false;
}

// Expects the file just after a header line and leaves it after the last record, without building
// anything.
bool SkipDefinitionBody(CApLineSource& file)
{
    long long count = 0;
    if (!ReadCount(file, count))
        return false;
    std::string line;
    for (long long i = 0; i < count; ++i) {
        if (!file.ReadLine(line))
            return false;
        auto w = Words(line);
        int32_t type = 0;
        if (!w.empty() && apnum::ReadHex(w[0], type) && type == ADP_POLYGON) {
            int32_t n = 0;
            if (w.size() < 3 || !apnum::ReadHex(w[2], n) || n < 0 || n > kMaxPolygonPoints)
                return false;
            // Point lines are not part of the record count and there are n + 1 of them: a polygon
            // with n = 4 takes its own line and 5 more. Missing one would make a point line pass
            // for a record.
            for (int32_t k = 0; k <= n; ++k)
                if (!file.ReadLine(line))
                    return false;
        }
    }
    return true;
}

// Passes over count - 1 definitions, so that the next header is the one at position count: 3 skips
// two, 1 reads nothing.
bool SkipCustomDefinitions(CApLineSource& file, int count)
{
    std::string line;
    int skipped = 0;
    while (skipped < count - 1) {
        if (!file.ReadLine(line))
            return false;
        std::string_view v = apnum::TrimView(line);
        if (v.empty() || v[0] == '#')
            continue;
        if (v[0] == '$') {
            if (IEqualsPrefix(v, "$End"))
                return false;
            continue;
        }
        if (!SkipDefinitionBody(file))
            return false;
        ++skipped;
    }
    return true;
}

// Gives the position from 1 on, in the counting that SkipCustomDefinitions uses, or -1 when the
// name is absent or a body before it cannot be skipped. Names compare without regard to case.
int FindCustomDefinition(CApLineSource& file, std::string_view name)
{
    if (!FindCustomApertureSection(file))
        return -1;
    std::string line;
    int pos = 0;
    while (file.ReadLine(line)) {
        std::string_view v = apnum::TrimView(line);
        if (v.empty() || v[0] == '#')
            continue;
        if (v[0] == '$') {
            if (IEqualsPrefix(v, "$End"))
                return -1;
            continue;
        }
        Header h;
        if (!ScanHeader(v, h))
            continue;
        ++pos;
        if (IEqualsName(h.name, name))
            return pos;
        if (!SkipDefinitionBody(file))
            return -1;
    }
    return -1;
}

// Expects the file at the count line of the body. Primitives are collected in a separate chain, so
// on false the definition keeps the graphic it had. A bad record is usually logged and left out; a
// broken count, a bad polygon or an early end fails the whole body.
bool ReadCustomGraphic(CApLineSource& file, CApertureList& list, CCustomAp& def)
{
    long long count = 0;
    if (!ReadCount(file, count)) {
        AddLogLine("Custom aperture \"" + def.name + "\": record count missing or out of range.", LOG_ERROR);
        return false;
    }
    std::vector<BodyTool> bodyTools;
    bool haveBodyTools = false;
    auto toolSize = [&](int t) -> std::optional<int> {
        // Once the body has defined a tool, only its own tools are searched; before that the
        // design's drill tools answer. The order of the records therefore matters.
        if (haveBodyTools) {
            for (const auto& bt : bodyTools)
                if (bt.number == t)
                    return bt.size;
            return std::nullopt;
        }
        return DrillTools().DrillToolSize(t);
    };
    CGraphic* g = def.graphic;
    bool created = false;
    if (!g) {
        g = new CGraphic();
        created = true;
    }
    tagADPRIM* head = nullptr;
    tagADPRIM* tail = nullptr;
    auto append = [&](tagADPRIM* p) {
        if (!head)
            head = p;
        else
            tail->next = p;
        // p may be a single primitive or a whole chain, as text gives, so the tail has to move to
        // its last link.
        while (p->next)
            p = p->next;
        tail = p;
    };
    bool ok = true;
    std::string line;
    for (long long i = 0; i < count && ok; ++i) {
        if (!file.ReadLine(line)) {
            AddLogLine("Custom aperture \"" + def.name + "\": the data ends inside its records.", LOG_ERROR);
            ok = false;
            break;
        }
        // The words are views into line. The polygon case reads further lines into it, so values
        // needed later must be in v by then.
        auto w = Words(line);
        int32_t type = 0;
        if (w.empty() || apnum::ReadHex(w[0], type) == 0) {
            AddLogLine("Custom aperture \"" + def.name + "\": record not understood: \"" + line.substr(0, 80) + "\".",
                       LOG_WARNING);
            // The line still uses up one of the count, which keeps the following records in step.
            continue;
        }
        int32_t v[20] = {};
        auto bad = [&]() {
            AddLogLine("Custom aperture \"" + def.name + "\": record not understood: \"" + line.substr(0, 80) + "\".",
                       LOG_WARNING);
        };
        switch (type) {
        case ADP_CIRCLE: {
            if (!HexWords(w, 1, 5, v)) {
                bad();
                break;
            }
            auto* c = new tagADCIRCLE;
            c->exposure = v[0];
            c->diameter = v[1];
            c->x = v[2];
            c->y = v[3];
            c->codeWord = static_cast<uint32_t>(v[4]);
            uint32_t code = c->Code();
            // Codes 255 to 1254 stand for tools 0 to 999: code 300 looks up tool 45. A tool that
            // is found replaces the stored diameter, otherwise that one stays.
            if (code >= 255 && code <= 1254)
                if (auto s = toolSize(static_cast<int>(code - 255)))
                    c->diameter = *s;
            append(c);
            break;
        }
        case ADP_LINE: {
            if (!HexWords(w, 1, 7, v)) {
                bad();
                break;
            }
            auto* l = new tagADLINE;
            l->exposure = v[0];
            l->width = v[1];
            l->x1 = v[2];
            l->y1 = v[3];
            l->x2 = v[4];
            l->y2 = v[5];
            l->codeWord = static_cast<uint32_t>(v[6]);
            uint32_t code = l->Code();
            if (code >= 255 && code <= 1254)
                if (auto s = toolSize(static_cast<int>(code - 255)))
                    l->width = *s;
            append(l);
            break;
        }
        case ADP_POLYGON: {
            if (!HexWords(w, 1, 3, v) || v[1] < 0 || v[1] > kMaxPolygonPoints) {
                bad();
                ok = false;  // the point lines that follow cannot be told apart from records
                break;
            }
            auto* p = new tagADPOLYGON;
            p->exposure = v[0];
            p->n = v[1];
            p->codeWord = static_cast<uint32_t>(v[2]);
            p->pts.resize(static_cast<size_t>(p->n) + 1);
            for (int32_t k = 0; k <= p->n; ++k) {
                int32_t xy[2];
                if (!file.ReadLine(line) || !HexWords(Words(line), 0, 2, xy)) {
                    AddLogLine("Custom aperture \"" + def.name + "\": polygon point missing.", LOG_ERROR);
                    ok = false;
                    break;
                }
                p->pts[static_cast<size_t>(k)] = {xy[0], xy[1]};
            }
            // The polygon is not in the chain yet, so freeing head later would not reach it. The
            // break above left only the point loop.
            if (!ok) {
                delete p;
                break;
            }
            append(p);
            break;
        }
        case ADP_ARC: {
            if (!HexWords(w, 1, 12, v)) {
                bad();
                break;
            }
            auto* a = new tagADARC;
            a->exposure = v[0];
            a->startAngle = v[1];
            a->sweep = v[2];
            a->radius = v[3];
            a->width = v[4];
            a->cx = v[5];
            a->cy = v[6];
            a->sx = v[7];
            a->sy = v[8];
            a->ex = v[9];
            a->ey = v[10];
            a->codeWord = static_cast<uint32_t>(v[11]);
            uint32_t code = a->Code();
            if (code >= 255 && code <= 1254) {
                if (auto s = toolSize(static_cast<int>(code - 255)))
                    a->width = *s;
            } else if (code >= 4255 && code <= 5254) {
                if (auto s = toolSize(static_cast<int>(code - 4255)))
                    a->width = *s;
            }
            append(a);
            break;
        }
        case ADP_TEXT: {
            // "%*x %d %x %x %x %x %x %d %hd \"%[^\"]"
            size_t q1 = line.find('"');
            size_t q2 = q1 == std::string::npos ? std::string::npos : line.find('"', q1 + 1);
            // Only the part before the first quote is split into words, so blanks inside the text
            // survive. Without a closing quote the text runs to the end of the line.
            auto tw = Words(std::string_view(line).substr(0, q1 == std::string::npos ? line.size() : q1));
            long long exposure = 0, rotation = 0, mirror = 0;
            int32_t hv[5];
            if (tw.size() < 9 || q1 == std::string::npos || apnum::ReadInt(tw[1], exposure) == 0 ||
                !HexWords(tw, 2, 5, hv) || apnum::ReadInt(tw[7], rotation) == 0 || apnum::ReadInt(tw[8], mirror) == 0) {
                bad();
                break;
            }
            std::string text = line.substr(q1 + 1, (q2 == std::string::npos ? line.size() : q2) - q1 - 1);
            // The stroker needs a D-code to draw with, so a hidden shape of the stroke size is
            // added for the one call and removed right after it, whether strokes came back or not.
            int d = list.AddHiddenShape(0, hv[4], hv[4], 0, -1, false);
            if (d < 0) {
                AddLogLine("Custom aperture \"" + def.name + "\": no internal D-code free to stroke its text.",
                           LOG_ERROR);
                break;
            }
            CGraphic* strokes =
                TextStroker().StrokeText(text, hv[2], hv[3], static_cast<int>(rotation / 1000), mirror != 0, d, list);
            list.DeleteHidden(d);
            if (!strokes) {
                if (!text.empty())
                    AddLogLine("Custom aperture \"" + def.name + "\": text \"" + text.substr(0, 80) +
                                   "\" gives no strokes and was left out.",
                               LOG_WARNING);
                break;
            }
            strokes->Offset(hv[0], hv[1]);
            if (exposure == 0)
                for (tagADPRIM* p = strokes->Head(); p; p = p->next)
                    if (auto* e = dynamic_cast<tagADPOLARITY*>(p))
                        e->exposure = 0;
            // Detach takes the primitives out of the graphic, so deleting it does not free the
            // chain that is appended next.
            tagADPRIM* chain = strokes->Detach();
            delete strokes;
            if (chain)
                append(chain);
            break;
        }
        case ADP_TOOL: {
            if (w.size() < 7 || !HexWords(w, 1, 5, v)) {
                bad();
                break;
            }
            auto* t = new tagADTOOL;
            t->exposure = v[0];
            t->number = v[1];
            t->use = v[2];
            t->plating = v[3];
            t->size = v[4];
            // Words 6 to 8 are the three reals. Up to nine hex words follow: five for ints, one
            // for the code word and three for extra. Shorter records are accepted, with -1 for
            // absent ints and extras and 0 for an absent code word.
            size_t k = 6;
            for (int r = 0; r < 3; ++r, ++k) {
                double d = -1;
                if (k < w.size())
                    apnum::ReadDouble(w[k], d);
                t->reals[r] = d;
            }
            int32_t rest[9];
            int have = 0;
            for (; have < 9 && k < w.size(); ++have, ++k)
                if (apnum::ReadHex(w[k], rest[have]) == 0)
                    break;
            for (int r = 0; r < 5; ++r)
                t->ints[r] = r < have ? rest[r] : -1;
            t->codeWord = have > 5 ? static_cast<uint32_t>(rest[5]) : 0;
            for (int r = 0; r < 3; ++r)
                t->extra[r] = 6 + r < have ? rest[6 + r] : -1;
            // extra[1] comes from the eighth hex word; a record without it gets the tool's own
            // number there.
            if (have < 8)
                t->extra[1] = t->number;
            append(t);
            bool found = false;
            // A repeated tool number replaces the size for the shapes that follow; shapes already
            // read keep the size they took.
            for (auto& bt : bodyTools)
                if (bt.number == t->number) {
                    bt.size = t->size;
                    found = true;
                }
            if (!found)
                bodyTools.push_back({t->number, t->size});
            haveBodyTools = true;
            break;
        }
        default:
            break;  // unknown records are passed over; the count still counts them
        }
    }
    // Frees what was collected. The graphic is deleted only if it was made here, since otherwise
    // it still belongs to the definition.
    if (!ok) {
        FreePrimitiveList(head);
        if (created)
            delete g;
        return false;
    }
    // A new graphic takes the chain and passes to the definition; an existing one is extended, so
    // its earlier primitives stay.
    if (created) {
        g->SetPrimitives(head, false);
        def.SetGraphic(g);
    } else if (head) {
        g->Append(head);
    }
    if (g->FirstIsClear())
        def.drawMode = 2;
    return true;
}

// A negative index reads all definitions, a positive one reads the definition at that position,
// and 0 reads nothing. nameOut is set only for a positive index and gets the name after any
// renaming.
int ReadCustomApertures(CApLineSource& file, CApertureList& list, int index, std::string* nameOut)
{
    if (!FindCustomApertureSection(file))
        return 0;
    if (index > 0 && !SkipCustomDefinitions(file, index))
        return 0;
    if (index == 0)
        return 0;
    std::string line;
    bool any = false;
    int32_t mode = 1;
    while (file.ReadLine(line)) {
        std::string_view v = apnum::TrimView(line);
        if (v.empty() || v[0] == '#')
            continue;
        if (v[0] == '$') {
            if (IEqualsPrefix(v, "$End"))
                break;
            continue;
        }
        Header h;
        // A header without a mode takes over the mode of the header before it, starting from 1.
        h.mode = mode;
        if (!ScanHeader(v, h))
            continue;
        mode = h.mode;
        if (!MacroNameAcceptable(h.name)) {
            AddLogLine("Custom aperture name refused: \"" + h.name.substr(0, 80) + "\".", LOG_ERROR);
            // The body has to be passed over too, or its lines would be taken for headers.
            if (!SkipDefinitionBody(file))
                break;
            continue;
        }
        std::string name = h.name;
        if (list.FindCustomAp(name) >= 0) {
            // Tries suffixes from 1 up until a name is free: a second "PAD" becomes "PADN1", and
            // "PADN2" if that is taken as well.
            for (int i = 1;; ++i) {
                std::string n = h.name + "N" + apnum::Dec(i);
                if (list.FindCustomAp(n) < 0) {
                    name = n;
                    break;
                }
            }
            ShowMessage(MsgOk | MsgIconInformation, "Note",
                        "\"" + h.name + "\" renamed to \"" + name + "\" due to naming conflict.");
        }
        int slot = list.NewCustomApIndex();
        CCustomAp* def = list.GetCustomApAt(slot);
        // Set before the body is read, because the log lines quote the definition's name.
        def->name = name;
        if (!ReadCustomGraphic(file, list, *def)) {
            list.ReleaseCustomAp(slot);
            break;  // the rest of the section cannot be trusted
        }
        // The size comes from the header and overrides whatever the graphic held after its records
        // were read.
        if (def->graphic) {
            def->graphic->width = h.width;
            def->graphic->height = h.height;
        }
        // Modes other than 1 all become 2. This overwrites the mode that ReadCustomGraphic set, so
        // the test for a clear first primitive has to be made again after it.
        def->drawMode = h.mode == 1 ? 1 : 2;
        if (def->graphic && def->graphic->FirstIsClear())
            def->drawMode = 2;
        list.SetModified(true);
        any = true;
        if (index > 0) {
            if (nameOut)
                *nameOut = name;
            return 1;
        }
    }
    // Definitions read before a failing one stay in the list, so the result can be 1 even though
    // the section was not read to its end.
    return any ? 1 : 0;
}

int ImportCustomApertureFile(const std::string& path, const char* name)
{
    auto file = CApTextFile::Open(path);
    if (!file)
        return 0;
    CApertureList& list = *GetDesignApertureList();
    // With a name, the first pass only finds the position; ReadCustomApertures rewinds and goes
    // there by itself. A null name imports the whole section.
    if (name) {
        int pos = FindCustomDefinition(*file, name);
        if (pos <= 0)
            return 0;
        return ReadCustomApertures(*file, list, pos, nullptr);
    }
    return ReadCustomApertures(*file, list, -1, nullptr);
}

// The graphic of the first definition of a custom-aperture file.
CGraphic::CGraphic(const char* path)
{
    auto file = path ? CApTextFile::Open(path) : std::nullopt;
    if (!file) {
        ReportError(std::string("Can't open ") + (path ? path : ""), -3);
        return;
    }
    // Reading into a temporary list keeps the design's apertures out of it: nothing is added to
    // them and their names cause no renaming.
    CApertureList temp(false);
    std::string name;
    if (ReadCustomApertures(*file, temp, 1, &name) == 1) {
        int k = temp.FindCustomAp(name);
        // Copies the graphic out of the temporary definition. If nothing was read, this assignment
        // is not reached.
        if (CCustomAp* d = temp.GetCustomApAt(k); d && d->graphic)
            *this = *d->graphic;
    }
}
