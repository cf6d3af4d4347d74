/*
 * Lays out images in a grid on a film box, fills the space around them with vent flashes, and
 * keeps the layers' virtual panel numbers in step with the environment's panels. FitToFilmBox
 * derives pitch and counts, BuildImageRects turns them into rectangles and an optional centring
 * origin, and VentPanel takes both to place flashes that clear the images. Coordinates are worked
 * out in 64 bits and mostly clamped on the way back to int.
 */
#include "panel/PanelGrid.h"

#include <algorithm>
#include <string>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "core/Log.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "model/UndoRecorder.h"
#include "panel/VirtualPanels.h"

namespace {

constexpr std::uint32_t kMergeDataFlag = 0x100;

// The text is always logged, but the user sees it only when no macro is running.
void GridWarning(const std::string& text)
{
    LogMessage(LOG_WARNING, text);
    if (!GetDesignEnv().MacroRunning)
        ReportError(text, -3);
}

int ClampInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// The last image needs no gap after it, so one spacing is added back before dividing by the pitch.
// With images 100 wide, spacing 10, film 500 and margins of 20, the pitch is 110 and (500 - 40 +
// 10) / 110 gives 4 columns, which take 430 of the 460 available. A pitch of zero leaves the old
// count as it was.
void FitToFilmBox(tagPANEL& p, const TRct<int>& data, int filmWidth, int filmHeight)
{
    p.ImageOffsetX = ClampInt(1LL * data.x2 - data.x1 + p.ImageSpacingX);
    p.ImageOffsetY = ClampInt(1LL * data.y2 - data.y1 + p.ImageSpacingY);
    if (p.ImageOffsetY != 0)
        p.Rows = ClampInt((1LL * filmHeight - 2LL * p.FilmBoxSpacingY + p.ImageSpacingY) / p.ImageOffsetY);
    if (p.ImageOffsetX != 0)
        p.Columns = ClampInt((1LL * filmWidth - 2LL * p.FilmBoxSpacingX + p.ImageSpacingX) / p.ImageOffsetX);
}

bool BuildImageRects(const tagPANEL& p, const TRct<int>& data, int filmWidth, int filmHeight,
                     std::vector<TRct<int>>& images, TPt<int>& origin)
{
    images.clear();
    const long long count = 1LL * p.Rows * p.Columns;
    // Each count is tested by itself, because two negative numbers would give a positive product.
    if (p.Rows <= 0 || p.Columns <= 0) {
        GridWarning("Number of images evaluates to zero. Panel Parameters invalid.");
        return false;
    }
    if (count > kMaxPanelImages) {
        GridWarning(std::to_string(count) + " images are more than the " + std::to_string(kMaxPanelImages) +
                    " a panel can hold. Panel Parameters invalid.");
        return false;
    }
    const long long widen = (p.Options & 0x2) ? p.VentToImage : 0;
    images.reserve(static_cast<std::size_t>(count));
    // Rows are the outer loop, so the front entry is the first image and the back entry the one
    // diagonally opposite. The centring below depends on that order.
    for (int i = 0; i < p.Rows; ++i)
        for (int j = 0; j < p.Columns; ++j) {
            const long long dx = 1LL * j * p.ImageOffsetX, dy = 1LL * i * p.ImageOffsetY;
            images.emplace_back(ClampInt(data.x1 + dx - widen), ClampInt(data.y1 + dy - widen),
                                ClampInt(data.x2 + dx + widen), ClampInt(data.y2 + dy + widen));
        }
    // Centres the whole grid; without this option the caller's origin is left alone. With film
    // 500, first x1 at 20 and last x2 at 450, the origin is (500 + 20 - 450) / 2 - 20 = 15, which
    // puts the grid at 35 to 465 with 35 free on each side.
    if (p.Options & 0x1) {
        const TRct<int>& first = images.front();
        const TRct<int>& last = images.back();
        origin.x = ClampInt((1LL * filmWidth + first.x1 - last.x2) / 2 - first.x1);
        origin.y = ClampInt((1LL * filmHeight + first.y1 - last.y2) / 2 - first.y1);
    }
    return true;
}

// Tests a flash by its centre and half sizes. The comparisons are strict, so touching is allowed:
// for an image starting at x 100 and hx 5, a centre at 95 is outside and one at 96 overlaps.
bool IsOutsideImages(const std::vector<TRct<int>>& images, int x, int y, int hx, int hy)
{
    for (const TRct<int>& r : images)
        if (1LL * r.x1 - hx < x && x < 1LL * r.x2 + hx && 1LL * r.y1 - hy < y && y < 1LL * r.y2 + hy)
            return false;
    return true;
}

// Returns the number of flashes added, or -1 when a parameter is refused before anything is
// placed.
long long VentPanel(CLayerTable& design, const tagPANEL& p, const std::vector<TRct<int>>& images, bool virtualPanel,
                    TPt<int> origin, int filmWidth, int filmHeight)
{
    // A pitch of 0 or less would never reach the far side of the film box.
    if (p.VentSpacingX <= 0 || p.VentSpacingY <= 0) {
        GridWarning("Vent spacing not valid.\nSpacing of zero in either axis will result in an infinite number of "
                    "flashes.");
        return -1;
    }
    CLayer* layer = p.VentLayer >= 0 && p.VentLayer < design.GetCount() ? design.GetLayer(p.VentLayer) : nullptr;
    if (!layer) {
        GridWarning("Vent layer specified is not valid.\nPlease choose another.");
        return -1;
    }
    const CApertureList* apertures = design.GetApertureList();
    const CAperture* ap = apertures && apertures->IsDefined(p.VentDcode) ? apertures->GetAperture(p.VentDcode) : nullptr;
    if (!ap) {
        GridWarning("Vent dcode specified is not valid.\nPlease choose another.");
        return -1;
    }
    const int hx = ap->GetWidth() / 2, hy = ap->GetHeight() / 2;
    // Film positions become design coordinates by subtracting the origin. The first flash sits
    // half its size inside the film edge.
    const long long x0 = 1LL * hx - origin.x, y0 = 1LL * hy - origin.y;
    const long long xEnd = 1LL * filmWidth - origin.x - hx, yEnd = 1LL * filmHeight - origin.y - hy;
    // Rounds up to match the loops below, which place one position before testing the end. With
    // film 100, hx 5, origin 0 and spacing 20, x runs from 5 to an end of 95, giving 5 columns: 5,
    // 25, 45, 65 and 85.
    const long long columns = std::max<long long>(1, (xEnd - x0 + p.VentSpacingX - 1) / p.VentSpacingX);
    const long long rows = std::max<long long>(1, (yEnd - y0 + p.VentSpacingY - 1) / p.VentSpacingY);
    // Dividing the limit avoids multiplying two large counts; rows is at least 1 here.
    if (columns > kMaxVentFlashes / rows) {
        GridWarning("The vent pattern would place more than " + std::to_string(kMaxVentFlashes) +
                    " flashes. Vent spacing not valid.");
        return -1;
    }
    long long added = 0;
    // All flashes share one undo step. A failed flash leaves both loops but still reaches the end
    // of the frame, so those already placed can be undone together.
    UndoRecorder().BeginUndoFrame();
    bool failed = false;
    for (long long y = y0; !failed;) {
        for (long long x = x0;;) {
            if (IsOutsideImages(images, static_cast<int>(x), static_cast<int>(y), hx, hy)) {
                if (!layer->AddFlash(TPt<int>(static_cast<int>(x), static_cast<int>(y)), p.VentDcode,
                                     virtualPanel ? kMergeDataFlag : 0u, 0, 0, true)) {
                    failed = true;
                    break;
                }
                ++added;
            }
            x += p.VentSpacingX;
            if (x >= xEnd)
                break;
        }
        y += p.VentSpacingY;
        if (y >= yEnd)
            break;
    }
    UndoRecorder().EndUndoFrame("Vent Panel");
    return added;
}

// Works in two passes: first every layer but the work layer loses its old number, then the members
// of each panel's layer set get the new one. If a layer belongs to several sets, the highest panel
// number wins.
void UpdateVirtualPanelLayers(CLayerTable& design)
{
    tagDESIGNENV& env = GetDesignEnv();
    const int count = std::clamp(env.PanelCount, 0, kMaxVirtualPanelNumber);
    bool moved = false;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!layer || layer == design.GetWorkLayer() || layer->Virtual == 0)
            continue;
        layer->modified = 1;
        if (layer->Virtual >= 1 && layer->Virtual <= count) {
            const tagPANEL& p = env.Panels[static_cast<std::size_t>(layer->Virtual)];
            // Shifts the items back by the saved offset, so (300, 0) moves them by (-300, 0). The
            // undo frame is opened at the first real move only, so a run without moves records no
            // frame.
            if (p.SavedOffsetX != 0 || p.SavedOffsetY != 0) {
                if (!moved)
                    UndoRecorder().BeginUndoFrame();
                moved = true;
                layer->OffsetItems(TPt<int>(ClampInt(-1LL * p.SavedOffsetX), ClampInt(-1LL * p.SavedOffsetY)));
            }
        }
        // Also clears numbers above the current panel count, whose items are not moved.
        layer->Virtual = 0;
    }
    const CLayerSetList* sets = design.GetLayerSets();
    for (int j = 1; j <= count; ++j) {
        const tagPANEL& p = env.Panels[static_cast<std::size_t>(j)];
        const CLayerSet* set = sets ? sets->GetAt(p.LayerSet) : nullptr;
        if (!set || set->kind != LSK_PANEL) {
            LogAssume("Panel", __LINE__);
            continue;
        }
        for (int member : set->Members())
            if (CLayer* layer = design.GetLayer(member); layer && layer != design.GetWorkLayer()) {
                layer->modified = 1;
                layer->Virtual = j;
            }
    }
    if (moved)
        UndoRecorder().EndUndoFrame("Update Virtual Panel Layers");
}
