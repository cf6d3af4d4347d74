/*
 * Copies the items of several layers onto one target layer, each source layer moved into its own
 * cell of a grid. SpreadVisibleLayers and SpreadChosenLayers give each layer a position and hand
 * the order to SpreadLayers. That measures the data, fits the grid, lays out the cells, shows
 * them, asks if needed and copies. These steps share one run record and must keep this order,
 * because each uses what the one before stored. The grid settings live in the design environment,
 * and the dialog model edits them as text.
 */
#include "io/export/LayerSpread.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/Units.h"
#include "core/Port.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

namespace {

// Cells are held for at most this many grid positions.
constexpr int64_t kMaxSpreadCells = 1 << 20;

bool SpreadHasItems(CLayer* layer) { return layer && !layer->IsEmpty(true); }

// Rounds up for a that is not negative: 7 items in rows of 3 need 3 rows. A divisor of zero or
// less gives 0, which the callers treat as no fit.
int64_t CeilDiv(int64_t a, int64_t b) { return b > 0 ? (a + b - 1) / b : 0; }

}  // namespace

// Finds one box around all layers taking part. Using the same box for each of them gives equal
// cells and keeps every layer's offset within its cell.
void GetSpreadDataExtents(CLayerTable& design, tagSPREADRUN& run)
{
    SetPromptText("calculating data extents...");
    bool any = false;
    for (int n = 0; n < design.GetCount() && n < static_cast<int>(run.order.size()); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (run.order[static_cast<size_t>(n)] == kSpreadNoPosition || !SpreadHasItems(layer))
            continue;
        const TRct<int> r = layer->GetExtents(true);
        if (r.IsEmpty())
            continue;
        // The first box is taken as it is. Joining it to a zero box would pull the origin into the
        // extents.
        if (!any)
            run.extents = r;
        else
            run.extents = TRct<int>(std::min(run.extents.x1, r.x1), std::min(run.extents.y1, r.y1),
                                    std::max(run.extents.x2, r.x2), std::max(run.extents.y2, r.y2));
        any = true;
    }
    if (!any)
        run.extents = TRct<int>(0, 0, 0, 0);
}

bool FitSpreadGrid(tagSPREADRUN& run, tagLYRSPREAD& s, int filmWidth, int filmHeight)
{
    run.stepX = s.TabX;
    run.stepY = s.TabY;
    // Without auto mode the typed steps, rows and columns stand, and the film size is not checked
    // here.
    if (!(s.Options & kSpreadAutoMode))
        return true;
    // Edge to edge: the step adds the data size to the typed gap; the typed gap stays stored.
    const int64_t stepX = static_cast<int64_t>(s.TabX) + (static_cast<int64_t>(run.extents.x2) - run.extents.x1);
    const int64_t stepY = static_cast<int64_t>(s.TabY) + (static_cast<int64_t>(run.extents.y2) - run.extents.y1);
    // Only the stored steps are limited to int. The fit tests below go on with the 64-bit values,
    // so large sizes do not overflow.
    run.stepX = static_cast<int>(std::clamp<int64_t>(stepX, INT_MIN, INT_MAX));
    run.stepY = static_cast<int>(std::clamp<int64_t>(stepY, INT_MIN, INT_MAX));
    const int64_t n = run.count;
    // The loops correct rounding in the floating-point root. Then a is rounded up to give a
    // near-square grid: for 7 layers the root is 2, so a = 3 and b = 3.
    int64_t a = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
    while (a * a > n)
        --a;
    while ((a + 1) * (a + 1) <= n)
        ++a;
    if (a * a != n)
        ++a;
    const int64_t b = CeilDiv(n, std::max<int64_t>(a, 1));
    // Drops columns until the width fits, then finds the rows these need. For 7 layers on a film
    // two columns wide, c = 2 and d = 4. If the height takes 4 rows, the result is 2 columns by 4
    // rows.
    int64_t c = a;
    while (c > 0 && c * stepX > filmWidth)
        --c;
    if (c > 0) {
        int64_t d = CeilDiv(n, c);
        while (d > 0 && d * stepY > filmHeight)
            --d;
        if (d > 0) {
            // Fewer rows may need more columns again, so both sizes are tested once more. If only
            // 3 rows fit in that example, x becomes 3, which is too wide, and the fit fails.
            const int64_t x = CeilDiv(n, d);
            if (x * stepX <= filmWidth && d * stepY <= filmHeight) {
                s.Columns = static_cast<int>(x);
                s.Rows = static_cast<int>(d);
                return true;
            }
        }
    }
    // The near-square grid is stored even though it does not fit, so that the caller can still go
    // on with it.
    s.Columns = static_cast<int>(a);
    s.Rows = static_cast<int>(b);
    return false;
}

bool LayoutSpreadCells(tagSPREADRUN& run, const tagLYRSPREAD& s, int filmWidth, int filmHeight, int originX,
                       int originY)
{
    run.cells.clear();
    // The product is formed in 64 bits so that large typed values cannot overflow before the limit
    // is tested.
    const int64_t total = static_cast<int64_t>(s.Rows) * s.Columns;
    if (s.Rows <= 0 || s.Columns <= 0 || total > kMaxSpreadCells) {
        ReportError("Memory allocation failure.", -3);
        return false;
    }
    const int count = static_cast<int>(std::min<int64_t>(run.count, total));
    const TRct<int>& e = run.extents;
    int64_t mx = e.x1, my = e.y1;
    std::vector<std::array<int64_t, 4>> cells;
    cells.reserve(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n) {
        int64_t column, row;
        // Row-major fills along a row first: position 4 with 3 columns lands in column 1, row 1.
        // Otherwise columns fill first, and position 4 with 2 rows lands in column 2, row 0.
        if (s.Options & kSpreadRowMajor) {
            column = n % s.Columns;
            row = n / s.Columns;
        } else {
            row = n % s.Rows;
            column = n / s.Rows;
        }
        const int64_t dx = column * run.stepX, dy = row * run.stepY;
        cells.push_back({e.x1 + dx, e.y1 + dy, e.x2 + dx, e.y2 + dy});
        mx = std::max(mx, cells.back()[2]);
        my = std::max(my, cells.back()[3]);
    }
    // The shift depends on the farthest edge of all cells, hence the second pass. With data from 0
    // to 100, a step of 120 and two columns, the edge is 220. A film 1000 wide then gives 390,
    // before the design offset is taken off.
    const int64_t shiftX = (filmWidth - mx) / 2 - originX, shiftY = (filmHeight - my) / 2 - originY;
    for (const auto& c : cells) {
        auto fit = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
        run.cells.emplace_back(fit(c[0] + shiftX), fit(c[1] + shiftY), fit(c[2] + shiftX), fit(c[3] + shiftY));
    }
    return true;
}

namespace {

void CopyLayersToCells(CLayerTable& design, const tagSPREADRUN& run, int target)
{
    SetPromptText("spreading...");
    CLayer* to = design.GetLayer(target);
    if (!to)
        return;
    // The items to copy are taken first: the target may be among the spread layers.
    struct Pending {
        std::unique_ptr<CDbItem> item;
    };
    std::vector<Pending> pending;
    for (int n = 0; n < design.GetCount() && n < static_cast<int>(run.order.size()); ++n) {
        const int position = run.order[static_cast<size_t>(n)];
        CLayer* layer = design.GetLayer(n);
        // A position doubles as an index into the cells, so one past the grid is skipped.
        if (position == kSpreadNoPosition || position >= static_cast<int>(run.cells.size()) || !SpreadHasItems(layer) ||
            !layer->HasStorage())
            continue;
        const TRct<int>& cell = run.cells[static_cast<size_t>(position)];
        // All items of a layer move by the same distance, from the corner of the common box to the
        // corner of the cell.
        const TPt<int> shift(cell.x1 - run.extents.x1, cell.y1 - run.extents.y1);
        for (int64_t k = 0; k < layer->GetSlotCount(); ++k) {
            CDbItem* item = LiveLayerItem(*layer, k);
            if (!item)
                continue;
            std::unique_ptr<CDbItem> copy(item->Clone());
            copy->Offset(shift);
            // The copy starts without the source's layer number and user data.
            copy->SetLayerNumber(-1);
            copy->SetUserData(0);
            pending.push_back({std::move(copy)});
        }
    }
    // One frame encloses all additions, so the spread is recorded as a single "Layer Spread"
    // entry.
    UndoRecorder().BeginUndoFrame();
    // Only plain pointers are passed on. The pending list goes on owning the copies and destroys
    // them when the function returns.
    for (Pending& p : pending)
        to->AddItem(p.item.get(), SLOT_INDEXED, true, false);
    UndoRecorder().EndUndoFrame("Layer Spread");
}

}  // namespace

ISpreadPreview::~ISpreadPreview() = default;

namespace {

// Stands in when no preview is installed and ignores the cells, so a spread can run without a
// view.
class CNoSpreadPreview final : public ISpreadPreview {
public:
    void ShowSpreadCells(const std::vector<TRct<int>>&) override {}
};

// Initialised at compile time, so it is ready before any dynamic initialiser runs.
constinit TPort<ISpreadPreview, CNoSpreadPreview> spreadPreviewPort;

}  // namespace

void SetSpreadPreview(ISpreadPreview* preview) { spreadPreviewPort.Install(preview); }

bool SpreadLayers(CLayerTable& design, std::vector<int> order, bool inMacro)
{
    tagSPREADRUN run;
    // Makes the order match the design: missing entries become "no position" and surplus ones are
    // dropped.
    order.resize(static_cast<size_t>(design.GetCount()), kSpreadNoPosition);
    run.order = std::move(order);
    for (int p : run.order)
        run.count += p != kSpreadNoPosition ? 1 : 0;
    if (run.count == 0)
        return false;
    tagDESIGNENV& env = GetDesignEnv();
    // A reference into the environment, so rows and columns chosen by FitSpreadGrid stay there
    // after the run.
    tagLYRSPREAD& s = env.LayerSpread;
    SetPrompt("Layer Spread", "working...");
    bool copied = false;
    // Every exit from here on goes through this. It makes the target visible, even after a
    // refusal, clears the prompt and reports whether the copy step was reached.
    auto finish = [&] {
        if (CLayer* target = design.GetLayer(s.Layer))
            target->Visibility = 1;
        SetPrompt(nullptr, nullptr);
        return copied;
    };
    if (!design.IsValidLayer(s.Layer, false)) {
        ReportError("Layer Spread: the target layer is not a layer of the design.", -3);
        return finish();
    }
    GetSpreadDataExtents(design, run);
    const bool fits = FitSpreadGrid(run, s, env.FilmBox.Width, env.FilmBox.Height);
    // A macro is not asked and goes on with a grid larger than the film.
    if (!fits && !inMacro &&
        ShowMessage(MsgYesNo | MsgIconWarning, "Warning", "Film box too small!\nContinue?") != IdYes)
        return finish();
    // Tested only after the fit, since auto mode fills in both values itself.
    if (s.Rows <= 0 || s.Columns <= 0) {
        ReportError("Layer Spread: rows and columns must be 1 or more.", -3);
        return finish();
    }
    const int64_t cells = static_cast<int64_t>(s.Rows) * s.Columns;
    if (cells < run.count) {
        if (!inMacro) {
            ShowMessage(MsgOk | MsgIconWarning, "Warning", "Must specify enough rows and/or columns for layer spread.");
            return finish();
        }
        // A macro drops the layers that have no cell: six layers in a 2 by 2 grid lose positions 4
        // and 5, and the count becomes 4.
        for (int& p : run.order)
            if (p != kSpreadNoPosition && p >= cells)
                p = kSpreadNoPosition;
        run.count = static_cast<int>(cells);
    }
    if (LayoutSpreadCells(run, s, env.FilmBox.Width, env.FilmBox.Height, env.DesignOffset[0], env.DesignOffset[1])) {
        // The cells are shown before the question, so the user judges the layout before anything
        // is copied.
        spreadPreviewPort.Get().ShowSpreadCells(run.cells);
        SetPromptText("waiting...");
        if (inMacro || ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", "Continue?") == IdYes) {
            CopyLayersToCells(design, run, s.Layer);
            copied = true;
        }
    }
    return finish();
}

bool SpreadVisibleLayers(CLayerTable& design)
{
    std::vector<int> order(static_cast<size_t>(design.GetCount()), kSpreadNoPosition);
    int position = 0;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        // The position advances only for layers that are taken, so hidden or empty ones leave no
        // gap in the grid.
        if (layer && layer->Visibility != 0 && SpreadHasItems(layer))
            order[static_cast<size_t>(n)] = position++;
    }
    return SpreadLayers(design, std::move(order), true);
}

bool SpreadChosenLayers(CLayerTable& design, const std::vector<std::string>& texts, bool inMacro)
{
    std::vector<int> order(static_cast<size_t>(design.GetCount()), kSpreadNoPosition);
    int position = 0;
    for (const std::string& text : texts) {
        int number = 0;
        // Reads the leading number and stops at the first other character, so "3 Top" gives 3.
        // Text without a number in front, or with one outside the design, is passed over.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        (void)end;
        if (ec != std::errc() || number < 1 || number > design.GetCount())
            continue;
        // Cells follow the order of the texts, not of the layers. A chosen layer without items
        // still takes a position, and its cell stays blank.
        order[static_cast<size_t>(number - 1)] = position++;
    }
    return SpreadLayers(design, std::move(order), inMacro);
}

std::vector<std::string> SpreadChooserTexts(CLayerTable& design)
{
    std::vector<std::string> texts;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        // The number must come first, because SpreadChosenLayers reads it back from there.
        if (SpreadHasItems(layer))
            texts.push_back(std::to_string(n + 1) + " " + layer->GetName());
    }
    return texts;
}

CLayerSpreadDialogModel::CLayerSpreadDialogModel(CLayerTable& design, tagLYRSPREAD& settings)
    : m_design(design), m_settings(settings)
{
    autoMode = (settings.Options & kSpreadAutoMode) != 0;
    spacingX = FormatCoord(settings.TabX);
    spacingY = FormatCoord(settings.TabY);
    // A stored target that is no longer valid is replaced by the active layer. The text shows
    // layers from 1, the settings count from 0.
    const int target = design.IsValidLayer(settings.Layer, false) ? settings.Layer : GetDesignEnv().ActiveLayer;
    targetLayer = std::to_string(target + 1);
    columns = std::to_string(settings.Columns);
    rows = std::to_string(settings.Rows);
}

const char* CLayerSpreadDialogModel::SpacingTitle() const
{
    // In auto mode the typed value is the gap between cells. Otherwise it is the whole step from
    // one cell to the next.
    return autoMode ? "Edge to Edge Spacing" : "Point to Point Spacing";
}

void CLayerSpreadDialogModel::LeaveSpacing(std::string& text) const
{
    NormalizeLengthEdit(text, kEditKillFocus, kDesignDecimals);
}

void CLayerSpreadDialogModel::LeaveTargetLayer()
{
    const int count = m_design.GetCount();
    const long typed = std::strtol(targetLayer.c_str(), nullptr, 10);
    if (typed >= 1 && typed <= count && m_design.IsValidLayer(static_cast<int>(typed - 1), false))
        return;
    // The next valid number upwards, counting round past the last layer.
    int n = typed >= 1 && typed <= count ? static_cast<int>(typed - 1) : 0;
    // Goes round once at most. With no layers the body never runs, so there is no division by
    // zero, and with no valid layer the text stays.
    for (int k = 0; k < count; ++k, n = (n + 1) % count)
        if (m_design.IsValidLayer(n, false)) {
            targetLayer = std::to_string(n + 1);
            return;
        }
}

void CLayerSpreadDialogModel::Apply()
{
    m_settings.Options = (autoMode ? kSpreadAutoMode : 0u) | (rowMajor ? kSpreadRowMajor : 0u);
    // Text without a number gives 0, which SpreadLayers later rejects for rows and columns.
    m_settings.Columns =
        static_cast<int>(std::clamp<long>(std::strtol(columns.c_str(), nullptr, 10), INT_MIN, INT_MAX));
    m_settings.Rows = static_cast<int>(std::clamp<long>(std::strtol(rows.c_str(), nullptr, 10), INT_MIN, INT_MAX));
    // Limited before the 1 is taken off, so that nothing can underflow. "0" or text without a
    // number gives -1.
    m_settings.Layer =
        static_cast<int>(std::clamp<long>(std::strtol(targetLayer.c_str(), nullptr, 10), 0, INT_MAX)) - 1;
    // The spacing is read in the units of the current view, so this setting decides what a typed
    // "1.5" means.
    const bool metric = GetDesignEnv().ViewMetric != 0;
    m_settings.TabX = UserToDbUnits(std::strtod(spacingX.c_str(), nullptr), metric);
    m_settings.TabY = UserToDbUnits(std::strtod(spacingY.c_str(), nullptr), metric);
}
