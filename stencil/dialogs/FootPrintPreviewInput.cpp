// The footprint preview's answers to the mouse and the keyboard: pin selection, the owner's tool
// modes (query, measure, edge to edge, centre to centre), zoom and the XOR feedback.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/ScreenTypes.h"
#include "core/Viewport.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "stencil/dialogs/FootPrintPreview.h"
#include "stencil/dialogs/PinSelection.h"
#include "view/DisplaySettings.h"
#include "view/ViewWindow.h"

namespace {

// The view's mapping set to the preview's for one conversion, then given back.
class CPreviewMapping {
public:
    // The old state is copied in the initializer list, before the body overwrites it. The mapping
    // lives in shared records, so these objects have to be destroyed in reverse order of creation,
    // as scoped locals are.
    CPreviewMapping(const TRct<int>& view, int width, int height)
        : m_saved(ViewStateRecord()), m_wasOffscreen(PrintState().offscreen)
    {
        PrintState().offscreen = true;  // the client rectangle is the preview's, not a window's
        ViewStateRecord().current = 0;
        // A width or height of 0 is raised to 1, so the client rectangle has an extent to scale
        // against.
        SetClientRect(CRect(0, 0, std::max(1, width), std::max(1, height)));
        SetViewWindowRect(view);
        // A view with no width gives no scale to work out, so the scale from the saved state stays
        // in force.
        if (view.x2 > view.x1)
            NewScale();
    }
    ~CPreviewMapping()
    {
        ViewStateRecord() = m_saved;
        PrintState().offscreen = m_wasOffscreen;
    }
    // A copy would put the saved state back a second time, possibly over a newer mapping.
    CPreviewMapping(const CPreviewMapping&) = delete;
    CPreviewMapping& operator=(const CPreviewMapping&) = delete;

private:
    tagVIEWSTATE m_saved;
    bool m_wasOffscreen;
};

// Switches the shared extents setting to true size while the object lives. It restores the value
// it found rather than false, so scopes can nest.
class CTrueSizeScope {
public:
    CTrueSizeScope() : m_was(GetTrueSizeExtents()) { SetTrueSizeExtents(true); }
    ~CTrueSizeScope() { SetTrueSizeExtents(m_was); }
    CTrueSizeScope(const CTrueSizeScope&) = delete;
    CTrueSizeScope& operator=(const CTrueSizeScope&) = delete;

private:
    bool m_was;
};

// Hit test against the item's true-size box, edges included. A point in a corner of the box counts
// even if the drawn shape does not reach it, and an empty box is never hit.
bool Contains(const CDbItem& item, const TPt<int>& p)
{
    const CTrueSizeScope sizes;
    const TRct<int> r = item.GetExtents();
    return !r.IsEmpty() && p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2;
}

TPt<int> Centre(const CDbItem& item) { return item.GetLocation(); }

// The two nearest points of the two items' true-size boxes.
void NearestPoints(const CDbItem& a, const CDbItem& b, TPt<int>& pa, TPt<int>& pb)
{
    const CTrueSizeScope sizes;
    const TRct<int> ra = a.GetExtents(), rb = b.GetExtents();
    // Handles one axis. Spans 0..10 and 30..40 give 10 and 30, the facing edges. Overlapping spans
    // 0..10 and 6..20 share the middle of the overlap, (6 + 10) / 2 = 8, so that axis adds nothing
    // to the distance.
    auto axis = [](int a1, int a2, int b1, int b2, int& pa, int& pb) {
        if (a2 < b1) {
            pa = a2;
            pb = b1;
        } else if (b2 < a1) {
            pa = a1;
            pb = b2;
        } else {
            pa = pb = (std::max(a1, b1) + std::min(a2, b2)) / 2;
        }
    };
    axis(ra.x1, ra.x2, rb.x1, rb.x2, pa.x, pb.x);
    axis(ra.y1, ra.y2, rb.y1, rb.y2, pa.y, pb.y);
}

std::string MeasureText(const TPt<int>& a, const TPt<int>& b)
{
    // The differences are 64-bit because their squares are summed below; an int square already
    // overflows at a difference of 46341.
    const long long dx = static_cast<long long>(b.x) - a.x;
    const long long dy = static_cast<long long>(b.y) - a.y;
    // The cast drops the fraction: 30 by 40 gives 50, while 1 by 1 gives 1.
    const int distance = static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    double angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / M_PI;
    // atan2 answers between -180 and 180 degrees. A dx of 0 with a dy of -5 gives -90, which is
    // shown as 270.00.
    if (angle < 0)
        angle += 360.0;
    if (angle >= 360.0)
        angle -= 360.0;
    char number[32];
    std::snprintf(number, sizeof number, "%03.2f", angle);
    return "DX:" + FormatCoord(static_cast<int>(dx)) + " DY:" + FormatCoord(static_cast<int>(dy)) +
           " Distance:" + FormatCoord(distance) + " Angle:" + number;
}

}  // namespace

// The pixel is computed while the temporary mapping is in force; its destructor then gives the
// view's own mapping back, so callers see no change.
CPoint PreviewToPixel(const TRct<int>& view, int width, int height, const TPt<int>& point)
{
    const CPreviewMapping mapping(view, width, height);
    return WorldToPixel(point);
}

// The inverse of PreviewToPixel, provided both get the same view, width and height.
TPt<int> PreviewToDesign(const TRct<int>& view, int width, int height, const CPoint& pixel)
{
    const CPreviewMapping mapping(view, width, height);
    return PixelToWorld(pixel.x, pixel.y, false);
}

// With both flags off PickAt searches neither list and finds nothing, so the item tools ignore
// clicks.
void CFootPrintPreview::SetPickLayers(bool electrical, bool paste)
{
    m_pickElectrical = electrical;
    m_pickPaste = paste;
}

// Collects the hits among the allowed pins, electrical before paste. That order fixes the index
// the owner answers with. No hit gives null, and a single hit is returned without asking.
CDbItem* CFootPrintPreview::PickAt(const TPt<int>& at)
{
    std::vector<CDbItem*> candidates;
    if (m_pickElectrical)
        for (const CPinItem& p : m_electrical)
            if (p.item && Contains(*p.item, at))
                candidates.push_back(p.item);
    if (m_pickPaste)
        for (const CPinItem& p : m_paste)
            if (p.item && Contains(*p.item, at))
                candidates.push_back(p.item);
    if (candidates.empty())
        return nullptr;
    if (candidates.size() == 1)
        return candidates.front();
    const int chosen = m_owner.ChoosePick(m_number, candidates);
    // An index outside the list, such as -1, counts as no pick.
    return chosen >= 0 && chosen < static_cast<int>(candidates.size()) ? candidates[static_cast<size_t>(chosen)]
                                                                        : nullptr;
}

// Marks an item by adding a flash of the same D-code at the same place on the highlight layer. The
// item itself is not changed.
void CFootPrintPreview::Highlight(CDbItem* item)
{
    CLayer* l = Layer(kPreviewHighlight);
    if (!item || !l)
        return;
    if (!l->AddFlash(item->GetLocation(), item->GetDCodeValue(), 0, 0, 0, false))
        return;
    // The new flash is the layer's last item just now, so its pointer must be taken before
    // anything else is added. The layer is where these flashes are deleted; the list just refers
    // to them.
    m_highlights.push_back(l->GetLastItem());
}

// The list holds the marking flashes, not the items they mark, so the match is by location. The
// first match is removed and the loop left at once, because erase invalidates the iterator.
void CFootPrintPreview::Unhighlight(CDbItem* item)
{
    CLayer* l = Layer(kPreviewHighlight);
    if (!item || !l)
        return;
    for (auto it = m_highlights.begin(); it != m_highlights.end(); ++it)
        if ((*it)->GetLocation() == item->GetLocation()) {
            l->DeleteItem(*it, false, true, true);
            m_highlights.erase(it);
            return;
        }
}

void CFootPrintPreview::ClearHighlights()
{
    CLayer* l = Layer(kPreviewHighlight);
    for (CDbItem* item : m_highlights)
        if (l)
            l->DeleteItem(item, false, true, true);
    // The list is emptied even without a highlight layer, so no pointers are left over from it.
    m_highlights.clear();
}

// Returns the tool to its start. The old coordinates in m_first and m_second may stay, because the
// line and the text ignore them while m_firstSet is false.
void CFootPrintPreview::ResetTool()
{
    m_rubberShown = false;
    m_lineShown = false;
    m_firstItem = m_secondItem = nullptr;
    m_firstSet = m_secondFixed = false;
    ClearHighlights();
    m_owner.UpdateInfoText(m_number);
}

// Turns two picked items into the same pair of points the free measure uses, so MeasuringLine and
// MeasureText serve both. With either item missing the points are left alone.
void CFootPrintPreview::TakeItemPoints()
{
    if (!m_firstItem || !m_secondItem)
        return;
    if (m_owner.GetToolMode(m_number) == kToolCentreToCentre) {
        m_first = Centre(*m_firstItem);
        m_second = Centre(*m_secondItem);
    } else {
        NearestPoints(*m_firstItem, *m_secondItem, m_first, m_second);
    }
    m_firstSet = m_secondFixed = true;
}

// Builds the prompt or result for the current mode; a mode without text gives an empty string. It
// is not const, because the item modes refresh their points here.
std::string CFootPrintPreview::GetToolText()
{
    const char* end = "\r\n\r\n";
    switch (m_owner.GetToolMode(m_number)) {
    case kToolQuery:
        return std::string("Query Flash: select flash...") + end;
    case kToolMeasure:
        // Right after the base point both points are equal, so the text starts with zero lengths
        // and then follows the mouse.
        if (m_firstSet)
            return "Measure: " + MeasureText(m_first, m_second) + end;
        return std::string("Measure: enter base point...") + end;
    case kToolEdgeToEdge:
    case kToolCentreToCentre: {
        const bool centres = m_owner.GetToolMode(m_number) == kToolCentreToCentre;
        const std::string title = centres ? "Measure Center to Center: " : "Measure Edge to Edge: ";
        if (m_firstItem && m_secondItem) {
            // The points are taken afresh for the mode in force now, which may have changed
            // between edges and centres since the picks.
            TakeItemPoints();
            return title + MeasureText(m_first, m_second) + end;
        }
        return title + (m_firstItem ? "select second flash..." : "select first flash...") + end;
    }
    default:
        return {};
    }
}

// Takes back one step per call. In measure mode the first call frees the second point, the next
// drops the base point, and the one after that ends the mode.
void CFootPrintPreview::CancelToolStep()
{
    m_lineShown = false;
    switch (m_owner.GetToolMode(m_number)) {
    case kToolQuery:
        ClearHighlights();
        m_owner.EndToolMode(m_number);
        break;
    case kToolMeasure:
        if (m_secondFixed) {
            m_secondFixed = false;
            // The base point still stands, so the line is shown again and MouseMove may move its
            // free end.
            m_lineShown = true;
        } else if (m_firstSet) {
            m_firstSet = false;
        } else {
            m_owner.EndToolMode(m_number);
        }
        break;
    case kToolEdgeToEdge:
    case kToolCentreToCentre:
        if (m_secondItem) {
            // The highlight is found through the item's location, so it has to go before the
            // pointer is cleared.
            Unhighlight(m_secondItem);
            m_secondItem = nullptr;
            m_secondFixed = false;
        } else if (m_firstItem) {
            Unhighlight(m_firstItem);
            m_firstItem = nullptr;
            m_firstSet = false;
        } else {
            ClearHighlights();
            m_owner.EndToolMode(m_number);
        }
        break;
    default:
        break;
    }
    m_owner.UpdateInfoText(m_number);
}

// Selects the pin under a point. A click that hits no pin leaves the selection as it was.
void CFootPrintPreview::ClickPin(const TPt<int>& at)
{
    CFootPrint* footprint = m_owner.GetCurrentFootPrint(m_number);
    if (!footprint)
        return;
    const CPin* pin = footprint->FindPinAtPoint(at);
    if (!pin)
        return;
    // FindPinAtPoint gives a const pin; the index leads to the same pin in the footprint's own
    // list, where it can be changed.
    const int index = footprint->FindPinIndex(*pin);
    if (index < 0)
        return;
    CPin& hit = footprint->pins[static_cast<size_t>(index)];
    // Where select-all is available several pins may be selected, so a click toggles one pin.
    // Otherwise the clicked pin becomes the sole selection.
    if (m_owner.IsSelectAllAvailable(m_number)) {
        hit.SetSelected(!hit.IsSelected());
    } else {
        DeselectAllPins(*footprint);
        hit.SetSelected(true);
    }
    RefreshPins();
}

void CFootPrintPreview::ToolClick(const TPt<int>& at)
{
    const int mode = m_owner.GetToolMode(m_number);
    switch (mode) {
    case kToolQuery:
        if (CDbItem* item = PickAt(at)) {
            // The previous query's mark goes first, so one item is marked at a time. A click that
            // misses keeps the old mark.
            ClearHighlights();
            Highlight(item);
            m_owner.ShowItemQuery(m_number, *item);
        }
        break;
    case kToolMeasure:
        m_lineShown = false;
        // The first click sets the base point. Later clicks keep it and move the fixed end.
        if (m_firstSet) {
            m_second = at;
            m_secondFixed = true;
            m_lineShown = true;
        } else {
            m_first = m_second = at;
            m_firstSet = true;
        }
        m_owner.UpdateInfoText(m_number);
        break;
    case kToolEdgeToEdge:
    case kToolCentreToCentre: {
        CDbItem* item = PickAt(at);
        if (!item)
            return;
        // Once a first item is held, further picks replace the second one and the first stays.
        if (m_firstItem) {
            m_lineShown = false;
            m_secondItem = item;
            TakeItemPoints();
            m_lineShown = true;
        } else {
            m_firstItem = item;
            // The old marks must go before Highlight below, or the new item's mark would be
            // deleted with them.
            ClearHighlights();
        }
        Highlight(item);
        m_owner.UpdateInfoText(m_number);
        break;
    }
    default:
        break;
    }
}

// In a tool mode the press does the work itself. For pins it just records where and when the
// button went down, and LeftUp decides between a click and a drag.
void CFootPrintPreview::LeftDown(const TPt<int>& at, const CPoint& pixel, long long timeMs)
{
    if (m_owner.GetToolMode(m_number) != kToolNone) {
        ToolClick(at);
        return;
    }
    if (m_owner.IsPageBusy(m_number))
        return;
    // Tracking starts only where several pins may be selected, since a rectangle makes no sense
    // for a single one.
    if (m_owner.IsSelectAllAvailable(m_number)) {
        m_tracking = true;
        m_pressTime = timeMs;
        m_pressPixel = pixel;
        m_pressPoint = at;
    }
}

void CFootPrintPreview::MouseMove(const TPt<int>& at, const CPoint& pixel)
{
    if (m_tracking) {
        // The rectangle appears once the pointer is kRubberStart pixels away on either axis, so a
        // slightly shaky click draws nothing.
        if (std::abs(pixel.x - m_pressPixel.x) >= kRubberStart || std::abs(pixel.y - m_pressPixel.y) >= kRubberStart) {
            m_rubberShown = true;
            m_rubberEnd = pixel;
        }
        return;
    }
    // The free end follows the mouse from the base point until a click or the Home key fixes it.
    if (m_owner.GetToolMode(m_number) == kToolMeasure && m_firstSet && !m_secondFixed) {
        m_second = at;
        m_lineShown = true;
        m_owner.UpdateInfoText(m_number);
    }
}

void CFootPrintPreview::LeftUp(const TPt<int>& at, const CPoint& pixel, long long timeMs, int dragDelay)
{
    if (m_owner.GetToolMode(m_number) != kToolNone || m_owner.IsPageBusy(m_number))
        return;
    if (m_tracking) {
        m_rubberShown = false;
        m_tracking = false;
        // A drag needs both time and movement. With a dragDelay of 200, a press at 1000 released 8
        // pixels away at 1250 toggles the pins in the rectangle; released at 1150 it falls through
        // to ClickPin.
        if (timeMs - m_pressTime >= dragDelay && (pixel.x != m_pressPixel.x || pixel.y != m_pressPixel.y)) {
            if (CFootPrint* footprint = m_owner.GetCurrentFootPrint(m_number)) {
                TogglePinsInRect(*footprint, TRct<int>(m_pressPoint.x, m_pressPoint.y, at.x, at.y));
                RefreshPins();
            }
            return;
        }
    } else if (m_owner.IsSelectAllAvailable(m_number)) {
        // No press is being tracked, for instance after CaptureLost or a double click, so this
        // release must not toggle a pin.
        return;
    }
    ClickPin(at);
}

// Acts as one more click. Where pins toggle, the release after it is ignored because m_tracking is
// already false.
void CFootPrintPreview::DoubleClick(const TPt<int>& at)
{
    if (m_owner.GetToolMode(m_number) != kToolNone)
        ToolClick(at);
    else if (!m_owner.IsPageBusy(m_number))
        ClickPin(at);
}

// Drops the drag and hides the feedback but keeps the measured points. A measuring line with a
// free end comes back at the next MouseMove.
void CFootPrintPreview::CaptureLost()
{
    m_tracking = false;
    m_rubberShown = false;
    m_lineShown = false;
}

// Returns whether the key was handled. The selection keys count as handled even when there is no
// current footprint.
bool CFootPrintPreview::Key(PreviewKey key, bool shift, const TPt<int>& cursor)
{
    CFootPrint* footprint = m_owner.GetCurrentFootPrint(m_number);
    switch (key) {
    case PreviewKey::Home:
        // In measure mode Home places a point as a click does, but snaps it to the location of the
        // item under the cursor, or with shift to its box. In other modes it fits the view.
        if (m_owner.GetToolMode(m_number) == kToolMeasure) {
            CDbItem* item = PickAt(cursor);
            TPt<int> p = cursor;
            if (item) {
                p = item->GetLocation();
                if (shift) {
                    // The nearest point of the flash's outline (its box): from inside, the nearest
                    // edge.
                    const CTrueSizeScope sizes;
                    const TRct<int> r = item->GetExtents();
                    p = TPt<int>(std::clamp(cursor.x, r.x1, r.x2), std::clamp(cursor.y, r.y1, r.y2));
                    // Clamping changed nothing, so the cursor is inside the box or on its edge. In
                    // a box of 0..100 by 0..40, a cursor at (90, 20) is 10 from the right edge and
                    // at least 20 from the others, so the point becomes (100, 20).
                    if (p == cursor) {
                        const long long left = static_cast<long long>(p.x) - r.x1, right = static_cast<long long>(r.x2) - p.x;
                        const long long down = static_cast<long long>(p.y) - r.y1, up = static_cast<long long>(r.y2) - p.y;
                        const long long best = std::min({left, right, down, up});
                        if (best == left)
                            p.x = r.x1;
                        else if (best == right)
                            p.x = r.x2;
                        else if (best == down)
                            p.y = r.y1;
                        else
                            p.y = r.y2;
                    }
                }
            }
            if (m_firstSet) {
                m_second = p;
                m_secondFixed = true;
                m_lineShown = true;
            } else {
                m_first = m_second = p;
                m_firstSet = true;
            }
            if (item)
                Highlight(item);
            m_owner.UpdateInfoText(m_number);
            return true;
        }
        FitView();
        m_owner.ViewChanged(m_number);
        return true;
    case PreviewKey::SelectAll:
        if (footprint) {
            SelectAllPins(*footprint);
            RefreshPins();
        }
        return true;
    case PreviewKey::Next:
        if (footprint) {
            SelectNextPin(*footprint);
            RefreshPins();
        }
        return true;
    case PreviewKey::Previous:
        if (footprint) {
            SelectPreviousPin(*footprint);
            RefreshPins();
        }
        return true;
    case PreviewKey::Fit:
        FitView();
        m_owner.ViewChanged(m_number);
        return true;
    case PreviewKey::ZoomIn:
        ZoomIn(cursor);
        return true;
    case PreviewKey::ZoomOut:
        ZoomOut(cursor);
        return true;
    default:
        return false;
    }
}

// Takes a tenth of the longer side off all four sides and centres the view on the given point. A
// view of 1000 by 500 becomes 800 by 300. Returns false, with the view unchanged, when neither
// axis can shrink.
bool CFootPrintPreview::ZoomIn(const TPt<int>& about)
{
    const long long w = static_cast<long long>(m_view.x2) - m_view.x1;
    const long long h = static_cast<long long>(m_view.y2) - m_view.y1;
    const long long s = std::max(w, h) / 10;
    const long long limit = ZoomLimit();
    // An axis that would fall below the limit keeps its size while the other may still shrink.
    const bool shrinkX = w - 2 * s >= limit;
    const bool shrinkY = h - 2 * s >= limit;
    if (!shrinkX && !shrinkY)
        return false;
    const long long nw = shrinkX ? w - 2 * s : w, nh = shrinkY ? h - 2 * s : h;
    m_view = TRct<int>(static_cast<int>(about.x - nw / 2), static_cast<int>(about.y - nh / 2),
                       static_cast<int>(about.x - nw / 2 + nw), static_cast<int>(about.y - nh / 2 + nh));
    m_owner.ViewChanged(m_number);
    return true;
}

// Adds a tenth of the longer side on all four sides: 1000 by 500 becomes 1200 by 700, centred on
// the point.
void CFootPrintPreview::ZoomOut(const TPt<int>& about)
{
    const long long w = static_cast<long long>(m_view.x2) - m_view.x1;
    const long long h = static_cast<long long>(m_view.y2) - m_view.y1;
    const long long s = std::max(w, h) / 10;
    const long long nw = std::min<long long>(w + 2 * s, INT32_MAX / 2), nh = std::min<long long>(h + 2 * s, INT32_MAX / 2);
    // Size and origin are each held to half the int range, so their sum, the far edge, still fits
    // an int.
    const long long x1 = std::clamp<long long>(about.x - nw / 2, INT32_MIN / 2, INT32_MAX / 2);
    const long long y1 = std::clamp<long long>(about.y - nh / 2, INT32_MIN / 2, INT32_MAX / 2);
    m_view = TRct<int>(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x1 + nw), static_cast<int>(y1 + nh));
    m_owner.ViewChanged(m_number);
}

bool CFootPrintPreview::MeasuringLine(TPt<int>& from, TPt<int>& to) const
{
    if (!m_lineShown || !m_firstSet)
        return false;
    from = m_first;
    to = m_second;
    return true;
}

bool CFootPrintPreview::RubberRect(CPoint& from, CPoint& to) const
{
    if (!m_rubberShown)
        return false;
    from = m_pressPixel;
    to = m_rubberEnd;
    return true;
}

void CFootPrintPreview::PaintFeedback(CDrawPort& dc) const
{
    // XOR drawing inverts what lies beneath, so painting the same feedback a second time removes
    // it. The old mode is put back at the end, or later drawing would invert too.
    const int old = dc.SetRop(RopXorPen);
    DrawPen pen;
    pen.color = 0xFFFFFF;
    dc.SetPen(pen);
    // A hollow brush leaves the outline alone; a filled one would invert the pins inside the
    // rectangle.
    DrawBrush hollow;
    hollow.style = BrushHollow;
    dc.SetBrush(hollow);
    TPt<int> a, b;
    // The line is kept in design coordinates and converted at each paint, so it stays on its
    // points after a zoom. The rubber rectangle is already in pixels.
    if (MeasuringLine(a, b))
        dc.Line(PreviewToPixel(m_view, dc.Width(), dc.Height(), a), PreviewToPixel(m_view, dc.Width(), dc.Height(), b));
    CPoint p, q;
    // A drag may run in any direction, so the corners are put in order first.
    if (RubberRect(p, q))
        dc.Rectangle(CRect(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)));
    dc.SetRop(old);
}

PreviewScrollBar CFootPrintPreview::ScrollBar(bool vertical) const
{
    PreviewScrollBar bar;
    const TRct<int>& e = m_extents;
    const TRct<int>& v = m_view;
    if (vertical) {
        // Design y grows upward and the bar counts downward, so the position is measured from the
        // top. Extents 0..1000 with a view of 600..900 give 1000 - 900 = 100.
        bar = {e.y1, e.y2, v.y2 - v.y1, static_cast<int>(static_cast<long long>(e.y1) + e.y2 - v.y2)};
    } else {
        bar = {e.x1, e.x2, v.x2 - v.x1, v.x1};
    }
    // The view covers the whole extent, so the bar gets an empty range with nothing to scroll.
    if (static_cast<long long>(bar.page) >= static_cast<long long>(bar.max) - bar.min)
        bar.min = bar.max = 0;
    return bar;
}

// Moves the view along one axis and keeps its size. With extents 0..1000 and a view of 600..900, a
// is 100 and a line is 300 / 20 = 15; LineForward makes a 115, and the view becomes 585..885.
void CFootPrintPreview::Scroll(bool vertical, FootPrintPreviewScroll action, int thumb)
{
    // The view's interval along the bar, in the bar's own direction (vertical: down from the top).
    const long long e1 = vertical ? m_extents.y1 : m_extents.x1;
    const long long e2 = vertical ? m_extents.y2 : m_extents.x2;
    long long a = vertical ? static_cast<long long>(m_extents.y1) + m_extents.y2 - m_view.y2 : m_view.x1;
    const long long size = vertical ? static_cast<long long>(m_view.y2) - m_view.y1
                                    : static_cast<long long>(m_view.x2) - m_view.x1;
    const long long line = size < 20 ? std::max<long long>(1, size) : std::max<long long>(1, size / 20);
    // A page is the view less one line, so a strip of the old view stays visible: a size of 300
    // moves by 285.
    const long long pageStep = std::max<long long>(1, size - line);
    switch (action) {
    case FootPrintPreviewScroll::LineBack:
    case FootPrintPreviewScroll::PageBack:
        a -= action == FootPrintPreviewScroll::LineBack ? line : pageStep;
        if (a < e1)
            a = e1;  // not past the extents on the side it moved to
        break;
    case FootPrintPreviewScroll::LineForward:
    case FootPrintPreviewScroll::PageForward:
        a += action == FootPrintPreviewScroll::LineForward ? line : pageStep;
        if (a + size > e2)
            a = e2 - size;
        break;
    case FootPrintPreviewScroll::Thumb:
        a = thumb;
        if (a + size > e2)
            a = e2 - size;
        // Tested last, so a view larger than the extents rests at their start.
        if (a < e1)
            a = e1;
        break;
    case FootPrintPreviewScroll::Begin:
        a = e1;
        break;
    case FootPrintPreviewScroll::End:
        a = e2 - size;
        break;
    }
    const auto clamp = [](long long x) { return static_cast<int>(std::clamp<long long>(x, INT32_MIN, INT32_MAX)); };
    if (vertical) {
        // a counts down from the top: the view's top is e1 + e2 - a.
        const long long top = static_cast<long long>(m_extents.y1) + m_extents.y2 - a;
        m_view.y2 = clamp(top);
        m_view.y1 = clamp(top - size);
    } else {
        m_view.x1 = clamp(a);
        m_view.x2 = clamp(a + size);
    }
    m_owner.ViewChanged(m_number);
}
