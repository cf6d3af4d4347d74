/*
 * Keeps the named layer sets of a panel and turns each into items on its layers: negative plane
 * clearance, a vent or thieving pattern, and robber bars along the panel edge. A set comes from a
 * text record, a converted vent definition or the macro services, and ends up in the list that the
 * panel record owns. Layers read from text wait as saved rows until they are matched to a design;
 * Generate does that first, then runs the three steps for the whole list in a fixed order.
 * Generated items carry a flag that keeps them apart from the design's own data.
 */
#include "panel/PanelLayerSet.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/AsciiText.h"
#include "core/Quoting.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListLayers.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTableListener.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "platform/Settings.h"

namespace {

// Boolean operations of the clearances and bars work at this depth; sizing at 4.
constexpr int kLsDepth = 6;
constexpr int kLsSizeDepth = 4;
constexpr const char* kLsRegSection = "Advanced Panel";

// The fallback applies when the settings hold no such entry, so a set built without any settings
// still gets usable lengths.
int LsRegLength(const char* entry, int fallback)
{
    return AppSettings().GetInt(kLsRegSection, entry, fallback);
}

std::string_view LsTrimFront(std::string_view s)
{
    const std::size_t a = s.find_first_not_of(" \t");
    return a == std::string_view::npos ? std::string_view() : s.substr(a);
}

// Also drops a trailing carriage return, so a record with CR LF line ends reads like one with
// plain line feeds.
std::string_view LsTrim(std::string_view s)
{
    s = LsTrimFront(s);
    const std::size_t b = s.find_last_not_of(" \t\r");
    return b == std::string_view::npos ? std::string_view() : s.substr(0, b + 1);
}

// Negative values go out as their 32-bit pattern: -1 becomes ffffffff, which ParseHex turns back
// into -1.
std::string LsHex(int32_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%x", static_cast<uint32_t>(v));
    return b;
}

const char* LsYesNo(bool v) { return v ? "Yes" : "No"; }

// What a failed record reports: the line it stopped at, cut to a readable length.
std::string LsShown(std::string_view line)
{
    line = LsTrim(line);
    if (line.size() > 60)
        return std::string(line.substr(0, 60)) + "...";
    return std::string(line);
}

// The record's lines, each trimmed of leading tabs and blanks; the reason of the first failure.
class CLyrSetReader {
public:
    // Shares the caller's line reader with the patterns' own Read, so both move through the same
    // text. The error pointer may be null, in which case the reasons are dropped.
    CLyrSetReader(CPatternLineReader& in, std::string* error) : m_in(in), m_error(error) {}

    // A line trimmed to nothing still counts as a line and is handed on; "expected" only words the
    // failure at the end of the text.
    bool Next(std::string& line, const char* expected)
    {
        std::string raw;
        if (!m_in.ReadLine(raw))
            return Fail(std::string("the record ends (or has an overlong line) before ") + expected);
        line.assign(LsTrim(raw));
        return true;
    }
    // The next read gets this line again; that is how optional lines are tried without being lost.
    void PushBack(const std::string& line) { m_in.PushBack(line); }

    // The key, white space and the rest (the value); false when the line has another key.
    static bool Split(const std::string& line, std::string_view key, std::string_view& value)
    {
        if (line.compare(0, key.size(), key) != 0 || line.size() == key.size() ||
            (line[key.size()] != ' ' && line[key.size()] != '\t'))
            return false;
        value = LsTrim(std::string_view(line).substr(key.size()));
        return true;
    }

    // Eight digits at most, so the sum cannot overflow 32 bits; 7c060 gives 508000. An empty text,
    // a sign or a "0x" prefix fails, and out is written only on success.
    static bool ParseHex(std::string_view text, int32_t& out)
    {
        if (text.empty() || text.size() > 8)
            return false;
        uint32_t v = 0;
        for (char c : text) {
            const int d = HexDigitValue(c);
            if (d < 0)
                return false;
            v = v * 16 + static_cast<uint32_t>(d);
        }
        out = static_cast<int32_t>(v);
        return true;
    }

    // Reads one "key number" line. An optional line that does not fit is pushed back and out keeps
    // the value it had, normally the default from the set's constructor; a bad number under the
    // right key therefore shows up as a failure of the next required line. The end of the text is
    // a failure even for an optional line.
    bool Hex(std::string_view key, int32_t& out, bool optional = false)
    {
        std::string line;
        if (!Next(line, std::string(key).c_str()))
            return false;
        std::string_view value;
        if (Split(line, key, value) && ParseHex(value, out))
            return true;
        if (optional) {
            PushBack(line);
            return true;
        }
        return Fail("\"" + LsShown(line) + "\" where " + std::string(key) + " and a hexadecimal number belong");
    }

    bool YesNoLine(std::string_view key, bool& out)
    {
        std::string line;
        if (!Next(line, std::string(key).c_str()))
            return false;
        std::string_view value;
        if (!Split(line, key, value) || value.empty())
            return Fail("\"" + LsShown(line) + "\" where " + std::string(key) + " and Yes or No belong");
        // A value other than exactly "Yes" reads as No; case matters.
        out = value == "Yes";
        return true;
    }

    // The whole trimmed line must equal the word; "what" is only the name used in the message.
    bool Word(std::string_view word, const char* what)
    {
        std::string line;
        if (!Next(line, what))
            return false;
        if (line != word)
            return Fail("\"" + LsShown(line) + "\" where " + what + " belongs");
        return true;
    }

    // Returns false in every case so that callers can write "return Fail(...)". Only the first
    // reason is kept: it is the closest to the cause, and later ones follow from it.
    bool Fail(std::string text)
    {
        if (m_error && m_error->empty())
            *m_error = std::move(text);
        return false;
    }

private:
    CPatternLineReader& m_in;
    std::string* m_error;
};

// The layer of that number, when the table has it (the work layer counts).
CLayer* LsLayerOf(const CLayerTable& table, int number)
{
    return table.IsValidLayer(number, true) ? table.GetLayer(number) : nullptr;
}

// Takes over the raw list that Size, Subtract or Copy returns, so it is freed on every way out of
// the caller.
std::unique_ptr<CZandroPolyList> LsOwn(CZandroPolyList* list) { return std::unique_ptr<CZandroPolyList>(list); }

// Null counts as empty, so a result of the polygon library can be tested without a separate null
// check.
bool LsEmpty(const CZandroPolyList* list) { return !list || list->IsEmpty(); }

// The outline sized by the amount (positive shrinks); null when nothing is left.
std::unique_ptr<CZandroPolyList> LsPanelArea(const CPolygon* outline, int amount)
{
    std::unique_ptr<CZandroPolyList> area = PolygonToPolyList(outline);
    if (LsEmpty(area.get()))
        return nullptr;
    // Sizing by zero is skipped and leaves the outline as converted.
    if (amount != 0)
        area = LsOwn(area->Size(amount, kLsSizeDepth));
    return LsEmpty(area.get()) ? nullptr : std::move(area);
}

// Extents within the frame between the outer and inner rectangles: meeting the outer, reaching
// outside the inner.
bool LsNearFrame(const TRct<int>& e, const TRct<int>& outer, const TRct<int>& inner)
{
    const bool meetsOuter = e.x1 <= outer.x2 && e.x2 >= outer.x1 && e.y1 <= outer.y2 && e.y2 >= outer.y1;
    const bool insideInner = e.x1 > inner.x1 && e.x2 < inner.x2 && e.y1 > inner.y1 && e.y2 < inner.y2;
    return meetsOuter && !insideInner;
}

// The outlines of the live instances of the panel blocks that pass the test, into the list; with
// a frame only those near it.
template <class Test>
void LsAddImageOutlines(const CLayerTable& table, CZandroPolyList& out, Test counts, const TRct<int>* outer = nullptr,
                        const TRct<int>* inner = nullptr)
{
    ForEachPanelImageOutline(table, counts, [&](CZandroPolyList& poly) {
        const CZandroRect& b = poly.BBox();
        // The filter works on bounding boxes and only when both rectangles are given; without them
        // every outline the test lets through is taken.
        if (outer && inner && !LsNearFrame(TRct<int>(b.MinX(), b.MinY(), b.MaxX(), b.MaxY()), *outer, *inner))
            return;
        // Concatenate takes the polygons over, so poly must not be used for them afterwards.
        out.Concatenate(&poly);
    });
}

// The layer's data near the robber-bar frame, with the outlines of the board images near it that
// count on the layer (an image layer mapped onto it, or an NC layer mapped anywhere), grown by
// the clearance, added to the list.
void LsAddFrameData(CLayer& layer, const TRct<int>& outer, const TRct<int>& inner, int clearance,
                    CZandroPolyList& out)
{
    std::vector<CDbItem*> items;
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        // Flagged items come from the generation itself. Without this test, what an earlier step
        // put on the layer would count as data and cut the bars.
        if (!slot || !slot->HasLiveItem() || (slot->item->GetFlags() & kPanelGeneratedFlag))
            continue;
        if (LsNearFrame(slot->item->GetExtents(), outer, inner))
            items.push_back(slot->item);
    }
    auto data = std::make_unique<CZandroPolyList>();
    if (!items.empty())
        if (std::unique_ptr<CZandroPolyList> polys = ItemListToPolyList(items, true); !LsEmpty(polys.get()))
            data->Concatenate(polys.get());
    // Placed images are not items of the layer, so their outlines are looked up through the table
    // that owns it; a layer without an owner contributes its items only.
    if (const CLayerTable* table = layer.GetOwner())
        LsAddImageOutlines(
            *table, *data, [&](const CPanelBlock& block) { return PanelImageCountsOn(block, layer.GetNumber()); },
            &outer, &inner);
    if (data->IsEmpty())
        return;
    data->FlattenBXData();
    // Size shrinks for a positive amount, so the negated clearance grows the data outwards.
    if (clearance != 0)
        data = LsOwn(data->Size(-clearance, kLsSizeDepth));
    if (!LsEmpty(data.get()))
        out.Concatenate(data.get());
}

// With nothing to cut, or nothing to cut from, the bars stay as they are. A null result of the
// subtraction is replaced by an empty list, so the caller's pointer stays usable after a cut that
// removes everything.
void LsSubtract(std::unique_ptr<CZandroPolyList>& bars, const CZandroPolyList* data)
{
    if (LsEmpty(bars.get()) || LsEmpty(data))
        return;
    bars = LsOwn(bars->Subtract(data, kLsDepth));
    if (!bars)
        bars = std::make_unique<CZandroPolyList>();
}

TRct<int> LsOrdered(int x1, int y1, int x2, int y2)
{
    return TRct<int>(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// The set under definition by the macro language: the session owns it until the definition goes
// into a panel or the session is reset.
std::unique_ptr<CPanelLyrSet>& LsMacroSetSlot()
{
    // Both statics are set up on the first call, so the reset callback is registered once however
    // often the slot is asked for.
    static std::unique_ptr<CPanelLyrSet> set;
    static const int handle = RegisterSessionReset(SessionTier::Domain, "panel.macroLayerSet", [] { set.reset(); });
    (void)handle;
    return set;
}

}  // namespace

// Only the first seven characters count, in any case: "KEEPOUT_TOP" is a keep-out layer,
// "Keep-Out" is not. The generators use such a layer for what to stay clear of and draw nothing on
// it.
bool IsKeepOutLayer(const CLayer* layer)
{
    const char* name = layer ? layer->GetName() : nullptr;
    if (!name)
        return false;
    const std::string_view text(name);
    return text.size() >= 7 && SameNoCase(text.substr(0, 7), "KeepOut");
}

// ---------------------------------------------------------------------------------------
// one set

CPanelLyrSet::CPanelLyrSet() : CPanelLyrSet("UnNamed") {}

// Every new set starts from the user's settings, so a record that lacks the optional lines ends up
// with these values rather than with zeros.
CPanelLyrSet::CPanelLyrSet(std::string_view name) : layerSet(nullptr, LSK_NORMAL)
{
    SetName(name);
    edgeClearance = LsRegLength("VT Edge Clearance", 508000);
    clearances.data = LsRegLength("VT Data Clearance", 762000);
    clearances.nc = LsRegLength("VT NC Clearance", 762000);
    clearances.vscore = LsRegLength("VT VScore Clearance", 762000);
    negPlaneClearance = LsRegLength("VT Negative Plane Clearance", 762000);
    rbWidth = LsRegLength("RB Width", 1270000);
    rbClearance = LsRegLength("RB Clearance", 635000);
    rbClearances.data = LsRegLength("RB DataClearance", 254000);
    rbClearances.nc = LsRegLength("RB NC Clearance", 254000);
    rbClearances.vscore = LsRegLength("RB VScore Clearance", 254000);
    // One bit per edge: 1 left, 2 right, 4 top, 8 bottom. The fallback 15 turns all four on; 5
    // would give left and top.
    const int edges = AppSettings().GetInt(kLsRegSection, "RB Edges", 15);
    left = (edges & 1) != 0;
    right = (edges & 2) != 0;
    top = (edges & 4) != 0;
    bottom = (edges & 8) != 0;
}

CPanelLyrSet::~CPanelLyrSet() = default;

void CPanelLyrSet::SetName(std::string_view name) { layerSet.name = StringId(std::string(name).c_str()); }

// Drops the rows kept from reading, because Write prefers them over the members and a later
// ResolveSavedLayers would add their layers to the ones chosen here.
void CPanelLyrSet::AddLayer(int number)
{
    layerSet.AddLayer(number);
    m_saved.clear();
}

// Members, their stored IDs and the saved rows go together; a leftover in one of them could bring
// old layers back or be written in place of the new ones.
void CPanelLyrSet::ClearLayers()
{
    layerSet.members.clear();
    layerSet.memberIds.clear();
    m_saved.clear();
}

// Copies the definition but neither the "current" flag nor the preview layer, so a copy starts
// without them. Copying onto itself does nothing.
void CPanelLyrSet::CopyTo(CPanelLyrSet& t) const
{
    if (&t == this)
        return;
    t.dot = dot;
    t.hatched = hatched;
    t.starBurst = starBurst;
    t.solid = solid;
    t.m_activeKind = m_activeKind;
    t.edgeClearance = edgeClearance;
    t.clearances = clearances;
    t.robberBar = robberBar;
    t.rbWidth = rbWidth;
    t.rbClearance = rbClearance;
    t.rbClearances = rbClearances;
    t.left = left;
    t.right = right;
    t.top = top;
    t.bottom = bottom;
    t.genNegPlaneClearance = genNegPlaneClearance;
    t.negPlaneClearance = negPlaneClearance;
    t.layerSet.name = layerSet.name;
    t.layerSet.members = layerSet.members;
    // The IDs only matter between the two halves of a renumbering, so the target starts without
    // them; its layers are held by number.
    t.layerSet.memberIds.clear();
    // A set not yet matched to a design stays unmatched in the copy, which resolves its rows on
    // its own later.
    t.m_saved = m_saved;
}

// The range test relies on the four kinds being consecutive from dot to solid; any value outside
// means no pattern.
void CPanelLyrSet::SetPatternType(int kind)
{
    m_activeKind = kind >= kPatternDot && kind <= kPatternSolid ? kind : kPatternNone;
}

// The pointer leads to a member of this set and lives as long as the set. Null for "none", so
// callers of GetActivePattern must test it.
CVTPattern* CPanelLyrSet::GetPattern(int kind)
{
    switch (kind) {
    case kPatternDot: return &dot;
    case kPatternHatched: return &hatched;
    case kPatternStarBurst: return &starBurst;
    case kPatternSolid: return &solid;
    default: return nullptr;
    }
}

CVTPattern* CPanelLyrSet::GetActivePattern() { return GetPattern(m_activeKind); }

const CVTPattern* CPanelLyrSet::GetActivePattern() const
{
    // The cast only reuses the switch above; nothing is changed and the result is const again.
    return const_cast<CPanelLyrSet*>(this)->GetPattern(m_activeKind);
}

// Copies the pattern into the member of its kind and makes that kind the active one; the other
// three keep their values. The casts rely on GetType naming the object's real class.
void CPanelLyrSet::SetPattern(const CVTPattern& pattern)
{
    switch (pattern.GetType()) {
    case kPatternDot: dot = static_cast<const CVTPatternDot&>(pattern); break;
    case kPatternHatched: hatched = static_cast<const CVTPatternHatched&>(pattern); break;
    case kPatternStarBurst: starBurst = static_cast<const CVTPatternStarBurst&>(pattern); break;
    case kPatternSolid: solid = static_cast<const CVTPatternSolid&>(pattern); break;
    default: m_activeKind = kPatternNone; return;
    }
    m_activeKind = pattern.GetType();
}

// Uses the same layer test as GenerateNegPlaneClearance, so true means there is a layer that the
// clearance could go on.
bool CPanelLyrSet::HasNegPlaneLayer(const CLayerTable& table) const
{
    for (int n : Layers())
        if (const CLayer* l = LsLayerOf(table, n); l && l->Type == LT_PLANE_NEG && !IsKeepOutLayer(l))
            return true;
    return false;
}

// Fills the strips in the order left, right, top, bottom, whichever edges are switched on. A panel
// from 0 to 1000 with clearance 50 and width 100 gives x values 50, 150, 850 and 950, so the left
// strip is (50, 50) to (150, 950). Neighbouring strips overlap in the corners. Whether they fit
// the panel is for the caller to test; when bars are off the strips stay untouched.
bool CPanelLyrSet::GetRobberBarStrips(const TRct<int>& p, TRct<int> strips[4]) const
{
    if (!robberBar)
        return false;
    // Sums are made in 64 bits and clamped to int, so extreme clearances or widths from settings
    // or a record cannot overflow.
    const long long c = rbClearance, w = rbWidth;
    const auto at = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    const long long minX = std::min(p.x1, p.x2), maxX = std::max(p.x1, p.x2);
    const long long minY = std::min(p.y1, p.y2), maxY = std::max(p.y1, p.y2);
    const int x0 = at(minX + c), x1 = at(minX + c + w), x2 = at(maxX - c - w), x3 = at(maxX - c);
    const int y0 = at(minY + c), y1 = at(minY + c + w), y2 = at(maxY - c - w), y3 = at(maxY - c);
    strips[0] = TRct<int>(x0, y0, x1, y3);
    strips[1] = TRct<int>(x2, y0, x3, y3);
    strips[2] = TRct<int>(x0, y2, x3, y3);
    strips[3] = TRct<int>(x0, y0, x3, y1);
    return true;
}

CLayer* CPanelLyrSet::GetPreviewLayer()
{
    if (!m_preview) {
        // A temporary layer with no owning table and number -1, made on first request. Clearing
        // previewCurrent tells the user of the layer that its contents have yet to be drawn.
        m_preview = std::make_unique<CLayer>(LF_TEMPORARY, nullptr, -1);
        previewCurrent = false;
    }
    return m_preview.get();
}

void CPanelLyrSet::DeletePreviewLayer()
{
    m_preview.reset();
    previewCurrent = false;
}

// The order and spelling of the keys, "RobbarBar" included, are what Read expects; a change here
// needs the same change there. DataClearance, NCClearance and VScoreClearance appear twice: before
// RobbarBar for the pattern, after it for the bars.
void CPanelLyrSet::Write(std::string& out, const CLayerTable* table) const
{
    out += "\t\t$PanelLayerSet\n";
    out += "\t\t\tName\t" + QuoteString(GetName()) + "\n";
    for (const CVTPattern* p : {static_cast<const CVTPattern*>(&dot), static_cast<const CVTPattern*>(&hatched),
                                static_cast<const CVTPattern*>(&starBurst), static_cast<const CVTPattern*>(&solid)}) {
        out += "\t\t\t$Pattern\n";
        p->Write(out);
        out += "\t\t\t$End\n";
    }
    out += std::string("\t\t\tPatternType\t") + PatternTypeName(m_activeKind) + "\n";
    out += "\t\t\tEdgeClearance\t" + LsHex(edgeClearance) + "\n";
    out += "\t\t\tDataClearance\t" + LsHex(clearances.data) + "\n";
    out += "\t\t\tNCClearance\t" + LsHex(clearances.nc) + "\n";
    out += "\t\t\tVScoreClearance\t" + LsHex(clearances.vscore) + "\n";
    out += std::string("\t\t\tRobbarBar\t") + LsYesNo(robberBar) + "\n";
    out += "\t\t\tWidth\t" + LsHex(rbWidth) + "\n";
    out += "\t\t\tClearance\t" + LsHex(rbClearance) + "\n";
    out += "\t\t\tDataClearance\t" + LsHex(rbClearances.data) + "\n";
    out += "\t\t\tNCClearance\t" + LsHex(rbClearances.nc) + "\n";
    out += "\t\t\tVScoreClearance\t" + LsHex(rbClearances.vscore) + "\n";
    out += std::string("\t\t\tLeft\t") + LsYesNo(left) + "\n";
    out += std::string("\t\t\tRight\t") + LsYesNo(right) + "\n";
    out += std::string("\t\t\tTop\t") + LsYesNo(top) + "\n";
    out += std::string("\t\t\tBottom\t") + LsYesNo(bottom) + "\n";
    out += "\t\t\tNegPlaneClearance\t" + LsHex(negPlaneClearance) + "\n";
    out += std::string("\t\t\tGenNegPlaneClearance\t") + LsYesNo(genNegPlaneClearance) + "\n";
    out += "\t\t\t$LayerSetLayers\n";
    const auto row = [&](int number, int type) {
        // Layer numbers are written counting from 1, while the set counts from 0; Read takes the 1
        // off again. The sum is made in long long so the largest int does not overflow.
        out += "\t\t\t\tLayer\t" + std::to_string(static_cast<long long>(number) + 1) + ", " +
               QuoteString(LayerTypeName(type)) + "\n";
    };
    if (!m_saved.empty()) {
        // Never matched to a design: written back as read.
        for (const tagSAVEDPANELLAYER& s : m_saved)
            row(s.number, s.type);
    } else {
        for (int n : Layers()) {
            // Without a table the types go out as undefined; SameAs writes both sides that way.
            const CLayer* l = table ? LsLayerOf(*table, n) : nullptr;
            row(n, l ? l->Type : LT_UNDEFINED);
        }
    }
    out += "\t\t\t$End\n";
    out += "\t\t$End\n";
}

// Starts after the "$PanelLayerSet" line and stops after the layer list's $End; the set's own $End
// is left to CPanelLyrSetList::Read. A failure can leave the set half filled, which is why the
// list reads into a fresh set and drops it then.
bool CPanelLyrSet::Read(CPatternLineReader& in, const CApertureList* apertures, std::string* error)
{
    CLyrSetReader r(in, error);
    std::string line;
    if (!r.Next(line, "the Name line"))
        return false;
    const std::size_t quote = line.find('"');
    const std::string name = quote == std::string::npos ? std::string() : ExtractQuoted(line.substr(quote));
    if (name.empty())
        return r.Fail("\"" + LsShown(line) + "\" where the quoted name belongs");
    SetName(name);
    // Same order as in Write; the records carry no kind that could be used to sort them out.
    CVTPattern* patterns[4] = {&dot, &hatched, &starBurst, &solid};
    for (CVTPattern* p : patterns) {
        if (!r.Word("$Pattern", "$Pattern"))
            return false;
        if (!p->Read(in, apertures))
            return r.Fail(std::string("its ") + PatternTypeName(p->GetType()) + " pattern does not read");
        if (!r.Word("$End", "the pattern's $End"))
            return false;
    }
    if (!r.Next(line, "PatternType"))
        return false;
    std::string_view value;
    if (!CLyrSetReader::Split(line, "PatternType", value) || value.empty() ||
        value.find_first_of(" \t") != std::string_view::npos)
        return r.Fail("\"" + LsShown(line) + "\" where PatternType and a kind belong");
    SetPatternType(ParsePatternType(std::string(value)));
    // The NC and V-Score lines may be missing, and the set then keeps its defaults. The lines are
    // told apart by position, since the same keys come again for the bars.
    if (!r.Hex("EdgeClearance", edgeClearance) || !r.Hex("DataClearance", clearances.data) ||
        !r.Hex("NCClearance", clearances.nc, true) || !r.Hex("VScoreClearance", clearances.vscore, true))
        return false;
    if (!r.YesNoLine("RobbarBar", robberBar) || !r.Hex("Width", rbWidth) || !r.Hex("Clearance", rbClearance))
        return false;
    if (!r.Hex("DataClearance", rbClearances.data, true) || !r.Hex("NCClearance", rbClearances.nc, true) ||
        !r.Hex("VScoreClearance", rbClearances.vscore, true))
        return false;
    if (!r.YesNoLine("Left", left) || !r.YesNoLine("Right", right) || !r.YesNoLine("Top", top) ||
        !r.YesNoLine("Bottom", bottom))
        return false;
    if (!r.Next(line, "NegPlaneClearance or $LayerSetLayers"))
        return false;
    // This pair is optional as a whole: without the first line the read line is pushed back for
    // the layer list, with it the second one is required.
    if (CLyrSetReader::Split(line, "NegPlaneClearance", value)) {
        if (!CLyrSetReader::ParseHex(value, negPlaneClearance))
            return r.Fail("\"" + LsShown(line) + "\" where NegPlaneClearance and a hexadecimal number belong");
        if (!r.YesNoLine("GenNegPlaneClearance", genNegPlaneClearance))
            return false;
    } else {
        r.PushBack(line);
    }
    if (!r.Word("$LayerSetLayers", "$LayerSetLayers"))
        return false;
    // Rows from the text replace whatever layers the set had. They stay in m_saved, and the set
    // has no members until ResolveSavedLayers finds them in a design.
    ClearLayers();
    std::vector<tagSAVEDPANELLAYER> rows;
    for (;;) {
        if (!r.Next(line, "the layer list's $End"))
            return false;
        if (line == "$End")
            break;
        if (rows.size() >= kMaxPanelLayerSetRows)
            return r.Fail("more than " + std::to_string(kMaxPanelLayerSetRows) + " layer rows");
        std::string_view rest;
        if (!CLyrSetReader::Split(line, "Layer", rest))
            return r.Fail("\"" + LsShown(line) + "\" where a Layer row belongs");
        const std::size_t comma = rest.find(',');
        // Without a comma the number part is left empty, which the test below rejects.
        const std::string digits(LsTrim(rest.substr(0, comma == std::string_view::npos ? 0 : comma)));
        char* end = nullptr;
        errno = 0;
        const long number = digits.empty() ? 0 : std::strtol(digits.c_str(), &end, 10);
        // The order of the tests matters: end is still null when there are no digits, so that case
        // must be caught before *end is read. The lower bound leaves room for the subtraction of 1
        // below.
        if (comma == std::string_view::npos || digits.empty() || *end != '\0' || errno == ERANGE ||
            number < INT_MIN + 1L || number > INT_MAX)
            return r.Fail("\"" + LsShown(line) + "\" is no layer number, a comma and a layer type");
        const std::string typeText = StripQuotes(LsTrim(rest.substr(comma + 1)));
        // Back to counting from 0: a row "Layer 3, ..." is stored as number 2. A row numbered 0
        // becomes -1, which ResolveLayer can then match only by other means than the number.
        rows.push_back({static_cast<int>(number - 1), ParseLayerType(typeText)});
    }
    m_saved = std::move(rows);
    return true;
}

// Picks a layer for a saved row: the same number if its type fits, else the first layer of that
// type not yet in the set, else the same number if its type is undefined, else the first undefined
// layer not yet in the set, else -1. If row 2 was a signal layer and layer 2 is now an NC layer,
// the first free signal layer, say 5, is taken.
int CPanelLyrSet::ResolveLayer(const CLayerTable& table, int number, int type) const
{
    // Looks at the members as they stand, and ResolveSavedLayers adds each match at once, so two
    // rows that have to search by type get different layers.
    const auto inSet = [&](int n) { return std::find(Layers().begin(), Layers().end(), n) != Layers().end(); };
    const CLayer* own = number >= 0 && number < table.GetCount() ? table.GetLayer(number) : nullptr;
    if (own && own->Type == type)
        return number;
    for (int i = 0; i < table.GetCount(); ++i)
        if (const CLayer* l = table.GetLayer(i); l && l->Type == type && !inSet(i))
            return i;
    if (own && own->Type == LT_UNDEFINED)
        return number;
    for (int i = 0; i < table.GetCount(); ++i)
        if (const CLayer* l = table.GetLayer(i); l && l->Type == LT_UNDEFINED && !inSet(i))
            return i;
    return -1;
}

// Turns saved rows into members and may be called any number of times: once the rows are gone, it
// returns at once. A row without a match is logged and does not come back.
void CPanelLyrSet::ResolveSavedLayers(CLayerTable& table)
{
    if (m_saved.empty())
        return;
    // Taken out of the set before the loop, so that from here on Write and the generators go by
    // the members. The clear makes the moved-from vector surely empty.
    const std::vector<tagSAVEDPANELLAYER> saved = std::move(m_saved);
    m_saved.clear();
    for (const tagSAVEDPANELLAYER& s : saved) {
        const int n = ResolveLayer(table, s.number, s.type);
        if (n >= 0) {
            layerSet.AddLayer(n);
        } else {
            AddLogLine("Panel layer set \"" + GetName() + "\": saved layer " + std::to_string(s.number + 1LL) +
                           " (" + LayerTypeName(s.type) + ") matches no layer of the design and was left out.",
                       LOG_WARNING);
        }
    }
}

// One half of a renumbering per call. With false, before it, each member's layer ID is noted; with
// true, after it, the IDs become the new numbers. If layer 3 has ID 17 and moves to 5, the member
// 3 becomes 5. Saved rows are not touched, as they belong to no design yet.
void CPanelLyrSet::RemapLayers(const CLayerTable& table, bool toNumbers)
{
    if (!toNumbers) {
        layerSet.memberIds.clear();
        for (int n : layerSet.members) {
            const CLayer* l = LsLayerOf(table, n);
            // A member without a layer gets ID 0 as a placeholder, which keeps both lists the same
            // length; the way back drops it, as it does an ID no longer found.
            layerSet.memberIds.push_back(l ? l->ID : 0);
        }
        return;
    }
    // Lengths differ when no IDs were noted or layers were added since; the numbers are then kept
    // rather than replaced by a partial list.
    if (layerSet.memberIds.size() != layerSet.members.size())
        return;
    std::vector<int> numbers;
    for (uint32_t id : layerSet.memberIds)
        if (const int n = id ? table.LayerNumberFromId(id) : -1; n >= 0)
            numbers.push_back(n);
    layerSet.members = std::move(numbers);
    layerSet.memberIds.clear();
}

// Returns true when something had to be approximated or left out. The conversion is carried
// through in any case; each report only adds a log line.
bool CPanelLyrSet::FromCam350Vent(const tagCAM350VENT& v)
{
    bool problem = false;
    const auto report = [&](const std::string& text) {
        AddLogLine(text, LOG_ERROR);
        problem = true;
    };
    const std::string q = "\"" + v.name + "\"";
    const tagCAM350VENT::DotRow& r1 = v.dotRows[0];
    const tagCAM350VENT::DotRow& r2 = v.dotRows[1];
    if (v.kind == 1 && r2.present) {
        if (r1.shape != r2.shape)
            report(q + ": Dot pattern rows have different shapes, the first shape is used.");
        if (r1.size != r2.size)
            report(q + ": Dot pattern rows have different sizes, the first size is used.");
        if (r1.step != r2.step)
            report(q + ": Dot pattern rows have different steps, the first step is used.");
    }
    dot.shape = r1.shape;
    dot.shapeName.clear();
    dot.size = r1.size;
    dot.columnSpacing = r1.step;
    dot.row1Offset = r1.offset;
    // With two rows their distance and offsets are used as given. With one row, both offsets are
    // the same and the distance is doubled: 100 becomes a rowSpacing of 200. The doubling runs in
    // 64 bits and is clamped, since the result may exceed an int.
    if (r1.present && r2.present) {
        dot.rowSpacing = v.rowDistance;
        dot.row2Offset = r2.offset;
    } else {
        const long long twice = 2LL * v.rowDistance;
        dot.rowSpacing = static_cast<int>(std::clamp<long long>(twice, INT_MIN, INT_MAX));
        dot.row2Offset = r1.offset;
    }
    dot.measureToEdge = false;
    for (int i = 0; i < 3; ++i) {
        const tagCAM350VENT::HatchLine& h = v.hatchLines[i];
        hatched.SetHatchLine(i, h.enabled, h.width, h.spacing, h.angle);
    }
    dot.positive = hatched.positive = !v.negative;
    // A border definition becomes robber bars on all four sides without a pattern; any other
    // becomes a pattern without bars, where kind 1 is dots, 2 is hatching and everything else is
    // solid.
    if (v.border) {
        SetPatternType(kPatternNone);
        robberBar = true;
        left = right = top = bottom = true;
    } else {
        robberBar = false;
        SetPatternType(v.kind == 1 ? kPatternDot : v.kind == 2 ? kPatternHatched : kPatternSolid);
    }
    if (v.imageOffset != v.symbolOffset)
        report(q + " Specifies different offsets from image and symbols, the maximum offset is used.");
    edgeClearance = rbClearance = v.edgeClearance;
    // The set has one data clearance for what the vent splits into image and symbol offsets; the
    // larger one satisfies both. The NC and V-Score clearances are not part of the vent and keep
    // the defaults.
    clearances.data = rbClearances.data = std::max(v.imageOffset, v.symbolOffset);
    rbWidth = v.robberBarWidth;
    SetName(v.name.empty() ? std::string("UnNamed") : v.name);
    genNegPlaneClearance = false;
    negPlaneClearance = 0;
    ClearLayers();
    for (int n : v.layers)
        layerSet.AddLayer(n);
    if (v.patternOffsetSet && (v.patternOffset.x != 0 || v.patternOffset.y != 0))
        report(q + ": Specified a pattern offset.");
    if (v.kind == 1 && !v.wholeDots)
        report(q + ": Permitted partial dots in the dot pattern.");
    if (v.kind == 2 && v.outline)
        report(q + ": Specified outlining of the hatch pattern.");
    return problem;
}

// For each negative plane layer of the set, fills the panel area, drawn in from the outline by
// negPlaneClearance, except where images mapped onto that layer lie. Nothing happens without an
// outline or when the shrinking leaves no area.
void CPanelLyrSet::GenerateNegPlaneClearance(const CPolygon* outline, CLayerTable& table)
{
    if (!genNegPlaneClearance || !outline)
        return;
    std::unique_ptr<CZandroPolyList> area = LsPanelArea(outline, negPlaneClearance);
    if (!area)
        return;
    for (int n : Layers()) {
        CLayer* layer = LsLayerOf(table, n);
        if (!layer || layer->Type != LT_PLANE_NEG || IsKeepOutLayer(layer))
            continue;
        auto images = std::make_unique<CZandroPolyList>();
        LsAddImageOutlines(table, *images, [&](const CPanelBlock& block) { return block.MapsLayer(n); });
        std::unique_ptr<CZandroPolyList> rest;
        if (images->IsEmpty()) {
            // A copy, because the area is needed again for the next layer.
            rest = LsOwn(area->Copy(CZandroPt(0, 0)));
        } else {
            images->FlattenBXData();
            rest = LsOwn(area->Subtract(images.get(), kLsDepth));
        }
        AddPolyListToLayerIfAny(rest.get(), layer, kPanelGeneratedFlag, true);
    }
}

// The area inside the edge clearance is worked out once per set and lent to the pattern for every
// layer. The active pattern does the drawing; a set of kind "none" has no pattern and ends here.
void CPanelLyrSet::GenerateVentThieving(const CPolygon* outline, CLayerTable& table)
{
    CVTPattern* pattern = GetActivePattern();
    if (!pattern || !outline)
        return;
    std::unique_ptr<CZandroPolyList> area = LsPanelArea(outline, edgeClearance);
    if (!area)
        return;
    for (int n : Layers()) {
        CLayer* layer = LsLayerOf(table, n);
        if (!layer || IsKeepOutLayer(layer))
            continue;
        pattern->Generate(this, layer, area.get(), clearances, false, genNegPlaneClearance);
    }
}

// Works from the panel rectangle, not the outline, so bars can be made even where no outline is
// given. The bars are built once; each layer then gets a copy cut by its own data and by the data
// shared between all layers.
void CPanelLyrSet::GenerateRobberBars(const TRct<int>& panel, CLayerTable& table)
{
    TRct<int> strips[4];
    if (!GetRobberBarStrips(panel, strips))
        return;
    // Same order as the strips: left, right, top, bottom.
    const bool sides[4] = {left, right, top, bottom};
    if (!(left || right || top || bottom))
        return;
    // Values from the settings or a file may leave no room for a frame: a bar must have a width,
    // and opposite bars must not meet.
    if (rbWidth <= 0 || strips[0].x2 >= strips[1].x1 || strips[3].y2 >= strips[2].y1) {
        AddLogLine("Panel layer set \"" + GetName() + "\": robber bars of width " + std::to_string(rbWidth) +
                       " at clearance " + std::to_string(rbClearance) + " do not fit the panel; none were made.",
                   LOG_WARNING);
        return;
    }
    auto bars = std::make_unique<CZandroPolyList>();
    for (int i = 0; i < 4; ++i)
        if (sides[i])
            AddRctPoly(strips[i], *bars);
    // Neighbouring bars overlap in the corners, so several are flattened before they are cut; a
    // single bar has no neighbour.
    if (bars->NumPolys() > 1)
        bars->FlattenBXData();
    // The rectangle around the frame and the opening within it. With clearance 50 and width 100 in
    // a panel from 0 to 1000 they run from 50 to 950 and from 150 to 850. Items wholly within the
    // opening are passed over.
    const TRct<int> outer = LsOrdered(strips[0].x1, strips[3].y1, strips[1].x2, strips[2].y2);
    const TRct<int> inner = LsOrdered(strips[0].x2, strips[3].y2, strips[1].x1, strips[2].y1);
    // What every layer's bars keep clear of: the design's NC and V-Score layers, the set's
    // keep-out layers.
    auto shared = std::make_unique<CZandroPolyList>();
    for (int i = 0; i < table.GetCount(); ++i) {
        CLayer* other = table.GetLayer(i);
        if (other && other->Type == LT_NC)
            LsAddFrameData(*other, outer, inner, rbClearances.nc, *shared);
        else if (other && other->Type == LT_VSCORE)
            LsAddFrameData(*other, outer, inner, rbClearances.vscore, *shared);
    }
    for (int k : Layers())
        if (CLayer* keep = LsLayerOf(table, k); keep && IsKeepOutLayer(keep))
            LsAddFrameData(*keep, outer, inner, rbClearances.data, *shared);
    if (!shared->IsEmpty())
        shared->FlattenBXData();
    for (int n : Layers()) {
        CLayer* layer = LsLayerOf(table, n);
        if (!layer || IsKeepOutLayer(layer))
            continue;
        auto clear = std::make_unique<CZandroPolyList>();
        LsAddFrameData(*layer, outer, inner, rbClearances.data, *clear);
        if (!clear->IsEmpty()) {
            // Concatenate takes the polygons over: the shared data goes in as a copy.
            if (!shared->IsEmpty())
                clear->Concatenate(LsOwn(shared->Copy(CZandroPt(0, 0))).get());
            clear->FlattenBXData();
        } else if (!shared->IsEmpty()) {
            // The shared data is already flattened, so the copy can be used as it is. If neither
            // list has anything, clear stays empty and LsSubtract leaves the bars whole.
            clear = LsOwn(shared->Copy(CZandroPt(0, 0)));
        }
        std::unique_ptr<CZandroPolyList> rest = LsOwn(bars->Copy(CZandroPt(0, 0)));
        LsSubtract(rest, clear.get());
        AddPolyListToLayerIfAny(rest.get(), layer, kPanelGeneratedFlag, true);
    }
}

// ---------------------------------------------------------------------------------------
// the list

CPanelLyrSetList::CPanelLyrSetList() = default;
CPanelLyrSetList::~CPanelLyrSetList() = default;

// An index out of range gives null. The list keeps ownership of the set.
CPanelLyrSet* CPanelLyrSetList::GetAt(int i) const
{
    return i >= 0 && i < GetCount() ? m_sets[static_cast<std::size_t>(i)].get() : nullptr;
}

// Null is replaced by a new default set, so the list holds no null entries and its loops need no
// test. The returned reference survives later growth, because the vector moves only the pointers.
CPanelLyrSet& CPanelLyrSetList::Append(std::unique_ptr<CPanelLyrSet> set)
{
    m_sets.push_back(set ? std::move(set) : std::make_unique<CPanelLyrSet>());
    return *m_sets.back();
}

CPanelLyrSet& CPanelLyrSetList::AppendNew() { return Append(std::make_unique<CPanelLyrSet>()); }

// Replaces the target's sets by copies, whereas MoveTo appends to what the target has and leaves
// this list empty. No set is current in the target afterwards, since CopyTo does not carry that
// flag.
void CPanelLyrSetList::CopyTo(CPanelLyrSetList& target) const
{
    if (&target == this)
        return;
    target.DeleteAll();
    for (const auto& s : m_sets)
        s->CopyTo(target.AppendNew());
}

void CPanelLyrSetList::MoveTo(CPanelLyrSetList& target)
{
    if (&target == this)
        return;
    for (auto& s : m_sets)
        target.m_sets.push_back(std::move(s));
    m_sets.clear();
}

void CPanelLyrSetList::DeleteAll() { m_sets.clear(); }

// Ignores case and returns the first match in list order; the list itself does not prevent equal
// names.
CPanelLyrSet* CPanelLyrSetList::FindByName(std::string_view name) const
{
    for (const auto& s : m_sets)
        if (SameNoCase(s->GetName(), name))
            return s.get();
    return nullptr;
}

// Hands the set over to the caller; dropping the result deletes it. Null when no set has the name.
// The erase invalidates the iterator, so the loop ends with the first match.
std::unique_ptr<CPanelLyrSet> CPanelLyrSetList::RemoveByName(std::string_view name)
{
    for (auto it = m_sets.begin(); it != m_sets.end(); ++it)
        if (SameNoCase((*it)->GetName(), name)) {
            std::unique_ptr<CPanelLyrSet> out = std::move(*it);
            m_sets.erase(it);
            return out;
        }
    return nullptr;
}

CPanelLyrSet* CPanelLyrSetList::GetCurrent() const
{
    for (const auto& s : m_sets)
        if (s->current)
            return s.get();
    return nullptr;
}

void CPanelLyrSetList::ClearCurrent()
{
    for (auto& s : m_sets)
        s->current = false;
}

// Clears every flag first, so at most one set is current. Null leaves none current.
void CPanelLyrSetList::SetCurrent(CPanelLyrSet* set)
{
    ClearCurrent();
    if (set)
        set->current = true;
}

void CPanelLyrSetList::DeletePreviewLayers()
{
    for (auto& s : m_sets)
        s->DeletePreviewLayer();
}

void CPanelLyrSetList::RemapLayers(const CLayerTable& table, bool toNumbers)
{
    for (auto& s : m_sets)
        s->RemapLayers(table, toNumbers);
}

void CPanelLyrSetList::ResolveSavedLayers(CLayerTable& table)
{
    for (auto& s : m_sets)
        s->ResolveSavedLayers(table);
}

// Matches saved rows first, since the three steps go by the members only. Each step then runs for
// all sets before the next begins. Old generated items are not removed here;
// GenerateVentingThieving does that before calling. A null outline skips the first two steps but
// not the bars.
void CPanelLyrSetList::Generate(const TRct<int>& panel, const CPolygon* outline, CLayerTable& table)
{
    ResolveSavedLayers(table);
    for (auto& s : m_sets)
        s->GenerateNegPlaneClearance(outline, table);
    for (auto& s : m_sets)
        s->GenerateVentThieving(outline, table);
    for (auto& s : m_sets)
        s->GenerateRobberBars(panel, table);
    // A negative plane draws its items in order: the generated clearance first, then the layer's
    // own items over it.
    for (int i = 0; i < table.GetCount(); ++i) {
        CLayer* layer = table.GetLayer(i);
        const CDbItem* last = layer && layer->Type == LT_PLANE_NEG ? layer->GetLastItem() : nullptr;
        // Generated items are appended, so a last item without the flag means there is nothing to
        // move behind.
        if (!last || !(last->GetFlags() & kPanelGeneratedFlag))
            continue;
        // Only the items before the first generated one are collected, and before any is moved,
        // because adding copies while walking the slots would change what is walked.
        std::vector<CDbItem*> own;
        for (int64_t k = 0, n = layer->GetSlotCount(); k < n; ++k) {
            CItemSlot* slot = layer->GetSlot(k);
            if (!slot || !slot->HasLiveItem())
                continue;
            if (slot->item->GetFlags() & kPanelGeneratedFlag)
                break;
            own.push_back(slot->item);
        }
        // The layer stores a copy of each at its end; the original goes.
        for (CDbItem* item : own)
            if (layer->AddItem(item, 2, true, false))
                layer->DeleteItem(item, true, false, true);
    }
}

void CPanelLyrSetList::AddCam350Vents(const std::vector<tagCAM350VENT>& vents)
{
    bool problem = false;
    // The call stands before "|| problem" on purpose: the other way round, the first problem would
    // short-circuit the rest and the remaining vents would not be converted.
    for (const tagCAM350VENT& v : vents)
        problem = AppendNew().FromCam350Vent(v) || problem;
    if (problem)
        ReportError("Cam350 Vent definitions contained unsupported feature(s), review log for specific problems!", -3);
}

void CPanelLyrSetList::Write(std::string& out, const CLayerTable* table) const
{
    for (const auto& s : m_sets)
        s->Write(out, table);
}

// Replaces the list by the records of the text, up to a "$End" line or the end of the text; both
// count as success. At the first bad record reading stops, that record is logged and the sets
// before it stay: if the third fails, two are kept and the result is false.
bool CPanelLyrSetList::Read(const std::string& text, const CApertureList* apertures)
{
    DeleteAll();
    CPatternLineReader in(text);
    std::string raw;
    int record = 0;
    std::string error;
    while (in.ReadLine(raw)) {
        const std::string line(LsTrim(raw));
        if (line.empty())
            continue;
        if (line == "$End")
            return true;
        ++record;
        if (m_sets.size() >= kMaxPanelLayerSets) {
            error = "more than " + std::to_string(kMaxPanelLayerSets) + " layer sets";
            break;
        }
        if (line != "$PanelLayerSet") {
            error = "\"" + LsShown(line) + "\" where $PanelLayerSet belongs";
            break;
        }
        // Read into a set of its own and appended only after its closing $End, so the list holds
        // complete sets only.
        auto set = std::make_unique<CPanelLyrSet>();
        if (!set->Read(in, apertures, &error))
            break;
        if (!in.ReadLine(raw) || LsTrim(raw) != "$End") {
            error = "its $End is missing";
            break;
        }
        m_sets.push_back(std::move(set));
    }
    // Each way of failing above leaves a text here; an empty one means the loop simply ran out of
    // lines.
    if (error.empty())
        return true;
    AddLogLine("Panel layer sets: record " + std::to_string(record) + " does not read (" + error + "); it and " +
                   "any records after it were left out, the " + std::to_string(m_sets.size()) +
                   " before it were kept.",
               LOG_ERROR);
    return false;
}

// Compares the written form, so order and every written value count, but not the current flag. A
// set with unmatched rows writes those with their types and can differ from the same set once
// resolved.
bool CPanelLyrSetList::SameAs(const CPanelLyrSetList& other) const
{
    if (GetCount() != other.GetCount())
        return false;
    for (int i = 0; i < GetCount(); ++i) {
        std::string a, b;
        GetAt(i)->Write(a, nullptr);
        other.GetAt(i)->Write(b, nullptr);
        if (a != b)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// regeneration and the macro services

ILayerTableListener& PanelLayerSetRenumbering()
{
    // Holds no state: the sets are found through the table given in each call, so this one
    // listener serves every table. The remap flag is passed on as toNumbers: false notes the IDs,
    // true turns them into numbers.
    struct CListener final : ILayerTableListener {
        void OnLayersRenumbering(CLayerTable& table, bool remap) override
        {
            if (CPanelData* record = GetPanelData(table); record && record->layerSets)
                record->layerSets->RemapLayers(table, remap);
        }
    };
    static CListener listener;
    return listener;
}

// Appends the converted vents and then generates all sets of the record, not just the new ones.
// Without a panel outline the sets are still added, but nothing is generated.
void GenerateCam350LayerSets(CPanelData& record, const std::vector<tagCAM350VENT>& vents, CLayerTable& table)
{
    if (!record.layerSets || vents.empty())
        return;
    record.layerSets->AddCam350Vents(vents);
    if (std::unique_ptr<CPolygon> outline = record.GetPanelOutline(&table))
        record.layerSets->Generate(record.GetPanelRect(), outline.get(), table);
}

void ResolvePanelLayerSets(CLayerTable& table)
{
    if (CPanelData* record = GetPanelData(table); record && record->layerSets)
        record->layerSets->ResolveSavedLayers(table);
}

bool GenerateVentingThieving(CLayerTable& table)
{
    CPanelData* record = GetPanelData(table);
    if (!record || !record->layerSets)
        return false;
    // The busy state and the prompt go back however the generation ends.
    struct tagBUSY {
        tagBUSY() { SetBusy(true, false); }
        ~tagBUSY()
        {
            SetBusy(false, false);
            SetPrompt(nullptr, nullptr);
        }
    } busy;
    SetPrompt("Generate Venting and Thieving", "Deleting existing...");
    // Must come before the generation, which only adds; otherwise each run would put another layer
    // of patterns and bars on top of the last.
    table.DeleteGeneratedItems();
    SetPromptText("Regenerating...");
    std::unique_ptr<CPolygon> outline = record->GetPanelOutline(&table);
    record->layerSets->Generate(record->GetPanelRect(), outline.get(), table);
    return true;
}

// Discards a set still under definition and starts over with the defaults. The slot keeps
// ownership; the other macro services find the set there.
CPanelLyrSet& MacroLayerSetBegin()
{
    std::unique_ptr<CPanelLyrSet>& slot = LsMacroSetSlot();
    slot = std::make_unique<CPanelLyrSet>();
    return *slot;
}

CPanelLyrSet* MacroLayerSetUnderDefinition() { return LsMacroSetSlot().get(); }

// Does nothing without a set under definition or for a number the table does not have. The work
// layer is accepted.
void MacroLayerSetAddLayer(CLayerTable& table, int number)
{
    if (CPanelLyrSet* set = MacroLayerSetUnderDefinition(); set && table.IsValidLayer(number, true))
        set->AddLayer(number);
}

void MacroLayerSetAddLayerType(CLayerTable& table, int type)
{
    CPanelLyrSet* set = MacroLayerSetUnderDefinition();
    if (!set)
        return;
    for (int i = 0; i < table.GetCount(); ++i)
        if (const CLayer* l = table.GetLayer(i); l && l->Type == type)
            set->AddLayer(i);
}

// Builds up the edges one call at a time. A set with all four on is taken as one where no edge has
// been chosen, so the first call clears them: side 1 leaves only left, a following side 3 gives
// left and top.
void MacroLayerSetRobberBarEdge(int side)
{
    CPanelLyrSet* set = MacroLayerSetUnderDefinition();
    if (!set)
        return;
    if (set->left && set->right && set->top && set->bottom)
        set->left = set->right = set->top = set->bottom = false;
    switch (side) {
    case 1: set->left = true; break;
    case 2: set->right = true; break;
    case 3: set->top = true; break;
    case 4: set->bottom = true; break;
    default: break;
    }
}

// Giving a distance also switches the clearance on; there is no separate call for that here.
void MacroLayerSetNegPlaneClearance(int32_t clearance)
{
    if (CPanelLyrSet* set = MacroLayerSetUnderDefinition()) {
        set->genNegPlaneClearance = true;
        set->negPlaneClearance = clearance;
    }
}

// The word "Solid" only switches the kind and keeps the solid pattern's values; any other text is
// passed to LoadFile. The first kind that loads it wins and becomes the active pattern. False
// without a set or when no kind can load the text.
bool MacroLayerSetVentThieving(const std::string& text, const CApertureList* apertures)
{
    CPanelLyrSet* set = MacroLayerSetUnderDefinition();
    if (!set)
        return false;
    if (SameNoCase(text, "Solid")) {
        set->SetPatternType(kPatternSolid);
        return true;
    }
    // Each kind tries a copy, so that a file of another kind leaves the set's patterns as they were.
    for (int kind : {kPatternDot, kPatternHatched, kPatternSolid, kPatternStarBurst}) {
        std::unique_ptr<CVTPattern> trial = set->GetPattern(kind)->Copy();
        if (trial->LoadFile(text, apertures)) {
            set->SetPattern(*trial);
            return true;
        }
    }
    return false;
}

// Ends the definition: the set goes into the panel's list, and a missing panel record or list is
// made first. No items are generated here.
bool MacroLayerSetDefineGo(CLayerTable& table)
{
    std::unique_ptr<CPanelLyrSet>& slot = LsMacroSetSlot();
    if (!slot)
        return false;
    CPanelData* record = GetPanelData(table);
    if (!record)
        record = &SetPanelData(table, std::make_unique<CPanelData>(&table));
    if (!record->layerSets)
        record->layerSets = std::make_unique<CPanelLyrSetList>();
    // A set of the same name, in any case, is deleted, so a repeated definition replaces the
    // earlier one; the new set goes to the end of the list.
    record->layerSets->RemoveByName(slot->GetName());
    // The move leaves the slot empty, so the other macro services do nothing until
    // MacroLayerSetBegin is called again.
    record->layerSets->Append(std::move(slot));
    return true;
}
