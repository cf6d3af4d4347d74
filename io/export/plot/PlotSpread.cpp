/*
 * Holds the arrangement of layers on the plot sheet and the mouse and key actions that change it.
 * LayoutLayers fills one entry per layer from its extents and any saved place, and KeepLayout
 * writes the entries back to the settings. Entries are in layout units with y growing downwards;
 * the factor and margins from FitLayout turn them into view pixels and back. Picking sets the
 * selected layer, and every move ends in DropAt, which clears it.
 */
#include "io/export/plot/PlotSpread.h"

#include <algorithm>
#include <cmath>

#include "appsvc/Env.h"
#include "io/export/plot/HpglPlot.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

namespace {

constexpr double kSpreadDbPerInch = 2540000.0;

int SpreadRound(double v) { return RoundHalfAway(v); }

bool SpreadLayerShown(CLayer* layer, TRct<int>& extents)
{
    if (!layer || layer->Visibility == 0 || layer->IsEmpty(true))
        return false;
    extents = layer->GetExtents(false);
    // Extents of four zeros count as no extents, so such a layer gets no place on the sheet.
    return !extents.IsEmpty() && !(extents.x1 == 0 && extents.y1 == 0 && extents.x2 == 0 && extents.y2 == 0);
}

}  // namespace

CPlotSpreadModel::CPlotSpreadModel(CLayerTable& design, tagPLOT& settings) : m_design(design), m_settings(settings)
{
    m_layout.resize(static_cast<size_t>(design.GetCount()));
    const bool rotated = settings.Rotate != 0;
    // With large media the origin is the middle of the sheet. Otherwise it is the bottom left
    // corner, whose y is the full sheet height because y grows downwards.
    if (settings.Options & kPlotLargeMedia)
        m_origin = TPt<int>(settings.MediaWidth / 2, settings.MediaHeight / 2);
    else
        m_origin = TPt<int>(0, rotated ? settings.MediaWidth : settings.MediaHeight);
    m_layoutWidth = rotated ? settings.MediaHeight : settings.MediaWidth;
    m_layoutHeight = rotated ? settings.MediaWidth : settings.MediaHeight;
}

void CPlotSpreadModel::FitLayout(int clientWidth, int clientHeight)
{
    m_clientWidth = clientWidth;
    m_clientHeight = clientHeight;
    // The sheet fills at most nine tenths of the view in either direction. A 2000 by 2000 sheet in
    // a 1000 by 500 view gives min(0.45, 0.225) = 0.225. A zero size keeps the earlier factor and
    // avoids dividing by zero.
    if (m_layoutWidth > 0 && m_layoutHeight > 0 && clientWidth > 0 && clientHeight > 0)
        m_factor = std::min(0.9 * clientWidth / m_layoutWidth, 0.9 * clientHeight / m_layoutHeight);
    CentreLayout();
}

void CPlotSpreadModel::CentreLayout()
{
    if (m_factor <= 0)
        return;
    // Margins are kept in layout units, so they can be added to entry positions before scaling. In
    // a 1000 pixel wide view with a 450 pixel sheet at factor 0.225, 275 pixels become 1222 units.
    m_marginX = SpreadRound((m_clientWidth - SpreadRound(m_layoutWidth * m_factor)) / 2 / m_factor);
    m_marginY = SpreadRound((m_clientHeight - SpreadRound(m_layoutHeight * m_factor)) / 2 / m_factor);
}

void CPlotSpreadModel::LayoutLayers(bool reset)
{
    // Selection and pick order start afresh. Setting the last pick to the final layer makes the
    // next search begin at layer 0.
    m_selected = -1;
    m_lastPicked = static_cast<int>(m_layout.size()) - 1;
    for (tagSPREADENTRY& e : m_layout)
        e = tagSPREADENTRY();
    const bool rotated = m_settings.Rotate != 0;
    const double scale = m_settings.Scale;
    bool haveRef = false;
    TPt<int> ref;
    int64_t best = 0;
    for (int n = 0; n < m_design.GetCount(); ++n) {
        TRct<int> r;
        if (!SpreadLayerShown(m_design.GetLayer(n), r))
            continue;
        // The reference corner is the lower left corner of the shown layer with the smallest x1 +
        // y1; on a tie the earlier layer keeps it. The sum is taken in 64 bits so that it cannot
        // overflow.
        const int64_t sum = static_cast<int64_t>(r.x1) + r.y1;
        if (!haveRef || sum < best) {
            best = sum;
            ref = rotated ? TPt<int>(r.y1, r.x1) : TPt<int>(r.x1, r.y1);
            haveRef = true;
        }
    }
    for (int n = 0; n < m_design.GetCount() && n < static_cast<int>(m_layout.size()); ++n) {
        TRct<int> r;
        if (!SpreadLayerShown(m_design.GetLayer(n), r))
            continue;
        tagSPREADENTRY& e = m_layout[static_cast<size_t>(n)];
        e.placed = true;
        const int rx = SpreadRound((static_cast<double>(r.x1) - ref.x) * scale);
        const int ry = SpreadRound((static_cast<double>(r.y1) - ref.y) * scale);
        const bool saved =
            static_cast<size_t>(n) < m_settings.Spreads.size() && m_settings.Spreads[static_cast<size_t>(n)].Used;
        if (reset || !saved) {
            e.x = m_origin.x + rx + m_settings.OffsetX;
            e.y = m_settings.OffsetY + m_origin.y - ry;
        } else {
            const tagPLOTSPREAD& s = m_settings.Spreads[static_cast<size_t>(n)];
            const int sx = SpreadRound(s.x1 * kSpreadDbPerInch), sy = SpreadRound(s.y1 * kSpreadDbPerInch);
            const int srx = SpreadRound(s.x2 * kSpreadDbPerInch), sry = SpreadRound(s.y2 * kSpreadDbPerInch);
            // Saved position minus saved offset gives where the reference corner stood, and the
            // current offset is then applied to it. A saved x of 500 with offset 100 and a current
            // offset of 120 gives 520. The signs are opposite for y because it grows downwards.
            e.x = sx - srx + rx;
            e.y = sy + sry - ry;
        }
        e.width = SpreadRound((static_cast<double>(r.x2) - r.x1) * scale);
        e.height = SpreadRound((static_cast<double>(r.y2) - r.y1) * scale);
        e.rx = rotated ? ry : rx;
        e.ry = rotated ? rx : ry;
    }
    CentreLayout();
}

TRct<int> CPlotSpreadModel::SheetPixels() const
{
    return TRct<int>(SpreadRound(m_marginX * m_factor), SpreadRound(m_marginY * m_factor),
                     SpreadRound((m_marginX + m_layoutWidth) * m_factor),
                     SpreadRound((m_marginY + m_layoutHeight) * m_factor));
}

std::vector<tagSPREADBOX> CPlotSpreadModel::DrawLayout() const
{
    std::vector<tagSPREADBOX> boxes;
    auto box = [&](int n, int style) {
        const tagSPREADENTRY& e = m_layout[static_cast<size_t>(n)];
        tagSPREADBOX b;
        b.layer = n;
        b.style = style;
        b.left = SpreadRound((e.x + m_marginX) * m_factor);
        b.bottom = SpreadRound((e.y + m_marginY) * m_factor);
        // The right and top edges are derived from the rounded left and bottom, so a box keeps its
        // pixel size while it is moved.
        b.right = b.left + SpreadRound(e.width * m_factor);
        b.top = b.bottom - SpreadRound(e.height * m_factor);
        boxes.push_back(b);
    };
    // Boxes are listed from the last layer to the first, so lower layers are drawn over higher
    // ones, and the selected layer over them all.
    for (int n = static_cast<int>(m_layout.size()) - 1; n >= 0; --n)
        if (m_layout[static_cast<size_t>(n)].placed && n != m_selected)
            box(n, 0);
    if (m_selected >= 0)
        box(m_selected, 1);
    return boxes;
}

TPt<int> CPlotSpreadModel::LayoutPoint(int px, int py) const
{
    if (m_factor <= 0)
        return {};
    // The result still includes the margins. Contains adds them to the entry for that reason, and
    // a difference of two such points cancels them.
    return TPt<int>(SpreadRound(px / m_factor), SpreadRound(py / m_factor));
}

bool CPlotSpreadModel::Contains(const tagSPREADENTRY& e, const TPt<int>& p) const
{
    const int left = e.x + m_marginX, bottom = e.y + m_marginY;
    // The comparisons are strict, so a point on the border misses and a rectangle of zero width or
    // height cannot be picked.
    return p.x > left && p.x < left + e.width && p.y < bottom && p.y > bottom - e.height;
}

int CPlotSpreadModel::PickLayer(int px, int py)
{
    const int count = static_cast<int>(m_layout.size());
    if (count == 0)
        return -1;
    const TPt<int> p = LayoutPoint(px, py);
    // The search starts after the last pick and reaches that layer last, so repeated picks at one
    // spot step through overlapping layers. With three layers and last pick 1 the order is 2, 0,
    // 1.
    for (int k = 1; k <= count; ++k) {
        const int n = ((m_lastPicked + k) % count + count) % count;
        const tagSPREADENTRY& e = m_layout[static_cast<size_t>(n)];
        if (e.placed && Contains(e, p)) {
            m_lastPicked = n;
            return n;
        }
    }
    return -1;
}

void CPlotSpreadModel::DropAt(int x, int y)
{
    // A layer must be selected, since m_selected is used as an index unchecked.
    tagSPREADENTRY& e = m_layout[static_cast<size_t>(m_selected)];
    e.x = x;
    e.y = y;
    m_selected = -1;
}

void CPlotSpreadModel::Button(bool press, int px, int py, uint64_t ms, uint64_t clickInterval)
{
    // The press time is noted even for the press that selects, because its release is judged
    // against it. After a press at 1000 ms with an interval of 500, a release at 1300 is ignored,
    // while one at 1700 on another pixel drops the layer.
    if (press)
        m_pressMs = ms;
    if (m_selected < 0) {
        if (!press)
            return;
        const int n = PickLayer(px, py);
        if (n >= 0) {
            m_selected = n;
            m_dragStart = TPt<int>(px, py);
        }
        return;
    }
    // A quick click-and-release selects without moving.
    if (!press && (ms - m_pressMs < clickInterval || TPt<int>(px, py) == m_dragStart))
        return;
    const TPt<int> start = LayoutPoint(m_dragStart.x, m_dragStart.y), now = LayoutPoint(px, py);
    const tagSPREADENTRY& e = m_layout[static_cast<size_t>(m_selected)];
    DropAt(e.x + now.x - start.x, e.y + now.y - start.y);
}

void CPlotSpreadModel::MoveTyped(int x, int y, const TPt<int>& displayOffset)
{
    if (m_selected < 0)
        return;
    // Typed y is taken as growing upwards, so it is subtracted from the media height to give a
    // layout y.
    DropAt(x + displayOffset.x, m_settings.MediaHeight - y - displayOffset.y);
}

void CPlotSpreadModel::SelectNextLayer(bool forward)
{
    if (m_selected < 0)
        return;
    const int count = static_cast<int>(m_layout.size());
    // The last step returns to the selected layer itself, so the selection stays put when no other
    // layer is placed. The drag start is not changed, so a later drop still measures from the
    // pixel of the first pick.
    for (int k = 1; k <= count; ++k) {
        const int n = ((m_selected + (forward ? k : -k)) % count + count) % count;
        if (m_layout[static_cast<size_t>(n)].placed) {
            m_selected = n;
            return;
        }
    }
}

void CPlotSpreadModel::SnapLayer(int px, int py)
{
    if (m_selected < 0) {
        // The old press time is passed back in, so selecting by key leaves it unchanged.
        Button(true, px, py, m_pressMs, 0);
        return;
    }
    const int picked = PickLayer(px, py);
    if (picked < 0)
        return;
    const tagSPREADENTRY& s = m_layout[static_cast<size_t>(m_selected)];
    const tagSPREADENTRY& p = m_layout[static_cast<size_t>(picked)];
    // The difference of the two design offsets is added to the picked layer's place. With p.x
    // 1000, s.rx 300 and p.rx 100 the new x is 1200. If the pick is the selected layer itself, it
    // stays in place and is only deselected.
    DropAt(p.x + s.rx - p.rx, p.y - s.ry + p.ry);
}

void CPlotSpreadModel::KeepLayout()
{
    // One record is kept per layer, matched by index, and layers without a place are marked
    // unused. Positions are stored in inches, together with the design offset that LayoutLayers
    // needs to find the reference corner again.
    m_settings.Spreads.resize(m_layout.size());
    for (size_t n = 0; n < m_layout.size(); ++n) {
        const tagSPREADENTRY& e = m_layout[n];
        tagPLOTSPREAD& s = m_settings.Spreads[n];
        s.Used = e.placed ? 1 : 0;
        s.x1 = e.x / kSpreadDbPerInch;
        s.y1 = e.y / kSpreadDbPerInch;
        s.x2 = e.rx / kSpreadDbPerInch;
        s.y2 = e.ry / kSpreadDbPerInch;
    }
}
