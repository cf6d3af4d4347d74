/*
 * Moves the design so that a picked point becomes zero, and fills a rectangle with evenly spaced
 * items. The array spacing travels through the design environment: CAddArrayDialog stores it there
 * in database units on Accept, and PlaceArray reads it later. CountArray sizes the grid, and
 * PlaceArray checks the limit before it opens its undo frame.
 */
#include "commands/edit/OriginArray.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/PartLinks.h"

bool OriginLockedByExternalNets(CLayerTable& design)
{
    CLayer* ext = design.FindLayerByType(LT_EXTERNAL_NET);
    return ext && !ext->IsEmpty(true);
}

bool ChangeDesignOrigin(CLayerTable& design, const TPt<int>& p)
{
    const int before = GetUndoCount();
    SetBusy(true, false);
    // The design moves by the opposite of p: picking (300, -200) shifts it by (-300, 200), which
    // brings that point to (0, 0).
    ChangeOrigin(&design, TPt<int>(-p.x, -p.y), true);
    SetPromptText("calculating database extents...");
    design.RefreshAllLayers(true);
    SetBusy(false, false);
    GetDesignEnv().Modified = 1;
    // A changed undo count shows that the move took place. With undo off the count says nothing,
    // so the move is taken as done.
    return GetUndoCount() != before || !GetDesignEnv().Undo;
}

void CAddArrayDialog::Open()
{
    xText = FormatCoord(GetDesignEnv().ArraySpacing[0]);
    yText = FormatCoord(GetDesignEnv().ArraySpacing[1]);
}

void CAddArrayDialog::FieldLeft(int field)
{
    NormalizeLengthEdit(field == 0 ? xText : yText, kEditKillFocus, kDesignDecimals);
}

bool CAddArrayDialog::Accept()
{
    const bool metric = GetDesignEnv().ViewMetric != 0;
    double x = 0.0, y = 0.0;
    // Text that doesn't parse counts as 0 and is refused below. Both values are checked before
    // either is stored, so a bad Y keeps the old X spacing too.
    const int sx = ParseNumber(xText, x) ? UserToDbUnits(x, metric) : 0;
    const int sy = ParseNumber(yText, y) ? UserToDbUnits(y, metric) : 0;
    if (sx <= 0 || sy <= 0) {
        ReportError("Pattern spacing can't be zero!", -3);
        return false;
    }
    GetDesignEnv().ArraySpacing[0] = sx;
    GetDesignEnv().ArraySpacing[1] = sy;
    return true;
}

tagARRAYCOUNT CountArray(const TPt<int>& a, const TPt<int>& b, int sx, int sy)
{
    tagARRAYCOUNT c;
    // Keeps a zero spacing out of the divisions; the zero counts make PlaceArray add nothing.
    if (sx <= 0 || sy <= 0)
        return c;
    // Widened first, since two int coordinates can lie further apart than an int can hold.
    const int64_t w = std::abs(int64_t{a.x} - b.x), h = std::abs(int64_t{a.y} - b.y);
    // Whole steps plus the starting item: a width of 1000 at spacing 300 gives 3 + 1 = 4 columns,
    // at 0, 300, 600 and 900.
    c.columns = w / sx + 1;
    c.rows = h / sy + 1;
    return c;
}

std::string ArrayCountText(const tagARRAYCOUNT& count)
{
    char text[96];
    std::snprintf(text, sizeof text, "%" PRId64 " X %" PRId64 " (%" PRId64 ")", count.columns, count.rows,
                  count.Total());
    return text;
}

int64_t PlaceArray(CLayer& layer, const TPt<int>& a, const TPt<int>& b)
{
    const tagDESIGNENV& env = GetDesignEnv();
    const int sx = env.ArraySpacing[0], sy = env.ArraySpacing[1];
    const tagARRAYCOUNT count = CountArray(a, b, sx, sy);
    if (count.Total() <= 0)
        return 0;
    if (count.Total() > kMaxArrayItems) {
        const std::string text = "An array of " + ArrayCountText(count) + " items is more than 1,000,000: not added.";
        AddLogLine(text, LOG_WARNING);
        if (!env.MacroRunning)
            ReportError(text, -3);
        return 0;
    }
    // The grid starts at the smaller x and y, in whichever order the corners were picked. The last
    // position doesn't pass the far corner, so the casts to int below lose nothing.
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const bool nc = layer.IsNCLayer();
    int64_t added = 0;
    bool broken = false;
    SetPromptText("working...");
    SetBusy(true, false);
    {
        CUndoFrameScope frame("Add Array");
        bool stop = false;
        for (int64_t r = 0; r < count.rows && !stop; ++r)
            for (int64_t c = 0; c < count.columns && !stop; ++c) {
                const TPt<int> p(static_cast<int>(x0 + c * sx), static_cast<int>(y0 + r * sy));
                const bool ok = nc ? layer.AddDrill(p, env.CurrentTool, -1, 0, 0, 0, true)
                                   : layer.AddFlash(p, env.CurrentDcode, 0, 0, 0, true);
                if (!ok) {
                    // Ends both loops; the items added before stay and are counted in the result.
                    stop = true;
                    break;
                }
                ++added;
                if (CheckUserBreak(true, false)) {
                    if (broken && ConfirmAbort(false))
                        stop = true;
                    broken = true;
                }
            }
    }
    SetBusy(false, false);
    GetDesignEnv().Modified |= added > 0;
    return added;
}
