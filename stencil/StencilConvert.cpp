/*
 * Replaces pads, drawn strokes or pairs of them by stencil openings. ConvertWithStencilShape
 * checks the template, lets the base class find matches and, once agreed, runs
 * CHomePlate::ReplaceMatches inside one undo frame. Each matched item first becomes a single
 * replacement aperture with a centre; the shape then turns its size and rotation into a D-code,
 * which is flashed on the target layer. Pairs also pass ApplyStencilPairRules, which the template
 * check shares. Angles are integer thousandths of a degree throughout. Results can be gathered in
 * a session-wide information list that is later handed to the analysis results.
 */
#include "stencil/StencilConvert.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/Aperture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "fab/ItemPolys.h"
#include "libs/polygon/ZandroPoly.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "stencil/StencilFile.h"
#include "stencil/StencilShape.h"

namespace {

// Fallback for the "Stencil Tolerance" setting read in ConvertWithStencilShape.
constexpr int kDefaultStencilTolerance = 1270;

// The list being filled; a session reset (assigning the empty default) deletes it.
struct CInfoListSlot {
    CInfoListSlot() = default;
    // A unique_ptr cannot be copied, so the copy operations are written by hand. A copy starts
    // empty and never shares or takes over the list of its source.
    CInfoListSlot(const CInfoListSlot&) {}
    // The source is ignored: assigning from any slot, even a full one, deletes the list held here.
    CInfoListSlot& operator=(const CInfoListSlot&)
    {
        list.reset();
        return *this;
    }
    std::unique_ptr<CAnalysisErrorList> list;
};

std::unique_ptr<CAnalysisErrorList>& InfoListSlot()
{
    // One slot for the whole program, created on first use. Callers get a reference to the owning
    // pointer itself, so they can fill it or move the list out.
    static CSessionValue<CInfoListSlot> v(SessionTier::Domain, "stencil.conversionInfo");
    return v->list;
}

// Whole degrees in thousandths, halves away from zero, in 0-359.
int WholeDegrees(int rotation)
{
    // The remainder keeps the sign in C++, so -90,000 stays -90,000 here and becomes 270,000 by
    // the addition below.
    rotation %= 360000;
    if (rotation < 0)
        rotation += 360000;
    const int degrees = static_cast<int>(std::lround(rotation / 1000.0));
    // Rounding can reach a full turn: 359,600 gives 360 degrees, which the second modulo brings
    // back to 0.
    return (degrees % 360) * 1000;
}

// Holds an undo frame open for its own lifetime, so the frame is closed on every way out of the
// scope, exceptions included. It cannot be copied, as a second destructor would end the frame
// twice.
class CStencilUndoFrame {
public:
    CStencilUndoFrame() { UndoRecorder().BeginUndoFrame(); }
    ~CStencilUndoFrame() { UndoRecorder().EndUndoFrame("Stencil Conversion"); }
    CStencilUndoFrame(const CStencilUndoFrame&) = delete;
    CStencilUndoFrame& operator=(const CStencilUndoFrame&) = delete;
};

// Thousandths of a degree into 0-359,999.
int NormalAngle(long long a)
{
    // Takes 64 bits so that callers can subtract angles first and normalise afterwards: 0 -
    // 270,000 becomes 90,000.
    a %= 360000;
    return static_cast<int>(a < 0 ? a + 360000 : a);
}

// The direction from a to b in thousandths of a degree, 0-359,999.
int DirectionOf(const TPt<int>& a, const TPt<int>& b)
{
    // Subtracted as doubles, since the difference of two far apart int coordinates can overflow an
    // int.
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    // Coinciding points have no direction; 0 is returned by convention, so a stroke of no length
    // counts as level.
    if (dx == 0.0 && dy == 0.0)
        return 0;
    return NormalAngle(std::llround(std::atan2(dy, dx) * 180000.0 / 3.14159265358979323846));
}

// Rounded to whole degrees, halves away from zero, still in thousandths.
long long RoundToDegrees(long long a) { return std::llround(static_cast<double>(a) / 1000.0) * 1000; }

// The area an item covers: a flash its aperture's outline, anything else its outline polygons.
double ItemArea(CApertureList& list, const CDbItem& item)
{
    if (item.GetType() == ITEM_FLASH) {
        CAperture* ap = list.GetAt(item.GetDCodeValue());
        return ap ? ap->GetArea() : 0.0;
    }
    std::unique_ptr<CZandroPolyList> polys = MakeItemPolyList(&item, false);
    // An item without polygons counts as area 0, which CheckArea turns into a ratio of 0 percent.
    return polys ? polys->Area() : 0.0;
}

double OpeningArea(CApertureList& list, int dcode)
{
    CAperture* ap = list.GetAt(dcode);
    return ap ? ap->GetArea() : 0.0;
}

// The shape's own failure text, or the general one when it has none.
std::string ShapeFailure(const CStencilShape& shape, int error, const CAperture* pad)
{
    std::string text = shape.GetErrorText(error, pad);
    return text.empty() ? std::string("Unable to determine replacement aperture.") : text;
}

std::string ShapeNameOf(const CStencilShape& shape) { return shape.name ? std::string(StringPtr(shape.name)) : ""; }

// The format must take the name as %s and may then take the limit as %d. The absolute messages
// have no %d, so their limit of 0 goes unused. Text beyond 511 characters is cut off.
std::string AreaMessage(const char* format, const std::string& name, int limit)
{
    char text[512];
    std::snprintf(text, sizeof text, format, name.c_str(), limit);
    return text;
}

// The area limits of the shape against a replacement area (and the replaced area when relative).
std::string CheckArea(const CStencilShape& shape, double replacement, double replaced, bool relative)
{
    const std::string name = ShapeNameOf(shape);
    // Absolute limits look at the opening alone; the replaced area is not used. Values equal to a
    // limit pass, here and in the relative test.
    if (!relative) {
        if (replacement < shape.areaMin)
            return AreaMessage("The area of the replacement aperture for stencil shape \"%s\" is less than the "
                               "minimum area specified.",
                               name, 0);
        if (replacement > shape.areaMax)
            return AreaMessage("The area of the replacement aperture for stencil shape \"%s\" is more than the "
                               "maximum specified.",
                               name, 0);
        return {};
    }
    // An opening of 60 for data of 80 gives 75 percent. Data without area gives 0 instead of a
    // division by zero, so it fails any minimum above 0.
    const double r = replaced > 0.0 ? 100.0 * replacement / replaced : 0.0;
    if (r < shape.areaMinPercent)
        return AreaMessage("The area of the replacement aperture for stencil shape \"%s\" is less than the minimum "
                           "of %d%% of the data being replaced.",
                           name, shape.areaMinPercent);
    if (r > shape.areaMaxPercent)
        return AreaMessage("The area of the replacement aperture for stencil shape \"%s\" is more than the maximum "
                           "of %d%% of the data being replaced.",
                           name, shape.areaMaxPercent);
    return {};
}

// Moves p by s away from q (a negative s moves it towards q).
TPt<int> MoveAwayFrom(const TPt<int>& p, const TPt<int>& q, int s)
{
    const double dx = static_cast<double>(p.x) - q.x;
    const double dy = static_cast<double>(p.y) - q.y;
    const double len = std::hypot(dx, dy);
    // Without a distance there is no direction to move in, and the division below would be by
    // zero.
    if (len == 0.0 || s == 0)
        return p;
    // The offset is scaled to length s along the line from q to p: p (100, 0), q (0, 0) and s 10
    // give (110, 0), while s -10 gives (90, 0).
    return TPt<int>(static_cast<int>(std::lround(p.x + dx * s / len)),
                    static_cast<int>(std::lround(p.y + dy * s / len)));
}

// Sizes of an aperture along x and y: the width when its rotation modulo 180 degrees lies more
// than 44.999 degrees away from 90, else the height.
std::pair<int, int> SizesAlongAxes(const CAperture& ap)
{
    const int r = NormalAngle(ap.GetRotation()) % 180000;
    // At exactly 45,000 the distance from 90,000 is 45,000, so the width still counts as the x
    // size; at 45,001 it is 44,999 and the height does.
    const bool level = std::abs(r - 90000) > 44999;
    return level ? std::make_pair(ap.GetWidth(), ap.GetHeight()) : std::make_pair(ap.GetHeight(), ap.GetWidth());
}

// The copper pads of a signal layer for the justification of pairs: the first flash whose extents
// hold the point.
class CCopperPadIndex {
public:
    // The index stores plain pointers and extents taken at this moment. It must not outlive the
    // layer's items, and flashes added later are not found.
    explicit CCopperPadIndex(CLayer& layer)
    {
        for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
            if (CItemSlot* slot = layer.GetSlot(i); slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_FLASH)
                m_pads.push_back({slot->item->GetExtents(), slot->item});
        // At relies on this order by left edge to stop its search early.
        std::sort(m_pads.begin(), m_pads.end(), [](const Pad& a, const Pad& b) { return a.box.x1 < b.box.x1; });
    }
    const CDbItem* At(const TPt<int>& p) const
    {
        for (const Pad& pad : m_pads) {
            // Every later pad starts at least as far right, so none of them can hold the point.
            // Points on an edge count as inside.
            if (pad.box.x1 > p.x)
                break;
            if (p.x <= pad.box.x2 && p.y >= pad.box.y1 && p.y <= pad.box.y2)
                return pad.item;
        }
        return nullptr;
    }

private:
    struct Pad {
        TRct<int> box;
        const CDbItem* item;
    };
    std::vector<Pad> m_pads;
};

}  // namespace

// Serves as a filter on the shape type alone; size, rotation and whether the D-code is defined are
// not looked at.
bool IsQuickConvertible(const CAperture* ap)
{
    if (!ap)
        return false;
    switch (ap->GetShapeType()) {
    case ApShapeRound:
    case ApShapeSquare:
    case ApShapeRectangle:
    case ApShapeOblong:
    case ApShapeBullet:
    case ApShapeEllipse:
    case ApShapeCustom:
        return true;
    default:
        return false;
    }
}

void GetStencilTargetSize(const CAperture& ap, std::int32_t kind, int& width, int& height, int& rotation)
{
    // The sizes are read from a copy turned to 0, which leaves the caller's aperture untouched.
    // The rotation has to be taken before it is cleared.
    std::unique_ptr<CAperture> plain(ap.Clone());
    rotation = plain->GetRotation();
    plain->SetRotation(0);
    width = plain->GetWidth();
    height = plain->GetHeight();
    const int shape = ap.GetShapeType();
    const bool keepCustom = shape == ApShapeCustom && (kind == kShapeOriginal || kind == kShapeArray ||
                                                       kind == kShapeFixedArray);
    // Puts the longer side along y, so that 60 by 20 at 0 and 20 by 60 at 90,000 both reach the
    // shape as 20 by 60 at 90,000. A square stays as it is. The sum may pass a full turn, which
    // WholeDegrees removes.
    if (height < width && shape != ApShapeBullet && !keepCustom) {
        std::swap(width, height);
        rotation += 90000;
    }
    rotation = WholeDegrees(rotation);
}

CAnalysisErrorList& GetStencilInfoList()
{
    // Bound by reference, so the new list is stored in the session slot. The returned list is
    // valid until FinishStencilInfoList or a session reset empties that slot.
    std::unique_ptr<CAnalysisErrorList>& list = InfoListSlot();
    if (!list) {
        list = std::make_unique<CAnalysisErrorList>();
        list->name = StringId("Stencil Conversion Information");
        list->startTime = Clock().Now();
    }
    return *list;
}

bool HasStencilInfoList() { return InfoListSlot() != nullptr; }

bool FinishStencilInfoList(const char* name)
{
    // Moving the list out empties the slot at once. An empty list is then deleted on return, and
    // the next GetStencilInfoList starts a new one.
    std::unique_ptr<CAnalysisErrorList> list = std::move(InfoListSlot());
    if (!list || list->IsEmpty())
        return false;
    if (name)
        list->name = StringId(name);
    list->stopTime = Clock().Now();
    // release gives up ownership here, so the list must not be touched after this call.
    AddAnalysisErrorList(AnalysisResults(), list.release());
    MarkAnalysisResultsChanged();
    return true;
}

// Decides the route in CHomePlate::ReplaceMatches. A new kind that works on single items must be
// listed here; otherwise it goes to ReplacePairs, which skips groups of fewer than two items.
bool IsSingleStencilKind(std::int32_t kind)
{
    switch (kind) {
    case kShapeDogBone:
    case kShapeOriginal:
    case kShapeAperture:
    case kShapeArray:
    case kShapePerimeterBand:
    case kShapeFixedArray:
        return true;
    default:
        return false;
    }
}

void ReportConversionProblem(const std::string& text)
{
    AddLogLine(text, LOG_WARNING);
    ShowMessage(0x30, "Warning", text);
}

std::unique_ptr<CAperture> MakeReplacementAperture(const CApertureList& list, const CDbItem& item, TPt<int>& centre)
{
    const CAperture* ap = list.GetAt(item.GetDCodeValue());
    if (!ap || !list.IsDefined(item.GetDCodeValue(), true))
        return nullptr;
    // A flash keeps its own shape, rotation and mirroring through the copy, and its location is
    // the centre.
    if (item.GetType() == ITEM_FLASH) {
        centre = item.GetLocation();
        return std::unique_ptr<CAperture>(ap->Clone());
    }
    if (item.GetType() != ITEM_DRAW)
        return nullptr;
    const CBaseLine* line = GetBaseLine(&item);
    if (!line)
        return nullptr;
    const TPt<int>& p = line->GetStart();
    const TPt<int>& q = line->GetEnd();
    const int length = static_cast<int>(std::lround(std::hypot(static_cast<double>(q.x) - p.x, static_cast<double>(q.y) - p.y)));
    // halved towards zero, in 64 bits so ends near the limits do not overflow
    centre = TPt<int>(static_cast<int>((static_cast<long long>(p.x) + q.x) / 2),
                      static_cast<int>((static_cast<long long>(p.y) + q.y) / 2));
    // A stroke looks the same drawn from either end, so directions half a turn apart are made
    // equal: 200,000 becomes 20,000.
    const int d = DirectionOf(p, q) % 180000;
    const int type = ap->GetType();
    const int w = ap->GetWidth();
    const int h = ap->GetHeight();
    switch (ap->GetShapeType()) {
    case ApShapeRound:
        // The round ends reach half a diameter beyond both points. A diameter of 10 drawn from (0,
        // 0) to (0, 30) gives an oblong of 40 by 10 at 90,000, centred on (0, 15).
        return std::make_unique<CApOblong>(length + w, w, type, d);
    case ApShapeSquare:
        if (d == 0)
            return std::make_unique<CApRectangle>(length + w, w, AP_CORNER_PLAIN, 0, 0, type);
        if (d == 90000)
            return std::make_unique<CApRectangle>(w, length + w, AP_CORNER_PLAIN, 0, 0, type);
        return std::make_unique<CApOblong>(length + w, w, type, d);
    case ApShapeRectangle:
        if (d == 0)
            return std::make_unique<CApRectangle>(length + w, h, AP_CORNER_PLAIN, 0, 0, type);
        // An upright stroke lengthens the height instead of the width, so the rectangle needs no
        // rotation: 20 by 10 drawn over 50 gives 20 by 60.
        if (d == 90000)
            return std::make_unique<CApRectangle>(w, length + h, AP_CORNER_PLAIN, 0, 0, type);
        [[fallthrough]];
    default: {
        const int m = std::max(w, h);
        return std::make_unique<CApOblong>(length + m, m, type, d);
    }
    }
}

std::string ApplyStencilPairRules(CApertureList& list, CStencilShape& shape, const CDbItem& a, const CDbItem& b,
                                  tagSTENCILPAIR& out)
{
    // Starts from a fresh result, so both D-codes are -1 unless the steps that set them are
    // reached. On failure other fields may already be filled; only an empty return text makes the
    // result usable.
    out = tagSTENCILPAIR();
    std::unique_ptr<CAperture> ra = MakeReplacementAperture(list, a, out.ca);
    std::unique_ptr<CAperture> rb = MakeReplacementAperture(list, b, out.cb);
    if (!ra || !rb)
        return "Unable to determine replacement aperture.";
    if (ra->GetShapeType() != rb->GetShapeType())
        return "The shapes being replaced must be the same.";
    // The pair angle is chosen so that, turned back by it, b lies straight above a. With b above a
    // the direction is 90,000 and the angle 0; with b to the right the direction is 0 and the
    // angle 270,000. Rounding to whole degrees absorbs small offsets between the centres.
    out.angle = NormalAngle(RoundToDegrees(static_cast<long long>(DirectionOf(out.ca, out.cb)) - 90000));
    int sizes[2][2] = {};
    CAperture* both[2] = {ra.get(), rb.get()};
    for (int i = 0; i < 2; ++i) {
        // The pad's rotation as seen in the pair's frame. A pad at 0 in a pair of angle 270,000
        // gives 90,000, so its height becomes the size along x. Pads must match to the thousandth:
        // a pad at 45,500 fails, because the pair angle is a whole degree.
        const int back = NormalAngle(static_cast<long long>(both[i]->GetRotation()) - out.angle);
        if (back % 90000 != 0)
            return "Apertures must be at a multiple of 90 degrees relative to each other.";
        const bool across = back == 90000 || back == 270000;
        sizes[i][0] = across ? both[i]->GetHeight() : both[i]->GetWidth();
        sizes[i][1] = across ? both[i]->GetWidth() : both[i]->GetHeight();
    }
    // Both sizes may differ by up to 19 units; from 20 on the pair is refused. The sizes of the
    // first pad are then used for both openings.
    if (std::abs(sizes[0][0] - sizes[1][0]) >= 20 || std::abs(sizes[0][1] - sizes[1][1]) >= 20)
        return "Apertures must be the same size.";
    out.sizeX = sizes[0][0];
    out.sizeY = sizes[0][1];
    // the shape works in the pair's own frame: the pad turned back by the pair angle
    std::unique_ptr<CAperture> upright(ra->Clone());
    upright->SetRotation(NormalAngle(static_cast<long long>(ra->GetRotation()) - out.angle));
    int error = 0;
    // The shape gets the turned back pad with its sizes, and the pair angle separately to turn the
    // finished opening. A D-code counts only when it is not negative and is defined in the list.
    out.first = shape.MakeDCode(out.sizeX, out.sizeY, upright.get(), out.angle, ra->IsMirrored(), error);
    if (out.first < 0 || !list.IsDefined(out.first, true))
        return ShapeFailure(shape, error, upright.get());
    // The second opening is the first turned by half a turn, so an uneven shape points the
    // opposite way on the other pad.
    out.second = TurnDCode180(out.first);
    if (out.second < 0 || !list.IsDefined(out.second, true))
        return "Unable to create second replacement aperture.";
    return {};
}

std::string CheckStencilTemplate(CApertureList& list, CStencilShape& shape, const std::vector<const CDbItem*>& items)
{
    if (!shape.areaCheck)
        return {};
    // The route follows the number of template items, not the kind of the shape. Any count other
    // than one or two passes without a check.
    if (items.size() == 1) {
        TPt<int> centre(0, 0);
        std::unique_ptr<CAperture> r = MakeReplacementAperture(list, *items[0], centre);
        if (!r)
            return "Unable to determine replacement aperture.";
        int w = 0, h = 0, rotation = 0;
        GetStencilTargetSize(*r, shape.kind, w, h, rotation);
        if (w <= 0 || h <= 0)
            return "Invalid aperture for replacement.";
        int error = 0;
        const int dcode = shape.MakeDCode(w, h, r.get(), rotation, r->IsMirrored(), error);
        // A template for which the shape builds no opening passes here. ReplaceSingles makes the
        // same call for each match and reports the shape's own failure text.
        if (dcode < 0 || !list.IsDefined(dcode, true))
            return {};
        return CheckArea(shape, OpeningArea(list, dcode), ItemArea(list, *items[0]), shape.areaUsePercentSizes);
    }
    if (items.size() == 2) {
        tagSTENCILPAIR pair;
        std::string failed = ApplyStencilPairRules(list, shape, *items[0], *items[1], pair);
        if (!failed.empty())
            return failed;
        const double a1 = OpeningArea(list, pair.first);
        // As a percentage, both openings are held against both pads: openings of 30 for pads of 40
        // give 60 of 80, or 75 percent. The absolute limits below apply to one opening alone.
        if (shape.areaUsePercentSizes)
            return CheckArea(shape, 2.0 * a1, ItemArea(list, *items[0]) + ItemArea(list, *items[1]), true);
        return CheckArea(shape, a1, 0.0, false);
    }
    return {};
}

CHomePlate::CHomePlate(CLayerTable& design, const tagDPC& settings, int shapeIndex, CStencilShape& shape,
                       bool deleteSource)
    : CDrawToFlash(design, settings, false), m_shapeIndex(shapeIndex), m_shape(shape), m_deleteSource(deleteSource)
{
}

// Defined here, where CDbItem is a complete type, because destroying the two item copies needs it.
CHomePlate::~CHomePlate() = default;

void CHomePlate::SetTarget(int target)
{
    // An invalid layer number is treated like -1: the target becomes null and ReplaceMatches uses
    // the source layer.
    m_target = target >= 0 && m_design.IsValidLayer(target, false) ? m_design.GetLayer(target) : nullptr;
}

void CHomePlate::NoteFirst(const CDbItem* a, const CDbItem* b, int first, int second)
{
    // Only the first replacement after a reset is kept; later calls do nothing.
    if (m_firstDCode >= 0)
        return;
    m_firstDCode = first;
    m_secondDCode = second;
    // Copies are taken because the callers may delete the originals right afterwards. NoteFirst
    // therefore has to come before DeleteItem. A null b leaves the second copy empty, which marks
    // a single replacement for AddConversionInfo.
    m_firstItem.reset(a ? a->Clone() : nullptr);
    m_secondItem.reset(b ? b->Clone() : nullptr);
}

int CHomePlate::ReplaceMatches()
{
    if (!m_layer)
        return 0;
    // Forgets an earlier run, since NoteFirst would otherwise refuse the new first replacement.
    m_firstDCode = m_secondDCode = -1;
    m_firstItem.reset();
    m_secondItem.reset();
    CLayer* target = m_target ? m_target : m_layer;
    // On the source layer the originals go whatever the delete choice says, as the opening would
    // otherwise lie on top of the pad it replaces.
    const bool deleteSource = m_deleteSource || target == m_layer;
    return IsSingleStencilKind(m_shape.kind) ? ReplaceSingles(*target, deleteSource)
                                             : ReplacePairs(*target, deleteSource);
}

int CHomePlate::ReplaceSingles(CLayer& target, bool deleteSource)
{
    int replaced = 0;
    for (int r = 0; r < 4; ++r) {
        for (const tagD2FCANDIDATE& c : m_candidates[r]) {
            // Matched candidates carry a negative mark; the others are passed over.
            if (c.mark >= 0 || !c.item)
                continue;
            auto* item = const_cast<CDbItem*>(c.item);
            TPt<int> centre(0, 0);
            std::unique_ptr<CAperture> ap = MakeReplacementAperture(m_apertures, *item, centre);
            if (!ap) {
                ReportConversionProblem("Unable to determine replacement aperture.");
                // Leaves only this rotation class. The next class is still tried, so one run shows
                // at most four such messages.
                break;
            }
            int width = 0, height = 0, rotation = 0;
            GetStencilTargetSize(*ap, m_shape.kind, width, height, rotation);
            if (width <= 0 || height <= 0) {
                ReportConversionProblem("Invalid aperture for replacement.");
                break;
            }
            int error = 0;
            const int dcode = m_shape.MakeDCode(width, height, ap.get(), rotation, ap->IsMirrored(), error);
            if (dcode < 0 || !m_apertures.IsDefined(dcode, true)) {
                ReportConversionProblem(ShapeFailure(m_shape, error, ap.get()));
                break;
            }
            // The original is deleted only after its opening has been placed, so an item whose
            // flash could not be added stays on the layer. The opening takes over the item's net.
            if (!target.AddFlash(centre, dcode, 0, item->GetNet(), 0, true))
                continue;
            ++replaced;
            NoteFirst(item, nullptr, dcode, -1);
            if (deleteSource)
                m_layer->DeleteItem(item, true, false, false);
        }
    }
    return replaced;
}

int CHomePlate::ReplacePairs(CLayer& target, bool deleteSource)
{
    // justified to the copper pads of the paste or mask layer's side
    std::unique_ptr<CCopperPadIndex> pads;
    // The index is built once, as every pair of the run looks up its pads in it. On other layer
    // types it stays empty and the replaced pad itself serves as the reference.
    if (m_shape.useJustification) {
        const int type = m_layer->Type;
        CLayer* copper = nullptr;
        if (type == LT_MASK_TOP || type == LT_PASTE_TOP)
            copper = m_design.FindLayerByType(LT_TOP);
        else if (type == LT_MASK_BOT || type == LT_PASTE_BOT)
            copper = m_design.FindLayerByType(LT_BOTTOM);
        if (copper)
            pads = std::make_unique<CCopperPadIndex>(*copper);
    }
    int replaced = 0;
    for (int r = 0; r < 4; ++r) {
        // the groups of this rotation class in the order they were found
        std::vector<std::pair<int, std::vector<CDbItem*>>> groups;
        for (const tagD2FCANDIDATE& c : m_candidates[r]) {
            if (c.mark >= 0 || !c.item)
                continue;
            // Items with the same mark belong to one match. The candidates need not be next to
            // each other, so each one looks for its group first.
            auto at = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == c.mark; });
            if (at == groups.end()) {
                groups.push_back({c.mark, {}});
                at = groups.end() - 1;
            }
            at->second.push_back(const_cast<CDbItem*>(c.item));
        }
        // The marks are negative, so descending order takes -1 before -2.
        std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto& [mark, items] : groups) {
            if (items.size() < 2)
                continue;
            CDbItem* a = items[0];
            CDbItem* b = items[1];
            tagSTENCILPAIR pair;
            const std::string failed = ApplyStencilPairRules(m_apertures, m_shape, *a, *b, pair);
            if (!failed.empty()) {
                ReportConversionProblem(failed);
                // Unlike the single route, a failed pair skips only itself; the other groups of
                // the class go on.
                continue;
            }
            TPt<int> ca = pair.ca, cb = pair.cb;
            if (m_shape.useJustification) {
                TPt<int> rcCentre(0, 0);
                std::unique_ptr<CAperture> rc;
                if (pads) {
                    // The copper pad under the first centre is the reference, then the one under
                    // the second, and failing both the aperture of the replaced item a.
                    const CDbItem* pad = pads->At(ca);
                    if (!pad)
                        pad = pads->At(cb);
                    if (pad)
                        rc = MakeReplacementAperture(m_apertures, *pad, rcCentre);
                }
                if (!rc)
                    rc = MakeReplacementAperture(m_apertures, *a, rcCentre);
                const CAperture* made = m_apertures.GetAt(pair.first);
                if (rc && made) {
                    const int e = DirectionOf(ca, cb);
                    // The direction of the pair relative to the reference pad's own rotation.
                    // Opposite directions are equal modulo 180 degrees, so 90,000 selects the
                    // pad's height and everything else its width.
                    const int diff = NormalAngle(RoundToDegrees(static_cast<long long>(e) - rc->GetRotation())) % 180000;
                    const auto [fx, fy] = SizesAlongAxes(*made);
                    const bool along = diff == 90000;
                    const int g = along ? rc->GetHeight() : rc->GetWidth();
                    const int f = along ? fy : fx;
                    // With a pad size of 100 and an opening of 60 the shift is 20: both centres
                    // move 20 outward, or 20 towards each other when justifyInward is set. An
                    // opening larger than the pad gives a negative shift and reverses both
                    // directions. Halving drops the odd unit.
                    int shift = (g - f) / 2;
                    if (m_shape.justifyInward)
                        shift = -shift;
                    cb = MoveAwayFrom(cb, ca, shift);
                    ca = MoveAwayFrom(ca, cb, shift);
                }
            }
            // When the first opening cannot be placed, the pair is left alone and both originals
            // stay.
            if (!target.AddFlash(ca, pair.first, 0, a->GetNet(), 0, true))
                continue;
            target.AddFlash(cb, pair.second, 0, b->GetNet(), 0, true);
            ++replaced;
            NoteFirst(a, b, pair.first, pair.second);
            if (deleteSource) {
                m_layer->DeleteItem(a, true, false, false);
                m_layer->DeleteItem(b, true, false, false);
            }
        }
    }
    return replaced;
}

void SetStencilTemplateFlash(CLayerTable& design, tagDPC& settings, const CDbItem& flash)
{
    // A template of one item leads to the single item branch of CheckStencilTemplate.
    // ConvertWithStencilShape reads the environment's drawn-pad record, so the settings have to be
    // that record for the flash to be used there.
    SetDrawToFlashExample(design, settings, {const_cast<CDbItem*>(&flash)});
}

namespace {

void AddConversionInfo(CLayerTable& design, const CHomePlate& engine, const CStencilShape& shape,
                       CAnalysisErrorList& info, int groups)
{
    // Nothing was replaced, so there is no example to describe and no entry is added.
    if (!engine.FirstReplaced() || engine.FirstDCode() < 0)
        return;
    CApertureList& list = *design.GetApertureList();
    const double before = ItemArea(list, *engine.FirstReplaced());
    const double after = OpeningArea(list, engine.FirstDCode());
    tagSTENCILINFOSHAPE s;
    s.name = ShapeNameOf(shape);
    s.kind = shape.kind;
    s.width = shape.Mod(kModWidth).absolute;
    s.height = shape.Mod(kModHeight).absolute;
    const CLayer* target = engine.TargetLayer() ? engine.TargetLayer() : engine.ConvertedLayer();
    const int layer = target ? target->GetNumber() : -1;
    // The first opening as a percentage of the first replaced item, so 100 means an unchanged
    // area. For pairs too only the first item and its opening are compared.
    const double change = before > 0 ? 100.0 * after / before : 0.0;
    if (engine.SecondReplaced())
        info.Append(new CStencilInfoDouble(s, layer, engine.FirstReplaced(), engine.SecondReplaced(), groups, change));
    else
        info.Append(new CStencilInfoSingle(s, layer, engine.FirstReplaced(), groups, change));
}

// The manual command keeps what it converted as a rule of the information file.
void RecordStencilMatch(int shapeIndex, CLayer& pattern)
{
    CStencilFile file;
    LoadStencilInfoFile(file, "");
    // The index must fit the shapes of the file just loaded. An index of -1, for a shape that
    // comes from no list, records nothing.
    if (shapeIndex < 0 || shapeIndex >= static_cast<int>(file.shapes.size()))
        return;
    // The file is written only when a match was really added. A failed write is logged and does
    // not stop the conversion.
    if (file.AddMatchCriteriaFromLayer(shapeIndex, pattern, "") && !file.Save(""))
        AddLogLine("The stencil information file " + file.GetPath() + " could not be written.", LOG_WARNING);
}

}  // namespace

int ConvertWithStencilShape(CLayerTable& design, int targetLayer, int shapeIndex, CStencilShape& shape,
                            CAnalysisErrorList* info, bool skipSelectGroup, bool deleteSource, bool skipPartPads,
                            StencilConvertCaller caller)
{
    // The stencil matches take their own tolerance and always look for turned pads; the record
    // itself stays as the drawn-pad command keeps it.
    tagDPC settings = GetDesignEnv().DrawToFlash;
    settings.Tolerance = AppSettings().GetInt("Drawn Pad Conversion", "Stencil Tolerance", kDefaultStencilTolerance);
    settings.ReplaceRotated = 1;
    CHomePlate engine(design, settings, shapeIndex, shape, deleteSource);
    // Has to run before the check, which reads the template items from Pattern().
    engine.PreparePattern();
    CApertureList& list = *design.GetApertureList();
    const std::string failed = CheckStencilTemplate(list, shape, engine.Pattern().items);
    if (!failed.empty()) {
        ReportConversionProblem(failed);
        return 0;
    }
    engine.NoteFirstFreeHiddenDCode();
    // Runs before the search and the question, so the match is recorded whatever is found or
    // answered.
    if (caller == StencilConvertCaller::Manual && engine.ScratchLayer(0))
        RecordStencilMatch(shapeIndex, *engine.ScratchLayer(0));
    int result = 0;
    // The question is asked only when something was found. Automatic skips it by short circuit;
    // Manual and Other both ask.
    if (engine.FindPatterns(skipSelectGroup, skipPartPads) &&
        (caller == StencilConvertCaller::Automatic || engine.ConfirmMatches("%d matching pads found.\nReplace?"))) {
        {
            CStencilUndoFrame frame;
            // The target must be set before the replacement, which would otherwise fall back to
            // the source layer.
            engine.SetTarget(targetLayer);
            engine.ReplaceMatches();
        }
        result = engine.GetMatchCount();
        if (info)
            AddConversionInfo(design, engine, shape, *info, result);
    }
    // Reached whether matches were found, refused or replaced, to go with NoteFirstFreeHiddenDCode
    // above.
    engine.RemoveTempHiddenDCodes();
    return result;
}

int StencilConvertFlashes(CLayerTable& design, int destinationLayer, int shapeIndex, CStencilShape& shape,
                          CAnalysisErrorList* info, int skipSelectGroup, bool deleteOriginal, int skipPartPads)
{
    // The caller stays at its default, Other, so the user is asked but the template is not
    // recorded in the stencil information file.
    return ConvertWithStencilShape(design, destinationLayer, shapeIndex, shape, info, skipSelectGroup != 0,
                                   deleteOriginal, skipPartPads != 0);
}
