/*
 * Turns a closed border into fill on the destination layer, either as raster polygons or as vector
 * lines, hatching or dots. BuildPolygon makes the area from the border, can cut clearances around
 * the active layer's items out of it, and passes it to AddRaster or GenerateVector. GenerateVector
 * runs CheckDcodes first, because the fill methods after it use the apertures without testing
 * them. Where asked, it then compares the new items with the area; the differences gather in the
 * object and reach the analysis results when it is destroyed. RasterToPolyline borrows AddOutlines
 * to replace a single polygon by its outline.
 */
#include "fab/PolygonFill.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>
#include <string>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListItems.h"
#include "fab/PolyListLayers.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPEdge.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"

namespace {

// Lower limit for the piece size in AddRaster; a smaller, zero or negative setting is raised to
// it.
constexpr int kMinimumRasterSize = 100;

int FillRoundAway(double v)
{
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    return static_cast<int>(std::clamp(r, double(INT_MIN), double(INT_MAX)));
}

// The layer's own table is asked first, then the current table, then the design. The result can
// still be null, so callers test it or go through UsableAperture.
const CApertureList* FillAperturesOf(const CLayer* layer)
{
    const CLayerTable* table = layer ? layer->GetOwner() : nullptr;
    if (const CApertureList* list = table ? table->GetApertureList() : nullptr)
        return list;
    if (CLayerTable* current = GetLayerTable())
        if (const CApertureList* list = current->GetApertureList())
            return list;
    return GetDesignApertureList();
}

// A defined user D-code whose aperture has both sizes.
const CAperture* UsableAperture(const CApertureList* list, int dcode)
{
    if (!list || !list->IsDefined(dcode))
        return nullptr;
    const CAperture* ap = list->GetAt(dcode);
    return ap && ap->GetWidth() > 0 && ap->GetHeight() > 0 ? ap : nullptr;
}

// Takes ownership of the raw list that calls such as Size, Merge, Subtract and XOR return, so it
// is freed on every path.
template <class T>
std::unique_ptr<T> OwnList(T* p)
{
    return std::unique_ptr<T>(p);
}

// Folds an empty list into null, which leaves callers a single test for "nothing left".
std::unique_ptr<CZandroPolyList> NonEmptyList(std::unique_ptr<CZandroPolyList> list)
{
    return list && !list->IsEmpty() ? std::move(list) : nullptr;
}

// Collects what a run has added: given the slot count from before the run, it walks the slots from
// there to the end and skips those without a live item.
std::vector<CDbItem*> LiveItemsFrom(CLayer& layer, long long first)
{
    std::vector<CDbItem*> items;
    for (int64_t i = std::max<long long>(first, 0); i < layer.GetSlotCount(); ++i) {
        CItemSlot* s = layer.GetSlot(i);
        if (s && s->HasLiveItem())
            items.push_back(s->item);
    }
    return items;
}

// Closes the undo frame on every way out of the scope. Copying is barred because a second
// destructor would end the frame twice.
struct FillUndoFrame {
    const char* caption;
    explicit FillUndoFrame(const char* c) : caption(c) { UndoRecorder().BeginUndoFrame(); }
    ~FillUndoFrame() { UndoRecorder().EndUndoFrame(caption); }
    FillUndoFrame(const FillUndoFrame&) = delete;
    FillUndoFrame& operator=(const FillUndoFrame&) = delete;
};

// An abortable section that reports every failure under the operation's name; false then.
template <class Work>
bool FillAbortable(const char* operation, Work&& work)
{
    // The abort check is ended on both paths, and before the report on the failing one, so begin
    // and end stay paired. No exception of the work passes this function; callers learn of a
    // failure by the false result.
    BeginAbortCheck(true);
    try {
        work();
    } catch (...) {
        EndAbortCheck();
        ReportOperationException(operation);
        return false;
    }
    EndAbortCheck();
    return true;
}

}  // namespace

double HatchAngle(double angle)
{
    // A line looks the same after half a turn, so angles are folded into one half turn: -30
    // becomes 330 and then 150. An infinite or NaN angle counts as 0.
    double a = std::isfinite(angle) ? std::fmod(angle, 360.0) : 0.0;
    if (a < 0)
        a += 360.0;
    if (a >= 180.0)
        a -= 180.0;
    return a;
}

int HatchSpacing(int step, double angle, bool absolute)
{
    // An absolute step is already the distance between lines. Otherwise it is measured along an
    // axis and projected onto the direction across the lines: step 100 at 30 degrees gives 100 *
    // cos 30 = 86.6, rounded to 87. Above 135 degrees the cosine is negative, hence the absolute
    // value.
    if (absolute)
        return step;
    const double a = HatchAngle(angle);
    const double r = a * std::numbers::pi / 180.0;
    // Below 45 or above 135 degrees the lines lie nearer the x axis: the step is along y.
    const double f = (a < 45.0 || a > 135.0) ? std::fabs(std::cos(r)) : std::sin(r);
    return FillRoundAway(step * f);
}

// The settings are borrowed, not copied, so they must outlive this object, and later changes to
// them take effect. Null selects the design's own pour settings.
CPolygonFill::CPolygonFill(tagAP_POUR* settings) : m_settings(settings ? settings : &GetDesignEnv().ApPour) {}

// Hands over the differences of all runs as one list, with ownership, so they appear in the
// results only now. An empty or absent list adds no entry.
CPolygonFill::~CPolygonFill()
{
    if (m_differences && !m_differences->IsEmpty()) {
        m_differences->stopTime = CurrentTime();
        AddAnalysisErrorList(AnalysisResults(), m_differences.release());
    }
}

CLayer* CPolygonFill::GetDestLayer() const
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return nullptr;
    // -1 stands for the active layer. The layer is looked up at each call, so a change of active
    // layer between calls changes the target.
    const int n = m_settings->DestLayer == -1 ? GetDesignEnv().ActiveLayer : m_settings->DestLayer;
    return table->IsValidLayer(n, true) ? table->GetLayer(n) : nullptr;
}

void CPolygonFill::Warn(const char* text) const
{
    // The log gets the text in any case; the message box is left out while a macro runs, as it
    // would hold the macro up.
    AddLogLine(text, LOG_WARNING);
    if (!GetDesignEnv().MacroRunning)
        ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
}

void CPolygonFill::WarnTooSmall() const
{
    Warn(m_settings->BorderSource == 1 ? "Selected items formed a polygon that was smaller than the minimum size!"
                                       : "Drawn border formed a polygon that was smaller than the minimum size!");
}

// Memory failures and user aborts travel on to the caller. Other exceptions are reported here and
// end in false, as does a border that yields no area.
bool CPolygonFill::BuildPolygon(const CPolygon* border, const std::vector<CDbItem*>& borderItems, bool outerEdge)
{
    const tagAP_POUR& s = *m_settings;
    const bool vector = s.FillType == 1;
    try {
        std::unique_ptr<CZandroPolyList> area;
        // A raster fill to the outer edge starts from the drawn shapes with their line width. A
        // closed border gives a ring, and deleting its void leaves everything inside the outer
        // edge.
        if (!borderItems.empty() && !vector && outerEdge) {
            area = ItemListToPolyList(borderItems, false);
            if (area)
                area->DeleteVoids();
        } else if (!borderItems.empty() && vector && border) {
            area = SizeBorderPolygon(*border, borderItems, outerEdge);
        } else if (border) {
            area = PolygonToPolyList(border);
        }
        area = NonEmptyList(std::move(area));
        CLayer* dest = GetDestLayer();
        // GenerateVector later shrinks the area by half the border aperture's width, so it is
        // widened by that much beforehand. With a width of 200 it grows and shrinks by 100, which
        // brings the line's centre back to the border. This has to precede PourAround: along a
        // clearance cut afterwards the centre then stays 100 inside, and the line's edge meets the
        // cut. Dots have no border line and skip this.
        if (area && vector && s.VectorPattern != 3) {
            if (const CAperture* ap = UsableAperture(FillAperturesOf(dest), s.BorderDcode))
                area = NonEmptyList(OwnList(area->Size(-(ap->GetWidth() / 2), 4)));
        }
        if (area && s.FillMethod == 1)
            area = PourAround(*area, borderItems);
        if (!area) {
            Warn(s.BorderSource == 1 ? "Selected items did not form a valid polygon border!"
                                     : "Drawn border did not form a valid polygon!");
            return false;
        }
        return vector ? GenerateVector(area.get(), true, true) : AddRaster(area.get());
    } catch (const CMallocException&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const CCommandAbortException& e) {
        // A user abort must reach the command that is running; other command aborts are reported
        // like any failure.
        if (e.IsUserAbort())
            throw;
        ReportOperationException("Polygon Generation");
    } catch (...) {
        ReportOperationException("Polygon Generation");
    }
    return false;
}

// Moves the border's centre line so that a new line of another width ends at the wanted edge of
// the old one. The result still describes a centre line.
std::unique_ptr<CZandroPolyList> CPolygonFill::SizeBorderPolygon(const CPolygon& border,
                                                                 const std::vector<CDbItem*>& items,
                                                                 bool outerEdge) const
{
    std::unique_ptr<CZandroPolyList> list = NonEmptyList(PolygonToPolyList(&border));
    if (!list)
        return nullptr;
    const CApertureList* aps = FillAperturesOf(GetDestLayer());
    int m = INT_MAX;
    for (const CDbItem* item : items) {
        if (!item)
            continue;
        // Only stroked items have a line width to measure; flashes, text and filled polygons are
        // passed over.
        const int type = item->GetType();
        if (type != ITEM_DRAW && type != ITEM_ARC && !(type == ITEM_POLY && item->IsStroked()))
            continue;
        const CAperture* ap = aps ? aps->GetAt(item->GetDCodeValue()) : nullptr;
        if (ap)
            m = std::min(m, std::min(ap->GetWidth(), ap->GetHeight()));
    }
    // The smallest old line size serves for dots too, which makes the outer edge amount 0 and
    // leaves the border polygon as it is.
    int c = m;
    if (m_settings->VectorPattern != 3) {
        const CAperture* ap = aps && aps->IsDefined(m_settings->BorderDcode) ? aps->GetAt(m_settings->BorderDcode)
                                                                           : nullptr;
        c = ap ? std::min(ap->GetWidth(), ap->GetHeight()) : INT_MAX;
    }
    const long long amount = outerEdge ? static_cast<long long>(c / 2) - m / 2 : c / 2;
    // A shift of 20 or less is not worth a sizing pass and leaves the list unchanged.
    if (std::llabs(amount) > 20 && amount < INT_MAX / 2 && amount > -INT_MAX / 2)
        list = NonEmptyList(OwnList(list->Size(static_cast<int>(amount), 6)));
    return list;
}

std::unique_ptr<CZandroPolyList> CPolygonFill::PourAround(const CZandroPolyList& area,
                                                          const std::vector<CDbItem*>& borderItems)
{
    // The obstacles come from the active layer, which need not be the destination layer.
    CLayerTable* table = GetLayerTable();
    const int active = GetDesignEnv().ActiveLayer;
    CLayer* layer = table && table->IsValidLayer(active, true) ? table->GetLayer(active) : nullptr;
    const CZandroRect box = area.BBox();
    const int flashGap = std::max(0, m_settings->FlashClearance), drawGap = std::max(0, m_settings->DrawClearance);
    auto near = [&](const TRct<int>& e, int gap) {
        // The comparison is widened to 64 bits because a box edge plus the gap can pass the int
        // range. Touching counts: with a right edge of 1000 and a gap of 50, an item starting at
        // 1050 is taken and one at 1051 is not.
        return 1LL * e.x2 >= 1LL * box.minX - gap && 1LL * e.x1 <= 1LL * box.maxX + gap &&
               1LL * e.y2 >= 1LL * box.minY - gap && 1LL * e.y1 <= 1LL * box.maxY + gap;
    };
    std::vector<CDbItem*> flashes, others;
    for (int64_t i = 0; layer && i < layer->GetSlotCount(); ++i) {
        CItemSlot* slot = layer->GetSlot(i);
        if (!slot || !slot->HasLiveItem())
            continue;
        CDbItem* item = slot->item;
        // The border's own items must not act as obstacles, or the pour would be cut back from its
        // own edge.
        if (std::find(borderItems.begin(), borderItems.end(), item) != borderItems.end())
            continue;
        const int type = item->GetType();
        if (type == ITEM_FLASH && near(item->GetExtents(), flashGap))
            flashes.push_back(item);
        else if ((type == ITEM_DRAW || type == ITEM_ARC || type == ITEM_POLY || type == ITEM_TEXT) &&
                 near(item->GetExtents(), drawGap))
            others.push_back(item);
    }
    // Flashes and other items have separate gaps, so this runs once for each group. It turns the
    // group into polygons and grows them by the gap; a gap of 0 uses the shapes as they are.
    auto clearance = [](const std::vector<CDbItem*>& items, int gap) {
        std::unique_ptr<CZandroPolyList> grown;
        if (items.empty())
            return grown;
        FillAbortable("clearance polygon generation", [&] {
            std::unique_ptr<CZandroPolyList> list = ItemListToPolyList(items, true);
            if (list && !list->IsEmpty())
                grown = gap > 0 ? OwnList(list->Size(-gap, 4)) : std::move(list);
        });
        return NonEmptyList(std::move(grown));
    };
    std::unique_ptr<CZandroPolyList> a = clearance(flashes, flashGap);
    std::unique_ptr<CZandroPolyList> b = clearance(others, drawGap);
    std::unique_ptr<CZandroPolyList> cut;
    if (a && b)
        cut = OwnList(a->Merge(b.get(), 4));
    else
        cut = std::move(a ? a : b);
    // Without obstacles the result is a copy, as the caller receives a list of its own and the
    // area is const.
    if (!cut || cut->IsEmpty())
        return NonEmptyList(std::make_unique<CZandroPolyList>(area));
    // Obstacles that cover the whole area leave nothing, which comes back as null.
    return NonEmptyList(OwnList(area.Subtract(cut.get(), 4)));
}

bool CPolygonFill::AddRaster(const CZandroPolyList* area)
{
    CLayer* layer = GetDestLayer();
    if (!area || area->IsEmpty() || !layer) {
        WarnTooSmall();
        return false;
    }
    const int size = std::max(m_settings->MinimumSize, kMinimumRasterSize);
    std::unique_ptr<CZandroPolyList> result;
    // Shrinking and then growing by the same size removes parts narrower than twice that size:
    // with 100, a neck of 150 disappears while a wide part regains its width. If nothing survives
    // the shrinking, the result stays null and is reported as too small.
    if (m_settings->Smooth) {
        std::unique_ptr<CZandroPolyList> shrunk(area->Size(size, 4));
        if (shrunk && !shrunk->IsEmpty())
            result = OwnList(shrunk->Size(-size, 4));
    } else {
        // Without smoothing the contours keep their shape, and just the pieces that are too small
        // are dropped.
        result = std::make_unique<CZandroPolyList>(*area);
        result->DeleteTooSmall(size / 2);
    }
    if (!result || result->IsEmpty()) {
        WarnTooSmall();
        return false;
    }
    return AddPolyListToLayer(*result, *layer, clear ? uint32_t(IF_CLEAR) : 0u, true) > 0;
}

int CPolygonFill::AddOutlines(const CZandroPolyList& list, int dcode, CLayer* layer)
{
    // RasterToPolyline passes the layer of its item; a null layer means the destination layer.
    CLayer* target = layer ? layer : GetDestLayer();
    if (!target)
        return 0;
    ItemList items;
    PolyListToSimplePolys(items, dcode, &list);
    int added = 0;
    for (auto& item : items) {
        if (clear)
            item->SetPolarityFrom(IF_CLEAR);
        if (target->AddItem(item.get(), 2, true, false))
            ++added;
    }
    return added;
}

bool CPolygonFill::CheckDcodes() const
{
    const tagAP_POUR& s = *m_settings;
    // The list is found the same way as in the fill methods, so an aperture accepted here is the
    // one they pick up.
    const CApertureList* aps = FillAperturesOf(GetDestLayer());
    auto usable = [&](int dcode, const char* name) {
        if (UsableAperture(aps, dcode))
            return true;
        char text[128];
        std::snprintf(text, sizeof text, "The %s DCode is invalid, aborting vector polygon generation.", name);
        Warn(text);
        return false;
    };
    switch (s.VectorPattern) {
    case 0:
        return usable(s.BorderDcode, "outline");
    case 1:
        if (!usable(s.BorderDcode, "outline") || !usable(s.FillDcode, "fill"))
            return false;
        // Rings of a step of 0 would never end.
        if (s.FillStyle == 1 && UsableAperture(aps, s.FillDcode)->GetWidth() / 2 <= 0) {
            Warn("The fill DCode is too small for inset fill, aborting vector polygon generation.");
            return false;
        }
        return true;
    case 2: {
        if (!usable(s.BorderDcode, "outline"))
            return false;
        for (int i = 0; i < 3; ++i) {
            // -1 marks a hatch line that is switched off. With three of them off the pattern is
            // still valid and gives the outline alone.
            if (s.Hatch[i].Dcode == -1)
                continue;
            char name[32];
            std::snprintf(name, sizeof name, "hatch line %d", i + 1);
            if (!usable(s.Hatch[i].Dcode, name))
                return false;
        }
        for (int i = 0; i < 3; ++i) {
            // The check uses the rounded spacing that AddHatch will use, so a step that rounds to
            // 0 is refused here.
            if (s.Hatch[i].Dcode != -1 && HatchSpacing(s.Hatch[i].Step, s.Hatch[i].Angle, s.Hatch[i].Absolute) <= 0) {
                char text[128];
                std::snprintf(text, sizeof text,
                              "The hatch line %d spacing is not above 0, aborting vector polygon generation.", i + 1);
                Warn(text);
                return false;
            }
        }
        return true;
    }
    case 3: {
        if (!usable(s.DotDcode, "dot"))
            return false;
        const CAperture* ap = UsableAperture(aps, s.DotDcode);
        // The pitch from centre to centre. If the spacing is the gap between dots, the dot's size
        // is added: width 60 and spacing 40 give 100. AddDots divides by both values and keeps
        // them as int, so they must lie from 1 to INT_MAX; the sum is made in 64 bits for that
        // test.
        const long long p = s.RowSpacing + (s.CentreToCentre ? 0LL : ap->GetWidth());
        const long long q = s.ColumnSpacing + (s.CentreToCentre ? 0LL : ap->GetHeight());
        if (p <= 0 || q <= 0 || p > INT_MAX || q > INT_MAX) {
            Warn("The dot spacing is not above 0, aborting vector polygon generation.");
            return false;
        }
        return true;
    }
    default:
        Warn("Invalid vector polygon pattern, aborting vector polygon generation.");
        return false;
    }
}

bool CPolygonFill::GenerateVector(const CZandroPolyList* area, bool sizeOutline, bool reportSmall)
{
    const tagAP_POUR& s = *m_settings;
    if (!CheckDcodes())
        return false;
    CLayer* layer = GetDestLayer();
    const CApertureList* aps = FillAperturesOf(layer);
    // Dots have no outline: the border D-code plays no part in them.
    const CAperture* border = s.VectorPattern == 3 ? nullptr : UsableAperture(aps, s.BorderDcode);
    const int d = border ? border->GetWidth() / 2 : 0;
    std::unique_ptr<CZandroPolyList> shrunk;
    if (area && !area->IsEmpty() && layer) {
        // The outline is drawn with its centre on the contour, so the contour moves in by half the
        // line width and the line's outer edge lands on the area's edge. Without sizeOutline just
        // the voids are adjusted and the outer contour stays where it is.
        if (sizeOutline)
            shrunk = NonEmptyList(OwnList(area->Size(d, 4)));
        else
            shrunk = NonEmptyList(OwnList(area->SizeVoids(d, 4)));
    }
    if (!shrunk) {
        if (reportSmall)
            WarnTooSmall();
        return false;
    }
    // Must be read before anything is added: CheckDifferences takes the slots from this number on
    // as the output of this run.
    const long long firstNew = layer->GetSlotCount();
    switch (s.VectorPattern) {
    case 0:
        AddOutlines(*shrunk, s.BorderDcode, layer);
        break;
    case 1:
        AddOutlines(*shrunk, s.BorderDcode, layer);
        if (s.FillStyle == 1)
            AddInsetFill(*shrunk, *layer);
        else
            AddHorizontalFill(*shrunk, *layer);
        break;
    case 2:
        AddOutlines(*shrunk, s.BorderDcode, layer);
        AddHatch(*shrunk, *layer);
        break;
    // CheckDcodes refuses patterns outside 0 to 3, so this branch means dots.
    default:
        AddDots(*shrunk, *layer);
        break;
    }
    // The comparison uses the area before shrinking, as the width of the drawn lines makes up for
    // the shrinking.
    if (s.CheckDifferences)
        CheckDifferences(*area, *layer, firstNew);
    return true;
}

void CPolygonFill::AddHorizontalFill(const CZandroPolyList& area, CLayer& layer)
{
    const CAperture* ap = UsableAperture(FillAperturesOf(&layer), m_settings->FillDcode);
    CZandroPolyList copy(area);
    // The rows lie one aperture height apart, so neighbouring strokes meet.
    std::unique_ptr<TZandroList<CZandroPEdge*>> lines(copy.FillHoriz(ap->GetHeight(), ap->GetWidth(), false));
    if (!lines)
        return;
    ItemList draws;
    EdgeListToDraws(*lines, m_settings->FillDcode, draws);
    for (auto& draw : draws) {
        if (clear)
            draw->SetPolarityFrom(IF_CLEAR);
        layer.AddItem(draw.get(), 2, true, false);
    }
}

void CPolygonFill::AddInsetFill(const CZandroPolyList& area, CLayer& layer)
{
    const CApertureList* aps = FillAperturesOf(&layer);
    const CAperture* border = UsableAperture(aps, m_settings->BorderDcode);
    const int step = UsableAperture(aps, m_settings->FillDcode)->GetWidth() / 2;
    // The first ring's centre runs along the inner edge of the border line, half a border width
    // inside its centre.
    std::unique_ptr<CZandroPolyList> ring = NonEmptyList(OwnList(area.Size(border->GetWidth() / 2, 4)));
    // Rings move in by half the fill width, so neighbours overlap by half: a fill width of 100
    // gives a ring every 50. The loop ends when shrinking leaves nothing, which depends on
    // CheckDcodes having refused a step of 0.
    while (ring) {
        AddOutlines(*ring, m_settings->FillDcode, &layer);
        CheckAbort();
        ring = NonEmptyList(OwnList(ring->Size(step, 4)));
    }
}

void CPolygonFill::AddHatch(const CZandroPolyList& area, CLayer& layer)
{
    CZandroPolyList turned(area);
    const CApertureList* aps = FillAperturesOf(&layer);
    // The angle returned for one hatch line is given to the next call together with the same
    // working copy. The two belong together, so resetting one between lines would upset the
    // following hatch.
    double current = 0;
    for (const auto& line : m_settings->Hatch) {
        if (line.Dcode == -1)
            continue;
        const int spacing = HatchSpacing(line.Step, line.Angle, line.Absolute);
        ItemList draws;
        current = FillPolyListWithDraws(&turned, line.Dcode, spacing, line.Angle, current, true, draws, aps);
        for (auto& draw : draws) {
            if (clear)
                draw->SetPolarityFrom(IF_CLEAR);
            layer.AddItem(draw.get(), 2, true, false);
        }
    }
}

void CPolygonFill::AddDots(const CZandroPolyList& area, CLayer& layer)
{
    const tagAP_POUR& s = *m_settings;
    const CAperture* ap = UsableAperture(FillAperturesOf(&layer), s.DotDcode);
    const int w = ap->GetWidth(), h = ap->GetHeight();
    const int p = s.RowSpacing + (s.CentreToCentre ? 0 : w);
    const int q = s.ColumnSpacing + (s.CentreToCentre ? 0 : h);
    // Centres are confined to the area shrunk by half the dot's larger side, which keeps the dots
    // from reaching over its edge.
    std::unique_ptr<CZandroPolyList> inner = NonEmptyList(OwnList(area.Size(std::max(w, h) / 2, 4)));
    if (!inner)
        return;
    std::unique_ptr<TZandroList<CZandroPEdge*>> rows(inner->FillHoriz(q, w, false));
    if (!rows || rows->IsEmpty())
        return;
    long long minX = LLONG_MAX, minY = LLONG_MAX, maxX = LLONG_MIN;
    for (auto* n = rows->GetStart(); n; n = rows->GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        minX = std::min<long long>({minX, e->GetStart().x, e->GetEnd().x});
        maxX = std::max<long long>({maxX, e->GetStart().x, e->GetEnd().x});
        minY = std::min<long long>({minY, e->GetStart().y, e->GetEnd().y});
    }
    // Half the remainder goes to the left so that the columns are centred, and one pitch is taken
    // off to start outside. From 0 to 1050 with pitch 100 the remainder is 50, the origin is 25 -
    // 100 = -75 and the dots fall on 25, 125 and so on to 1025.
    long long x0 = minX + ((maxX - minX) % p) / 2 - p;
    long long x1 = x0;
    if (s.RowStagger) {
        // The second row's origin must be derived before the first one is overwritten, or it would
        // carry both offsets.
        x1 = x0 - s.OffsetRow2;
        x0 = x0 - s.OffsetRow1;
    }
    const uint32_t flags = clear ? uint32_t(IF_CLEAR) : 0u;
    while (CZandroPEdge* e = rows->PopObj()) {
        // A popped edge belongs to this loop and is freed at the end of the pass.
        std::unique_ptr<CZandroPEdge> row(e);
        const long long sx = std::min(e->GetStart().x, e->GetEnd().x), ex = std::max(e->GetStart().x, e->GetEnd().x);
        const long long y = e->GetStart().y;
        // The row number follows from the height, not from the order of the edges, so several
        // pieces of one row share an origin. Even rows use the first origin and odd rows the
        // second.
        const long long origin = ((y - minY) / q) % 2 != 0 ? x1 : x0;
        long long k = sx - origin;
        long long steps = k / p;
        // Finds the first grid position not left of the row's start. Division truncates towards
        // zero, so only a positive remainder needs rounding up: origin -75 and start 10 give 85 /
        // 100 = 0, raised to 1, and the first dot is at 25.
        if (k % p != 0 && k > 0)
            ++steps;
        for (long long x = origin + steps * p; x <= ex; x += p)
            layer.AddFlash(TPt<int>(static_cast<int>(x), static_cast<int>(y)), s.DotDcode, flags, 0, 0, true);
    }
}

void CPolygonFill::CheckDifferences(const CZandroPolyList& source, CLayer& layer, long long firstNew)
{
    const std::vector<CDbItem*> items = LiveItemsFrom(layer, firstNew);
    if (items.empty())
        return;
    const std::string before = GetPrompt();
    SetPromptText("Checking for differences...");
    SetBusy(true, false);
    // Half the tolerance, because a sliver is eaten from both sides: a tolerance of 10 shrinks by
    // 5 and drops differences up to 10 wide.
    const int t = std::max(0, m_settings->DifferenceTolerance) / 2;
    FillAbortable("Compare Layers", [&] {
        std::unique_ptr<CZandroPolyList> drawn = ItemListToPolyList(items, false);
        if (!drawn)
            return;
        // Exclusive or leaves what just one side covers, so both missing and surplus fill show up.
        std::unique_ptr<CZandroPolyList> x = NonEmptyList(OwnList(drawn->XOR(&source, 6)));
        if (x && t > 0) {
            x = NonEmptyList(OwnList(x->Size(t, 4)));
            if (x)
                x = NonEmptyList(OwnList(x->Size(-t, 4)));
        }
        for (auto* n = x ? x->GetFirst() : nullptr; n; n = x->GetNext(n)) {
            const CZandroRect b = n->Obj()->BBox();
            auto* error = new CR2VDiffError();
            error->SetExtents(TRct<int>(b.minX, b.minY, b.maxX, b.maxY));
            error->size = std::max(0, m_settings->DifferenceTolerance);
            error->layer.SetIndex(layer.GetNumber());
            // The list is made at the first difference, so runs without any leave nothing for the
            // destructor to hand over. Later runs append to the same list.
            if (!m_differences) {
                m_differences = std::make_unique<CAnalysisErrorList>();
                m_differences->name = StringId("Raster to Vector Conversion Differences");
                m_differences->startTime = CurrentTime();
            }
            m_differences->Append(error);
        }
    });
    // Reached after a failure too, since FillAbortable lets no exception through; the busy state
    // and the old prompt therefore come back.
    SetBusy(false, false);
    SetPromptText(before.c_str());
}

bool RasterToPolyline(CPolygonFill& filler, CDbItem& item)
{
    if (item.GetType() != ITEM_POLY)
        return false;
    CLayer* layer = item.GetLayer();
    if (!layer)
        return false;
    const int dcode = GetDesignEnv().CurrentDcode;
    const CApertureList* aps = FillAperturesOf(layer);
    const CAperture* ap = aps ? aps->GetAt(dcode) : nullptr;
    const int w = ap ? ap->GetWidth() : 0;
    std::unique_ptr<CZandroPolyList> result;
    // The outline is worked out before any undo frame opens or the item is touched, so a failure
    // here leaves the layer unchanged. Shrinking by half the line width puts the line's outer edge
    // on the old contour.
    if (!FillAbortable("raster polygon to polyline conversion", [&] {
            std::unique_ptr<CZandroPolyList> list = MakeItemPolyList(&item);
            if (list && !list->IsEmpty())
                result = NonEmptyList(OwnList(list->Size(w / 2, 4)));
        }))
        return false;
    if (result) {
        FillUndoFrame frame("Raster to Polyline");
        if (!layer->DeleteItem(&item, true, false, false))
            return false;
        filler.AddOutlines(*result, dcode, layer);
        return true;
    }
    // Nothing was left to outline. The user may delete the polygon instead, and true then means it
    // was deleted without a replacement.
    if (ShowMessage(MsgYesNo | MsgIconQuestion, "Raster Polygon to Polyline",
                    "The active DCode is too large to create an outline polygon!\nDo you want to delete this "
                    "polygon?") != IdYes)
        return false;
    FillUndoFrame frame("Raster to Polyline");
    return layer->DeleteItem(&item, true, false, false);
}
