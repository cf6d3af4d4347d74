/*
 * Builds a footprint preview as a set of temporary layers, then measures and paints them. Rebuild
 * asks the owner for the footprint and device, empties the layers and draws pads, paste,
 * annotation and dimensions in that order, because the dimensions are measured from the flashes
 * the first two steps record. RefreshPins repeats just the pads and paste. Paint draws the
 * finished layers through the program-wide view and print state, which it borrows and puts back.
 * The owner is asked by preview number throughout, so one owner can serve several previews.
 */
#include "stencil/dialogs/FootPrintPreview.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "assembly/footprints/PasteShapes.h"
#include "core/Session.h"
#include "core/Viewport.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "platform/Settings.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "view/DisplaySettings.h"
#include "view/ItemDraw.h"
#include "view/LayerDraw.h"
#include "view/ViewWindow.h"

namespace {

// The preview number of the run: the next preview takes the next one.
int& PreviewCounter()
{
    // The constructor increments before it reads, so a counter still at 0 makes the first preview
    // number 1.
    static CSessionValue<int> counter(SessionTier::Domain, "stencildialogs.previewNumber", 0);
    return *counter;
}

struct LayerLook {
    const char* key;  // "%s" is the owner's prefix
    const char* colour;
};
constexpr LayerLook kLooks[kPreviewLayerCount] = {
    {"%s Preview Step Color", "DarkSlateGray"}, {"%s Preview Elec Color", "red"},
    {"%s Preview Sec1 Color", "green"},         {"%s Preview Sec2 Color", "blue"},
    {"%s Preview HiLi Color", "white"},         {"%s Preview Symb Color", "gray"},
    {"%s Preview Dim Color", "yellow"},         {"%s Preview Fixed Gap Color", "vga16cyan"},
};

// Replaces the first "%s" alone; a pattern without one comes back unchanged. With the prefix "FPLM
// Base", the first look's key becomes "FPLM Base Preview Step Color".
std::string SettingKey(const char* pattern, const std::string& prefix)
{
    std::string key(pattern);
    const size_t at = key.find("%s");
    if (at != std::string::npos)
        key.replace(at, 2, prefix);
    return key;
}

// Extents are grown in 64 bits and brought back into the int range here, so that the narrowing
// cast cannot wrap.
long long Clamp(long long v) { return std::clamp<long long>(v, INT_MIN, INT_MAX); }

bool UnionInto(TRct<int>& into, bool& any, const TRct<int>& r)
{
    // An empty rectangle is left out and reported as false, leaving both the box and the flag as
    // they were.
    if (r.IsEmpty())
        return false;
    // The first rectangle replaces the box instead of joining it; otherwise the caller's starting
    // box at 0,0 would pull the origin into the result.
    if (!any) {
        into = r;
        any = true;
        return true;
    }
    into.x1 = std::min(into.x1, r.x1);
    into.y1 = std::min(into.y1, r.y1);
    into.x2 = std::max(into.x2, r.x2);
    into.y2 = std::max(into.y2, r.y2);
    return true;
}

// Rotation of an aperture brought into 0..359999 and taken modulo 90 degrees.
int QuarterRemainder(int rotation)
{
    // The remainder of a negative number is negative in C++, hence the correction: -30000 becomes
    // 330000, which leaves 60000 after the quarter turns are taken off.
    int r = rotation % 360000;
    if (r < 0)
        r += 360000;
    return r % 90000;
}

// Turns a point about the origin, positive degrees from x towards y: (100, 0) by 90 gives (0,
// 100). The result is rounded to whole units, so repeated turns would add up rounding errors.
TPt<int> Turn(const TPt<int>& p, double degrees)
{
    const double a = degrees * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    return TPt<int>(RoundHalfAway(p.x * c - p.y * s), RoundHalfAway(p.x * s + p.y * c));
}

// Flashes measured with their apertures for as long as the preview draws and measures.
class CTrueSizes {
public:
    // The setting found is kept and put back, not simply switched off. That lets guards nest:
    // Rebuild holds one while PreviewLayersExtents makes its own, and the inner one leaves the
    // setting on.
    CTrueSizes() : m_was(GetTrueSizeExtents()) { SetTrueSizeExtents(true); }
    ~CTrueSizes() { SetTrueSizeExtents(m_was); }
    CTrueSizes(const CTrueSizes&) = delete;
    CTrueSizes& operator=(const CTrueSizes&) = delete;

private:
    bool m_was;
};

}  // namespace

// Joins the extents of the layers that hold something, adds a margin of 5% of the shorter side at
// each edge, and widens a side that is still below the zoom limit. A box of 1000 by 400 gets a
// margin of 20 and becomes 1040 by 440; with a limit of 600 the height then grows by 160, and the
// width stays.
TRct<int> PreviewLayersExtents(const std::vector<CLayer*>& layers, int zoomLimit)
{
    const CTrueSizes trueSizes;
    TRct<int> box(0, 0, 0, 0);
    bool any = false;
    for (CLayer* layer : layers)
        if (layer && !layer->IsEmpty(true))
            UnionInto(box, any, layer->GetExtents(true));
    // With nothing to measure, a fixed square from the origin is returned, so the view still has a
    // size.
    if (!any)
        return TRct<int>(0, 0, kEmptyPreviewSide, kEmptyPreviewSide);
    const long long w = static_cast<long long>(box.x2) - box.x1;
    const long long h = static_cast<long long>(box.y2) - box.y1;
    const long long margin = std::llround(0.05 * static_cast<double>(std::min(w, h)));
    long long x1 = box.x1 - margin, y1 = box.y1 - margin, x2 = box.x2 + margin, y2 = box.y2 + margin;
    // The limit is at least 1, so a box without width or height still ends with both sides above
    // zero.
    const long long limit = std::max(1, zoomLimit);
    if (x2 - x1 < limit) {
        const long long grow = limit - (x2 - x1);
        x1 -= grow / 2;
        // The far edge is set from the near one, not moved by half the growth, so an odd growth
        // loses no unit: 5 moves the near edge by 2 and the far edge by 3.
        x2 = x1 + limit;
    }
    if (y2 - y1 < limit) {
        const long long grow = limit - (y2 - y1);
        y1 -= grow / 2;
        y2 = y1 + limit;
    }
    return TRct<int>(static_cast<int>(Clamp(x1)), static_cast<int>(Clamp(y1)), static_cast<int>(Clamp(x2)),
                     static_cast<int>(Clamp(y2)));
}

// Paints the layers into the given port by pointing the program's shared drawing state at it for
// the length of the call. Whatever is changed in that state must also be restored at the end, or
// the main view would go on drawing with the preview's settings. The result tells whether at least
// one layer was there to draw; the background is painted either way.
bool PaintPreviewLayers(const std::vector<CLayer*>& layers, CDrawPort& dc, const TRct<int>& view,
                        int backgroundColour, bool overlay)
{
    tagPRINTSTATE& p = PrintState();
    // A copy, not a reference: the whole record is written back at the end, including the window,
    // scale and limits set below.
    const tagVIEWSTATE saved = ViewStateRecord();
    CDrawPort* const oldTarget = p.target;
    const bool wasOffscreen = p.offscreen;
    tagDESIGNENV& env = GetDesignEnv();
    const int oldBack = env.BkColor, oldSketch = env.SketchMode, oldOverlay = env.OverlayMode;
    env.BkColor = backgroundColour;
    env.SketchMode = 0;
    env.OverlayMode = overlay ? 1 : 0;
    ViewStateRecord().current = 0;  // no view tab takes the preview's window
    p.target = &dc;
    p.offscreen = true;
    const CRect client(0, 0, dc.Width(), dc.Height());
    // The client area and the view window come first, since the scale and the drawing limits are
    // worked out for the area and window in force.
    SetClientRect(client);
    SetViewWindowRect(view);
    if (view.x2 > view.x1)
        NewScale();
    SetDrawLimits();
    ResetPenCache();
    // The background is a filled rectangle over the client area, painted before the layers so that
    // they lie on top of it.
    dc.SetPen(DrawPen{});
    DrawBrush fill;
    fill.color = ProgramColors().ColorFromIndex(backgroundColour);
    dc.SetBrush(fill);
    dc.Rectangle(client);
    dc.SetClip(&client);
    bool drawn = false;
    for (CLayer* layer : layers)
        if (layer) {
            tagDRAWLAYERARGS args;
            args.abortable = false;
            args.useBitmaps = false;
            DrawLayer(layer, dc, args);
            drawn = true;
        }
    dc.SetClip(nullptr);
    ResetPenCache();
    // Restoring the record also brings back the current view tab, which was set to 0 above.
    ViewStateRecord() = saved;
    p.target = oldTarget;
    p.offscreen = wasOffscreen;
    env.BkColor = oldBack;
    env.SketchMode = oldSketch;
    env.OverlayMode = oldOverlay;
    return drawn;
}

CFootPrintPreview::CFootPrintPreview(IFootPrintPreviewOwner& owner, CFootPrintLibrary& library, CLayerTable& design)
    : m_owner(owner), m_library(library), m_design(design)
{
    // The number comes first because the owner is asked for the settings section and prefix by it.
    m_number = ++PreviewCounter();
    const std::string section = m_owner.GetSettingsSection(m_number);
    const std::string prefix = m_owner.GetSettingsPrefix(m_number);
    CColorTable& colours = ProgramColors();
    for (int i = 0; i < kPreviewLayerCount; ++i) {
        const int fallback = colours.IndexFromName(kLooks[i].colour);
        const int stored = AppSettings().GetInt(section, SettingKey(kLooks[i].key, prefix), fallback);
        // A stored index outside the colour table, for instance from an edited setting, is
        // replaced by the default, so m_colours holds no index read from settings that the table
        // lacks.
        m_colours[static_cast<size_t>(i)] = stored >= 0 && stored < kColorCount ? stored : fallback;
    }
    m_showStepArea = AppSettings().GetInt(section, SettingKey("%s Preview Show Step Area", prefix), 1) != 0;
    tagDESIGNENV& env = GetDesignEnv();
    // The switch is program-wide and stays on for the preview's lifetime. Each preview restores
    // the value it found, so previews that overlap in time have to be destroyed in the reverse
    // order of their creation.
    m_keptViewComposites = env.ViewComposites;
    env.ViewComposites = 1;
}

// Writes the colours and the step switch back under the keys the constructor read. The owner is
// still asked for its section and prefix here, so it must outlive the preview.
CFootPrintPreview::~CFootPrintPreview()
{
    const std::string section = m_owner.GetSettingsSection(m_number);
    const std::string prefix = m_owner.GetSettingsPrefix(m_number);
    for (int i = 0; i < kPreviewLayerCount; ++i)
        AppSettings().PutInt(section, SettingKey(kLooks[i].key, prefix), m_colours[static_cast<size_t>(i)]);
    AppSettings().PutInt(section, SettingKey("%s Preview Show Step Area", prefix), m_showStepArea ? 1 : 0);
    GetDesignEnv().ViewComposites = m_keptViewComposites;
}

// Null means either a number out of range or a layer that CreateLayers has not made yet.
CLayer* CFootPrintPreview::Layer(int n) const
{
    return n >= 0 && n < kPreviewLayerCount ? m_layers[static_cast<size_t>(n)].get() : nullptr;
}

// Slots not yet made appear as null, which keeps position and layer number equal.
// PreviewLayersExtents and PaintPreviewLayers both skip nulls.
std::vector<CLayer*> CFootPrintPreview::Layers() const
{
    std::vector<CLayer*> out;
    for (const auto& l : m_layers)
        out.push_back(l.get());
    return out;
}

int CFootPrintPreview::Colour(int layer) const
{
    return layer >= 0 && layer < kPreviewLayerCount ? m_colours[static_cast<size_t>(layer)] : 0;
}

// An unknown layer or colour is ignored. A layer that exists takes the colour at once, so no
// rebuild is needed; before that the value is just stored, and Rebuild hands it to the layer.
void CFootPrintPreview::SetColour(int layer, int colour)
{
    if (layer < 0 || layer >= kPreviewLayerCount || colour < 0 || colour >= kColorCount)
        return;
    m_colours[static_cast<size_t>(layer)] = colour;
    if (CLayer* l = Layer(layer))
        l->FlashColor = l->DrawColor = static_cast<uint32_t>(colour);
}

bool CFootPrintPreview::ToggleShowStepArea()
{
    // Just the flag changes. The step layer is filled and counted in the extents whether or not it
    // is shown, so the view does not jump when it is switched.
    m_showStepArea = !m_showStepArea;
    return true;
}

// Fills in the colours of the slots and names those the mode uses. An empty name marks a slot as
// not offered, and ApplyLegendColours then skips it. Slots that a mode neither names nor clears
// keep the name the caller passed in. A mode outside 0 to 4 leaves the legend untouched.
bool CFootPrintPreview::GetLegend(int mode, FootPrintPreviewLegend& legend) const
{
    if (mode < 0 || mode > 4)
        return false;
    for (int i = 0; i < kPreviewLayerCount; ++i)
        legend[static_cast<size_t>(i)].colour = m_colours[static_cast<size_t>(i)];
    legend[4].name = "HighLight";
    legend[5].name = "Annotation";
    legend[6].name = "Dimensions";
    switch (mode) {
    case 0:
    case 4:
        legend[1].name = "Electrical";
        for (int i : {0, 2, 3, 7})
            legend[static_cast<size_t>(i)].name.clear();
        break;
    case 1:
        legend[1].name = "Original Paste";
        legend[2].name = "Modified Paste";
        legend[7].name = "Fixed Gap";
        legend[3].name.clear();
        break;
    case 2:
        legend[0].name = "Step";
        legend[1].name = "Original Paste";
        legend[2].name = "Modified Paste";
        legend[3].name.clear();
        break;
    default:
        legend[1].name = "Original Paste";
        legend[2].name = "Modified Paste";
        break;
    }
    return true;
}

void CFootPrintPreview::ApplyLegendColours(const FootPrintPreviewLegend& legend)
{
    // Slots without a name were not offered for change, so their colours here are not taken over.
    for (int i = 0; i < kPreviewLayerCount; ++i)
        if (!legend[static_cast<size_t>(i)].name.empty())
            SetColour(i, legend[static_cast<size_t>(i)].colour);
}

void CFootPrintPreview::CreateLayers()
{
    for (int i = 0; i < kPreviewLayerCount; ++i) {
        auto& slot = m_layers[static_cast<size_t>(i)];
        // Layers are made once and reused by later rebuilds, which empty them; layer pointers
        // therefore stay good for the preview's lifetime, while item pointers do not.
        if (!slot)
            slot = std::make_unique<CLayer>(LF_TEMPORARY, &m_design, -1);
    }
}

// Returns the flash just added, which belongs to the layer. The pin lists keep such pointers, so
// they must be emptied whenever the layer is cleared.
CDbItem* CFootPrintPreview::AddFlash(int layer, const TPt<int>& at, int dcode, int pin)
{
    CLayer* l = Layer(layer);
    if (!l || !l->AddFlash(at, dcode, 0, 0, 0, false))
        return nullptr;
    CDbItem* item = l->GetLastItem();
    (void)pin;
    return item;
}

// Looks for an existing round first and adds one just when there is none. D-codes added here are
// noted in m_madeDCodes, while those found are not, which keeps the preview's own apertures apart
// from the library's. The result is negative when neither step succeeds.
int CFootPrintPreview::MadeRound(int diameter)
{
    CApertureList& apertures = m_library.GetApertures();
    int d = apertures.FindOrAddRound(diameter, false);
    if (d >= 0)
        return d;
    d = apertures.FindOrAddRound(diameter, true);
    if (d >= 0)
        m_madeDCodes.push_back(d);
    return d;
}

// The same find-then-add order as MadeRound, with the hidden kind of aperture.
int CFootPrintPreview::HiddenRound(int diameter)
{
    CApertureList& apertures = m_library.GetApertures();
    int d = apertures.FindOrAddHiddenShape(ApShapeRound, diameter, diameter, 0, -1, false, true);
    if (d >= 0)
        return d;
    d = apertures.FindOrAddHiddenShape(ApShapeRound, diameter, diameter, 0, -1, true, true);
    if (d >= 0)
        m_madeDCodes.push_back(d);
    return d;
}

int CFootPrintPreview::TargetMark(int size)
{
    // The mark scales with the size, and each measure is held to at least 1. A size of 25400 gives
    // a thickness of 1270 and diameters of 12700 and 25400; a size of 10 would give a thickness of
    // 0 without the lower bound.
    const int thin = std::max(1, size / 20);
    CApMoire mark(1, thin, std::max(1, size / 2), thin, std::max(1, size), ApTypeThruHole, 45000, false);
    CApertureList& apertures = m_library.GetApertures();
    int d = apertures.FindOrAddHidden(mark, false, false);
    if (d >= 0)
        return d;
    d = apertures.FindOrAddHidden(mark, true, false);
    if (d >= 0)
        m_madeDCodes.push_back(d);
    return d;
}

STRID CFootPrintPreview::ShownShapeSet() const { return m_owner.GetCurrentShapeSetName(m_number); }

void CFootPrintPreview::Rebuild(bool resetView)
{
    // Held until the end, because the dimensions and the extents below are both read from flashes
    // that must be measured at their full size.
    const CTrueSizes trueSizes;
    CFootPrint* footprint = m_owner.GetCurrentFootPrint(m_number);
    CDevice* device = m_owner.GetCurrentDevice(m_number);
    CreateLayers();
    // Marks, outlines and dimensions are hairlines: a hidden round of one unit, which the view
    // draws one pixel wide at any scale (a zero-size round is not drawn at all).
    m_hairline = HiddenRound(1);
    // These lists point at items in the layers, so they are emptied together with them.
    m_electrical.clear();
    m_paste.clear();
    m_highlights.clear();
    m_dimensions.clear();
    for (int i = 0; i < kPreviewLayerCount; ++i) {
        CLayer* l = Layer(i);
        l->Clear(false);
        l->Init(false);
        l->FlashColor = l->DrawColor = static_cast<uint32_t>(m_colours[static_cast<size_t>(i)]);
    }
    // Set even without a footprint: Paint then shows an empty background instead of refusing.
    m_built = true;
    // DrawAnnotation sizes its marks by these two, so they are set before anything is drawn.
    m_maxPinSize = m_maxPinHeight = 0;
    if (footprint) {
        m_maxPinSize = footprint->MaxPinPadSize();
        m_maxPinHeight = footprint->MaxPinSize();
        DrawFootPrint(*footprint, device, false);
    }
    // Without a reset the view keeps its place and zoom, while the new extents are still worked
    // out.
    ComputeExtents();
    if (resetView)
        m_view = m_extents;
}

// Redraws the pads and paste after a change of pin selection, leaving annotation, dimensions,
// extents and view as they are. Without a device from the owner it uses the footprint's first one,
// and without that it does nothing. It needs an earlier Rebuild, which makes the layers.
void CFootPrintPreview::RefreshPins()
{
    CFootPrint* footprint = m_owner.GetCurrentFootPrint(m_number);
    if (!footprint || !m_built)
        return;
    CDevice* device = m_owner.GetCurrentDevice(m_number);
    if (!device)
        device = footprint->GetDeviceAt(0);
    if (!device)
        return;
    const CTrueSizes trueSizes;
    // Pads go first: this call clears the highlight layer, to which DrawPaste may then add the
    // selected pins' paste. The other way round, that paste would be lost.
    DrawPads(*footprint, true);
    DrawPaste(*footprint, device, true);
    m_owner.OnPinSelectionChanged(m_number);
}

void CFootPrintPreview::ComputeExtents() { m_extents = PreviewLayersExtents(Layers(), ZoomLimit()); }

void CFootPrintPreview::DrawFootPrint(CFootPrint& footprint, CDevice* device, bool refresh)
{
    // Nothing is drawn while the owner has a rebuild pending; the layers, already emptied by the
    // caller, stay empty.
    if (m_owner.IsRebuildPending(m_number))
        return;
    DrawPads(footprint, refresh);
    DrawPaste(footprint, device, refresh);
    DrawAnnotation(footprint, device);
    DrawDimensions(footprint);
}

void CFootPrintPreview::DrawPads(CFootPrint& footprint, bool refresh)
{
    CLayer* pads = Layer(kPreviewElectrical);
    CLayer* high = Layer(kPreviewHighlight);
    // Rebuild has emptied the layers already and passes false; RefreshPins relies on the clearing
    // here.
    if (refresh) {
        for (CLayer* l : {pads, high}) {
            l->Clear(false);
            l->Init(false);
        }
    }
    m_electrical.clear();
    m_highlights.clear();
    // Drawing the pads ends a measure between picked flashes.
    m_firstItem = m_secondItem = nullptr;
    m_lineShown = false;
    CApertureList& apertures = footprint.GetApertures();
    for (int i = 0; i < footprint.GetPinCount(); ++i) {
        const CPin& pin = footprint.GetPin(i);
        int d = pin.aperture;
        if (d < 0 || !apertures.IsDefined(d, true))
            d = HiddenRound(25400);
        const TPt<int> at = pin.GetLocation(true);
        // A pin whose flash could not be added is missing from the list, so a position in the list
        // is not a pin index; FindPinFlash compares the stored pin number.
        if (CDbItem* item = AddFlash(kPreviewElectrical, at, d, i))
            m_electrical.push_back(CPinItem{i, item});
    }
}

// Draws the paste of the shown shape set, or of every set in the library when none is chosen. In
// the second case m_paste can hold several entries for one pin.
void CFootPrintPreview::DrawPaste(CFootPrint& footprint, CDevice* device, bool refresh)
{
    if (!m_owner.UsesStencilData(m_number))
        return;
    if (refresh)
        for (int n : {kPreviewPaste, kPreviewPaste2}) {
            Layer(n)->Clear(false);
            Layer(n)->Init(false);
        }
    m_paste.clear();
    const STRID set = ShownShapeSet();
    if (set) {
        // A chosen set that the library does not hold draws nothing; it does not fall back to the
        // other sets.
        if (FindShapeSet(m_library.shapeSets, set))
            DrawShapeSet(footprint, device, set);
        return;
    }
    for (const auto& s : m_library.shapeSets)
        if (s)
            DrawShapeSet(footprint, device, StringId(s->name));
}

// Gives each pin one of several flashes: a target mark when its paste aperture ends in an error,
// the no-paste aperture when it has no pad or is marked so, or else its real paste. Pins with
// neither an error nor paste to show are left out, so m_paste may be shorter than the pin list.
void CFootPrintPreview::DrawShapeSet(CFootPrint& footprint, CDevice* device, STRID shapeSet)
{
    std::vector<CDbItem*>* shown = m_owner.GetPastePreviewItems(m_number);
    if (shown)
        shown->clear();
    CApertureList& apertures = footprint.GetApertures();
    const bool toHighlight = m_owner.DrawsPasteShapes(m_number);
    bool anyFixedGap = false;
    for (int i = 0; i < footprint.GetPinCount(); ++i) {
        const CPin& pin = footprint.GetPin(i);
        CStencilShape* shape = nullptr;
        int error = 0;
        const int d = GetPinPasteAperture(footprint, i, shapeSet, device, &shape, error);
        int dcode = d;
        TPt<int> at = pin.GetLocation(true);
        // The mark is as large as the pad's shorter side, at least 1: a pad of 1000 by 600 gets a
        // mark of 600.
        if (d < 0 && error != 0) {
            int s = 25400;
            if (pin.aperture >= 0 && apertures.IsDefined(pin.aperture, true)) {
                const TPt<int> size = apertures.GetSize(pin.aperture);
                s = std::max(1, std::min(size.x, size.y));
            }
            dcode = TargetMark(s);
            at = pin.location;
        } else if (d < 0 || !apertures.IsDefined(d, true)) {
            // The device's own shapes are looked up when there is a device, the footprint's
            // otherwise. An undefined aperture without a no-paste entry means there is nothing to
            // draw if the pin has a pad.
            const STRID own = LookupPinShape(device ? device->pasteShapes : footprint.pasteShapes, i, shapeSet);
            if (pin.aperture < 0 || own == NoPasteShapeId()) {
                dcode = GetNoPasteAperture(footprint, i);
                at = pin.location;
            } else
                continue;
        } else if (FindFixedGap(footprint, shapeSet, i)) {
            // Such a pin keeps its plain location for now; its place depends on other pins too and
            // is settled after the loop.
            anyFixedGap = true;
        } else if (shape) {
            at = GetPastePosition(footprint, i, *shape, d, footprint.centroid, 0);
        }
        if (dcode < 0)
            continue;
        const bool selected = pin.IsSelected();
        // A selected pin's paste moves to the highlight layer when the owner draws paste shapes,
        // but it is still entered in m_paste, so dimensions and lookups find it on either layer.
        const int layer = toHighlight && selected ? kPreviewHighlight : kPreviewPaste;
        if (CDbItem* item = AddFlash(layer, at, dcode, i)) {
            m_paste.push_back(CPinItem{i, item});
            if (layer == kPreviewHighlight && shown)
                shown->push_back(item);
        }
    }
    // Run after the loop because it takes the pad and paste lists as a whole. This is also why the
    // pads have to be drawn before the paste.
    if (anyFixedGap)
        footprint.ApplyFixedGaps(m_electrical, m_paste, shapeSet);
    if (m_owner.IsCurrentPageStencil(m_number))
        DrawStepAreas(footprint, device, shapeSet);
}

void CFootPrintPreview::DrawStepAreas(CFootPrint& footprint, CDevice* device, STRID shapeSet)
{
    const CStepData* step = nullptr;
    auto find = [&](const StepDataList& list) -> const CStepData* {
        for (const auto& s : list)
            if (s && s->shapeSet == shapeSet)
                return s.get();
        return nullptr;
    };
    // The device's record for this set wins; the footprint's is used just when the device has
    // none. The two are not merged.
    if (device)
        step = find(device->stepData);
    if (!step)
        step = find(footprint.stepData);
    if (!step)
        return;
    CLayer* l = Layer(kPreviewStep);
    // A layer takes over what it is given: the record keeps its own polygons, the layer copies.
    for (const auto& poly : step->polygons)
        if (poly) {
            CDbPoly copy(*poly);
            l->AddItem(&copy, 0, false, false);
        }
}

// Any layer other than the electrical one searches m_paste, including flashes that went to the
// highlight layer. The first match is returned when several sets were drawn, and null when the pin
// has no flash.
CDbItem* CFootPrintPreview::FindPinFlash(int layer, int pin) const
{
    const std::vector<CPinItem>& list = layer == kPreviewElectrical ? m_electrical : m_paste;
    for (const CPinItem& p : list)
        if (p.pin == pin)
            return p.item;
    return nullptr;
}

void CFootPrintPreview::AddText(int layer, const TPt<int>& at, int height, const std::string& text, bool centred,
                                int rotation, bool hairline)
{
    CLayer* l = Layer(layer);
    if (!l || height <= 0 || text.empty())
        return;
    // Character width and stroke follow from the height: 1000 gives a width of 666 and a stroke of
    // 67. The hairline form uses the one-unit aperture at any height.
    const int width = RoundHalfAway(0.666 * height);
    const int stroke = hairline ? m_hairline : MadeRound(std::max(1, RoundHalfAway(0.1 * width)));
    if (stroke < 0)
        return;
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits at each newline and keeps empty lines, so "A\n" gives two lines, the second empty.
    while (true) {
        const size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    size_t longest = 0;
    for (const auto& s : lines)
        longest = std::max(longest, s.size());
    CDbText item(stroke);
    item.SetTextApertureList(&m_library.GetApertures());
    item.SetHeight(height);
    item.SetTextWidth(width);
    item.SetRotation(rotation);
    item.SetFontKind(TEXT_FONT_STROKE);
    // Shorter lines are centred by leading spaces, half the missing characters: a line of 2 above
    // one of 6 gets 2 spaces.
    for (const auto& s : lines)
        item.AddLine(std::string((longest - s.size()) / 2, ' ') + s);
    item.SetLocation(at);
    if (centred) {
        // The text is measured at its first place and then moved by the distance of its middle
        // from that point. Placed at x 100 with extents 100 to 160, its middle is 130, so it moves
        // to 70 and is centred on 100.
        const TRct<int> ext = item.GetExtents();
        if (!ext.IsEmpty())
            item.SetLocation(TPt<int>(at.x - ((ext.x1 + ext.x2) / 2 - at.x), at.y - ((ext.y1 + ext.y2) / 2 - at.y)));
    }
    l->AddItem(&item, 0, false, false);
}

void CFootPrintPreview::DrawThroughHoleMark(CFootPrint& footprint, int pin, int textSize)
{
    // The mark is a quarter of the text size across and is left out below 100, so 398 is the
    // smallest size that gets one (99.5 rounds to 100).
    const int c = RoundHalfAway(textSize / 4.0);
    if (c < 100 || !footprint.IsPinThroughHole(pin))
        return;
    const int d = MadeRound(c);
    CLayer* l = Layer(kPreviewAnnotation);
    const TPt<int> at = footprint.GetPin(pin).location;
    // The clear flash goes in before the cross, so it does not wipe out the lines. If its aperture
    // cannot be made, the cross is still drawn.
    if (d >= 0)
        l->AddFlash(at, d, IF_CLEAR, 0, 0, false);
    l->AddDraw(TPt<int>(at.x - c / 2, at.y), TPt<int>(at.x + c / 2, at.y), m_hairline, 0, 0, 0, false);
    l->AddDraw(TPt<int>(at.x, at.y - c / 2), TPt<int>(at.x, at.y + c / 2), m_hairline, 0, 0, 0, false);
}

void CFootPrintPreview::DrawAnnotation(CFootPrint& footprint, CDevice* device)
{
    CLayer* l = Layer(kPreviewAnnotation);
    if (m_owner.DrawsPartMarks(m_number)) {
        AddText(kPreviewAnnotation, footprint.refDesLocation, m_maxPinHeight / 4, "RefDes", true, 0, false);
        const TPt<int> c = footprint.centroid;
        const int r = m_maxPinSize / 2;
        if (r > 0) {
            // Two half arcs, there and back, make the full circle around the centroid.
            l->AddArc(TPt<int>(c.x + r, c.y), c, TPt<int>(c.x - r, c.y), false, m_hairline, 0, 0, 0, false);
            l->AddArc(TPt<int>(c.x - r, c.y), c, TPt<int>(c.x + r, c.y), false, m_hairline, 0, 0, 0, false);
        }
        auto plus = [&](const TPt<int>& p, int h) {
            if (h <= 0)
                return;
            l->AddDraw(TPt<int>(p.x - h, p.y), TPt<int>(p.x + h, p.y), m_hairline, 0, 0, 0, false);
            l->AddDraw(TPt<int>(p.x, p.y - h), TPt<int>(p.x, p.y + h), m_hairline, 0, 0, 0, false);
        };
        // Upright crosses mark the centroid and the first pin; the insertion point gets a diagonal
        // one, so they can be told apart when they coincide.
        plus(c, m_maxPinSize / 2);
        if (footprint.GetPinCount() > 0)
            plus(footprint.GetPinLocation(0), m_maxPinSize / 2);
        const TPt<int> ip = footprint.insertionPoint;
        const int q = m_maxPinSize / 4;
        if (q > 0)
            l->AddDraw(TPt<int>(ip.x - q, ip.y - q), TPt<int>(ip.x + q, ip.y + q), m_hairline, 0, 0, 0, false);
        if (q > 0)
            l->AddDraw(TPt<int>(ip.x - q, ip.y + q), TPt<int>(ip.x + q, ip.y - q), m_hairline, 0, 0, 0, false);
    }
    // The outline as hairline edges (a corner marked as arc is the centre of the arc from the
    // corner before it to the one after it).
    const auto& crns = footprint.outline.GetCrns();
    const size_t n = crns.size();
    // The index wraps round, so the last corner joins the first and the outline closes. For
    // corners P0, arc centre C and P2, index 0 draws the arc from P0 to P2, index 1 is skipped,
    // and index 2 draws the line back to P0.
    for (size_t i = 0; n > 1 && i < n; ++i) {
        if (crns[i].IsArc())
            continue;
        const size_t next = (i + 1) % n;
        if (crns[next].IsArc()) {
            const size_t end = (next + 1) % n;
            // Two arc corners in a row leave no end point, so nothing is drawn for them.
            if (!crns[end].IsArc())
                l->AddArc(crns[i].Loc(), crns[next].Loc(), crns[end].Loc(), crns[next].IsCW(), m_hairline, 0, 0, 0, false);
        } else if (crns[next].Loc() != crns[i].Loc()) {
            l->AddDraw(crns[i].Loc(), crns[next].Loc(), m_hairline, 0, 0, 0, false);
        }
    }
    CApertureList& apertures = footprint.GetApertures();
    const STRID set = ShownShapeSet();
    for (int i = 0; i < footprint.GetPinCount(); ++i) {
        const CPin& pin = footprint.GetPin(i);
        int a = 0, b = 0;
        if (pin.aperture >= 0 && apertures.IsDefined(pin.aperture, true)) {
            const TPt<int> size = apertures.GetSize(pin.aperture);
            a = size.x;
            b = size.y;
        } else {
            const TRct<int>& e = pin.GetExtents(apertures);
            a = e.x2 - e.x1;
            b = e.y2 - e.y1;
        }
        // The label follows the shorter side. If one side is zero the other counts, so 0 by 500
        // gives 500; with both zero there is no room for a label and the pin is skipped.
        int e = 0;
        if (a > 0 && b > 0)
            e = std::min(a, b);
        else
            e = std::max(0, std::max(a, b));
        if (e == 0)
            continue;
        // A pad of 1000 gets a name 750 high and an inherited note of 150. Where h / 5 comes to 0,
        // AddText drops the note.
        const int h = RoundHalfAway(0.75 * e);
        AddText(kPreviewAnnotation, pin.location, h, pin.GetName(), true, 0, false);
        if (m_owner.IsPastePageCurrent(m_number) && device && set && IsPinShapeInherited(*device, i, set))
            AddText(kPreviewAnnotation, pin.location, h / 5, "<Inherited>", true, 0, true);
        DrawThroughHoleMark(footprint, i, e);
    }
}

void CFootPrintPreview::DrawDimensions(CFootPrint& footprint)
{
    // Appends to m_dimensions and the dimension layer, so both must be empty beforehand. It runs
    // whether or not dimensions are shown, as Paint makes that choice.
    DrawPairDimensions(footprint);
    if (footprint.GetPinCount() == 2)
        DrawGapDimensions();
}

namespace {

// How far the ray from p along the unit direction n runs inside r (0 when p is outside or on its
// edge, pointing out).
double RunInside(const TRct<int>& r, double px, double py, double nx, double ny)
{
    // Takes the nearest wall in the direction of travel: from (30, 50) along (1, 0) in a box of 0
    // to 100 the run is 70. Components near zero are skipped, which avoids a division by zero and
    // leaves that axis without a limit.
    double t = 1e300;
    if (nx > 1e-12)
        t = std::min(t, (r.x2 - px) / nx);
    else if (nx < -1e-12)
        t = std::min(t, (r.x1 - px) / nx);
    if (ny > 1e-12)
        t = std::min(t, (r.y2 - py) / ny);
    else if (ny < -1e-12)
        t = std::min(t, (r.y1 - py) / ny);
    if (t == 1e300 || t < 0)
        return 0;
    return t;
}

// The part [t0, t1] of the segment a-b inside the box; false when it misses it.
bool ClipSegment(const TRct<int>& box, TPt<double> a, TPt<double> b, double& t0, double& t1)
{
    // Each of the four box edges narrows the range from one end. A level segment from x 0 to 100
    // through a box of 40 to 60 comes out as 0.4 to 0.6.
    t0 = 0;
    t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.x1, box.x2 - a.x, a.y - box.y1, box.y2 - a.y};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge: outside it there can be no overlap, inside it
        // the edge sets no limit.
        if (std::fabs(p[i]) < 1e-12) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters across this edge, which raises the start; a
        // positive one means it leaves, which lowers the end.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    return t0 <= t1;
}

TPt<int> ToInt(double x, double y) { return TPt<int>(RoundHalfAway(x), RoundHalfAway(y)); }

}  // namespace

void CFootPrintPreview::AddArrow(const TPt<int>& tip, const TPt<int>& from, int arrow)
{
    // Adds a closed triangle with its point at tip and its base towards from. A length of 80 puts
    // the base 40 back and 10 to each side.
    const double dx = from.x - tip.x, dy = from.y - tip.y;
    const double len = std::hypot(dx, dy);
    if (len <= 0)
        return;
    // The arrow is not longer than the line it ends, so short dimensions get smaller arrows.
    const double l = std::min<double>(arrow, len);
    if (l <= 0)
        return;
    const double ux = dx / len, uy = dy / len;
    const double bx = tip.x + ux * l / 2, by = tip.y + uy * l / 2;
    const double side = l / 8;
    TPt<int> corners[3] = {tip, ToInt(bx - uy * side, by + ux * side), ToInt(bx + uy * side, by - ux * side)};
    CPolygon polygon(corners, 3);
    polygon.SetFlagBits(POLY_CLOSED, true);
    CDbPoly item(polygon);
    item.SetDCode(m_hairline);
    Layer(kPreviewDimensions)->AddItem(&item, 0, false, false);
}

// Records a measured distance and draws it as two extension lines, a dimension line with arrows
// and, if it fits, the size as text. The order of the points picks the side: from left to right
// the line lies above, from right to left below. Points that coincide give nothing.
void CFootPrintPreview::AddDimension(const TPt<int>& p1, const TPt<int>& p2, const TRct<int>& beside, int arrow)
{
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    const double len = std::hypot(dx, dy);
    if (len <= 0)
        return;
    // Recorded before the drawing, so the value is there even when its text finds no room.
    m_dimensions.push_back(PreviewDimension{p1, p2, static_cast<int>(len + 0.5)});
    CLayer* l = Layer(kPreviewDimensions);
    // Both extensions to the same side: the direction turned by +90 degrees.
    const double nx = -dy / len, ny = dx / len;
    // Each extension first runs through the box and then beyond it. For a top edge at 40 in a box
    // up to 50 with an arrow of 20, the run is 10: the extension ends at 70 and the dimension line
    // lies at 60.
    const double r1 = RunInside(beside, p1.x, p1.y, nx, ny);
    const double r2 = RunInside(beside, p2.x, p2.y, nx, ny);
    const TPt<int> x1 = ToInt(p1.x + nx * (r1 + arrow), p1.y + ny * (r1 + arrow));
    const TPt<int> x2 = ToInt(p2.x + nx * (r2 + arrow), p2.y + ny * (r2 + arrow));
    const TPt<int> e1 = ToInt(p1.x + nx * (r1 + arrow / 2.0), p1.y + ny * (r1 + arrow / 2.0));
    const TPt<int> e2 = ToInt(p2.x + nx * (r2 + arrow / 2.0), p2.y + ny * (r2 + arrow / 2.0));
    l->AddDraw(p1, x1, m_hairline, 0, 0, 0, false);
    l->AddDraw(p2, x2, m_hairline, 0, 0, 0, false);
    // The size text along the line, kept readable, at the largest height the line passes through.
    const std::string text = FormatCoord(static_cast<int>(len + 0.5));
    int degrees = static_cast<int>(std::lround(std::atan2(e2.y - e1.y, e2.x - e1.x) * 180.0 / M_PI));
    // Brought into 0 to 359 first, as atan2 also gives negative angles. Text that would stand on
    // its head is then turned by half a circle: 200 becomes 20.
    degrees = ((degrees % 360) + 360) % 360;
    if (degrees >= 136 && degrees <= 224)
        degrees = (degrees + 180) % 360;
    const TPt<int> mid((e1.x + e2.x) / 2, (e1.y + e2.y) / 2);
    bool placed = false;
    double t0 = 0, t1 = 1;
    // Tries smaller and smaller text: an arrow of 200 tries 100, 50 and 25. An arrow below 40
    // makes no attempt and gets a plain line.
    for (int h = arrow / 2; h >= 20; h /= 2) {
        // The probe needs the same stroke, width ratio, font and rotation as AddText uses for
        // hairline text; if they differed, the gap would not match the text drawn.
        CDbText probe(m_hairline);
        probe.SetTextApertureList(&m_library.GetApertures());
        probe.SetHeight(h);
        probe.SetTextWidth(RoundHalfAway(0.666 * h));
        probe.SetRotation(degrees);
        probe.SetFontKind(TEXT_FONT_STROKE);
        probe.AddLine(text);
        probe.SetLocation(mid);
        TRct<int> ext = probe.GetExtents();
        if (ext.IsEmpty())
            continue;
        // The same centring as in AddText, applied to the measured extents instead of the text.
        const TPt<int> shifted(mid.x - ((ext.x1 + ext.x2) / 2 - mid.x), mid.y - ((ext.y1 + ext.y2) / 2 - mid.y));
        ext.x1 += shifted.x - mid.x;
        ext.x2 += shifted.x - mid.x;
        ext.y1 += shifted.y - mid.y;
        ext.y2 += shifted.y - mid.y;
        // The line must show on both sides of the text, so the overlap may touch neither end. The
        // accepted t0 and t1 also place the break in the line below.
        if (ClipSegment(ext, TPt<double>(e1.x, e1.y), TPt<double>(e2.x, e2.y), t0, t1) && t0 > 0 && t1 < 1) {
            AddText(kPreviewDimensions, mid, h, text, true, degrees, true);
            placed = true;
            break;
        }
    }
    if (placed) {
        // Two pieces leave the text free: for 0.4 and 0.6 the line runs over its first and last
        // 40%.
        l->AddDraw(e1, ToInt(e1.x + (e2.x - e1.x) * t0, e1.y + (e2.y - e1.y) * t0), m_hairline, 0, 0, 0, false);
        l->AddDraw(ToInt(e1.x + (e2.x - e1.x) * t1, e1.y + (e2.y - e1.y) * t1), e2, m_hairline, 0, 0, 0, false);
    } else {
        l->AddDraw(e1, e2, m_hairline, 0, 0, 0, false);
    }
    AddArrow(e1, e2, arrow);
    AddArrow(e2, e1, arrow);
}

// Dimensions one pin for each distinct combination of pad and paste D-codes, so a row of equal
// pins is measured once, at the first of them. Without a chosen shape set, pads alone are
// dimensioned.
void CFootPrintPreview::DrawPairDimensions(CFootPrint& footprint)
{
    CApertureList& apertures = footprint.GetApertures();
    const bool withPaste = ShownShapeSet() != 0;
    struct Pair {
        CDbItem* elec = nullptr;
        CDbItem* paste = nullptr;
        int pad = -1;
        int shape = -1;
    };
    std::vector<Pair> pairs;
    std::set<std::pair<int, int>> seen;  // (pad, shape) already dimensioned
    for (const CPinItem& e : m_electrical) {
        Pair p;
        p.elec = e.item;
        p.pad = footprint.GetPin(e.pin).aperture;
        if (withPaste)
            if (CDbItem* paste = FindPinFlash(kPreviewPaste, e.pin)) {
                p.paste = paste;
                // The paste D-code stands for the shape: a shape on one pad keeps one D-code.
                p.shape = paste->GetDCodeValue();
            }
        // The insert fails for a combination already seen, which keeps the first pin that has it.
        // A pin without paste counts with shape -1 and so differs from one that has it.
        if (seen.insert({p.pad, p.shape}).second)
            pairs.push_back(p);
    }
    auto rotationOf = [&](CDbItem* item) {
        const CAperture* ap = item ? apertures.GetAt(item->GetDCodeValue()) : nullptr;
        return ap ? ap->GetRotation() : 0;
    };
    for (const Pair& p : pairs) {
        std::vector<CDbItem*> flashes{p.elec};
        if (p.paste)
            flashes.push_back(p.paste);
        // Arrows are a fifth of the shortest side among the flashes: a pad of 1000 by 500 with
        // paste of 900 by 400 gives 80.
        int a = INT_MAX;
        for (CDbItem* f : flashes) {
            const TRct<int> r = f->GetExtents();
            a = std::min(a, std::min(r.x2 - r.x1, r.y2 - r.y1));
        }
        const int arrow = std::max(1, a / 5);
        // Quarter turns leave a remainder of 0, since the sides still lie along the axes and the
        // extents give the true sizes. At other angles the extents would be larger than the
        // aperture.
        const int turnElec = QuarterRemainder(rotationOf(p.elec));
        const int turnPaste = p.paste ? QuarterRemainder(rotationOf(p.paste)) : 0;
        const bool rotated = turnElec > kAxisAlignedTolerance || turnPaste > kAxisAlignedTolerance;
        if (!rotated) {
            TRct<int> all = p.elec->GetExtents();
            // The box already holds the pad's extents, so the union must join the paste to it, not
            // replace it.
            bool any = true;
            if (p.paste)
                UnionInto(all, any, p.paste->GetExtents());
            const TRct<int> e = p.elec->GetExtents();
            // The order of the points puts the pad's sizes above and to the right, the paste's
            // below and to the left. Both are pushed clear of the joint box, so they do not cross
            // the larger shape.
            AddDimension(TPt<int>(e.x1, e.y2), TPt<int>(e.x2, e.y2), all, arrow);
            AddDimension(TPt<int>(e.x2, e.y2), TPt<int>(e.x2, e.y1), all, arrow);
            if (p.paste) {
                const TRct<int> s = p.paste->GetExtents();
                AddDimension(TPt<int>(s.x2, s.y1), TPt<int>(s.x1, s.y1), all, arrow);
                AddDimension(TPt<int>(s.x1, s.y1), TPt<int>(s.x1, s.y2), all, arrow);
            }
            continue;
        }
        // Turned pads: each aperture dimensioned unturned about the origin, then the new items
        // turned with the aperture and moved to the flash.
        for (int k = 0; k < static_cast<int>(flashes.size()); ++k) {
            CDbItem* f = flashes[static_cast<size_t>(k)];
            const CAperture* ap = apertures.GetAt(f->GetDCodeValue());
            if (!ap)
                continue;
            const TPt<int> size = apertures.GetSize(f->GetDCodeValue());
            // The upper half is the size less the lower half, which keeps odd sizes exact: 101
            // runs from -50 to 51.
            const TRct<int> box(-size.x / 2, -size.y / 2, size.x - size.x / 2, size.y - size.y / 2);
            CLayer* l = Layer(kPreviewDimensions);
            // AddDimension appends to the layer and to m_dimensions. The counts taken before it
            // mark where the new entries start, so earlier dimensions are not turned again.
            const int64_t before = l->GetSlotCount();
            const size_t dimsBefore = m_dimensions.size();
            if (k == 0) {
                AddDimension(TPt<int>(box.x1, box.y2), TPt<int>(box.x2, box.y2), box, arrow);
                AddDimension(TPt<int>(box.x2, box.y2), TPt<int>(box.x2, box.y1), box, arrow);
            } else {
                AddDimension(TPt<int>(box.x2, box.y1), TPt<int>(box.x1, box.y1), box, arrow);
                AddDimension(TPt<int>(box.x1, box.y1), TPt<int>(box.x1, box.y2), box, arrow);
            }
            const int angle = ap->GetRotation();
            const TPt<int> at = f->GetLocation();
            const int64_t after = l->GetSlotCount();
            for (int64_t i = before; i < after; ++i)
                if (CDbItem* item = l->GetItem(static_cast<int>(i))) {
                    // Turned while still around the origin and moved afterwards; after the move,
                    // the same turn would swing the item away from its pad.
                    item->Rotate(angle, TPt<int>(0, 0));
                    item->Offset(at);
                }
            // The items were changed in place, so the layer's extents have to be worked out again
            // before ComputeExtents reads them.
            l->RecalcExtents();
            for (size_t i = dimsBefore; i < m_dimensions.size(); ++i) {
                PreviewDimension& d = m_dimensions[i];
                // The recorded end points follow the drawn lines. Turn takes degrees and the
                // rotation is in thousandths, so 45000 becomes 45. The size itself does not
                // change.
                const TPt<int> q1 = Turn(d.from, angle / 1000.0), q2 = Turn(d.to, angle / 1000.0);
                d.from = TPt<int>(q1.x + at.x, q1.y + at.y);
                d.to = TPt<int>(q2.x + at.x, q2.y + at.y);
            }
        }
    }
}

// For a two-pin footprint, measures the distance between the two pads and between the two paste
// shapes along the line through their centres.
void CFootPrintPreview::DrawGapDimensions()
{
    std::vector<CDbItem*> all;
    for (const CPinItem& p : m_electrical)
        all.push_back(p.item);
    for (const CPinItem& p : m_paste)
        all.push_back(p.item);
    if (all.empty())
        return;
    // The box spans the pads and paste together, so both gap lines are drawn clear of them.
    TRct<int> box(0, 0, 0, 0);
    bool any = false;
    int smallest = INT_MAX;
    for (CDbItem* f : all) {
        const TRct<int> r = f->GetExtents();
        UnionInto(box, any, r);
        smallest = std::min(smallest, std::min(r.x2 - r.x1, r.y2 - r.y1));
    }
    const int arrow = std::max(1, smallest / 5);
    auto gap = [&](const std::vector<CPinItem>& list, bool reversed) {
        // A gap needs exactly two flashes; a pin without paste, or several sets drawn at once,
        // gives none for the paste.
        if (list.size() != 2)
            return;
        const TRct<int> r1 = list[0].item->GetExtents(), r2 = list[1].item->GetExtents();
        const TPt<int> c1((r1.x1 + r1.x2) / 2, (r1.y1 + r1.y2) / 2);
        const TPt<int> c2((r2.x1 + r2.x2) / 2, (r2.y1 + r2.y2) / 2);
        const double dx = c2.x - c1.x, dy = c2.y - c1.y;
        const double len = std::hypot(dx, dy);
        if (len <= 0)
            return;
        const double ux = dx / len, uy = dy / len;
        // Goes from each centre to the edge facing the other. Level pads at x 0 to 40 and 100 to
        // 140 have centres 20 and 120, edges 40 and 100, and so a gap of 60.
        const double t1 = RunInside(r1, c1.x, c1.y, ux, uy);
        const double t2 = RunInside(r2, c2.x, c2.y, -ux, -uy);
        TPt<int> a = ToInt(c1.x + ux * t1, c1.y + uy * t1);
        TPt<int> b = ToInt(c2.x - ux * t2, c2.y - uy * t2);
        // Puts the upper end first, or the left one at equal height, so the side does not depend
        // on the pin order. The pad gap thus lies above or to the right; reversing the ends for
        // the paste puts its gap on the opposite side.
        if (b.y > a.y || (b.y == a.y && b.x < a.x))
            std::swap(a, b);
        if (reversed)
            std::swap(a, b);
        AddDimension(a, b, box, arrow);
    };
    gap(m_electrical, false);
    gap(m_paste, true);
}

bool CFootPrintPreview::Paint(CDrawPort& dc) const
{
    if (!m_built)
        return false;
    std::vector<CLayer*> shown;
    // The layer number is also the painting order. The switches just leave layers out, so turning
    // annotation or dimensions on needs a repaint and no rebuild.
    for (int i = 0; i < kPreviewLayerCount; ++i) {
        if (i == kPreviewStep && !m_showStepArea)
            continue;
        if (i == kPreviewAnnotation && !m_owner.IsAnnotateOn(m_number))
            continue;
        if (i == kPreviewDimensions && !m_owner.IsDimensionOn(m_number))
            continue;
        shown.push_back(Layer(i));
    }
    // The preview's background is black, whatever the main view's is.
    const int black = ProgramColors().IndexFromName("black");
    return PaintPreviewLayers(shown, dc, m_view, black, m_owner.IsOverlayOn(m_number));
}
