#include "parts/PartDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PinLabels.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PanelBlock.h"
#include "model/PartBlock.h"
#include "parts/PartShapes.h"
#include "view/FlashDraw.h"
#include "view/ItemDraw.h"
#include "view/PanelBlockDraw.h"
#include "view/ViewWindow.h"

namespace {

int NormalPartAngle(int64_t a)
{
    a %= CTransform::FULL_CIRCLE;
    return static_cast<int>(a < 0 ? a + CTransform::FULL_CIRCLE : a);
}

bool IsTopSideType(int t) { return t == LT_TOP || t == LT_SILK_TOP || t == LT_MASK_TOP || t == LT_PASTE_TOP; }
bool IsBottomSideType(int t) { return t == LT_BOTTOM || t == LT_SILK_BOT || t == LT_MASK_BOT || t == LT_PASTE_BOT; }

// The round mark of a pin without a pad.
constexpr int kPartPinMark = 25400;
// Marks and texts smaller than this on screen are left out.
constexpr int kPartMinPixels = 2;

// The footprint's pin-name drawing on the part: footprint points go through the part's placement
// and the view to pixels, texts are measured by the drawing port in the font it draws them with.
class CPartPinLabels final : public IPinLabelCanvas {
public:
    CPartPinLabels(CDrawPort& dc, std::function<CPoint(const TPt<int>&)> pixel) : m_dc(dc), m_pixel(std::move(pixel)) {}
    CDrawPort& Port() override { return m_dc; }
    CRect MeasureText(std::string_view text) override
    {
        const CPoint size = m_dc.TextSize(text);
        return CRect(0, 0, size.x, size.y);
    }
    TPt<int> ScreenToDesign(const CPoint& p) override { return PixelToWorld(p.x, p.y, false); }
    CPoint DesignToScreen(const TPt<int>& p) override { return m_pixel(p); }

private:
    CDrawPort& m_dc;
    std::function<CPoint(const TPt<int>&)> m_pixel;
};

class CPartPainter {
public:
    CPartPainter(CDrawPort& dc, const CPartBlock& part, const CFootPrint& fp, const CDevice* device,
                 const TPt<int>& delta, const CTransform& view, int colour)
        : m_dc(dc), m_part(part), m_fp(fp), m_device(device), m_delta(delta), m_view(view), m_colour(colour),
          m_settings(CommandSettingsRecords().Parts), m_printing(PrintState().printing), m_layer(PartColourLayer(part))
    {
        CLayerTable* design = PartDesign(part);
        const bool implicitMirror = IsImplicitMirrorBottom(design);
        m_negateX = !part.Top && implicitMirror;
        // The placement moved by the offset, then the view's transform.
        CTransform placed = part.GetPlacementTransform();
        placed.SetOrigin(placed.GetX() + delta.x, placed.GetY() + delta.y);
        view.Transform(placed);
        m_placed = placed;
        // A bottom part the design does not mirror implicitly keeps its own turn against the view's
        // for its outlines, markings and pin names.
        m_drawn = placed;
        if (!part.Top && !implicitMirror)
            m_drawn.SetAngle(NormalPartAngle(static_cast<int64_t>(part.Placement.GetAngle()) - view.GetAngle()));
        m_apertures = design ? design->GetApertureList() : nullptr;
    }

    void Draw()
    {
        if (!m_part.Populate && m_settings.SolidFillNonPopulateOutlines) {
            SolidForm();
            return;
        }
        if (!m_printing)
            PinPads();
        const int s = std::max(1, static_cast<int>(m_fp.largestApertureSize));
        if (Pen(PART_ROW_PIN1)) {
            const CPoint p = Pixel(m_fp.pins.empty() ? TPt<int>(0, 0) : m_fp.pins.front().GetLocation(true));
            Cross(p, DbLengthToPixels(s), false);
        }
        if (Pen(PART_ROW_INSERTION))
            Cross(Pixel(m_fp.insertionPoint), DbLengthToPixels(s), true);
        if (Pen(PART_ROW_CENTROID)) {
            const CPoint p = Pixel(m_fp.centroid);
            const int r = static_cast<int>(std::lround(DbLengthToPixels(s) / 2.0));
            if (r > 2) {
                m_dc.SetBrush(DrawBrush{0, BrushHollow});
                m_dc.Ellipse(CRect(p.x - r, p.y - r, p.x + r + 1, p.y + r + 1));
            }
            Cross(p, DbLengthToPixels(s / 2), false);
        }
        if (Pen(PART_ROW_OUTLINE))
            Lines(m_fp.outline, nullptr);
        Drawing(m_fp.assembly, PART_ROW_ASSEMBLY_OUTLINE, PART_ROW_ASSEMBLY_MARKERS);
        Drawing(m_fp.silkscreen, PART_ROW_SILK_OUTLINE, PART_ROW_SILK_MARKERS);
        Texts();
    }

private:
    // A footprint point on the board (x negated first for a bottom part the design mirrors
    // implicitly), then through the view's transform: the marks' transform, or the outlines'.
    TPt<int> Board(const TPt<int>& p, bool drawn = false) const
    {
        TPt<int> q = p;
        if (m_negateX)
            q.x = -q.x;
        (drawn ? m_drawn : m_placed).Transform(q);
        return q;
    }
    CPoint Pixel(const TPt<int>& p) const { return WorldToPixel(Board(p)); }
    CPoint DrawnPixel(const TPt<int>& p) const { return WorldToPixel(Board(p, true)); }

    // The element's colour index: black without colour, the given colour when printing, else the
    // display settings' colour.
    int ElementColour(int row) const
    {
        if (m_colour == 0)
            return std::max(0, ColorIndexFromRgb(0x000000));
        if (m_printing && m_colour > 0)
            return m_colour;
        const int c = PartOptionColor(m_settings, row, m_layer, &m_part);
        return c >= 0 ? c : (m_layer ? static_cast<int>(m_layer->FlashColor) : 0);
    }
    bool Shown(int row) const { return m_settings.Elements[static_cast<size_t>(row)].Display != 0; }
    // Nothing in the view's background colour, unless printing.
    bool Visible(int colour) const
    {
        return m_printing || ColorFromIndex(colour) != ColorFromIndex(GetDesignEnv().BkColor);
    }
    // The row's pen; false when the row is not drawn.
    bool Pen(int row)
    {
        if (!Shown(row))
            return false;
        const int colour = ElementColour(row);
        if (!Visible(colour))
            return false;
        m_dc.SetPen(DrawPen{ColorFromIndex(colour), 1});
        m_dc.SetBrush(DrawBrush{ColorFromIndex(colour), BrushHollow});
        m_dc.SetTextColor(ColorFromIndex(colour));
        return true;
    }

    void Cross(const CPoint& p, int reach, bool diagonal)
    {
        if (reach < kPartMinPixels)
            return;
        if (diagonal) {
            const int d = static_cast<int>(std::lround(reach / std::sqrt(2.0)));
            if (d < kPartMinPixels)
                return;
            m_dc.Line(CPoint(p.x - d, p.y - d), CPoint(p.x + d + 1, p.y + d + 1));
            m_dc.Line(CPoint(p.x - d, p.y + d), CPoint(p.x + d + 1, p.y - d - 1));
            return;
        }
        m_dc.Line(CPoint(p.x - reach, p.y), CPoint(p.x + reach + 1, p.y));
        m_dc.Line(CPoint(p.x, p.y - reach), CPoint(p.x, p.y + reach + 1));
    }

    // The polygon's corners in pixels by the outlines' transform, its arcs as chords at the view's
    // step (a marking's polygon placed by its own transform first).
    std::vector<CPoint> PolygonPixels(const CPolygon& polygon, const CTransform* marking) const
    {
        const std::vector<TPt<double>> corners = PolygonPoints(polygon, TPt<int>(0, 0), marking);
        std::vector<CPoint> points;
        points.reserve(corners.size());
        for (const TPt<double>& c : corners)
            points.push_back(
                DrawnPixel(TPt<int>(static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)))));
        return points;
    }

    // An open line through the polygon's corners; left out below two pixels each way.
    void Lines(const CPolygon& polygon, const CTransform* marking)
    {
        if (polygon.GetCount() < 2)
            return;
        const std::vector<CPoint> points = PolygonPixels(polygon, marking);
        if (points.size() < 2)
            return;
        int minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
        for (const CPoint& p : points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        if (maxX - minX < kPartMinPixels && maxY - minY < kPartMinPixels)
            return;
        m_dc.Polyline(points.data(), static_cast<int>(points.size()));
    }

    void Filled(const CPolygon& polygon)
    {
        if (polygon.GetCount() < 3)
            return;
        const std::vector<CPoint> points = PolygonPixels(polygon, nullptr);
        m_dc.Polygon(points.data(), static_cast<int>(points.size()));
    }

    // A marking drawn by an aperture: its outline at the marking's place, turned as the marking and
    // the part are, in the row's colour.
    void ApertureMarking(const CPackageMarking& m, int colour)
    {
        CAperture* ap = m_apertures ? m_apertures->GetAt(m.aperture) : nullptr;
        if (!ap)
            return;
        const TPt<int> at = Board(m.location, true);
        if (AperturePixelSize(ap) < kPartMinPixels)
            return;
        CTransform turn = m.transform;
        turn.SetOrigin(0, 0);
        CTransform drawn = m_drawn;
        drawn.SetOrigin(0, 0);
        drawn.Transform(turn);
        FlashAt(m_dc, WorldToPixel(at), at, ap, m_layer, false, true, colour, RopCopyPen, 2, &turn, false);
    }

    void Drawing(const CFootPrintDrawing& d, int outlineRow, int markerRow)
    {
        if (Pen(outlineRow))
            for (const auto& p : d.outlines)
                if (p)
                    Lines(*p, nullptr);
        if (Pen(markerRow))
            for (const CPackageMarking& m : d.markings) {
                if (m.aperture >= 0)
                    ApertureMarking(m, ElementColour(markerRow));
                else if (m.outline)
                    Lines(*m.outline, &m.transform);
            }
    }

    // An unpopulated part as its assembly outlines (else its outline), filled.
    void SolidForm()
    {
        int colour = ElementColour(PART_ROW_ASSEMBLY_OUTLINE);
        if (m_colour == 0)
            colour = std::max(0, ColorIndexFromRgb(0x000000));
        if (!Visible(colour))
            return;
        m_dc.SetPen(DrawPen{ColorFromIndex(colour), 1});
        m_dc.SetBrush(DrawBrush{ColorFromIndex(colour), BrushSolid});
        if (!m_fp.assembly.outlines.empty()) {
            for (const auto& p : m_fp.assembly.outlines)
                if (p)
                    Filled(*p);
        } else {
            Filled(m_fp.outline);
        }
    }

    // The pin's row by its mount type and its pad's layer; -1: not drawn.
    int PinRow(size_t pin, const CLayer* layer) const
    {
        int mount = pin < m_fp.pins.size() ? m_fp.pins[pin].mountType : 0;
        if (mount == 0)
            mount = FootprintMountClass(m_fp) == 1 ? 1 : 3;
        if (mount == 1)
            return PART_ROW_THD_PADS;
        if (layer && IsTopSideType(layer->Type))
            return PART_ROW_TOP_PADS;
        if (layer && IsBottomSideType(layer->Type))
            return PART_ROW_BOTTOM_PADS;
        return -1;
    }

    void PinPads()
    {
        const size_t count = m_part.Unassociated ? m_fp.pins.size() : m_part.GetPins().size();
        const TRct<int> view = GetViewRect();
        for (size_t i = 0; i < count; ++i) {
            CLayer* layer = nullptr;
            CDbItem* pad = m_part.Unassociated ? nullptr : PartPinItem(m_part, static_cast<int>(i), &layer);
            if (pad) {
                const int row = PinRow(i, layer);
                if (row < 0 || (m_colour != 0 && !Shown(row)) || !pad->GetExtents().Intersect(view))
                    continue;
                const int colour = m_colour == 0 ? 0 : PartOptionColor(m_settings, row, layer, &m_part);
                // Pins as outlines: the pad drawn as the sketch view draws flashes.
                tagDESIGNENV& env = GetDesignEnv();
                const int sketch = env.SketchMode;
                if (m_settings.ShowPinsOutline)
                    env.SketchMode = 1;
                DrawSingleItem(*pad, layer, colour >= 0 ? colour : static_cast<int>(layer->FlashColor), RopCopyPen,
                               &m_dc);
                env.SketchMode = sketch;
                continue;
            }
            if (!m_settings.ShowUnassociatedPins || i >= m_fp.pins.size())
                continue;
            const int row = PinRow(i, m_layer);
            if (row < 0 || !Pen(row))
                continue;
            const CPoint p = Pixel(m_fp.pins[i].location);
            const int r = DbLengthToPixels(kPartPinMark / 2);
            if (r >= 1)
                m_dc.Ellipse(CRect(p.x - r, p.y - r, p.x + r + 1, p.y + r + 1));
        }
    }

    // The part's box on screen.
    CRect ScreenBox() const
    {
        TRct<int> box;
        if (!m_part.GetExtents(box))
            return CRect(0, 0, 0, 0);
        TRct<int> moved(box.x1 + m_delta.x, box.y1 + m_delta.y, box.x2 + m_delta.x, box.y2 + m_delta.y);
        m_view.Transform(moved);
        const CPoint a = WorldToPixel(TPt<int>(moved.x1, moved.y1));
        const CPoint b = WorldToPixel(TPt<int>(moved.x2, moved.y2));
        return CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    }

    void Texts()
    {
        const bool refDes = Shown(PART_ROW_REFDES) && !m_part.RefDes.empty();
        const bool numbers = Shown(PART_ROW_PIN_NUMBER);
        if (!refDes && !numbers)
            return;
        const bool oldTransparent = m_dc.GetTransparentText();
        m_dc.SetTransparentText(true);
        if (refDes) {
            const CRect box = ScreenBox();
            // The reference designator's own place, else the middle of the part.
            const bool placed = m_fp.refDesLocation.x != 0 || m_fp.refDesLocation.y != 0;
            CPoint at((box.left + box.right) / 2, (box.top + box.bottom) / 2);
            if (placed)
                at = Pixel(m_fp.refDesLocation);
            const CPoint size = m_dc.TextSize(m_part.RefDes);
            if (size.x < box.Width() && size.y < box.Height() && TextPen(PART_ROW_REFDES, -1))
                m_dc.Text(at, m_part.RefDes, TextCenter);
        }
        // The pin names, centred on the pins, while every pad can hold one.
        if (numbers) {
            const int padColour =
                m_colour == 0 ? 0 : PartOptionColor(m_settings, PartPadRow(m_layer, m_part), m_layer, &m_part);
            if (TextPen(PART_ROW_PIN_NUMBER, padColour)) {
                CPartPinLabels labels(m_dc, [this](const TPt<int>& p) { return DrawnPixel(p); });
                // The canvas places the footprint's points; the transform given keeps the font.
                const CTransform placed;
                // Whether the labels fit is the footprint's cache, kept until the scale changes.
                const_cast<CFootPrint&>(m_fp).DrawPinNames(labels, nullptr, &placed, false);
            }
        }
        m_dc.SetTransparentText(oldTransparent);
    }

    // The text colour: white on screen (black on light pads for pin numbers) unless the row has a
    // colour of its own; the given colour when printing; black without colour.
    bool TextPen(int row, int padColour)
    {
        int colour = std::max(0, ColorIndexFromName("white"));
        const tagPARTELEMENT& e = m_settings.Elements[static_cast<size_t>(row)];
        if (m_colour == 0) {
            colour = std::max(0, ColorIndexFromRgb(0x000000));
        } else if (m_printing) {
            colour = ElementColour(row);
        } else if (e.Source == 2) {
            colour = ElementColour(row);
        } else if (padColour >= 0 && IsLightColor(ColorFromIndex(padColour))) {
            colour = std::max(0, ColorIndexFromRgb(0x000000));
        }
        if (!Visible(colour))
            return false;
        m_dc.SetTextColor(ColorFromIndex(colour));
        return true;
    }

    CDrawPort& m_dc;
    const CPartBlock& m_part;
    const CFootPrint& m_fp;
    const CDevice* m_device;
    const TPt<int> m_delta;
    const CTransform& m_view;
    const int m_colour;
    const tagPARTSETTINGS& m_settings;
    const bool m_printing;
    CLayer* m_layer;
    bool m_negateX = false;
    CTransform m_placed;  // placement, offset and view: pads' marks, pin 1, centroid, insertion point
    CTransform m_drawn;  // the same for outlines, markings and pin names (a bottom part's own turn)
    CApertureList* m_apertures = nullptr;
};

}  // namespace

CLayer* PartColourLayer(const CPartBlock& part)
{
    CLayerTable* design = PartDesign(part);
    if (!design)
        return nullptr;
    const int types[3] = {part.Top ? LT_TOP : LT_BOTTOM, part.Top ? LT_PASTE_TOP : LT_PASTE_BOT,
                          part.Top ? LT_MASK_TOP : LT_MASK_BOT};
    for (const int t : types)
        if (CLayer* l = design->FindLayerByType(t))
            return l;
    return nullptr;
}

int PartOptionColor(const tagPARTSETTINGS& settings, int row, const CLayer* layer, const CPartBlock* part)
{
    if (row < 0 || row >= kPartElements)
        return layer ? static_cast<int>(layer->FlashColor) : 0;
    const tagPARTELEMENT& e = settings.Elements[static_cast<size_t>(row)];
    if (e.Source == 1) {
        const CDevice* device = nullptr;
        if (part)
            PartFootprint(*part, &device);
        // The library keeps a colour that shows as it was read and gives the others one that does.
        return device && device->colour >= 0 ? device->colour : -1;
    }
    if (e.Source == 2) {
        if (!e.SeparatePasteMask)
            return e.CustomColor;
        const int type = layer ? layer->Type : -1;
        if (type == LT_MASK_TOP || type == LT_MASK_BOT)
            return e.MaskColor;
        if (type == LT_PASTE_TOP || type == LT_PASTE_BOT)
            return e.PasteColor;
        return e.CustomColor;
    }
    return layer ? static_cast<int>(layer->FlashColor) : 0;
}

int PartPadRow(const CLayer* layer, const CPartBlock& part)
{
    const CFootPrint* fp = PartFootprint(part);
    if (fp && FootprintMountClass(*fp) == 1)
        return PART_ROW_THD_PADS;
    if (layer && IsTopSideType(layer->Type))
        return PART_ROW_TOP_PADS;
    if (layer && IsBottomSideType(layer->Type))
        return PART_ROW_BOTTOM_PADS;
    return PART_ROW_THD_PADS;
}

int PartPadOptionColor(const tagPARTSETTINGS& settings, const CLayer* layer, const CPartBlock& part)
{
    return PartOptionColor(settings, PartPadRow(layer, part), layer, &part);
}

void CPartDrawing::DrawBlockLayer(const CDbInstance& instance, CDrawPort& dc, int layer, const TPt<int>& offset,
                                  int colour, const CTransform* t)
{
    if (!instance.IsPanelInstance())
        return;
    CTransform placed = instance.GetTransform();
    if (t)
        t->Transform(placed);
    DrawPanelBlock(static_cast<const CPanelBlock&>(*instance.GetInstanceBlock()), dc, layer, &offset, placed, colour);
}

void CPartDrawing::DrawPart(CBlock& block, CDrawPort& dc, const TPt<int>& offset, const CTransform& t, int colour)
{
    if (block.GetKind() != BLOCK_PART)
        return;
    const CPartBlock& part = static_cast<const CPartBlock&>(block);
    const tagPARTSETTINGS& settings = CommandSettingsRecords().Parts;
    if (!part.Populate && !settings.ShowNoPopulateParts)
        return;
    if (!PartColourLayer(part))
        return;
    const CDevice* device = nullptr;
    const CFootPrint* fp = PartFootprint(part, &device);
    if (!fp || !device)
        return;
    // Whether pin labels fit depends on the scale: a new scale makes every footprint ask again.
    if (const double scale = ViewStateRecord().scale; scale != m_labelScale) {
        if (CLayerTable* design = PartDesign(part))
            if (CFootPrintLibrary* library = FindFootPrintLibrary(*design))
                library->ResetPinLabelFit();
        m_labelScale = scale;
    }
    // An instance stands where its part is: an offset elsewhere moves the drawing by the difference.
    const TPt<int> delta(offset.x - part.Location.x, offset.y - part.Location.y);
    TRct<int> box;
    if (part.GetExtents(box)) {
        TRct<int> moved(box.x1 + delta.x, box.y1 + delta.y, box.x2 + delta.x, box.y2 + delta.y);
        t.Transform(moved);
        moved.Normalize();
        if (!moved.Intersect(GetViewRect()))
            return;
    }
    const DrawPen pen = dc.GetPen();
    const DrawBrush brush = dc.GetBrush();
    const COLORREF text = dc.GetTextColor();
    const int rop = dc.SetRop(RopCopyPen);
    CPartPainter(dc, part, *fp, device, delta, t, colour).Draw();
    dc.SetRop(rop);
    dc.SetPen(pen);
    dc.SetBrush(brush);
    dc.SetTextColor(text);
    ResetPenCache();
}
