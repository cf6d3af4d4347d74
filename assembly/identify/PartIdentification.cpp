/*
 * Finds groups of free flashes on the top and bottom layers that fit the pins of the selected
 * library footprints, and makes part blocks of them. IdentifyPartsFromLibrary drives a run: it
 * takes the footprints in ComesBefore order, sends each to the one-pin, two-pin or multi-pin
 * search, and then either finishes through FinishRun or stores the finish until a pick resumes it.
 * The one-pin and multi-pin searches both end in MakePart, which asks for confirmation and reports
 * a cancel through the footprint's stopSearch. The part count has to be remembered before parts
 * are made, because the summary is the difference to it. That count, the settings, the paste
 * options and the pending finish are Domain session values, so they outlast a single call.
 */
#include "assembly/identify/PartIdentification.h"

#include "assembly/identify/PartIdCompletion.h"

#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "assembly/footprints/FootPrintGeometry.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PadApertures.h"
#include "assembly/identify/FootprintFit.h"
#include "assembly/identify/SilkscreenChecks.h"
#include "assembly/identify/TwoPinIdentification.h"
#include "assembly/identify/TwoPinReview.h"
#include "assembly/parts/FlashIndex.h"
#include "assembly/parts/PartAssociation.h"
#include "assembly/parts/PadBinding.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

// Number of slots between two abort polls in SearchFromPair. A layer of 2500 slots is polled at
// slots 0, 1000 and 2000, besides the polls that follow the placements handled in between.
constexpr int kAbortEvery = 1000;

// The baseline for the number of parts found. It is kept in the session rather than in the run,
// because a run that waits for a pick is counted and finished by a later call.
int& RememberedPartCount()
{
    static CSessionValue<int> v(SessionTier::Domain, "assembly.partIdRememberedCount", 0);
    return *v;
}

int CountPartBlocks(const CLayerTable& design)
{
    int n = 0;
    for (const CBlock* b : design.GetBlocks())
        if (b && b->GetKind() == BLOCK_PART)
            ++n;
    return n;
}

// A live flash of the layer's store at the index that belongs to no part and has an aperture.
CDbFlash* FreeFlashAt(const CLayer& layer, int64_t index)
{
    const CItemSlot* slot = layer.GetSlot(index);
    if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
        return nullptr;
    // The cast relies on the type test just above; a slot may hold other kinds of items.
    auto* flash = static_cast<CDbFlash*>(slot->item);
    // A negative part id marks a flash that is still free. The mark is read anew on every call, so
    // flashes taken earlier in the same run drop out without the index being rebuilt.
    if (flash->GetPartId() >= 0 || !FlashAperture(*flash))
        return nullptr;
    return flash;
}

// The aperture the pin was placed with goes before the pin's own one; -1 means not set. With
// neither set the result is null, and the searches here then give up on the footprint.
const CAperture* PinAperture(const CFootPrint& fp, int pin)
{
    const CPin& p = fp.pins[static_cast<size_t>(pin)];
    const int d = p.placedAperture != -1 ? p.placedAperture : p.aperture;
    return d == -1 ? nullptr : fp.GetApertures().GetAt(d);
}

// Makes the part of one complete placement; Cancel sets the footprint's stop flag.
bool MakePart(CFootPrint& fp, FootprintSearch& search, const std::vector<CDbFlash*>& group, int rotation, int& made)
{
    // With prompting off the part is made without a device; otherwise the footprint's first device
    // is the proposal handed to the question.
    CDevice* device = search.doNotPrompt || fp.devices.empty() ? nullptr : fp.devices.front().get();
    std::string refDes;
    const PartAnswer answer = ConfirmPartFromPins(search.doNotPrompt, search.ask ? *search.ask : PartQuestion(), group,
                                                  rotation, device, refDes);
    // Returning false makes the search loops end at once. The flag carries the cancel further up,
    // where the run skips the bottom side and takes no more footprints.
    if (answer == PartAnswer::Cancel) {
        fp.stopSearch = 1;
        return false;
    }
    // Any other refusal drops just this placement and lets the search go on. The flashes stay
    // free, so another rotation or a later footprint can still claim them.
    if (answer != PartAnswer::Ok)
        return true;
    std::vector<CDbItem*> pads(group.begin(), group.end());
    // The part is placed from the footprint as the library holds it: the mirror image searched on a
    // bottom layer is undone for the placement, and the angle seen in it turned back.
    const bool mirrored = fp.mirrored != 0;
    if (mirrored) {
        fp.MirrorPins(false);
        // Angles are in thousandths of a degree, so 180000 is a half turn. The half turn comes off
        // before the angle is mirrored; swapping the two steps could give a different angle.
        rotation = NormalizeAngle(MirrorAngle(NormalizeAngle(rotation - 180000)));
    }
    // Puts the mirrored pins back on every way out, an exception included. The calling search goes
    // on comparing against mirrored pins, and CSideMirror later undoes exactly one mirroring.
    struct Remirror {
        CFootPrint& fp;
        bool on;
        ~Remirror()
        {
            if (on)
                fp.MirrorPins(true);
        }
    } remirror{fp, mirrored};
    // Counts the placement only when the block was really created; a failed creation does not stop
    // the search.
    if (search.design.CreatePartBlock(&fp, device, pads, rotation, refDes, search.errors))
        ++made;
    return true;
}

// Sets a footprint's tolerance for the length of a scope and puts the old one back afterwards.
// Each change also resets symmetryAngle to -1, so that an angle held under one tolerance is not
// carried over to another. A nested scope with the same tolerance changes nothing, which is the
// case when IdentifyMultiPin opens its own inside that of a library run.
class CToleranceScope {
public:
    CToleranceScope(CFootPrint& fp, int tolerance) : m_fp(fp), m_old(fp.tolerance)
    {
        if (m_old != tolerance) {
            m_fp.tolerance = tolerance;
            m_fp.symmetryAngle = -1;
        }
    }
    ~CToleranceScope()
    {
        if (m_fp.tolerance != m_old) {
            m_fp.tolerance = m_old;
            m_fp.symmetryAngle = -1;
        }
    }
    // A copy would restore the footprint a second time, possibly after an enclosing scope had set
    // another value.
    CToleranceScope(const CToleranceScope&) = delete;
    CToleranceScope& operator=(const CToleranceScope&) = delete;

private:
    CFootPrint& m_fp;
    int m_old;
};

// Keeps the footprint's pins mirrored while a bottom side is searched, and mirrors them back at
// the end even when the search throws. MakePart may lift the mirroring for a moment but must hand
// it back, or the destructor would act on pins that are already unmirrored.
class CSideMirror {
public:
    CSideMirror(CFootPrint& fp, bool on) : m_fp(fp), m_on(on)
    {
        if (m_on)
            m_fp.MirrorPins(true);
    }
    ~CSideMirror()
    {
        if (m_on)
            m_fp.MirrorPins(false);
    }
    CSideMirror(const CSideMirror&) = delete;
    CSideMirror& operator=(const CSideMirror&) = delete;

private:
    CFootPrint& m_fp;
    bool m_on;
};

// The pin group of a placement from the reference flash and its anchor partner: the other pins in
// pin order, each through the index; empty when a pin finds no flash.
std::vector<CDbFlash*> CompleteGroup(const CFootPrint& fp, const FootprintSearch& search, CDbFlash* first,
                                     CDbFlash* second, int ref, int anchor, int angle)
{
    // The order matters to InPinOrder: reference flash first, anchor flash second, then the rest
    // by rising pin number.
    std::vector<CDbFlash*> group{first, second};
    const TPt<int> origin = first->GetLocation();
    const TPt<int> base = fp.GetPinLocation(ref);
    for (int i = 0; i < fp.GetPinCount(); ++i) {
        if (i == ref || i == anchor)
            continue;
        // The offset is taken from the reference pin and not from the footprint origin, since
        // origin is the flash matched to that pin. With the reference at (100, 0) and pin i at
        // (300, 0) the offset is (200, 0).
        CDbFlash* f = FindPinFlashAt(search.index, origin, fp, i, fp.GetPinLocation(i) - base, angle, search.tolerance);
        if (!f)
            return {};
        // Pins that lie close together compared with the tolerance can lead to the same flash. One
        // flash cannot serve two pins, so the whole placement is dropped.
        for (CDbFlash* g : group)
            if (g == f)
                return {};
        group.push_back(f);
    }
    return group;
}

// The group in the footprint's pin order, as part construction takes it.
std::vector<CDbFlash*> InPinOrder(const std::vector<CDbFlash*>& group, int ref, int anchor, int count)
{
    // Undoes the order of CompleteGroup. With four pins, ref 1 and anchor 3, a group A, B, C, D
    // becomes C, A, D, B. The group must hold exactly count flashes, or the last loop would read
    // past its end.
    std::vector<CDbFlash*> order(static_cast<size_t>(count), nullptr);
    order[static_cast<size_t>(ref)] = group[0];
    order[static_cast<size_t>(anchor)] = group[1];
    size_t k = 2;
    for (int i = 0; i < count; ++i)
        if (i != ref && i != anchor)
            order[static_cast<size_t>(i)] = group[k++];
    return order;
}

// Tries each free flash as the reference pin, finds the anchor pin's flash from it and completes
// the group from those two. Without farthest, the possible rotations come from comparing the pad
// shapes and each one predicts where the anchor lies. With farthest, the flashes at the right
// distance are tried and the direction to them gives the rotation. Returns the number of parts
// made, also when a cancel ends the search early.
int SearchFromPair(CFootPrint& fp, FootprintSearch& search, int ref, int anchor, bool farthest)
{
    // A negative pin means the caller found no pair to start from.
    if (ref < 0 || anchor < 0)
        return 0;
    const CAperture* refPad = PinAperture(fp, ref);
    const CAperture* anchorPad = PinAperture(fp, anchor);
    if (!refPad || !anchorPad)
        return 0;
    CLayer& layer = *search.index.GetLayer();
    const CApertureList& pinList = fp.GetApertures();
    const TPt<int> base = fp.GetPinLocation(ref);
    const TPt<int> anchorOffset = fp.GetPinLocation(anchor) - base;
    // Distance and direction of the pair in the unrotated footprint; the flashes found are
    // measured against these two values.
    const long long pairDistance = TruncatedDistance(TPt<int>(0, 0), anchorOffset);
    const int baseAngle = DirectionAngle(TPt<int>(0, 0), anchorOffset);
    int made = 0;
    const int64_t count = layer.GetSlotCount();
    for (int64_t i = 0; i < count; ++i) {
        if (i % kAbortEvery == 0)
            CheckAbort(true);
        CDbFlash* candidate = FreeFlashAt(layer, i);
        if (!candidate)
            continue;
        const CAperture* ap = FlashAperture(*candidate);
        // Rules the flash out by its aperture before any rotation or partner is tried for it.
        if (!fp.pins[static_cast<size_t>(ref)].ApertureMatches(pinList, *ap, search.tolerance))
            continue;
        if (!farthest) {
            int angle = 0;
            // The part id is tested again for each rotation, because a part made in the loop body
            // may have taken this very flash. Without the test a symmetrical pad could be used for
            // a second part at its next rotation.
            for (bool more = NextPadRotation(*refPad, *ap, angle, true); more && candidate->GetPartId() < 0;
                 more = NextPadRotation(*refPad, *ap, angle, false)) {
                CDbFlash* second = FindPinFlashAt(search.index, candidate->GetLocation(), fp, anchor, anchorOffset,
                                                  angle, search.tolerance);
                if (!second || second == candidate)
                    continue;
                std::vector<CDbFlash*> group = CompleteGroup(fp, search, candidate, second, ref, anchor, angle);
                if (group.empty() ||
                    (search.silk && !PassesMultiPinSilkTest(fp, group, *search.silk, search.tolerance)))
                    continue;
                // The final rotation is measured between the two flashes found; angle served to
                // locate them. With a base angle of 90000 and flashes lying at 180000 the part is
                // turned by 90000.
                const int rotation =
                    NormalizeAngle(DirectionAngle(candidate->GetLocation(), second->GetLocation()) - baseAngle);
                if (!MakePart(fp, search, InPinOrder(group, ref, anchor, fp.GetPinCount()), rotation, made))
                    return made;
                CheckAbort(true);
            }
            continue;
        }
        // No anchor pair of standard pads: every flash at the pair distance is a partner.
        const int b = static_cast<int>(pairDistance);
        // The square is a coarse filter around the candidate. For a pair distance of 100 its
        // corners are about 141 away, so the true distance is tested for each flash it returns.
        const TPt<int> at = candidate->GetLocation();
        for (CDbFlash* partner : search.index.Query(TRct<int>(at.x - b, at.y - b, at.x + b, at.y + b))) {
            // An earlier partner may already have led to a part with this candidate, which ends
            // its search.
            if (candidate->GetPartId() >= 0)
                break;
            if (partner == candidate || partner->GetPartId() >= 0)
                continue;
            const long long d = TruncatedDistance(at, partner->GetLocation());
            if (std::llabs(d - pairDistance) > search.tolerance)
                continue;
            // The full turn is added before the remainder so that a negative difference comes out
            // positive: a direction of 10000 with a base angle of 90000 gives 280000.
            const int rotation = static_cast<int>(
                (static_cast<long long>(DirectionAngle(at, partner->GetLocation())) - baseAngle + 360000) % 360000);
            const CAperture* pap = FlashAperture(*partner);
            // The partner was picked by distance alone, so both pads still have to fit their pins
            // at the rotation this pair implies.
            if (!pap ||
                !fp.pins[static_cast<size_t>(ref)].MatchesFlashAperture(pinList, *ap, rotation, search.tolerance) ||
                !fp.pins[static_cast<size_t>(anchor)].MatchesFlashAperture(pinList, *pap, rotation, search.tolerance))
                continue;
            std::vector<CDbFlash*> group = CompleteGroup(fp, search, candidate, partner, ref, anchor, rotation);
            if (group.empty() || (search.silk && !PassesMultiPinSilkTest(fp, group, *search.silk, search.tolerance)))
                continue;
            if (!MakePart(fp, search, InPinOrder(group, ref, anchor, fp.GetPinCount()), NormalizeAngle(rotation), made))
                return made;
            CheckAbort(true);
        }
    }
    return made;
}

// Footprint a goes before b: more pins, then the smaller pitch (two pins and more), then the
// larger extents area; a full tie keeps b (the later one).
bool ComesBefore(CFootPrint& a, CFootPrint& b)
{
    if (a.GetPinCount() != b.GetPinCount())
        return a.GetPinCount() > b.GetPinCount();
    if (a.GetPinCount() >= 2 && a.GetPitch() != b.GetPitch())
        return a.GetPitch() < b.GetPitch();
    const TRct<int> ea = a.GetExtents(), eb = b.GetExtents();
    // The areas are multiplied as doubles because the product can exceed an int: 100000 by 100000
    // is 10000000000.
    return static_cast<double>(ea.Width()) * ea.Height() > static_cast<double>(eb.Width()) * eb.Height();
}

}  // namespace

CPartIdDlg& LastPartIdSettings()
{
    static CSessionValue<CPartIdDlg> v(SessionTier::Domain, "assembly.partIdSettings");
    return *v;
}

// Zero is accepted and asks for an exact fit. A negative tolerance is logged and refused, and the
// library run then ends as failed before it looks at any footprint.
bool CPartIdDlg::Validate() const
{
    if (tolerance < 0) {
        AddLogLine("Part Identification: the tolerance " + std::to_string(tolerance) +
                       " is negative; nothing was searched.",
                   LOG_ERROR);
        return false;
    }
    return true;
}

// With prompting off or no question given, the placement is accepted as it stands and rotation,
// device and refDes keep the values passed in.
PartAnswer ConfirmPartFromPins(bool doNotPrompt, const PartQuestion& ask, const std::vector<CDbFlash*>& flashes,
                               int& rotation, CDevice*& device, std::string& refDes)
{
    if (doNotPrompt || !ask)
        return PartAnswer::Ok;
    return ask(flashes, rotation, device, refDes);
}

// Makes a part of each free flash that fits the single pin. The match uses fp.tolerance and not
// search.tolerance, so the value in force is the one the caller has set on the footprint.
int IdentifyOnePin(CFootPrint& fp, FootprintSearch& search)
{
    if (fp.GetPinCount() != 1 || !PinAperture(fp, 0))
        return 0;
    CLayer& layer = *search.index.GetLayer();
    const CApertureList& pinList = fp.GetApertures();
    int made = 0;
    const int64_t count = layer.GetSlotCount();
    for (int64_t i = 0; i < count && !fp.stopSearch; ++i) {
        CDbFlash* flash = FreeFlashAt(layer, i);
        if (!flash)
            continue;
        int rotation = 0;
        if (!fp.pins.front().MatchAperture(pinList, FlashAperture(*flash), fp.tolerance, &rotation, false))
            continue;
        bool found = false;
        // The angle from the aperture match is replaced by the rotation worked out for the placed
        // instance, and that one goes to the part.
        rotation = GetInstanceRotation(fp, {flash}, fp.tolerance, found);
        if (!MakePart(fp, search, {flash}, rotation, made))
            break;
    }
    return made;
}

// Chooses the two pins the search starts from. The pair from GetFarthestPinPair allows the search
// by pad rotation; when there is none, the farthest pair of all pins is used and the rotation is
// taken from the direction between flashes.
int IdentifyMultiPin(CFootPrint& fp, FootprintSearch& search)
{
    if (fp.GetPinCount() < 2)
        return 0;
    CToleranceScope scope(fp, search.tolerance);
    int anchor = -1;
    const int ref = fp.GetFarthestPinPair(anchor);
    if (ref >= 0 && anchor >= 0)
        return SearchFromPair(fp, search, ref, anchor, false);
    // Over all pins, custom pads included: the first pair strictly farthest apart.
    int best0 = -1, best1 = -1;
    long long best = -1;
    for (int i = 0; i < fp.GetPinCount(); ++i)
        for (int j = i + 1; j < fp.GetPinCount(); ++j) {
            const long long d = TruncatedDistance(fp.GetPinLocation(i), fp.GetPinLocation(j));
            // Starting from -1 lets even pins at the same spot form a pair, and the strict
            // comparison keeps the first of equal pairs. Pins at 0, 100 and 200 on a line give
            // pins 0 and 2.
            if (d > best) {
                best = d;
                best0 = i;
                best1 = j;
            }
        }
    return SearchFromPair(fp, search, best0, best1, true);
}

// Searches one side for one footprint and picks the method by pin count. An empty footprint or an
// index without a layer gives 0.
int IdentifyOnLayer(CFootPrint& fp, FootprintSearch& search)
{
    if (fp.pins.empty() || !search.index.GetLayer())
        return 0;
    const bool mirror = IsBottomSideLayer(search.index.GetLayer()) && !GetEnvironment().SqueegeeView;
    // Has to be set up before any of the searches below and to outlive them, as they all read the
    // pin locations.
    CSideMirror side(fp, mirror);
    if (fp.GetPinCount() == 1)
        return IdentifyOnePin(fp, search);
    if (fp.GetPinCount() == 2) {
        CToleranceScope scope(fp, search.tolerance);
        TwoPinPartQuestion ask;
        // Turns the general question into the two-pin one with its number codes: 0 makes the part,
        // 3 cancels, 1 passes over this pair. Without a question, ask stays empty.
        if (search.ask && *search.ask)
            ask = [&](CDbFlash* a, CDbFlash* b, int& rotation, std::string& refDes) {
                CDevice* device = fp.devices.empty() ? nullptr : fp.devices.front().get();
                switch ((*search.ask)({a, b}, rotation, device, refDes)) {
                case PartAnswer::Ok:
                    return 0;
                case PartAnswer::Cancel:
                    return 3;
                default:
                    return 1;
                }
            };
        return IdentifyTwoPin(fp, search.index, search.design, search.tolerance, search.errors, search.doNotPrompt,
                              ask);
    }
    return IdentifyMultiPin(fp, search);
}

void RememberPartCount(const CLayerTable& design) { RememberedPartCount() = CountPartBlocks(design); }

int PartsMadeSinceRemembered(const CLayerTable& design) { return CountPartBlocks(design) - RememberedPartCount(); }

namespace {

// A local static is built on first use, so a report can be installed from another file's start-up
// code whatever the order of initialisation. It belongs to the process, not to the session.
UnidentifiedPadsReport& PadsReport()
{
    static UnidentifiedPadsReport report;
    return report;
}

}  // namespace

void InstallUnidentifiedPadsReport(UnidentifiedPadsReport report) { PadsReport() = std::move(report); }

namespace {

PartIdPasteGeneration& PasteGeneration()
{
    static PartIdPasteGeneration generate;
    return generate;
}

tagPASTEGENERATION& PasteOptionsOfRun()
{
    static CSessionValue<tagPASTEGENERATION> v(SessionTier::Domain, "assembly.partIdPasteOptions");
    return *v;
}

// The common end of every run: the one-pin footprints put off, the candidate set emptied, the
// list of errors filed (a run's own finish), paste generated when asked, the summary logged and the
// unidentified pads reported when asked and the run went to its end.
PartIdSummary FinishRun(CLayerTable& design, const char* title, bool failedOrCancelled, CAnalysisErrorList* errors,
                        const PartIdFinish* finish)
{
    // One-pin footprints the two-pin check put off, under their own tolerance.
    ProcessDeferredOnePinFootprints(design, errors);
    ClearTwoPinCandidates(TwoPinCandidates());
    const std::string runTitle = title ? title : "Part Identification";
    if (finish && errors && errors->GetCount() > 0) {
        errors->stopTime = std::time(nullptr);
        // The results own a copy: the run's list goes with the run.
        AddCopyOfErrorList(AnalysisResults(), *errors);
    }
    PartIdSummary summary;
    summary.failed = failedOrCancelled;
    // Counted after the deferred one-pin footprints, so their parts are included. With 12 blocks
    // remembered and 15 now, 3 were found.
    summary.found = CountPartBlocks(design) - RememberedPartCount();
    summary.text = summary.found <= 0 ? std::string("Found no part instances.")
                                      : "Found " + std::to_string(summary.found) + " part instances.";
    if (finish && finish->generatePaste) {
        if (PasteGeneration()) {
            const std::string result = PasteGeneration()(design, PasteOptionsForParts(design, PasteOptionsOfRun()));
            if (!result.empty())
                summary.text += "\n\n" + result;
        } else {
            AddLogLine(runTitle + ": no paste generation is available; no paste was made.", LOG_WARNING);
        }
    }
    AddLogLine(runTitle + " : " + summary.text, LOG_INFORMATION);
    // Unlike the paste step, the report is left out after a failure or a cancel, when pads may be
    // unidentified merely because the search did not reach them.
    if (finish && finish->reportUnidentified && !failedOrCancelled) {
        if (PadsReport())
            PadsReport()(design, finish->top, finish->bottom);
        else
            AddLogLine(runTitle + ": no report of unidentified pads is available; none was made.", LOG_WARNING);
    }
    return summary;
}

}  // namespace

void SetPartIdPasteOptions(const tagPASTEGENERATION& options) { PasteOptionsOfRun() = options; }

const tagPASTEGENERATION& PartIdPasteOptions() { return PasteOptionsOfRun(); }

void InstallPartIdPasteGeneration(PartIdPasteGeneration generate) { PasteGeneration() = std::move(generate); }

// Switches paste off for a side that has no parts, and never switches a side on. When all parts
// are surface parts on top, PasteBot becomes false and BottomSaveLayer -1; a design without parts
// loses both sides.
tagPASTEGENERATION PasteOptionsForParts(const CLayerTable& design, const tagPASTEGENERATION& options)
{
    bool top = false, bottom = false;
    const CFootPrintLibrary* library = FindFootPrintLibrary(design);
    for (const CPartBlock* part : design.GetPartBlocks()) {
        if (!part)
            continue;
        const CFootPrint* fp = library ? library->FindFootPrintById(static_cast<int>(part->FootPrintId)) : nullptr;
        // A part with a through-hole pin counts for both sides, whichever side it sits on. If the
        // library or the footprint cannot be found, the part's own side decides.
        if (fp && fp->HasThroughHolePin())
            top = bottom = true;
        else if (part->Top)
            top = true;
        else
            bottom = true;
    }
    tagPASTEGENERATION out = options;
    if (!top) {
        out.PasteTop = false;
        out.TopSaveLayer = -1;
    }
    if (!bottom) {
        out.PasteBot = false;
        out.BottomSaveLayer = -1;
    }
    return out;
}

PartIdSummary FinishPartIdentification(CLayerTable& design, const char* title, bool failedOrCancelled,
                                       CAnalysisErrorList* errors, const PartIdFinish& finish)
{
    return FinishRun(design, title, failedOrCancelled, errors, &finish);
}

// Holds what a run still has to do while it waits for the pick; its pending flag tells whether
// there is anything to finish.
PendingPartIdFinish& PendingPartIdentification()
{
    static CSessionValue<PendingPartIdFinish> v(SessionTier::Domain, "assembly.partIdPendingFinish");
    return *v;
}

PartIdSummary FinishPendingPartIdentification(CLayerTable& design, const char* title, bool cancelled)
{
    // The finish is taken out and the stored one reset before any work is done, so a second call
    // finds nothing pending and cannot file the same errors twice. The local copy also keeps the
    // error list alive for the raw pointer passed on below.
    PendingPartIdFinish pending = std::move(PendingPartIdentification());
    PendingPartIdentification() = PendingPartIdFinish{};
    if (!pending.pending)
        return FinishPartIdentification(design, title, cancelled, nullptr);
    RemoveUnusedFootPrints(design, pending.createdFootprints);
    const char* runTitle = pending.title.empty() ? title : pending.title.c_str();
    PartIdSummary summary =
        FinishPartIdentification(design, runTitle, cancelled, pending.errors.get(), pending.finish);
    summary.cancelled = cancelled;
    return summary;
}

// Carries on after a pick. It may have to wait again, and then the pending finish stays stored for
// the next call; otherwise the run is finished here.
PartIdSummary ResumePendingPartIdentification(CLayerTable& design)
{
    PendingPartIdFinish& pending = PendingPartIdentification();
    CAnalysisErrorList* errors = pending.pending ? pending.errors.get() : nullptr;
    // Parts that have become unambiguous are made first, which can leave no candidates and so no
    // question to ask.
    MakeUnambiguousTwoPinParts(TwoPinCandidates(), design, errors);
    int lastAnswer = -1;
    bool interactive = false;
    if (!TwoPinCandidates().Empty()) {
        // The last answer is noted on its way through, because answer 3 has to be reported as a
        // cancel when the run is finished.
        const TwoPinQuestion ask = [&lastAnswer](const CFP2Pins& c, bool offer) {
            lastAnswer = AskIsPart(c, offer);
            return lastAnswer;
        };
        // Phase 3 asks in the lists' sorted order on every entry; the pick only took candidates out.
        SortCandidateLists(TwoPinCandidates(), design);
        TwoPinPhase3(TwoPinCandidates(), design, errors, ask, true, &interactive);
    }
    if (interactive) {
        PartIdSummary waiting;
        waiting.found = CountPartBlocks(design) - RememberedPartCount();
        waiting.interactivePending = true;
        return waiting;
    }
    return FinishPendingPartIdentification(design, nullptr, lastAnswer == 3);
}

PartIdSummary FinishPartIdentification(CLayerTable& design, const char* title, bool failedOrCancelled,
                                       CAnalysisErrorList* errors)
{
    return FinishRun(design, title, failedOrCancelled, errors, nullptr);
}

PartIdSummary IdentifyPartsFromLibrary(CLayerTable& design, const CPartIdDlg& settings, const PartQuestion& ask,
                                       bool offerInteractive)
{
    const char* title = "Part Identification";
    // Drops a finish left by an earlier run, so that a later pick cannot complete it in place of
    // this one. The count follows before the validation, since the failing path subtracts it too.
    PendingPartIdentification() = PendingPartIdFinish{};
    RememberPartCount(design);
    if (!settings.Validate())
        return FinishPartIdentification(design, title, true, nullptr);
    CAnalysisErrorList errors;
    errors.name = StringId("Footprint Id Part Errors");
    errors.startTime = std::time(nullptr);
    CFootPrintLibrary& library = GetFootPrintLibrary(design);
    std::vector<CFootPrint*> work;
    // The list points into the library, which keeps ownership; taking an entry out of it later
    // leaves the footprint itself alone.
    for (const auto& fp : library.footprints)
        if (fp && !fp->deleted && fp->selected)
            work.push_back(fp.get());
    // The test for pins comes first because pin 0 is read right after it.
    for (CFootPrint* fp : work)
        if (!fp->pins.empty() && fp->GetPinLocation(0) != TPt<int>(0, 0))
            fp->MoveOriginToPinOne(true);
    ReleaseStalePartPads(design);
    switch (AskUnassociatedParts(design)) {
    case 1:
        SetPrompt(nullptr, "Associating parts...");
        AssociateParts(design);
        break;
    case 3:
        // This exit does not pass through FinishRun, so no summary is logged and no paste is made.
        AddLogLine("Part Identification: cancelled at the unassociated parts question; nothing was searched.",
                   LOG_INFORMATION);
        return PartIdSummary{0, false, true, std::string()};
    default:
        break;
    }
    // The silk check takes effect only together with the two-pin check, and the outlines used for
    // multi-pin footprints further down depend on the same switch.
    TwoPinRunSwitches() =
        TwoPinSwitches{settings.doNotPrompt, settings.twoPinCheck, settings.twoPinCheck && settings.silkCheck};
    // Candidates and deferred footprints live outside the run, so leftovers would otherwise be
    // mixed into this one.
    ClearTwoPinCandidates(TwoPinCandidates());
    DeferredOnePinFootprints().clear();
    // A null layer means the side is not searched, either because it was not asked for or because
    // the design lacks it; only the second case is worth a warning.
    CLayer* top = settings.topLayers ? design.FindLayerByType(LT_TOP) : nullptr;
    CLayer* bottom = settings.bottomLayers ? design.FindLayerByType(LT_BOTTOM) : nullptr;
    if (settings.topLayers && !top)
        AddLogLine("Part Identification: the design has no Top layer; the top side was not searched.", LOG_WARNING);
    if (settings.bottomLayers && !bottom)
        AddLogLine("Part Identification: the design has no Bottom layer; the bottom side was not searched.",
                   LOG_WARNING);
    bool cancelled = false;
    bool interactive = false;
    const SideLayerVisibility sides = SaveSideLayerVisibility(design);
    // The run only adds parts: the next free designators are counted on from the last one, and the
    // pads of the other layers are bound through one index per layer.
    CRefDesScope numbering(design);
    const CPadBindingRun binding;
    // Each pair of apertures is shape-tested once for the whole run, as in the package run.
    const CShapeMatchRun shapes;
    BeginAbortCheck(true);
    const bool ok = RunWithStandardCatch("Part Identification", [&] {
        // One index per side for the whole run: a flash made part of a part is skipped by its mark.
        CFlashIndex topIndex(top, true), bottomIndex(bottom, true);
        // The silk outlines are read once per side, from a copy: the silk layers stay as they are.
        std::unique_ptr<CSilkIndex> topSilk, bottomSilk;
        if (TwoPinRunSwitches().silkCheck) {
            CLayer* st = top ? design.FindLayerByType(LT_SILK_TOP) : nullptr;
            CLayer* sb = bottom ? design.FindLayerByType(LT_SILK_BOT) : nullptr;
            if (st && !st->IsEmpty(true))
                topSilk = std::make_unique<CSilkIndex>(*st);
            if (sb && !sb->IsEmpty(true))
                bottomSilk = std::make_unique<CSilkIndex>(*sb);
        }
        // The best remaining footprint goes first, since flashes taken by a part are lost to later
        // footprints. An eight-pin footprint is thus tried before a four-pin one that might fit
        // half of its pads.
        while (!work.empty() && !cancelled) {
            size_t chosen = 0;
            for (size_t k = 1; k < work.size(); ++k)
                if (!ComesBefore(*work[chosen], *work[k]))
                    chosen = k;
            CFootPrint& fp = *work[chosen];
            if (settings.twoPinCheck && fp.GetPinCount() == 2) {
                // The loop counts on this call to take the two-pin footprints it handles out of
                // work, or to set cancelled; otherwise the same footprint would be chosen again.
                IdentifyTwoPinFootprintsPhase1(work, top ? &topIndex : nullptr, bottom ? &bottomIndex : nullptr, design,
                                               settings.tolerance, &errors, cancelled);
                continue;
            }
            work.erase(work.begin() + static_cast<std::ptrdiff_t>(chosen));
            if (settings.twoPinCheck && fp.GetPinCount() == 1) {
                // A single pad fits easily, so these footprints wait until the two-pin candidates
                // are settled. FinishRun searches them from the numbers kept here.
                DeferredOnePinFootprints().push_back(fp.number);
                continue;
            }
            fp.stopSearch = 0;
            // The flag is cleared for this direct search and put back after both sides are done.
            const uint8_t defer = fp.deferTwoPin;
            fp.deferTwoPin = 0;
            CToleranceScope scope(fp, settings.tolerance);
            if (top) {
                FootprintSearch s{design, topIndex, settings.tolerance, &errors, settings.doNotPrompt, &ask};
                s.silk = topSilk.get();
                IdentifyOnLayer(fp, s);
            }
            // A cancel on the top side also skips the bottom.
            if (bottom && !fp.stopSearch) {
                FootprintSearch s{design, bottomIndex, settings.tolerance, &errors, settings.doNotPrompt, &ask};
                s.silk = bottomSilk.get();
                IdentifyOnLayer(fp, s);
            }
            fp.deferTwoPin = defer;
            if (fp.stopSearch)
                cancelled = true;
        }
        if (!cancelled && !TwoPinCandidates().Empty()) {
            // The questions come in the lists' sorted order, whatever order the search found them in.
            SortCandidateLists(TwoPinCandidates(), design);
            // No question is passed here. When the candidates need the user, interactive is set
            // and the run is left for ResumePendingPartIdentification.
            TwoPinPhase3(TwoPinCandidates(), design, &errors, {}, offerInteractive, &interactive);
        }
    });
    EndAbortCheck();
    // Runs after the guarded body whether it succeeded or not, so a failed search does not leave
    // the layer visibility changed.
    RestoreSideLayerVisibility(design, sides);
    if (ok && interactive) {
        // The pick finishes the run; the one-pin footprints put off, the list of the errors and
        // the report asked for wait for it as well.
        PendingPartIdentification() =
            PendingPartIdFinish{true, std::make_shared<CAnalysisErrorList>(errors),
                                PartIdFinish{settings.reportUnidentifiedPads, top != nullptr, bottom != nullptr,
                                             settings.generatePaste},
                                title, {}};
        PartIdSummary pending;
        pending.found = CountPartBlocks(design) - RememberedPartCount();
        pending.interactivePending = true;
        return pending;
    }
    PartIdSummary summary = FinishPartIdentification(
        design, title, !ok || cancelled, &errors,
        PartIdFinish{settings.reportUnidentifiedPads, top != nullptr, bottom != nullptr, settings.generatePaste});
    // The finish received failure and cancel as one flag; here the two are told apart again for
    // the caller.
    summary.failed = !ok;
    summary.cancelled = cancelled;
    return summary;
}
