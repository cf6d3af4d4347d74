// The test-point errors of a net (Missing Test Point, Too Few Flashes): their record in the design
// file, description, highlight with its markers and the Missing Test Point fix.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisView.h"
#include "analysis/ErrorClasses.h"
#include "analysis/MarkerLayer.h"
#include "analysis/TestPointFix.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "core/Port.h"
#include "core/Quoting.h"
#include "core/StringTable.h"
#include "core/Viewport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/TestPointItems.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"

namespace {

// Placing nothing and reporting 0 lets CTPMissing::Fix run without an installed fix: it then
// counts just the test points that are already there.
class CNoTestPointFix final : public ITestPointFix {
public:
    int AddTestPoints(CLayerTable&, bool, const std::vector<CDbItem*>&) override { return 0; }
};

// With constinit the port is ready before any dynamic initialisation, so SetTestPointFix may be
// called from another file's static initialiser.
constinit TPort<ITestPointFix, CNoTestPointFix> testPointFixPort;

CLayer* TpeCopper(bool top)
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return nullptr;
    return top ? table->GetTopLayer() : table->GetBottomLayer();
}

// Flashes are the items that take a test point and are listed by position; the wider set is the
// copper that gives a net its extents and highlight.
bool TpeIsNetItemKind(int type, bool flashesOnly)
{
    if (flashesOnly)
        return type == ITEM_FLASH;
    return type == ITEM_FLASH || type == ITEM_DRAW || type == ITEM_ARC || type == ITEM_POLY || type == ITEM_TEXT;
}

// The markers of every test-point error, on one temporary layer kept out of the design's list:
// made with the first highlight, gone when a clean-up leaves it empty.
CMarkerLayer& TpeMarkers()
{
    // Allocated once and not deleted, so no destructor runs at program exit and an error destroyed
    // during static teardown can still reach its markers.
    static CMarkerLayer* const markers = new CMarkerLayer;
    return *markers;
}

CLayer* TpeMarkerLayer(bool create) { return TpeMarkers().Get(create); }

void TpeDropEmptyMarkerLayer() { TpeMarkers().DropIfEmpty(); }

}  // namespace

ITestPointFix::~ITestPointFix() = default;

CLayer* CTPError::MarkerLayer() { return TpeMarkerLayer(false); }

// Draws a diagonal cross over a flash that has a test point and a circle round one that has none.
// The radius is the larger of the aperture's width and height; a flash without an aperture keeps
// radius 0.
void CTPError::AddFlashMarker(CLayer& layer, CDbItem& flash)
{
    int r = 0;
    if (const auto* gerber = dynamic_cast<const CDbGerber*>(&flash))
        if (const CAperture* ap = gerber->GetItemAperture())
            r = std::max(ap->GetWidth(), ap->GetHeight());
    const TPt<int> c = flash.GetLocation();
    // The layer's last item is the new marker just when the add succeeded, hence the test on its
    // result. The item is kept twice: the pointer for Cleanup to delete, the store slot for the
    // highlight procedure to draw.
    const auto keep = [&](bool added) {
        if (added)
            if (CDbItem* item = layer.GetLastItem()) {
                m_markerItems.push_back(item);
                m_markers.push_back(CDbSelectedItem{0, item->GetStoreSlot()});
            }
    };
    if (HasTestPoint(&flash)) {
        // (0, r) turned by 45 degrees, and by a further 90.
        const int d = static_cast<int>(std::lround(r * std::sqrt(0.5)));
        keep(layer.AddDraw(TPt<int>(c.x - d, c.y + d), TPt<int>(c.x + d, c.y - d), 0, 0, 0, 0, false));
        keep(layer.AddDraw(TPt<int>(c.x - d, c.y - d), TPt<int>(c.x + d, c.y + d), 0, 0, 0, 0, false));
    } else {
        // Start and end are the same point straight above the centre, which makes the arc a full
        // circle.
        const TPt<int> top(c.x, c.y + r);
        keep(layer.AddArc(top, c, top, false, 0, 0, 0, 0, false));
    }
}

void SetTestPointFix(ITestPointFix* fix) { testPointFixPort.Install(fix); }

// Scans the side's copper layer afresh on every call, so the result follows edits to the design.
// The pointers belong to the layer and should not be kept across a change to it.
std::vector<CDbItem*> CTPError::NetItems(bool top, bool flashesOnly) const
{
    std::vector<CDbItem*> out;
    CLayer* layer = TpeCopper(top);
    // Net 0 means no net; without this test every unconnected item on the layer would match.
    if (!layer || net == 0)
        return out;
    for (int64_t i = 0, n = layer->GetSlotCount(); i < n; ++i) {
        const CItemSlot* slot = layer->GetSlot(i);
        if (!slot || !slot->item || slot->IsDeleted())
            continue;
        CDbItem* item = slot->item;
        if (TpeIsNetItemKind(item->GetType(), flashesOnly) && item->GetNet() == net)
            out.push_back(item);
    }
    return out;
}

// A requested side is kept only if the net has copper there. With top and bottom both asked for
// and copper on top alone, missingTop becomes 1 and missingBottom 0, and the extents cover just
// the top items.
CTPError::CTPError(int type, bool top, bool bottom, STRID netName) : CAnalysisError(type), net(netName)
{
    TRct<int> r = TRct<int>::Empty();
    bool sides[2] = {top, bottom};
    for (int s = 0; s < 2; ++s) {
        if (!sides[s])
            continue;
        const std::vector<CDbItem*> items = NetItems(s == 0, false);
        sides[s] = !items.empty();
        for (CDbItem* item : items)
            r.Cover(item->GetExtents());
    }
    missingTop = sides[0] ? 1 : 0;
    missingBottom = sides[1] ? 1 : 0;
    m_extents = sides[0] || sides[1] ? r : TRct<int>(0, 0, 0, 0);
}

// Rebuilds the error from its type, sides and net against the present layers, so sides and extents
// can differ from the source's. Highlight and marker lists start empty; sharing them would make
// two errors delete the same marker items.
CTPError::CTPError(const CTPError& o) : CTPError(o.m_type, o.missingTop != 0, o.missingBottom != 0, o.net) {}

// The view's highlight procedures hold the addresses of m_highlight and m_markers, so they have to
// be removed before these members are destroyed.
CTPError::~CTPError() { Cleanup(); }

bool CTPError::Matches(CAnalysisError& other)
{
    if (!IsSameSpot(other))
        return false;
    const auto* o = dynamic_cast<const CTPError*>(&other);
    return o && o->missingTop == missingTop && o->missingBottom == missingBottom && o->net == net;
}

// Takes text such as 1, 0, 100, 200, 300, 400, "GND": top side, no bottom side, the extents, then
// the net. With fewer than six leading numbers the sides and extents keep their values, while the
// net is read again in either case.
void CTPError::ReadData(const char* text)
{
    m_dataText = text ? text : "";
    int top = 0, bottom = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (std::sscanf(m_dataText.c_str(), "%d, %d, %d, %d, %d, %d, ", &top, &bottom, &x0, &y0, &x1, &y1) == 6) {
        missingTop = top != 0 ? 1 : 0;
        missingBottom = bottom != 0 ? 1 : 0;
        m_extents = TRct<int>(x0, y0, x1, y1);
    }
    net = 0;
    const std::size_t quote = m_dataText.find('"');
    if (quote != std::string::npos) {
        const std::string name = StripQuotes(std::string_view(m_dataText).substr(quote));
        net = name.empty() ? 0 : StringId(name);
    }
}

// The decimal file form is the one ReadData parses; the other writes the extents in hexadecimal,
// 255 as ff. Six numbers with their separators stay well below the 160 characters of the buffer,
// and the net name is appended outside it.
std::string CTPError::FormatData(bool fileForm) const
{
    char buf[160];
    const TRct<int>& r = m_extents;
    std::snprintf(buf, sizeof buf, fileForm ? "%d, %d, %d, %d, %d, %d, " : "%d, %d, %x, %x, %x, %x, ", missingTop ? 1 : 0,
                  missingBottom ? 1 : 0, r.x1, r.y1, r.x2, r.y2);
    return buf + QuoteString(net ? StringPtr(net) : "");
}

std::string CTPError::GetRuleText() const
{
    return DefaultRecords().TestPoints.Options & kTestPointDoubleSided ? "Double sided testing" : "Single sided testing";
}

// Looks the flashes up at the time of the call, so the list shows their present positions and test
// points, not those from when the error was found. Layer numbers are printed one higher than
// stored.
std::string CTPError::GetDescription(int)
{
    const char* sides = missingTop && missingBottom ? "Top or Bottom layers" : missingTop ? "Top layer" : "Bottom layer";
    std::string out = "Net " + QuoteString(net ? StringPtr(net) : "") + " has test points missing on the\n" + sides +
                      ", it has flashes at:\n\n";
    bool any = false;
    for (const bool top : {true, false}) {
        if (!(top ? missingTop : missingBottom))
            continue;
        CLayer* layer = TpeCopper(top);
        if (!layer)
            continue;
        for (CDbItem* flash : NetItems(top, true)) {
            const TPt<int> c = flash->GetLocation();
            char line[160];
            std::snprintf(line, sizeof line, HasTestPoint(flash) ? "  Layer %d: (%s, %s) with test point\n"
                                                                  : "  Layer %d: (%s, %s)\n",
                          layer->GetNumber() + 1, FormatCoord(c.x).c_str(), FormatCoord(c.y).c_str());
            out += line;
            any = true;
        }
    }
    if (!any)
        out += "  None\n";
    return out;
}

// Builds the item and marker lists once and registers them with the view; later calls reuse the
// lists until Cleanup empties them. Returns the highlight slot, or -1 when the net has no copper
// on the sides concerned.
int CTPError::CreateHighlight()
{
    IAnalysisView& view = AnalysisView();
    const int slot = GetHighlightSlot();
    // A slot number alone is no proof of ownership, so the view is asked whether the slot still
    // draws this error's own list.
    if (slot >= 0 && view.IsHighlightProcData(slot, &m_highlight))
        return slot;
    CLayer* markers = TpeMarkerLayer(true);
    if (m_highlight.empty()) {
        if (CApertureList* apertures = markers->GetApertureList())
            apertures->InitDCodeZero();
        for (const bool top : {true, false})
            if (top ? missingTop : missingBottom)
                for (CDbItem* item : NetItems(top, false)) {
                    m_highlight.push_back(CDbSelectedItem{0, item->GetStoreSlot()});
                    if (item->GetType() == ITEM_FLASH)
                        AddFlashMarker(*markers, *item);
                }
    }
    if (m_highlight.empty()) {
        // The marker layer may have been created a few lines above for nothing, so it goes again
        // if no other error has markers on it.
        TpeDropEmptyMarkerLayer();
        return -1;
    }
    // Markers have a slot of their own because they sit on the temporary layer, apart from the
    // net's copper. The address is registered, so m_markers must outlive the procedure.
    if (!m_markers.empty() && !(m_markerSlot >= 0 && view.IsHighlightProcData(m_markerSlot, &m_markers)))
        m_markerSlot = view.AddHighlightProc(&m_markers, &DrcHighlightColor());
    return AddErrorHighlight(*this, &m_highlight);
}

// Registers the highlight, switches layers, then shows the result in the cheapest way that is
// enough. Returns the error's extents, or a zero rectangle when there is nothing to show.
TRct<int> CTPError::Highlight()
{
    const TRct<int> none(0, 0, 0, 0);
    IAnalysisView& view = AnalysisView();
    SetHighlighted(true);
    const int slot = CreateHighlight();
    // The copper and test layer of each side the error concerns are shown, the others hidden.
    bool changed = false;
    if (CLayerTable* table = GetLayerTable()) {
        const tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
        for (const bool top : {true, false}) {
            const int on = (top ? missingTop : missingBottom) ? 1 : 0;
            CLayer* copper = top ? table->GetTopLayer() : table->GetBottomLayer();
            const int testNumber = (top ? tp.Top : tp.Bottom).GetTargetLayer();
            CLayer* testLayer = testNumber >= 0 && table->IsValidLayer(testNumber, false) ? table->GetLayer(testNumber)
                                                                                          : nullptr;
            for (CLayer* layer : {copper, testLayer})
                if (layer && layer->SetVisible(on, false) != on)
                    changed = true;
        }
    }
    if (changed)
        LayerBarChanged();
    const TRct<int> r = m_extents;
    // Layers may have been switched even though there is nothing to highlight, so that change
    // still has to reach the screen.
    if (slot < 0 || r.IsEmptyValue()) {
        if (changed)
            view.AutoRedraw();
        return none;
    }
    if (!RectFillsView(r, 40)) {
        ZoomTo();
        return r;
    }
    // Changed layers need a full redraw; otherwise it is enough to call the two highlight
    // procedures over the picture already there.
    if (changed) {
        view.AutoRedraw();
    } else {
        view.CallHighlightProc(slot, -2, 1, RopCopyPen);
        if (m_markerSlot >= 0 && view.IsHighlightProcData(m_markerSlot, &m_markers))
            view.CallHighlightProc(m_markerSlot, -2, 1, RopCopyPen);
    }
    return r;
}

// Removes the procedures but keeps both lists, so that highlighting again needs no new scan or
// markers. The ownership test keeps it from removing another error's procedure, and the redraw is
// skipped if nothing was removed.
void CTPError::Unhighlight()
{
    SetHighlighted(false);
    IAnalysisView& view = AnalysisView();
    bool removed = false;
    const int slot = GetHighlightSlot();
    if (slot >= 0 && view.IsHighlightProcData(slot, &m_highlight)) {
        view.RemoveHighlightProc(slot);
        SetHighlightSlot(-1);
        removed = true;
    }
    if (m_markerSlot >= 0 && view.IsHighlightProcData(m_markerSlot, &m_markers)) {
        view.RemoveHighlightProc(m_markerSlot);
        m_markerSlot = -1;
        removed = true;
    }
    if (removed)
        Redraw();
}

// The procedures go first because they draw from the lists emptied below. Only this error's items
// are deleted from the marker layer, which other errors share, and asking with false avoids
// creating that layer just to clean it.
void CTPError::Cleanup()
{
    Unhighlight();
    if (CLayer* layer = TpeMarkerLayer(false)) {
        for (CDbItem* item : m_markerItems)
            layer->DeleteItem(item, false, false, true);
        TpeDropEmptyMarkerLayer();
    }
    m_markerItems.clear();
    m_markers.clear();
    m_highlight.clear();
}

// Holds as long as one of the recorded sides still has copper of the net; editing or deleting
// items can therefore end it.
bool CTPError::IsValid()
{
    if (net == 0)
        return false;
    return (missingTop && !NetItems(true, false).empty()) || (missingBottom && !NetItems(false, false).empty());
}

// Counts the flashes that have a test point, has points added to the others, and reports 2 when
// the net ends up with at least two, else 0. Without a layer table the former state is returned
// unchanged.
int CTPMissing::Fix()
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return m_fixState;
    int count = 0;
    std::vector<CDbItem*> open[2];
    for (int s = 0; s < 2; ++s) {
        if (!(s == 0 ? missingTop : missingBottom))
            continue;
        for (CDbItem* flash : NetItems(s == 0, true)) {
            if (HasTestPoint(flash))
                ++count;
            else
                open[s].push_back(flash);
        }
    }
    // A net needs two flashes, over both sides together, to reach two test points. One with a
    // point and one open make 2 and go on; a single flash stops here, before the highlight or the
    // design is touched.
    if (open[0].size() + open[1].size() + static_cast<std::size_t>(count) < 2) {
        m_fixState = 0;
        return m_fixState;
    }
    // Read before Cleanup, which clears the highlighted state.
    const bool shown = IsHighlighted();
    // The highlight must not keep pointing at what the fix changes.
    Cleanup();
    IAnalysisFixFrame* frame = NewUndoFrame();
    if (frame)
        frame->BeginRecording();
    // An existing point and one newly placed bring the count to 2. The number placed can be lower
    // than the number of open flashes, since some may take no point.
    for (int s = 0; s < 2; ++s)
        if (!open[s].empty())
            count += testPointFixPort.Get().AddTestPoints(*table, s == 0, open[s]);
    if (frame)
        frame->EndRecording("Missing Test Point Fix");
    m_fixState = count >= 2 ? 2 : 0;
    if (shown)
        Highlight();
    return m_fixState;
}

// Undoing can change the very items the lists refer to, so they are dropped first and built again
// from the restored design if the error was highlighted.
int CTPMissing::Unfix()
{
    const bool shown = IsHighlighted();
    Cleanup();
    const int state = CAnalysisError::Unfix();
    if (shown)
        Highlight();
    return state;
}
