/*
 * Reads reference designators from silk texts and looks near each one for free pads that fit a
 * device's footprint, then makes them into a part. A run collects the designators, sorts them and
 * takes out duplicates, in that order, because duplicates are recognised as neighbours. The search
 * pairs pads for the first pin with pads for the pin farthest from it, lets the whole footprint be
 * fitted on that pair, and asks through an optional callback before placing. Its result (0 placed,
 * 1 nothing placed, 2 Skip, 3 Cancel) steers the loop over further designators of the same prefix.
 * The dialog part moves the settings between the stored file, the input fields and the run.
 */
#include "assembly/identify/SilkscreenIdentify.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisItemRef.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/FootprintFit.h"
#include "assembly/identify/PadPairFit.h"
#include "assembly/identify/PartIdDialog.h"
#include "assembly/parts/FlashIndex.h"
#include "core/AsciiText.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/TextItem.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kSilkIdSection = "Silk Screen Part Identification";

// A search on a bottom-side layer sees the footprint from below unless the squeegee view is on;
// the pins go back on every way out.
class CSilkSearchMirror {
public:
    // The decision is taken once and kept, so the destructor undoes exactly what was done here
    // even if the squeegee view changes while a question is open.
    CSilkSearchMirror(CFootPrint& fp, const CLayer* layer)
        : m_fp(fp), m_on(IsBottomSideLayer(layer) && !GetEnvironment().SqueegeeView)
    {
        if (m_on)
            m_fp.MirrorPins(true);
    }
    ~CSilkSearchMirror()
    {
        if (m_on)
            m_fp.MirrorPins(false);
    }
    // A copy would turn the pins back a second time.
    CSilkSearchMirror(const CSilkSearchMirror&) = delete;
    CSilkSearchMirror& operator=(const CSilkSearchMirror&) = delete;

private:
    CFootPrint& m_fp;
    bool m_on;
};

// Works in long long, because the squares of board distances soon exceed int.
long long SquaredDistance(const TPt<int>& a, const TPt<int>& b)
{
    const long long dx = static_cast<long long>(a.x) - b.x, dy = static_cast<long long>(a.y) - b.y;
    return dx * dx + dy * dy;
}

// Takes the entry nearest to the point out of the list (ties: the earlier one).
CDbFlash* TakeNearest(std::vector<CDbFlash*>& list, const TPt<int>& at)
{
    // The null result is what ends the callers' loops. Each call also shortens the list, so those
    // loops cannot run forever.
    if (list.empty())
        return nullptr;
    std::size_t best = 0;
    for (std::size_t i = 1; i < list.size(); ++i)
        if (SquaredDistance(list[i]->GetLocation(), at) < SquaredDistance(list[best]->GetLocation(), at))
            best = i;
    CDbFlash* taken = list[best];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(best));
    return taken;
}

// The text's extents; a text without drawable strokes stands at its location.
TRct<int> SilkTextBox(const CDbText& text)
{
    const TRct<int> box = text.GetExtents();
    if (box.x1 <= box.x2 && box.y1 <= box.y2)
        return box;
    // A box of no size at the location still yields a usable centre and a window that can be
    // grown; the inverted extents would not.
    const TPt<int> at = text.GetLocation();
    return TRct<int>(at.x, at.y, at.x, at.y);
}

// The copper layer searched for a designator: the top for a text on a Silk Top layer, else the bottom.
CLayer* SilkSearchLayer(const CLayerTable& design, const CSSRefDes& refDes)
{
    // A designator without a text item, or whose text has no layer, falls to the bottom.
    const CLayer* text = refDes.item ? refDes.item->GetLayer() : nullptr;
    return text && text->Type == LT_SILK_TOP ? design.GetTopLayer() : design.GetBottomLayer();
}

// One find confirmed and made into a part: 0 made; the question's No (1), Skip (2) and Cancel (3)
// pass on; kYesNotMade for a Yes whose part could not be made.
constexpr int kYesNotMade = 4;

int ConfirmAndPlace(SilkInstanceSearch& search, CDevice& device, const CSSRefDes& refDes,
                    const std::vector<CDbFlash*>& pads, int rotation)
{
    CDevice* chosen = &device;
    int extra = 0;
    // Without a callback the find is placed unasked. The callback gets the device pointer by
    // reference and can replace it, so everything after it must use chosen and not device.
    if (search.confirm) {
        int answerRotation = rotation;
        const int answer = search.confirm(refDes, pads, chosen, answerRotation);
        if (answer != 0)
            return answer;
        extra = answerRotation;
    }
    // The answer may have left no device, or one without a footprint. That counts as a Yes that
    // could not be carried out.
    if (!chosen || !chosen->footprint)
        return kYesNotMade;
    const std::vector<CDbItem*> items(pads.begin(), pads.end());
    const int turned = (rotation + extra) % 360000;
    return search.design.CreatePartBlock(chosen->footprint, chosen, items, turned, refDes.text, search.errors)
        ? 0
        : kYesNotMade;
}

}  // namespace

// Accepts letters, then digits, then optional letters, and returns the length of the first group.
// "R12" gives 1 and "IC7A" gives 2, while "R", "12" and "R1-2" give 0.
int RefDesPrefixLength(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsAsciiLetter(text[i]))
        ++i;
    const std::size_t letters = i;
    while (i < text.size() && IsAsciiDigit(text[i]))
        ++i;
    if (letters == 0 || i == letters)
        return 0;
    while (i < text.size() && IsAsciiLetter(text[i]))
        ++i;
    // Characters left over mean that the text is something other than a designator.
    return i == text.size() ? static_cast<int>(letters) : 0;
}

CSSRefDes MakeSilkRefDes(CDbText& item)
{
    CSSRefDes r;
    r.item = &item;
    // A text of several lines leaves r.text empty, so it gets no prefix and CollectSilkRefDes
    // drops it.
    if (item.GetLineCount() == 1)
        r.text = item.GetLines().front();
    if (const int n = RefDesPrefixLength(r.text); n > 0) {
        r.prefix = r.text.substr(0, static_cast<std::size_t>(n));
        r.hasPrefix = true;
    }
    return r;
}

void CollectSilkRefDes(CLayer& layer, const CLayerTable& design, bool skipExisting, std::vector<CSSRefDes>& list)
{
    // Stays empty when existing parts are not to be skipped, so the filter below then lets every
    // name through.
    std::unordered_set<std::string> named;
    if (skipExisting)
        for (const CPartBlock* part : design.GetPartBlocks())
            named.insert(part->RefDes);
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_TEXT)
            continue;
        CSSRefDes r = MakeSilkRefDes(*static_cast<CDbText*>(slot->item));
        // Names are compared exactly with those of existing parts. Repeats within the layer are
        // kept here, so that RemoveDuplicateRefDes can report them.
        if (r.hasPrefix && !named.count(r.text))
            list.push_back(std::move(r));
    }
}

void SortRefDes(std::vector<CSSRefDes>& list)
{
    // Uses the same comparison as RemoveDuplicateRefDes, which puts equal names side by side.
    // Being stable, it leaves equal names in the order they were collected.
    std::stable_sort(list.begin(), list.end(),
                     [](const CSSRefDes& a, const CSSRefDes& b) { return CompareNatural(a.text, b.text) < 0; });
}

// Expects a sorted list. A name that occurs more than once is removed entirely, as nothing tells
// which text is the right one: R1, R2, R2, R3 leaves R1 and R3, adds one error that refers to both
// R2 texts, and returns 1.
int RemoveDuplicateRefDes(std::vector<CSSRefDes>& list, CAnalysisErrorList& errors)
{
    if (list.size() < 2)
        return 0;
    std::vector<CSSRefDes> kept;
    kept.reserve(list.size());
    int groups = 0;
    for (std::size_t i = 0; i < list.size();) {
        std::size_t end = i + 1;
        while (end < list.size() && CompareNatural(list[end].text, list[i].text) == 0)
            ++end;
        if (end - i == 1) {
            // The moved entry is not read again, because i jumps to the end of its group.
            kept.push_back(std::move(list[i]));
        } else {
            auto* e = new CPISSDuplicate();
            e->refDes = StringId(list[i].text);
            TRct<int> box = TRct<int>::Empty();
            for (std::size_t k = i; k < end; ++k) {
                CAnalysisItemRef ref;
                SetAnalysisItemRefFromItem(ref, list[k].item);
                e->texts.push_back(ref);
                box.Cover(list[k].item->GetExtents());
            }
            e->SetExtents(box);
            errors.Append(e);
            ++groups;
        }
        i = end;
    }
    list = std::move(kept);
    return groups;
}

SilkscreenIdSettings SilkscreenIdSettings::Load(const CLayerTable& design)
{
    SilkscreenIdSettings s;
    const CSettingsFile& settings = AppSettings();
    s.tolerance = settings.GetInt(kSilkIdSection, "Tolerance", 2540);
    // A side is offered only if the design has both its copper and its silk layer: the text comes
    // from one, the pads from the other.
    s.topOffered = design.FindLayerByType(LT_TOP) && design.FindLayerByType(LT_SILK_TOP);
    s.bottomOffered = design.FindLayerByType(LT_BOTTOM) && design.FindLayerByType(LT_SILK_BOT);
    // The stored choice counts only where the side is offered. With nothing stored, the top is on
    // and the bottom is off.
    s.useTop = s.topOffered && settings.GetInt(kSilkIdSection, "Top Layer", 1) != 0;
    s.useBottom = s.bottomOffered && settings.GetInt(kSilkIdSection, "Bottom Layer", 0) != 0;
    s.findAdditional = settings.GetInt(kSilkIdSection, "Find Additional", 0) != 0;
    return s;
}

// The drill layer is not written, as its number has meaning only within one design.
void SilkscreenIdSettings::Save() const
{
    CSettingsFile& settings = AppSettings();
    settings.PutInt(kSilkIdSection, "Tolerance", tolerance);
    settings.PutInt(kSilkIdSection, "Top Layer", useTop ? 1 : 0);
    settings.PutInt(kSilkIdSection, "Bottom Layer", useBottom ? 1 : 0);
    settings.PutInt(kSilkIdSection, "Find Additional", findAdditional ? 1 : 0);
}

SilkscreenRunStart StartSilkscreenRun(const CLayerTable& design, const SilkscreenIdSettings& settings,
                                      bool skipExisting, CAnalysisErrorList& errors)
{
    SilkscreenRunStart run;
    if (settings.useTop)
        if (CLayer* silk = design.FindLayerByType(LT_SILK_TOP))
            CollectSilkRefDes(*silk, design, skipExisting, run.designators);
    if (settings.useBottom)
        if (CLayer* silk = design.FindLayerByType(LT_SILK_BOT))
            CollectSilkRefDes(*silk, design, skipExisting, run.designators);
    // Checked before duplicates are removed. If every name is a duplicate, the list ends up empty
    // without a warning and the errors tell why.
    if (run.designators.empty()) {
        run.warning = "No reference designators on silk screen layer(s)!";
        return run;
    }
    SortRefDes(run.designators);
    RemoveDuplicateRefDes(run.designators, errors);
    return run;
}

CPartIdUseSilkScreenDlg::CPartIdUseSilkScreenDlg(CLayerTable& design) : m_design(design) {}

// The fields hold text and flags for editing; m_settings takes over their values only in Ok.
void CPartIdUseSilkScreenDlg::Open()
{
    m_settings = SilkscreenIdSettings::Load(m_design);
    PickDrillLayer(DefaultPartIdDrillLayer(m_design));
    useTop = m_settings.useTop;
    useBottom = m_settings.useBottom;
    findAdditional = m_settings.findAdditional;
    toleranceText = FormatCoord(m_settings.tolerance);
}

std::vector<int> CPartIdUseSilkScreenDlg::DrillChoices() const
{
    std::vector<int> out;
    for (int n = 0; n < m_design.GetCount(); ++n)
        if (const CLayer* layer = m_design.GetLayer(n); layer && layer->Type == LT_NC)
            out.push_back(n);
    // The -1 stands for no drill layer. It is added last, so the list is never empty.
    out.push_back(-1);
    return out;
}

void CPartIdUseSilkScreenDlg::PickDrillLayer(int layer)
{
    const CLayer* nc = layer >= 0 && m_design.IsValidLayer(layer, false) ? m_design.GetLayer(layer) : nullptr;
    // The text counts layers from 1 and the code from 0, so layer 3 shows as "4". A number that is
    // invalid or not an NC layer shows as "None".
    drillLayerText = nc && nc->Type == LT_NC ? std::to_string(layer + 1) : std::string("None");
}

int CPartIdUseSilkScreenDlg::DrillLayer() const
{
    char* end = nullptr;
    const long v = std::strtol(drillLayerText.c_str(), &end, 10);
    // "None" has no leading number, so nothing is consumed and the result is -1; "4x" is refused
    // for what follows the digit. The upper limit is checked before the long is narrowed to int.
    if (end == drillLayerText.c_str() || *end != '\0' || v < 1 || v > 1000000)
        return -1;
    const int n = static_cast<int>(v) - 1;
    const CLayer* layer = m_design.IsValidLayer(n, false) ? m_design.GetLayer(n) : nullptr;
    // The text may name an existing layer of another type, so the type is checked here too.
    return layer && layer->Type == LT_NC ? n : -1;
}

std::optional<std::string> CPartIdUseSilkScreenDlg::Ok()
{
    char* end = nullptr;
    const double v = std::strtod(toleranceText.c_str(), &end);
    // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
    // Returning here leaves the settings unchanged and unsaved.
    if (end == toleranceText.c_str() || !(v >= 0 && v < 1e6))
        return std::string("Tolerance must be a positive value!");
    // The number was typed in the user's view units, while the searches compare in database units.
    m_settings.tolerance = UserToDbUnits(v, GetDesignEnv().ViewMetric != 0);
    m_settings.useTop = m_settings.topOffered && useTop;
    m_settings.useBottom = m_settings.bottomOffered && useBottom;
    m_settings.findAdditional = findAdditional;
    m_settings.drillLayer = DrillLayer();
    m_settings.Save();
    return std::nullopt;
}

std::vector<CDbFlash*> CollectMatchingPads(const CFlashIndex& index, const TRct<int>& window, const CFootPrint& fp,
                                           int pin, int tolerance)
{
    std::vector<CDbFlash*> out;
    // A pin out of range yields no pads, which the callers treat like any search without a match.
    if (pin < 0 || pin >= fp.GetPinCount())
        return out;
    const CApertureList& apertures = fp.GetApertures();
    const CPin& p = fp.pins[static_cast<std::size_t>(pin)];
    for (CDbFlash* flash : index.Query(window)) {
        // A part number of 0 or more means that the pad already belongs to a part and must not be
        // used twice.
        if (!flash || flash->GetPartId() >= 0)
            continue;
        const CAperture* ap = FlashAperture(*flash);
        if (ap && p.ApertureMatches(apertures, *ap, tolerance))
            out.push_back(flash);
    }
    return out;
}

int FindSinglePinInstance(SilkInstanceSearch& search, CDevice& device, const CSSRefDes& refDes, CFootPrint& fp,
                          const CFlashIndex& index)
{
    if (!refDes.item)
        return 1;
    TRct<int> window = SilkTextBox(*refDes.item);
    const TPt<int> centre = window.GetCenter();
    // The reach follows the text's size: a text of 300 by 100 with tolerance 25 grows by 325 on
    // each side.
    window.Inflate(std::max(window.Width(), window.Height()) + search.tolerance);
    std::vector<CDbFlash*> candidates = CollectMatchingPads(index, window, fp, 0, search.tolerance);
    while (CDbFlash* candidate = TakeNearest(candidates, centre)) {
        // A single pad shows nothing about the part's turn, so the rotation passed is 0.
        const int answer = ConfirmAndPlace(search, device, refDes, {candidate}, 0);
        // Only a No goes on to the next nearest pad. A Yes that could not be made ends the search
        // and is reported as nothing placed.
        if (answer != 1)
            return answer == kYesNotMade ? 1 : answer;
    }
    return 1;
}

int FindInstanceNearRefDes(SilkInstanceSearch& search, CDevice& device, const CSSRefDes& refDes)
{
    CFootPrint* fp = device.footprint;
    CLayer* layer = SilkSearchLayer(search.design, refDes);
    if (!fp || !layer || !refDes.item || fp->pins.empty())
        return 1;
    // Made afresh for every designator, so pads that became a part in an earlier search are left
    // out.
    const CFlashIndex index(layer, true);
    // Must stand before the first use of pin positions, and lasts until this function returns, so
    // the question and the placing also see the mirrored pins.
    const CSilkSearchMirror side(*fp, layer);
    if (fp->GetPinCount() == 1)
        return FindSinglePinInstance(search, device, refDes, *fp, index);
    const int tolerance = search.tolerance;
    const TRct<int> pins = fp->GetPinExtents();
    // The larger side of the pin field plus the tolerance. A part turned by quarter turns has no
    // pin farther than this from its first pin along either axis.
    const int reach = std::max(pins.Width(), pins.Height()) + tolerance;
    TRct<int> window = SilkTextBox(*refDes.item);
    const TPt<int> centre = window.GetCenter();
    window.Inflate(reach);
    std::vector<CDbFlash*> anchors = CollectMatchingPads(index, window, *fp, 0, tolerance);
    // The farthest pin gives the longest base line, so small errors in pad position turn the
    // footprint least. An index of 0 or below means that there is no second pin to pair with.
    const int ref = fp->FarthestPinFromFirst();
    if (anchors.empty() || ref <= 0)
        return 1;
    const long long e = TruncatedDistance(fp->GetPinLocation(0), fp->GetPinLocation(ref));
    while (CDbFlash* anchor = TakeNearest(anchors, centre)) {
        if (anchor->GetPartId() >= 0)
            continue;
        const TPt<int> a = anchor->GetLocation();
        TRct<int> square(a.x, a.y, a.x, a.y);
        square.Inflate(reach);
        std::vector<CDbFlash*> partners = CollectMatchingPads(index, square, *fp, ref, tolerance);
        // The anchor itself can be in the list when both pins take the same pad shape. With a pin
        // distance of 1000 and tolerance 25, a pad 980 away stays and one 1030 away goes.
        std::erase_if(partners, [&](const CDbFlash* p) {
            return p == anchor || std::llabs(TruncatedDistance(a, p->GetLocation()) - e) > tolerance;
        });
        while (!partners.empty()) {
            // The partner whose distance from the anchor is closest to the pin distance.
            std::size_t best = 0;
            for (std::size_t i = 1; i < partners.size(); ++i)
                if (std::llabs(TruncatedDistance(a, partners[i]->GetLocation()) - e) <
                    std::llabs(TruncatedDistance(a, partners[best]->GetLocation()) - e))
                    best = i;
            CDbFlash* partner = partners[best];
            // Taken out before it is tried, so each continue below moves on to the next best
            // partner.
            partners.erase(partners.begin() + static_cast<std::ptrdiff_t>(best));
            std::vector<CDbFlash*> candidate;
            if (!FitsPadPair(*fp, index, *anchor, *partner, tolerance, candidate))
                continue;
            if (std::any_of(candidate.begin(), candidate.end(), [](const CDbFlash* f) { return f->GetPartId() >= 0; }))
                continue;
            bool found = false;
            const int rotation = GetInstanceRotation(*fp, candidate, tolerance, found);
            // Pads that fit but give no rotation cannot be placed, so the next partner is tried.
            if (!found)
                continue;
            const int answer = ConfirmAndPlace(search, device, refDes, candidate, rotation);
            // A No carries on with the next partner and then the next anchor. Placed, Skip and
            // Cancel leave both loops at once, and so does a Yes that could not be made, reported
            // as 1.
            if (answer != 1)
                return answer == kYesNotMade ? 1 : answer;
        }
    }
    return 1;
}

SilkInstanceCount FindAdditionalSilkInstances(SilkInstanceSearch& search, CDevice& device, const std::string& prefix,
                                              std::vector<CSSRefDes>& pending)
{
    SilkInstanceCount count;
    // The index moves only when the entry stays. After an erase the next designator has slid into
    // the same position and would otherwise be skipped.
    for (std::size_t i = 0; i < pending.size();) {
        if (pending[i].prefix != prefix) {
            ++i;
            continue;
        }
        ++count.tried;
        // The search holds a reference into pending, so the confirm callback must not change that
        // list.
        const int result = FindInstanceNearRefDes(search, device, pending[i]);
        if (result == 0) {
            ++count.found;
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (result == 3) {
            // Cancel drops the designators of other prefixes too, so nothing remains for a later
            // search. The cancelled one has already been counted as tried.
            pending.clear();
            count.cancelled = true;
            break;
        } else {
            // After a No, a Skip or no find the designator stays pending and can be searched again
            // with another device.
            ++i;
        }
    }
    return count;
}

// With 3 found of 5 tried and prefix R the text reads: Found 3 of 5 additional instances of
// "Rxxx".
std::string SilkInstancesText(const SilkInstanceCount& count, const std::string& prefix)
{
    return "Found " + std::to_string(count.found) + " of " + std::to_string(count.tried) +
        " additional instances of \"" + prefix + "xxx\".";
}
