// The paste checks' errors (paste to mask, paste on drill, paste to paste) and the records of a
// manual stencil conversion: their stored records, texts and highlights.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "analysis/AnalysisItemRef.h"
#include "analysis/AnalysisView.h"
#include "analysis/ErrorClasses.h"
#include "analysis/ErrorFields.h"
#include "analysis/MarkerLayer.h"
#include "apertures/Aperture.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "core/Log.h"
#include "core/Port.h"
#include "core/Quoting.h"
#include "core/Viewport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"

// ---------------------------------------------------------------------------------------
// paste checks

namespace {

// An empty reference gives null without a lookup. The lookup takes a non-const reference, so const
// methods such as GetRuleText pass copies.
CDbItem* Resolved(CAnalysisItemRef& ref) { return ref.IsEmpty() ? nullptr : ResolveItemReference(ref); }

bool OnMaskLayer(const CDbItem* item)
{
    const CLayer* layer = item ? item->GetLayer() : nullptr;
    return layer && (layer->Type == LT_MASK_TOP || layer->Type == LT_MASK_BOT);
}

// The reference's layer number + 1 (0 once the layer is gone) and its item's position (-1).
void DisplayRef(CAnalysisItemRef ref, int& layer, int& position)
{
    // Layer index 0 shows as 1, so a failed refresh (-1) comes out as 0. ref came by value, so the
    // error's own reference stays as it was.
    CAnalysisLayerRef r{ref.layerIndex, ref.layerId};
    layer = (ref.layerId != 0 ? r.Refresh() : -1) + 1;
    position = ref.itemId == 0 ? -1 : GetAnalysisItemIndex(ref);
}

std::string ItemLine(const CDbItem& item)
{
    const TPt<int> at = item.GetLocation();
    return std::string(item.GetTypeName()) + " at (" + FormatCoord(at.x) + ", " + FormatCoord(at.y) + ")";
}

}  // namespace

void CPasteAnalysisError::SetItems(CDbItem* first, CDbItem* second)
{
    // With two items, a mask item given first changes places and becomes item2. A lone item is not
    // swapped: it must stay in item1, which Highlight depends on.
    if (second && OnMaskLayer(first))
        std::swap(first, second);
    item1.Clear();
    item2.Clear();
    SetAnalysisItemRefFromItem(item1, first);
    // The boxes are measured with true size extents on. Other code shares this switch, so its
    // earlier value is put back afterwards.
    const bool was = GetTrueSizeExtents();
    SetTrueSizeExtents(true);
    TRct<int> box = first ? first->GetExtents() : TRct<int>::Empty();
    if (second) {
        SetAnalysisItemRefFromItem(item2, second);
        box.Cover(second->GetExtents());
    }
    SetTrueSizeExtents(was);
    m_extents = box;
}

// Reads the file form of FormatData. Fields are applied in groups, so a short text still sets what
// it completes: four fields set both items and leave required alone, three set only item1.
void CPasteAnalysisError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    int32_t v[6] = {};
    const int want = HasActual() ? 6 : 5;
    int read = 0;
    while (read < want && in.Next('x', v[read]))
        ++read;
    if (read >= 2) {
        item1.Clear();
        ResolveItemRef(item1, static_cast<uint32_t>(v[0]), static_cast<uint32_t>(v[1]));
    }
    if (read >= 4) {
        item2.Clear();
        // Two zeros stand for an error with a single item, so item2 stays cleared and nothing is
        // looked up.
        if (v[2] != 0 || v[3] != 0)
            ResolveItemRef(item2, static_cast<uint32_t>(v[2]), static_cast<uint32_t>(v[3]));
    }
    if (read >= 5)
        required = v[4];
    if (read >= 6)
        actual = v[5];
}

// The file form holds ids and values in hex for ReadData. The other form is for display, with
// layer numbers and item positions that change as the design does, and is not meant to be read
// back.
std::string CPasteAnalysisError::FormatData(bool fileForm) const
{
    if (fileForm) {
        std::string out = DrcPrinted("%x, %x, %x, %x, %x", LiveLayerId(item1.layerId), DrcHex(item1.itemId),
                                     LiveLayerId(item2.layerId), DrcHex(item2.itemId), DrcHex(required));
        if (HasActual())
            out += DrcPrinted(", %x", DrcHex(actual));
        return out;
    }
    int l1 = 0, i1 = -1, l2 = 0, i2 = -1;
    DisplayRef(item1, l1, i1);
    DisplayRef(item2, l2, i2);
    std::string out = DrcPrinted("%d, %d, %d, %d, ", l1, i1, l2, i2) + FormatCoord(required);
    if (HasActual())
        out += ", " + FormatCoord(actual);
    return out;
}

// For type 184 the wording depends on whether both items have the same block id; if either no
// longer resolves, the text says Between.
std::string CPasteAnalysisError::GetRuleText() const
{
    if (m_type == 184) {
        CAnalysisItemRef a = item1, b = item2;
        const CDbItem* first = Resolved(a);
        const CDbItem* second = Resolved(b);
        const bool within = first && second && first->GetBlockId() == second->GetBlockId();
        return std::string("Required ") + (within ? "Within" : "Between") + " Spacing: " + FormatCoord(required);
    }
    return "Required Clearance: " + FormatCoord(required);
}

// Type 182 shows no measured value and leads each item with its layer's type. The others begin
// with the measured value, called clearance for 183 and spacing otherwise. Items that no longer
// resolve are left out.
std::string CPasteAnalysisError::GetDescription(int)
{
    CDbItem* items[2] = {Resolved(item1), Resolved(item2)};
    if (m_type == 182) {
        std::string out;
        for (CDbItem* item : items) {
            if (!item)
                continue;
            const CLayer* layer = item->GetLayer();
            if (!out.empty())
                out += "\n";
            out += std::string(layer ? layer->GetTypeName() : "") + ": " + ItemLine(*item);
        }
        return out;
    }
    std::string out = (m_type == 183 ? "Actual clearance: " : "Actual spacing: ") + FormatCoord(actual);
    for (CDbItem* item : items)
        if (item)
            out += "\n" + ItemLine(*item);
    return out;
}

// The box is cached in m_extents. An empty or all-zero box counts as unknown, since the stored
// text carries none, and is rebuilt from the items that resolve. If none does, zero is stored, so
// the next call tries again.
TRct<int> CPasteAnalysisError::GetExtents()
{
    const TRct<int> zero(0, 0, 0, 0);
    if (!m_extents.IsEmptyValue() && !(m_extents == zero))
        return m_extents;
    const bool was = GetTrueSizeExtents();
    SetTrueSizeExtents(true);
    TRct<int> r = TRct<int>::Empty();
    for (CAnalysisItemRef* ref : {&item1, &item2})
        if (CDbItem* item = Resolved(*ref))
            r.Cover(item->GetExtents());
    SetTrueSizeExtents(was);
    m_extents = r.IsEmptyValue() ? zero : r;
    return m_extents;
}

// Needs item1 to resolve, otherwise it beeps and returns a zero rectangle. A missing item2 is
// fine, as an error may have one item.
TRct<int> CPasteAnalysisError::Highlight()
{
    const TRct<int> none(0, 0, 0, 0);
    IAnalysisView& view = AnalysisView();
    if (!Resolved(item1)) {
        view.Beep();
        return none;
    }
    const int slot = CreateHighlight();
    if (slot < 0)
        return none;
    SetHighlighted(true);
    bool switched = false;
    for (CAnalysisItemRef* ref : {&item1, &item2})
        if (CDbItem* item = Resolved(*ref))
            if (CLayer* layer = item->GetLayer(); layer && layer->Visibility == 0) {
                layer->SetVisible(1, false);
                switched = true;
            }
    // Told once after the loop, however many layers were switched on.
    if (switched)
        ColorBarChanged(false);
    TRct<int> r = GetExtents();
    // A box that already fills the view leaves the window where it is. A layer just switched on
    // then needs a full redraw; otherwise calling the highlight procedure is enough.
    if (RectFillsView(r, 40)) {
        if (switched)
            view.AutoRedraw();
        else
            view.CallHighlightProc(slot, 0, 13, RopCopyPen);
        return r;
    }
    TRct<int> window = r;
    // Only the window copy grows; the caller gets the box without this margin.
    window.Inflate(254000);
    view.SetViewWindow(window);
    return r;
}

// ---------------------------------------------------------------------------------------
// stencil conversion records

namespace {

// Shared by all conversion records. It is allocated once and not deleted, so a record destroyed
// during program exit can still reach it.
CMarkerLayer& InfoMarkers()
{
    static CMarkerLayer* const markers = new CMarkerLayer;
    return *markers;
}

class CNumberedKindNames final : public IStencilKindNames {
public:
    std::string KindName(int kind) override { return "Kind " + std::to_string(kind); }
};

// constinit has this ready before any dynamic initialisation, so another file's static initialiser
// may already call SetStencilKindNames.
constinit TPort<IStencilKindNames, CNumberedKindNames> kindNamesPort;

std::string KindName(int kind) { return kindNamesPort.Get().KindName(kind); }

// Six decimals and a point whatever the locale: 12.5 gives "12.500000". The buffer has room for
// the largest double, with 309 digits before the point.
std::string AreaText(double v)
{
    char text[400];
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 6);
    return r.ec == std::errc() ? std::string(text, r.ptr) : "0.000000";
}

// A text of "%x"/"%d" fields separated by ", " and one "%lf" in the given place; the parse stops
// at the first field that does not read.
class CInfoNumbers {
public:
    explicit CInfoNumbers(const char* text) : m_p(text ? text : "") {}
    bool Comma()
    {
        Blanks();
        if (*m_p != ',')
            return false;
        ++m_p;
        return true;
    }
    // On a failure out is untouched and only leading blanks have been passed.
    bool Int(int base, int32_t& out)
    {
        Blanks();
        const char* end = m_p + std::strlen(m_p);
        if (base == 16) {
            // Hex goes through an unsigned value because negative numbers are stored as their 32
            // bits: ffffffff must read as -1, which from_chars on a signed int would refuse as out
            // of range.
            uint32_t u = 0;
            const auto r = std::from_chars(m_p, end, u, 16);
            if (r.ec != std::errc())
                return false;
            out = static_cast<int32_t>(u);
            m_p = r.ptr;
            return true;
        }
        const auto r = std::from_chars(m_p, end, out, 10);
        if (r.ec != std::errc())
            return false;
        m_p = r.ptr;
        return true;
    }
    // The fixed format takes no exponent, so "1e5" reads as 1 and stops at the e. from_chars also
    // accepts "inf" and "nan", which are refused here.
    bool Real(double& out)
    {
        Blanks();
        const char* end = m_p + std::strlen(m_p);
        const auto r = std::from_chars(m_p, end, out, std::chars_format::fixed);
        if (r.ec != std::errc() || !std::isfinite(out))
            return false;
        m_p = r.ptr;
        return true;
    }
    const char* Position() const { return m_p; }
    void Blanks()
    {
        while (*m_p == ' ' || *m_p == '\t')
            ++m_p;
    }

private:
    const char* m_p;
};

// The item fields after a marker: "%d %x %x %d %x".
bool ReadItem(const char* text, const char* marker, tagSTENCILREPLACED& out)
{
    const char* at = std::strstr(text, marker);
    if (!at)
        return false;
    CInfoNumbers in(at + std::strlen(marker));
    int32_t v[5] = {};
    if (!in.Int(10, v[0]) || !in.Int(16, v[1]) || !in.Int(16, v[2]) || !in.Int(10, v[3]) || !in.Int(16, v[4]))
        return false;
    // Assigned only after all five fields have read, so a damaged record leaves out as it was. Any
    // nonzero draw flag becomes 1.
    out = tagSTENCILREPLACED{v[0], v[1], v[2], v[3] != 0 ? 1 : 0, v[4]};
    return true;
}

// The shape after "_Shape_(": the quoted name (a bare name of older records up to the blank),
// kind, width and height; end receives the text behind them.
bool ReadShape(const char* at, tagSTENCILINFOSHAPE& out, const char*& end)
{
    std::string_view rest(at);
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    std::string name;
    if (!rest.empty() && rest.front() == '"') {
        std::size_t end = 0;
        name = ExtractQuoted(rest, &end);
        // end lies just behind the closing quote. A name without one is refused here, before
        // numbers are read from the wrong place.
        if (end > rest.size() || end == 0 || rest[end - 1] != '"')
            return false;
        rest.remove_prefix(end);
    } else {
        const std::size_t blank = rest.find(' ');
        if (blank == std::string_view::npos)
            return false;
        name = std::string(rest.substr(0, blank));
        rest.remove_prefix(blank);
    }
    // rest is a tail of the null-terminated text in at, so its data can be read as a C string.
    CInfoNumbers in(rest.data());
    int32_t kind = 0, w = 0, h = 0;
    if (!in.Int(10, kind) || !in.Int(16, w) || !in.Int(16, h))
        return false;
    out = tagSTENCILINFOSHAPE{name, kind, w, h};
    end = in.Position();
    return true;
}

// Keeps the field order ReadItem expects. With the marker "_Item_(", a flash of shape 2, 1000 by
// 500 with length 0, gives "_Item_(2 3e8 1f4 0 0)" in the file form; the display form has the
// shape's name in place of the 2.
std::string ItemField(const char* marker, const tagSTENCILREPLACED& r, bool fileForm)
{
    const std::string shape = fileForm ? std::to_string(r.shapeKind) : std::string(ShapeTypeName(r.shapeKind));
    return std::string(marker) + shape + DrcPrinted(" %x %x %d %x)", DrcHex(r.width), DrcHex(r.height), r.draw ? 1 : 0,
                                                    DrcHex(r.length));
}

std::string DescribeReplacedItem(const tagSTENCILREPLACED& r)
{
    if (r.draw)
        return "     Draw: Length = " + FormatCoord(r.length) + ", Aperture = " + ShapeTypeName(r.shapeKind) + " " +
               FormatCoord(r.width) + " X " + FormatCoord(r.height) + "\n";
    return std::string("     Flash: ") + ShapeTypeName(r.shapeKind) + " " + FormatCoord(r.width) + " X " +
           FormatCoord(r.height) + "\n";
}

}  // namespace

IStencilKindNames::~IStencilKindNames() = default;

void SetStencilKindNames(IStencilKindNames* names) { kindNamesPort.Install(names); }

const CLayer* StencilInfoMarkerLayer() { return InfoMarkers().Get(false); }

// Copies plain values out of the item, so a conversion record can describe it after it has been
// deleted. A null item or missing aperture leaves the defaults, and a draw that is not a CBaseLine
// keeps the default length.
tagSTENCILREPLACED DescribeReplaced(const CDbItem* item)
{
    tagSTENCILREPLACED r;
    if (!item)
        return r;
    if (const CAperture* ap = item->GetAperture(item->GetDCodeValue())) {
        r.shapeKind = static_cast<int>(ap->GetShapeType());
        r.width = ap->GetWidth();
        r.height = ap->GetHeight();
    }
    if (item->GetType() == ITEM_DRAW) {
        r.draw = 1;
        if (const auto* line = dynamic_cast<const CBaseLine*>(item))
            r.length = line->Length();
    }
    return r;
}

// Width and height are stored without sign. A layer number of -1 means no layer, and the reference
// then stays unset.
CStencilInfoBase::CStencilInfoBase(int type, const tagSTENCILINFOSHAPE& shape, int layerNumber, int itemsConverted,
                                   double change)
    : CItemValuesError(type), shapeName(shape.name), shapeKind(shape.kind), width(std::abs(shape.width)),
      height(std::abs(shape.height)), converted(itemsConverted), areaChange(change)
{
    if (layerNumber != -1)
        layer.SetIndex(layerNumber);
}

CStencilInfoSingle::CStencilInfoSingle(const tagSTENCILINFOSHAPE& shape, int layerNumber, const CDbItem* item,
                                       int itemsConverted, double change)
    : CStencilInfoBase(179, shape, layerNumber, itemsConverted, change), replaced(DescribeReplaced(item))
{
    if (item)
        m_extents = item->GetExtents();
}

CStencilInfoDouble::CStencilInfoDouble(const tagSTENCILINFOSHAPE& shape, int layerNumber, const CDbItem* first,
                                       const CDbItem* second, int itemsConverted, double change)
    : CStencilInfoBase(180, shape, layerNumber, itemsConverted, change)
{
    replaced[0] = DescribeReplaced(first);
    replaced[1] = DescribeReplaced(second);
    if (first && second) {
        // The differences are taken in double because int subtraction could overflow for points
        // far apart. The distance is cut to a whole number and capped at INT32_MAX: offsets of 300
        // and 400 give 500.
        const double dx = double(second->GetLocation().x) - first->GetLocation().x;
        const double dy = double(second->GetLocation().y) - first->GetLocation().y;
        spacing = static_cast<int>(std::min(std::sqrt(dx * dx + dy * dy), double(INT32_MAX)));
        m_extents = first->GetExtents();
        m_extents.Cover(second->GetExtents());
    }
}

// Takes the highlight out of the view while m_shown, whose address was registered with it, still
// exists.
CStencilInfoBase::~CStencilInfoBase() { CStencilInfoBase::ReleaseItems(); }

// Reads the layer id and box in hex, the count in decimal, the spacing in hex for pairs only and
// the area change, then the shape and item groups. Nothing is assigned until all the leading
// numbers have read; if the later groups are damaged, those numbers stay set.
void CStencilInfoBase::ReadData(const char* text)
{
    const char* p = text ? text : "";
    const bool pair = ItemCount() == 2;
    CInfoNumbers in(p);
    int32_t v[7] = {};
    int32_t count = 0;
    double area = 0;
    for (int i = 0; i < 5; ++i)
        if ((i > 0 && !in.Comma()) || !in.Int(16, v[i]))
            return;
    if (!in.Comma() || !in.Int(10, count))
        return;
    if (pair && (!in.Comma() || !in.Int(16, v[5])))
        return;
    if (!in.Comma() || !in.Real(area))
        return;
    // Starts from a fresh reference, so no earlier index survives beside the new id.
    layer = CAnalysisLayerRef();
    layer.SetId(static_cast<uint32_t>(v[0]));
    m_extents = TRct<int>(v[1], v[2], v[3], v[4]);
    converted = count;
    areaChange = area;
    if (int* s = Spacing())
        *s = v[5];

    // The items are searched behind the shape, so that a name holding a marker text misleads nothing.
    const char* shapeAt = std::strstr(p, "_Shape_(");
    const char* const markers[2] = {pair ? "_Item1_(" : "_Item_(", "_Item2_("};
    tagSTENCILINFOSHAPE shape;
    const char* after = nullptr;
    if (!shapeAt || !ReadShape(shapeAt + std::strlen("_Shape_("), shape, after))
        return;
    // Every item marker must be present before the shape is taken over, so a pair lacking one
    // group keeps its former shape and items.
    for (int i = 0; i < ItemCount(); ++i)
        if (!std::strstr(after, markers[i]))
            return;
    shapeName = shape.name;
    shapeKind = shape.kind;
    width = shape.width;
    height = shape.height;
    for (int i = 0; i < ItemCount(); ++i)
        if (!ReadItem(after, markers[i], Replaced()[i]))
            return;
}

// The file form is the one ReadData takes; the display form starts with the layer number from 1,
// or 0 once the layer is gone, and names kinds. A single record may begin "2, 0, 0, 3e8, 3e8, 4,
// 12.500000 _Shape_(", which is layer id 2, a box up to 1000, 4 items and 12.5 percent.
std::string CStencilInfoBase::FormatData(bool fileForm) const
{
    auto* self = const_cast<CStencilInfoBase*>(this);
    CAnalysisLayerRef now = layer;
    const unsigned layerField =
        fileForm ? LiveLayerId(layer.id) : static_cast<unsigned>((layer.id != 0 ? now.Refresh() : -1) + 1);
    std::string out = DrcPrinted(fileForm ? "%x" : "%d", layerField);
    out += DrcPrinted(", %x, %x, %x, %x, %d", DrcHex(m_extents.x1), DrcHex(m_extents.y1), DrcHex(m_extents.x2),
                      DrcHex(m_extents.y2), converted);
    if (int* s = self->Spacing())
        out += DrcPrinted(", %x", DrcHex(*s));
    out += ", " + AreaText(areaChange);
    out += " _Shape_(" + QuotedField(shapeName) + " " + (fileForm ? std::to_string(shapeKind) : KindName(shapeKind)) +
           DrcPrinted(" %x %x)", DrcHex(width), DrcHex(height));
    const bool pair = ItemCount() == 2;
    const char* const markers[2] = {pair ? "_Item1_(" : "_Item_(", "_Item2_("};
    for (int i = 0; i < ItemCount(); ++i)
        out += " " + ItemField(markers[i], self->Replaced()[i], fileForm);
    return out;
}

std::string CStencilInfoBase::GetDescription(int)
{
    std::string out = DrcPrinted("Number of items converted: %d\n", converted);
    // Rounded to a whole percent, so 12.6 shows as 13%.
    out += DrcPrinted("Area change per conversion: %-.0lf%%\n", areaChange);
    out += "Stencil shape: " + shapeName + ": " + KindName(shapeKind) + " " + FormatCoord(width) + " X " +
           FormatCoord(height) + "\n";
    if (const int* s = Spacing())
        out += "Replaced data (Spacing = " + FormatCoord(*s) + "):\n";
    else
        out += "Replaced data:\n";
    for (int i = 0; i < ItemCount(); ++i)
        out += DescribeReplacedItem(Replaced()[i]);
    return out;
}

int CStencilInfoBase::CreateHighlight()
{
    IAnalysisView& view = AnalysisView();
    // The slot counts as this record's only while the view holds the address of m_shown for it, so
    // a number now used by another highlight is not mistaken for its own.
    if (const int slot = GetHighlightSlot(); slot >= 0 && view.IsHighlightProcData(slot, &m_shown))
        return slot;
    // The marker rectangle is made once and kept across Unhighlight, until ReleaseItems deletes
    // it.
    if (m_markers.empty() && !m_extents.IsEmptyValue()) {
        CLayer* markers = InfoMarkers().Get(true);
        TRct<int> box = m_extents;
        box.Inflate(25400);
        if (markers->AddRectangle(box, 0, 0, 0, 0, false))
            m_markers.push_back(markers->GetLastItem());
        else
            LogAssume(__FILE__, __LINE__);
    }
    m_shown.clear();
    for (CDbItem* marker : m_markers)
        m_shown.push_back(CDbSelectedItem{0, marker->GetStoreSlot()});
    // Without a box there is no marker and nothing to register.
    if (m_shown.empty())
        return -1;
    const int slot = AddErrorHighlight(*this, &m_shown);
    SetHighlightSlot(slot);
    return slot;
}

// Does nothing when the layer is gone. The returned rectangle is empty on every path, as the view
// is moved here through ZoomTo.
TRct<int> CStencilInfoBase::Highlight()
{
    CLayer* target = layer.Refresh() >= 0 ? layer.GetLayer() : nullptr;
    if (!target)
        return TRct<int>::Empty();
    SetHighlighted(true);
    const int slot = CreateHighlight();
    // The zoom is skipped only if the box fills the view and the layer was already visible; a
    // hidden layer is switched on first and then goes through ZoomTo.
    if (RectFillsView(m_extents, 40) && target->Visibility != 0) {
        if (slot >= 0)
            AnalysisView().CallHighlightProc(slot, -2, 13, RopCopyPen);
        return TRct<int>::Empty();
    }
    if (target->Visibility == 0) {
        target->SetVisible(1, false);
        ColorBarChanged(false);
    }
    ZoomTo();
    return TRct<int>::Empty();
}

void CStencilInfoBase::Unhighlight()
{
    // Read before the flag is cleared, since a redraw is wanted only if something was shown.
    const bool shown = IsHighlighted();
    SetHighlighted(false);
    IAnalysisView& view = AnalysisView();
    if (const int slot = GetHighlightSlot(); slot >= 0 && view.IsHighlightProcData(slot, &m_shown))
        view.RemoveHighlightProc(slot);
    SetHighlightSlot(-1);
    m_shown.clear();
    if (shown)
        Redraw();
}

// The highlight is removed before the markers it refers to are deleted. If the marker layer no
// longer exists, the pointers in m_markers are dropped without being used.
void CStencilInfoBase::ReleaseItems()
{
    SetHighlighted(false);
    IAnalysisView& view = AnalysisView();
    if (const int slot = GetHighlightSlot(); slot >= 0 && view.IsHighlightProcData(slot, &m_shown))
        view.RemoveHighlightProc(slot);
    SetHighlightSlot(-1);
    m_shown.clear();
    if (CLayer* markers = InfoMarkers().Get(false)) {
        for (CDbItem* marker : m_markers)
            markers->DeleteItem(marker, false, false, true);
        InfoMarkers().DropIfEmpty();
    }
    m_markers.clear();
}
