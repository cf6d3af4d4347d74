/*
 * Draws a preview of the panel on private layers and manages the world rectangle that a window
 * shows of it. Rebuild picks the draw layer, empties the layers, runs Build and derives the home
 * rectangle from what was drawn; panning and scrolling are then held within that home. Build's
 * order matters: border, copies, venting pattern, robber bars, marks, because the bars are cut by
 * what already lies on the draw layer. m_draw is a borrowed pointer, to the images layer or to the
 * current layer set's preview layer. FindTarget and RunMenu lead from a world point to a copy and
 * edit its location.
 */
#include "panel/PanelPreview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/StatusServices.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListLayers.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignExtents.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "panel/PanelData.h"
#include "panel/PanelLayerSet.h"
#include "panel/PanelSetupDlg.h"
#include "panel/TabDialog.h"
#include "panel/VTPattern.h"
#include "libs/polygon/ZandroPoly.h"

namespace {

// A press shorter than this is a click, not a rubber band.
constexpr int kMinDragMs = 500;
constexpr int kBoolDepth = 6;
constexpr int kSizeDepth = 4;

int Clamp(long long v) { return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); }

// The double is limited first because llround has no defined result beyond long long. 3e9 lies
// outside the int range, so Clamp still sees the overflow: 5e12 becomes 3e9, then 2147483647.
int Round(double v) { return Clamp(static_cast<long long>(std::llround(std::clamp(v, -3e9, 3e9)))); }

std::unique_ptr<CLayer> NewPrivateLayer(CLayerTable& design)
{
    return std::make_unique<CLayer>(LF_TEMPORARY, &design, -1);
}

// Emptied, given a store, kept out of the design's views, in the named colour.
void PrepareLayer(CLayer& layer, const char* colour)
{
    layer.Clear(false);
    layer.Init(false);
    layer.Visibility = 0;
    const int index = ProgramColors().IndexFromName(colour);
    layer.FlashColor = static_cast<uint32_t>(index);
    layer.DrawColor = static_cast<uint32_t>(index);
}

bool HasItems(CLayer* layer) { return layer && !layer->IsEmpty(true); }

void AddOutline(CLayer& layer, const CPolygon& outline, int dcode, uint32_t flags = 0)
{
    CDbPoly item(outline);
    item.SetRaster(false);
    item.SetDCode(dcode);
    item.SetFlags(item.GetFlags() | flags);
    layer.AddItem(&item, 0, false, false);
}

void AddDraw(CLayer& layer, int dcode, int x1, int y1, int x2, int y2)
{
    layer.AddDraw(TPt<int>(x1, y1), TPt<int>(x2, y2), dcode, 0, 0, 0, false);
}

std::unique_ptr<CZandroPolyList> Own(CZandroPolyList* list) { return std::unique_ptr<CZandroPolyList>(list); }

// The layer's items that are not generated patterns and reach into the band between the two
// rectangles, grown by the clearance.
std::unique_ptr<CZandroPolyList> BandData(CLayer& layer, const TRct<int>& outer, const TRct<int>& inner, int clearance)
{
    std::vector<CDbItem*> items;
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        // Items flagged as generated must not cut the robber bars, so they are left out before
        // their extents are looked at.
        if (!slot || !slot->HasLiveItem() || (slot->item->GetFlags() & kPanelGeneratedFlag))
            continue;
        const TRct<int> e = slot->item->GetExtents();
        // Touching counts as meeting the outer rectangle, while being inside the inner one is
        // strict. With inner 10..90 on both axes, an item spanning 20..80 is dropped, but one
        // spanning 10..80 is kept because 10 > 10 fails.
        const bool meetsOuter = e.x1 <= outer.x2 && e.x2 >= outer.x1 && e.y1 <= outer.y2 && e.y2 >= outer.y1;
        const bool insideInner = e.x1 > inner.x1 && e.x2 < inner.x2 && e.y1 > inner.y1 && e.y2 < inner.y2;
        if (meetsOuter && !insideInner)
            items.push_back(slot->item);
    }
    if (items.empty())
        return nullptr;
    std::unique_ptr<CZandroPolyList> data = ItemListToPolyList(items, true);
    if (!data || data->IsEmpty())
        return nullptr;
    data->FlattenBXData();
    if (clearance != 0)
        data = Own(data->Size(-clearance, kSizeDepth));
    return data && !data->IsEmpty() ? std::move(data) : nullptr;
}

}  // namespace

CPanelPreview::CPanelPreview(CPanelSetupDlg& owner) : m_owner(owner)
{
    CLayerTable& design = owner.Design();
    m_images = NewPrivateLayer(design);
    m_selection = NewPrivateLayer(design);
    m_marks = NewPrivateLayer(design);
    m_draw = m_images.get();
    if (CApertureList* apertures = design.GetApertureList()) {
        m_marksDCode = apertures->AddHiddenShape(ApShapeRound, kPreviewMarkSize, kPreviewMarkSize, 0, -1, false);
    }
}

CPanelPreview::~CPanelPreview()
{
    // m_draw may point into m_images or into a layer set's preview layer, so it is cleared before
    // either goes. The layers are released before the hidden D-code, since their outlines and
    // marks refer to it.
    m_draw = nullptr;
    m_images.reset();
    m_selection.reset();
    m_marks.reset();
    m_pattern.reset();
    if (CPanelLyrSetList* sets = m_owner.Working().layerSets.get())
        sets->DeletePreviewLayers();
    if (CApertureList* apertures = m_owner.Design().GetApertureList(); apertures && m_marksDCode >= 0)
        apertures->DeleteHidden(m_marksDCode);
}

// ---- building

void CPanelPreview::Rebuild(bool build)
{
    // Undo is zero while the private layers are filled and gets its old value back at the end. An
    // early return added in between would leave it at zero and the busy state on.
    tagDESIGNENV& env = GetDesignEnv();
    const int undo = env.Undo;
    env.Undo = 0;
    SetBusy(true, false);
    CPanelData& panel = m_owner.Working();
    m_draw = m_images.get();
    const CTabDialog* page = m_owner.GetCurrentPage();
    CPanelLyrSet* set = panel.layerSets ? panel.layerSets->GetCurrent() : nullptr;
    if (page && page->GetPageKind() == kPageKindVentThiev && set) {
        m_draw = set->GetPreviewLayer();
        set->previewCurrent = true;
    }
    PrepareLayer(*m_draw, "red");
    // The images layer is emptied even when it is not drawn on, otherwise outlines of an earlier
    // build would stay and count in ComputeHome.
    if (m_draw != m_images.get())
        PrepareLayer(*m_images, "red");
    PrepareLayer(*m_selection, "green");
    PrepareLayer(*m_marks, "gray");
    if (CApertureList* apertures = m_owner.Design().GetApertureList())
        apertures->ResetDrawCache();
    if (build)
        RunWithStandardCatch("Advanced Panelization Preview", [&] { Build(); });
    for (CLayer* layer : {m_draw, m_images.get(), m_selection.get(), m_marks.get()})
        layer->RecalcExtents();
    ComputeHome();
    m_view = m_home;
    SetBusy(false, false);
    env.Undo = undo;
}

void CPanelPreview::Build()
{
    CPanelData& panel = m_owner.Working();
    CLayerTable& design = m_owner.Design();
    SetPrompt("Advanced Panelization Preview", nullptr);
    const TRct<int> rect = panel.GetPanelRect();
    const std::unique_ptr<CPolygon> outline = panel.GetPanelOutline(&design);

    SetPrompt("Advanced Panelization Preview", "Adding Panel Border...");
    if (outline)
        AddOutline(*m_draw, *outline, m_marksDCode);

    SetPrompt("Advanced Panelization Preview", "Generating Images...");
    if (CPanelImageList* images = panel.Images())
        for (auto& image : *images) {
            if (!image || image->Hidden)
                continue;
            image->LayoutCopies(rect, LAYOUT_KEEP_MIRROR);
            for (int i = 0; i < static_cast<int>(image->Layout.Locations.size()); ++i) {
                const std::unique_ptr<CPolygon> placed = image->GetLocationOutline(i);
                if (!placed)
                    continue;
                AddOutline(*m_draw, *placed, m_marksDCode);
                // A selected copy goes on both layers: the selection is painted after the draw
                // layer, so its green outline covers the red one.
                if (image->Selected)
                    AddOutline(*m_selection, *placed, m_marksDCode);
            }
        }

    CPanelLyrSet* set = panel.layerSets ? panel.layerSets->GetCurrent() : nullptr;
    const CTabDialog* page = m_owner.GetCurrentPage();
    SetPrompt("Advanced Panelization Preview", "Generating Venting & Thieving Pattern...");
    // The page and set tests match those in Rebuild, so a pattern is generated only when m_draw is
    // the set's preview layer.
    if (page && page->GetPageKind() == kPageKindVentThiev && set && set->GetActivePattern() && outline)
        if (std::unique_ptr<CZandroPolyList> area = PolygonToPolyList(outline.get()); area && !area->IsEmpty())
            set->GetActivePattern()->Generate(set, m_draw, area.get(), set->clearances, true, false);

    SetPrompt("Advanced Panelization Preview", "Generating Robber Bars...");
    AddRobberBars();

    SetPrompt("Advanced Panelization Preview", "Adding Origins...");
    AddMarks();
}

void CPanelPreview::AddRobberBars()
{
    CPanelData& panel = m_owner.Working();
    CPanelLyrSet* set = panel.layerSets ? panel.layerSets->GetCurrent() : nullptr;
    TRct<int> strips[4];
    if (!set || !set->GetRobberBarStrips(panel.GetPanelRect(), strips))
        return;
    // The order must match the strips: 0 left, 1 right, 2 top, 3 bottom. The rectangles below rely
    // on the same indexes.
    const bool sides[4] = {set->left, set->right, set->top, set->bottom};
    auto bars = std::make_unique<CZandroPolyList>();
    for (int i = 0; i < 4; ++i)
        if (sides[i])
            AddRctPoly(strips[i], *bars);
    if (bars->IsEmpty())
        return;
    if (bars->NumPolys() > 1)
        bars->FlattenBXData();
    // Outer follows the strips' outer edges and inner their inner edges, using all four strips
    // whichever sides are on. With left 0..10 and right 90..100, x runs 0..100 outside and 10..90
    // inside.
    const TRct<int> outer(std::min(strips[0].x1, strips[1].x2), std::min(strips[3].y1, strips[2].y2),
                          std::max(strips[0].x1, strips[1].x2), std::max(strips[3].y1, strips[2].y2));
    const TRct<int> inner(std::min(strips[0].x2, strips[1].x1), std::min(strips[3].y2, strips[2].y1),
                          std::max(strips[0].x2, strips[1].x1), std::max(strips[3].y2, strips[2].y1));
    // With no data in the band the bars are added uncut. A null result of Subtract ends the method
    // with no bars drawn.
    if (std::unique_ptr<CZandroPolyList> data = BandData(*m_draw, outer, inner, set->rbClearance)) {
        bars = Own(bars->Subtract(data.get(), kBoolDepth));
        if (!bars)
            return;
    }
    AddPolyListToLayerIfAny(bars.get(), m_draw, kPanelGeneratedFlag, false);
}

void CPanelPreview::AddMarks()
{
    CPanelData& panel = m_owner.Working();
    const TRct<int> rect = panel.GetPanelRect();
    // a is a sixtieth of the longer panel side. The first six strokes make a square of side 2a
    // around 0,0 with both diagonals.
    const int a = std::max(rect.Width(), rect.Height()) / 60;
    const int d = m_marksDCode;
    CLayer& m = *m_marks;
    AddDraw(m, d, a, a, -a, a);
    AddDraw(m, d, -a, a, -a, -a);
    AddDraw(m, d, -a, -a, a, -a);
    AddDraw(m, d, a, -a, a, a);
    AddDraw(m, d, a, a, -a, -a);
    AddDraw(m, d, -a, a, a, -a);
    // A diamond with corners e from its centre has sides of e times the root of 2, about 2a, so
    // the tooling mark is the origin mark turned by 45 degrees. With a = 1000, e is 1414.
    const int e = static_cast<int>(a * 1.4142);
    const int tx = panel.toolingOffset.x, ty = panel.toolingOffset.y;
    AddDraw(m, d, tx + e, ty, tx, ty + e);
    AddDraw(m, d, tx, ty + e, tx - e, ty);
    AddDraw(m, d, tx - e, ty, tx, ty - e);
    AddDraw(m, d, tx, ty - e, tx + e, ty);
    AddDraw(m, d, tx + e, ty, tx - e, ty);
    AddDraw(m, d, tx, ty + e, tx, ty - e);

    CPanelImageList* images = panel.Images();
    CApertureList* apertures = m_owner.Design().GetApertureList();
    if (!images || !apertures)
        return;
    // Text sizes follow the panel through e: for e = 1414, h is 2121, w is 1413 and the stroke
    // 141. The stroke never drops below 1.
    const int h = Round(1.5 * e);
    const int w = Round(0.666 * h);
    // The numbers' stroke is a hidden D-code: the user's aperture list stays as it was.
    const int strokeSize = std::max(1, Round(0.1 * w));
    const int strokeCode = apertures->FindOrAddHiddenShape(ApShapeRound, strokeSize, strokeSize, 0, -1, true, false);
    for (auto& image : *images) {
        if (!image || image->Hidden)
            continue;
        for (int i = 0; i < static_cast<int>(image->Layout.Locations.size()); ++i) {
            const TRct<int> box = image->GetLocationExtents(i);
            const TPt<int> centre((box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2);
            CDbText text(strokeCode);
            text.SetTextApertureList(apertures);
            text.SetHeight(h);
            text.SetTextWidth(w);
            text.SetRotation(0);
            text.SetFontKind(TEXT_FONT_STROKE);
            text.AddLine(std::to_string(i + 1));
            // The text is measured at 0,0, then moved so that the middle of its extents falls on
            // the copy's centre: extents of 0,0 to 1413,2121 and a centre of 5000,5000 give the
            // location 4294,3940.
            text.SetLocation(TPt<int>(0, 0));
            const TRct<int> ext = text.GetExtents();
            if (!ext.IsEmpty())
                text.SetLocation(TPt<int>(centre.x - (ext.x1 + ext.x2) / 2, centre.y - (ext.y1 + ext.y2) / 2));
            else
                text.SetLocation(centre);
            m.AddItem(&text, 0, false, false);
            if (image->Selected) {
                const tagImageLoc& loc = image->Layout.Locations[static_cast<std::size_t>(i)];
                AddDraw(m, d, loc.x - e, loc.y + e, loc.x + e, loc.y - e);
                AddDraw(m, d, loc.x + e, loc.y + e, loc.x - e, loc.y - e);
            }
        }
    }
}

void CPanelPreview::ComputeHome()
{
    TRct<int> u = TRct<int>::Empty();
    bool any = false;
    for (CLayer* layer : {m_draw, m_images.get(), m_selection.get(), m_marks.get()}) {
        if (!HasItems(layer))
            continue;
        const TRct<int> e = layer->GetExtents(false);
        if (!any) {
            u = e;
            any = true;
        } else {
            u.x1 = std::min(u.x1, e.x1);
            u.y1 = std::min(u.y1, e.y1);
            u.x2 = std::max(u.x2, e.x2);
            u.y2 = std::max(u.y2, e.y2);
        }
    }
    if (!any) {
        m_home = TRct<int>(0, 0, kPreviewEmptyHome, kPreviewEmptyHome);
    } else {
        // The margin is 5% of the shorter side, equal on all sides: 0..1000 by 0..600 grows by 30
        // to -30..1030 by -30..630.
        const int grow = Round(0.05 * std::min(static_cast<double>(u.x2) - u.x1, static_cast<double>(u.y2) - u.y1));
        m_home = TRct<int>(Clamp(static_cast<long long>(u.x1) - grow), Clamp(static_cast<long long>(u.y1) - grow),
                           Clamp(static_cast<long long>(u.x2) + grow), Clamp(static_cast<long long>(u.y2) + grow));
    }
    WidenToZoomLimit(m_home, ZoomLimitDbUnits());
}

void CPanelPreview::RebuildPattern()
{
    // Fills a layer of its own and leaves m_view and m_home alone, so the panel view is kept. The
    // layer is emptied before a pattern is looked for, so without one PatternWindow gives its
    // default.
    tagDESIGNENV& env = GetDesignEnv();
    const int undo = env.Undo;
    env.Undo = 0;
    SetBusy(true, false);
    if (!m_pattern)
        m_pattern = NewPrivateLayer(m_owner.Design());
    PrepareLayer(*m_pattern, "red");
    if (CApertureList* apertures = m_owner.Design().GetApertureList())
        apertures->ResetDrawCache();
    CPanelData& panel = m_owner.Working();
    if (CPanelLyrSet* set = panel.layerSets ? panel.layerSets->GetCurrent() : nullptr)
        if (CVTPattern* pattern = set->GetActivePattern())
            RunWithStandardCatch("Advanced Panelization Preview", [&] { pattern->DrawSample(m_pattern.get(), false); });
    m_pattern->RecalcExtents();
    SetBusy(false, false);
    env.Undo = undo;
}

TRct<int> CPanelPreview::PatternWindow() const
{
    if (!HasItems(m_pattern.get()))
        return TRct<int>(0, 0, kPreviewEmptyHome, kPreviewEmptyHome);
    const TRct<int> e = m_pattern->GetExtents(false);
    const int dx = e.Width() / 20, dy = e.Height() / 20;
    return TRct<int>(e.x1 - dx, e.y1 - dy, e.x2 + dx, e.y2 + dy);
}

// ---- mapping, zoom, pan, scroll

TPt<int> CPanelPreview::PixelToWorld(int px, int py, int width, int height) const
{
    const double w = std::max(1.0, static_cast<double>(m_view.x2) - m_view.x1);
    const double h = std::max(1.0, static_cast<double>(m_view.y2) - m_view.y1);
    const double cw = std::max(1, width), ch = std::max(1, height);
    // The smaller ratio makes the whole view fit, and the other axis shows more than the view. For
    // a view of 0..2540000 square in a 400 by 200 window one pixel is 12700 units, so pixel
    // 300,100 maps to 2540000,1270000. The y term is subtracted because pixels count downwards.
    const double scale = std::min(cw / w, ch / h);
    const double cx = (static_cast<double>(m_view.x1) + m_view.x2) / 2, cy = (static_cast<double>(m_view.y1) + m_view.y2) / 2;
    return TPt<int>(Round(cx + (px - cw / 2) / scale), Round(cy - (py - ch / 2) / scale));
}

TPt<int> CPanelPreview::WorldToPixel(const TPt<int>& p, int width, int height) const
{
    const double w = std::max(1.0, static_cast<double>(m_view.x2) - m_view.x1);
    const double h = std::max(1.0, static_cast<double>(m_view.y2) - m_view.y1);
    const double cw = std::max(1, width), ch = std::max(1, height);
    // Scale and centre must be formed exactly as in PixelToWorld, or the two stop being inverses.
    // The example there comes back as 200 + 1270000 / 12700 = 300.
    const double scale = std::min(cw / w, ch / h);
    const double cx = (static_cast<double>(m_view.x1) + m_view.x2) / 2, cy = (static_cast<double>(m_view.y1) + m_view.y2) / 2;
    return TPt<int>(Round(cw / 2 + (p.x - cx) * scale), Round(ch / 2 - (p.y - cy) * scale));
}

namespace {

void CentreOn(TRct<int>& r, const TPt<int>& p)
{
    // The size is taken first and the high edges are rebuilt from the low ones, so an odd size is
    // kept: a width of 5 around 10 gives 8..13.
    const long long w = static_cast<long long>(r.x2) - r.x1, h = static_cast<long long>(r.y2) - r.y1;
    r.x1 = Clamp(p.x - w / 2);
    r.x2 = Clamp(static_cast<long long>(r.x1) + w);
    r.y1 = Clamp(p.y - h / 2);
    r.y2 = Clamp(static_cast<long long>(r.y1) + h);
}

}  // namespace

bool CPanelPreview::ZoomInAt(int px, int py, int width, int height)
{
    const long long w = static_cast<long long>(m_view.x2) - m_view.x1, h = static_cast<long long>(m_view.y2) - m_view.y1;
    // Both axes lose the same amount at each end, a tenth of the longer side: 1000 by 600 becomes
    // 800 by 400. An axis that would fall below the limit keeps its size while the other still
    // shrinks: 1000 by 250 with a limit of 100 becomes 800 by 250.
    const long long f = std::max(w, h) / 10;
    const long long limit = ZoomLimitDbUnits();
    const bool shrinkX = w - 2 * f >= limit, shrinkY = h - 2 * f >= limit;
    if (!shrinkX && !shrinkY)
        return false;
    if (shrinkX) {
        m_view.x1 = Clamp(m_view.x1 + f);
        m_view.x2 = Clamp(m_view.x2 - f);
    }
    if (shrinkY) {
        m_view.y1 = Clamp(m_view.y1 + f);
        m_view.y2 = Clamp(m_view.y2 - f);
    }
    CentreOn(m_view, PixelToWorld(px, py, width, height));
    return true;
}

bool CPanelPreview::ZoomOutAt(int px, int py, int width, int height)
{
    const long long w = static_cast<long long>(m_view.x2) - m_view.x1, h = static_cast<long long>(m_view.y2) - m_view.y1;
    // The step is a tenth of the present longer side, so this does not exactly undo a zoom in: 800
    // by 400 becomes 960 by 560.
    const long long f = std::max(w, h) / 10;
    m_view = TRct<int>(Clamp(m_view.x1 - f), Clamp(m_view.y1 - f), Clamp(m_view.x2 + f), Clamp(m_view.y2 + f));
    CentreOn(m_view, PixelToWorld(px, py, width, height));
    return true;
}

void CPanelPreview::KeepInside(bool horizontal)
{
    // The view slides back by its overhang and keeps its size. The opposite edge is moved first
    // because the shift is read from the edge about to be overwritten. The high edge is checked
    // last, so a view larger than home ends flush with it: -10..140 in 0..100 becomes 0..150, then
    // -50..100.
    if (horizontal) {
        if (m_view.x1 < m_home.x1) {
            m_view.x2 = Clamp(static_cast<long long>(m_view.x2) + (m_home.x1 - static_cast<long long>(m_view.x1)));
            m_view.x1 = m_home.x1;
        }
        if (m_view.x2 > m_home.x2) {
            m_view.x1 = Clamp(static_cast<long long>(m_view.x1) - (static_cast<long long>(m_view.x2) - m_home.x2));
            m_view.x2 = m_home.x2;
        }
    } else {
        if (m_view.y1 < m_home.y1) {
            m_view.y2 = Clamp(static_cast<long long>(m_view.y2) + (m_home.y1 - static_cast<long long>(m_view.y1)));
            m_view.y1 = m_home.y1;
        }
        if (m_view.y2 > m_home.y2) {
            m_view.y1 = Clamp(static_cast<long long>(m_view.y1) - (static_cast<long long>(m_view.y2) - m_home.y2));
            m_view.y2 = m_home.y2;
        }
    }
}

bool CPanelPreview::PanTo(const TPt<int>& p)
{
    const TRct<int> before = m_view;
    CentreOn(m_view, p);
    KeepInside(false);
    KeepInside(true);
    return !(m_view == before);
}

bool CPanelPreview::GoHome()
{
    m_view = m_home;
    return true;
}

bool CPanelPreview::ZoomToBand(const TPt<int>& a, const TPt<int>& b, int pressedMs)
{
    if (pressedMs < kMinDragMs || a == b)
        return false;
    // The corners are put in order, so the band may be dragged in any direction.
    m_view = TRct<int>(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    return true;
}

tagPreviewScrollBar CPanelPreview::ScrollBar(bool horizontal) const
{
    tagPreviewScrollBar bar;
    if (horizontal) {
        const int page = m_view.Width();
        if (page >= m_home.Width())
            return bar;
        bar = {m_home.x1, m_home.x2, page, Clamp((static_cast<long long>(m_view.x1) + m_view.x2) / 2 - page / 2)};
    } else {
        const int page = m_view.Height();
        if (page >= m_home.Height())
            return bar;
        // The position counts from the top while y grows upwards, so it is mirrored. With home
        // 0..1000 and a view of 700..900, page is 200, centre 800 and the position 1000 - 100 -
        // 800 = 100.
        const long long centre = (static_cast<long long>(m_view.y1) + m_view.y2) / 2;
        bar = {m_home.y1, m_home.y2, page,
               Clamp(static_cast<long long>(m_home.y1) + m_home.y2 - page / 2 - centre)};
    }
    return bar;
}

bool CPanelPreview::Scroll(bool horizontal, PreviewScroll code, int thumb)
{
    int& lo = horizontal ? m_view.x1 : m_view.y1;
    int& hi = horizontal ? m_view.x2 : m_view.y2;
    const int homeLo = horizontal ? m_home.x1 : m_home.y1;
    const int homeHi = horizontal ? m_home.x2 : m_home.y2;
    const long long size = static_cast<long long>(hi) - lo;
    // A line is a twentieth of the view and a page is the rest, which leaves one line of overlap:
    // a span of 200 gives 10 and 190. Under 20 units both are the whole span.
    const long long line = size < 20 ? size : std::max<long long>(1, size / 20);
    const long long page = size < 20 ? size : size - line;
    const TRct<int> before = m_view;
    auto move = [&](long long by) {
        lo = Clamp(lo + by);
        hi = Clamp(lo + size);
    };
    // Bars count down the y axis from the top; back and ahead are the world's directions.
    switch (code) {
    case kScrollLineBack: move(-line); break;
    case kScrollLineAhead: move(line); break;
    case kScrollPageBack: move(-page); break;
    case kScrollPageAhead: move(page); break;
    case kScrollThumb:
        if (horizontal) {
            lo = thumb;
            hi = Clamp(lo + size);
        } else {
            // This reverses the mirroring in ScrollBar: position 100 in home 0..1000 sets hi to
            // 900, and a span of 200 puts lo at 700.
            hi = Clamp(static_cast<long long>(homeLo) + homeHi - thumb);
            lo = Clamp(hi - size);
        }
        break;
    case kScrollToStart:
        if (horizontal)
            move(static_cast<long long>(homeLo) - lo);
        else
            move(static_cast<long long>(homeHi) - hi);
        break;
    case kScrollToEnd:
        if (horizontal)
            move(static_cast<long long>(homeHi) - hi);
        else
            move(static_cast<long long>(homeLo) - lo);
        break;
    }
    // Steps may overshoot home; this brings the view back, and a step at the very end then reports
    // no change.
    KeepInside(horizontal);
    return !(m_view == before);
}

// ---- the copy under a point

std::optional<tagPreviewTarget> CPanelPreview::FindTarget(const TPt<int>& p) const
{
    const CPanelImage* image = m_owner.GetSelectedImage();
    if (!image)
        return std::nullopt;
    const auto& locations = image->Layout.Locations;
    for (int i = 0; i < static_cast<int>(locations.size()); ++i) {
        const std::unique_ptr<CPolygon> outline = image->GetLocationOutline(i);
        // Copies are tried in index order, so where they overlap the lowest index wins; one
        // without an outline cannot be hit.
        if (!outline || !outline->ContainsPoint(p, true))
            continue;
        tagPreviewTarget target;
        target.index = i;
        if (image->Layout.Type == LAYOUT_MANUAL) {
            if (const tagImageLoc* manual = image->Layout.GetManualLocation(i)) {
                target.loc = *manual;
                target.manual = true;
                return target;
            }
        }
        target.loc = locations[static_cast<std::size_t>(i)];
        return target;
    }
    return std::nullopt;
}

bool CPanelPreview::RunMenu(const TPt<int>& p, int command, const LocationEditor& move, const RotationEditor& rotate)
{
    const std::optional<tagPreviewTarget> found = FindTarget(p);
    CPanelImage* image = m_owner.GetSelectedImage();
    if (!found || !image)
        return false;
    CImageLayout& layout = image->Layout;
    const std::size_t i = static_cast<std::size_t>(found->index);
    // The location the command edits: the manual one, or the computed one that Manual then copies.
    tagImageLoc* target = nullptr;
    // found holds its own copy of the location, so the editable one is looked up again by index;
    // an index past the end stops the command.
    if (found->manual)
        target = i < layout.ManualLocations.size() ? &layout.ManualLocations[i] : nullptr;
    else
        target = i < layout.Locations.size() ? &layout.Locations[i] : nullptr;
    if (!target)
        return false;
    bool madeManual = false;
    // Move, rotate and mirror call this after their edit: a later change to a computed location
    // would miss the manual copy made here.
    auto makeManual = [&] {
        if (!found->manual) {
            layout.SetManual();
            madeManual = true;
        }
    };
    bool refreshLayout = false;
    switch (command) {
    case kPreviewMove:
        // A missing editor or a cancel returns before makeManual, so the layout keeps its type and
        // no new preview is asked for.
        if (!move || !move(*target))
            return false;
        makeManual();
        refreshLayout = madeManual;
        break;
    case kPreviewRotate: {
        if (!rotate || !rotate(*target, m_lastRotation))
            return false;
        // Angles are held in thousandths of a degree: 90000 is remembered as 90.0 and offered as
        // the start of the next rotation.
        m_lastRotation = target->angle / 1000.0;
        makeManual();
        const int before = layout.Rotation;
        layout.UpdateRotation();
        refreshLayout = madeManual || layout.Rotation != before;
        break;
    }
    case kPreviewMirrored:
        target->mirror = !target->mirror;
        makeManual();
        break;
    case kPreviewDelete: {
        // Taken by value because the removal works on the list that target may point into.
        const tagImageLoc copy = *target;
        makeManual();
        layout.RemoveManualLocation(copy);
        refreshLayout = true;
        break;
    }
    default: return false;
    }
    if (refreshLayout)
        if (CTabDialog* page = m_owner.GetCurrentPage(); page && page->GetPageKind() == kPageKindLayout)
            page->UpdatePage();
    m_owner.UpdatePreview();
    return true;
}
