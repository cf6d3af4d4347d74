/*
 * Makes the paste layers' openings, part by part and pin by pin, and collects what failed.
 * GenerateStencils marks the copper pads that lie under steps, runs one SidePass per wanted side,
 * then clears the marks and brings the aperture counts up to date. Within a pass, Part gathers the
 * nearby reference flashes, Pin picks a shape and its aperture, and AddOpening flashes it and
 * links it to the pin; fixed gaps are applied once the part's pins are done. The run's D-codes and
 * error count are kept in RunState, which the summary reads afterwards.
 */
#include "stencil/generation/StencilGeneration.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/CustomAp.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "assembly/parts/PadBinding.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/steps/StepMarks.h"

namespace {

using PinCode = CStencilGenerationError::PinCode;

// The one record of the last run. Writers and readers all go through this accessor, so the D-codes
// noted while flashing and the error count added per side end up in the record that
// LastStencilGeneration and the summary read.
StencilGenerationRun& RunState()
{
    static CSessionValue<StencilGenerationRun> state(SessionTier::Domain, "stencilgen.lastRun");
    return *state;
}

// Keeps the list free of duplicates, so the closing pass in GenerateStencils visits each D-code
// once even when thousands of pins share it.
void NoteDCode(int dcode)
{
    std::vector<int>& used = RunState().usedDCodes;
    if (std::find(used.begin(), used.end(), dcode) == used.end())
        used.push_back(dcode);
}

// Edges count as touching: a box ending at x = 10 and one starting at x = 10 meet. A flash that
// just abuts a part's box is therefore still collected.
bool Touches(const TRct<int>& a, const TRct<int>& b)
{
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

bool Contains(const TRct<int>& r, const TPt<int>& p) { return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2; }

// Copies the flashes out of the layer's browser before anything is deleted, so later deletions do
// not disturb a walk in progress. The order is that of the browser, and the grid relies on the
// positions in this list staying fixed.
std::vector<CDbItem*> LayerFlashes(CLayer& layer)
{
    std::vector<CDbItem*> out;
    layer.ResetBrowser(false);
    for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext())
        if (item->GetType() == ITEM_FLASH)
            out.push_back(item);
    return out;
}

// Progress over the parts of both passes.
struct Progress {
    ProgressHandle bar = 0;
    unsigned total = 0;
    unsigned processed = 0;
    int shown = 0;
    void Step()
    {
        ++processed;
        if (total == 0)
            return;
        // Widened to 64 bits before the multiplication, so large part counts do not overflow. With
        // 3 of 8 parts done this gives 300 / 8 = 37, and the bar is moved only when the whole
        // percentage has grown.
        const int percent = static_cast<int>(uint64_t{processed} * 100 / total);
        if (percent > shown) {
            shown = percent;
            SetProgressPos(bar, percent);
        }
    }
};

// One side's pass over the parts.
class SidePass {
public:
    // Keeps references to the options, destination, error list and progress, so all of them must
    // outlive the pass. A reference layer number that is not valid, such as -1, leaves m_reference
    // null and turns the deletion of reference flashes off for this side.
    SidePass(CLayerTable& design, const tagPASTEGENERATION& options, bool top, CLayer& destination,
             CAnalysisErrorList& errors, Progress& progress)
        : m_design(design), m_options(options), m_top(top), m_destination(destination), m_errors(errors),
          m_progress(progress)
    {
        const int reference = top ? options.TopSaveLayer : options.BottomSaveLayer;
        m_reference = design.IsValidLayer(reference, false) ? design.GetLayer(reference) : nullptr;
        if (const CFootPrintLibrary* library = FindFootPrintLibrary(design))
            m_library = library;
        if (m_reference)
            IndexReferenceFlashes();
    }

    // Handles one part if it lies on this side and is populated, or unpopulated parts are wanted
    // too. The reference flashes must be collected before the pins are visited, because AddOpening
    // deletes from that collection.
    void Part(CPartBlock& part)
    {
        if (part.Top != m_top || !(part.Populate || m_options.IgnoreNoPopulate))
            return;
        const CDevice* device = nullptr;
        CFootPrint* footprint = const_cast<CFootPrint*>(PartFootprint(part, &device));
        if (!device || !footprint)
            return;
        m_progress.Step();
        CollectReferenceFlashes(part);
        CStencilGenerationError record(part, false, 0);
        // The record is made from the part, whose pin records may be fewer than the footprint's
        // pins. With 5 records and 8 footprint pins the entries grow to 8, so a code can be set
        // for any pin the loop visits.
        if (part.GetPinRecordCount() < static_cast<int>(footprint->pins.size()))
            record.padEntries.resize(footprint->pins.size(), 0);
        bool fixedGaps = false;
        for (int pin = 0; pin < static_cast<int>(footprint->pins.size()); ++pin)
            Pin(part, *footprint, *device, pin, record, fixedGaps);
        // Runs after the pin loop because a gap needs the openings of both its pins, and the
        // second pin may come much later than the first.
        if (fixedGaps)
            ApplyGaps(part, *footprint, record);
        // The record is a local, so the list gets a clone. A part adds at most one entry to its
        // side's list, which is why the list's length can serve as the number of parts with
        // errors.
        if (record.HasErrors())
            m_errors.Append(record.Clone());
    }

private:
    int PasteSlot() const { return m_top ? PIN_SLOT_PASTE_TOP : PIN_SLOT_PASTE_BOT; }

    // The reference layer's flashes in a grid of cells at least as large as the largest flash,
    // made once per pass: a part looks only at the cells its box meets.
    void IndexReferenceFlashes()
    {
        m_all = LayerFlashes(*m_reference);
        int64_t largest = 1;
        TRct<int> all;
        bool any = false;
        for (CDbItem* flash : m_all) {
            const TRct<int> r = flash->GetExtents();
            // The subtraction is done in 64 bits, since the distance between two int coordinates
            // of opposite sign can exceed the int range.
            largest = std::max<int64_t>(largest, std::max<int64_t>(int64_t{r.x2} - r.x1, int64_t{r.y2} - r.y1));
            all = any ? TRct<int>(std::min(all.x1, r.x1), std::min(all.y1, r.y1), std::max(all.x2, r.x2),
                                  std::max(all.y2, r.y2))
                      : r;
            any = true;
        }
        if (!any)
            return;
        const int64_t span = std::max<int64_t>(int64_t{all.x2} - all.x1, int64_t{all.y2} - all.y1) + 1;
        const int64_t perSide = std::max<int64_t>(1, static_cast<int64_t>(std::sqrt(static_cast<double>(m_all.size()))));
        // The cell is larger than the largest flash, so a flash spans at most two cells per axis
        // and is filed at most four times. With 100 flashes over a span of 10001 and a largest
        // flash of 50, perSide is 10 and the cell is max(51, 1001) = 1001, about one flash per
        // cell if they are spread evenly.
        m_cell = std::max<int64_t>(largest + 1, span / perSide + 1);
        for (std::size_t i = 0; i < m_all.size(); ++i)
            ForCells(m_all[i]->GetExtents(), [&](int64_t key) { m_grid[key].push_back(i); });
        m_seen.assign(m_all.size(), 0);
    }

    // Calls visit with the key of each cell the box meets, both edges included. The key holds cx
    // in the upper 32 bits and cy in the lower; the mask keeps the sign bits of a negative cy from
    // spilling into cx. Filing and lookup must use this same function, or their keys would not
    // match.
    template <class Visit>
    void ForCells(const TRct<int>& r, Visit visit) const
    {
        // Floor keeps the cells equally wide on both sides of zero. With a cell of 100, -1 falls
        // in cell -1 and 1 in cell 0, where integer division would put both in cell 0.
        const auto cell = [&](int v) { return static_cast<int64_t>(std::floor(static_cast<double>(v) / m_cell)); };
        for (int64_t cx = cell(r.x1); cx <= cell(r.x2); ++cx)
            for (int64_t cy = cell(r.y1); cy <= cell(r.y2); ++cy)
                visit((cx << 32) ^ (cy & 0xFFFFFFFF));
    }

    // Fills m_referenceFlashes with the indexes of flashes that touch the part's box and belong to
    // this part or to none. A flash owned by another part is left for that part.
    void CollectReferenceFlashes(const CPartBlock& part)
    {
        m_referenceFlashes.clear();
        TRct<int> box;
        if (!m_reference || m_all.empty() || !PartBox(part, box))
            return;
        // A new stamp per part makes the earlier marks in m_seen stale without clearing them. It
        // is raised before use, so the initial zeros never count as seen.
        ++m_stamp;
        ForCells(box, [&](int64_t key) {
            const auto it = m_grid.find(key);
            if (it == m_grid.end())
                return;
            for (const std::size_t i : it->second) {
                CDbItem* flash = m_all[i];
                // Skips flashes deleted for an earlier part, and those already met through another
                // cell of this box.
                if (!flash || m_seen[i] == m_stamp)
                    continue;
                m_seen[i] = m_stamp;
                const int owner = ItemPartMark(*flash);
                if ((owner == -1 || owner == part.Id) && Touches(flash->GetExtents(), box))
                    m_referenceFlashes.push_back(i);
            }
        });
        // The cells are visited in grid order; sorting brings the indexes back to layer order, so
        // deletions do not depend on how the grid was divided.
        std::sort(m_referenceFlashes.begin(), m_referenceFlashes.end());
    }

    // The part's extents; without them (no geometry known) the box of its pads on this side.
    static bool PartBox(const CPartBlock& part, TRct<int>& box)
    {
        if (part.GetExtents(box))
            return true;
        bool any = false;
        for (int pin = 0; pin < part.GetPinRecordCount(); ++pin)
            if (const CDbItem* pad = PartPinPad(part, pin, true)) {
                const TRct<int> r = pad->GetExtents();
                box = any ? TRct<int>(std::min(box.x1, r.x1), std::min(box.y1, r.y1), std::max(box.x2, r.x2),
                                      std::max(box.y2, r.y2))
                          : r;
                any = true;
            }
        return any;
    }

    // Deletes every collected flash whose extents contain the place, not just the first. Only the
    // part's own collection is searched, so a flash left out by the owner test stays.
    void DeleteReferenceFlashAt(const TPt<int>& at)
    {
        for (auto it = m_referenceFlashes.begin(); it != m_referenceFlashes.end();) {
            // A reference to the slot, not a copy of the pointer: setting it to null is what tells
            // later parts that the flash is gone, since the grid keeps its index.
            CDbItem*& flash = m_all[*it];
            if (flash && Contains(flash->GetExtents(), at)) {
                m_reference->DeleteItem(flash, true, false, true);
                flash = nullptr;
                it = m_referenceFlashes.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The set the pin's pad asks for through its step mark, else the chosen one.
    STRID PinSet(const CDbItem& pad) const
    {
        // -1 means the pad has no step mark. The step's set is taken only if the library really
        // has it; otherwise the pin falls back to the set chosen for the run, which
        // GenerateStencils has already checked.
        const int mark = pad.GetStepIndex();
        if (mark != -1 && m_library)
            if (const CST_Data* step = FindStepThickness(m_design.stepThicknesses, mark);
                step && step->ShapeSet != 0 && FindShapeSet(m_library->shapeSets, step->ShapeSet))
                return step->ShapeSet;
        return m_options.ShapeSet;
    }

    // Leaves the pin without paste. The item is looked up first because the lookup goes by the
    // pin's slot, and the slot is cleared before the deletion so that the pin does not keep a link
    // to a deleted item.
    void DeletePaste(CPartBlock& part, int pin)
    {
        CDbItem* paste = PartPinSlotItem(part, pin, PasteSlot());
        std::vector<tagPARTPIN>& pins = part.MutablePins();
        if (pin < static_cast<int>(pins.size())) {
            pins[static_cast<std::size_t>(pin)].uid[static_cast<std::size_t>(PasteSlot())] = 0;
            pins[static_cast<std::size_t>(pin)].index[static_cast<std::size_t>(PasteSlot())] = -1;
        }
        if (paste) {
            SetItemPartMark(*paste, -1);
            if (CLayer* layer = paste->GetLayer())
                layer->DeleteItem(paste, true, false, true);
        }
    }

    // A flash of the D-code at the place, linked to the pin in place of its old paste item.
    void AddOpening(CPartBlock& part, int pin, const TPt<int>& at, int dcode)
    {
        DeleteReferenceFlashAt(at);
        CDbItem* old = PartPinSlotItem(part, pin, PasteSlot());
        // When the flash is refused the pin keeps its old paste item and link, because the old
        // item is removed only after the new one exists.
        if (!m_destination.AddFlash(at, dcode, 0, 0, 0, true))
            return;
        NoteDCode(dcode);
        // Must directly follow AddFlash, as the new flash is identified only by being the layer's
        // last item.
        CDbItem* flash = m_destination.GetLastItem();
        if (old) {
            SetItemPartMark(*old, -1);
            if (CLayer* layer = old->GetLayer())
                layer->DeleteItem(old, true, false, true);
        }
        std::vector<tagPARTPIN>& pins = part.MutablePins();
        // A part can have fewer pin records than its footprint has pins, so the record for this
        // pin may have to be created before it can be linked.
        if (pins.size() <= static_cast<std::size_t>(pin))
            pins.resize(static_cast<std::size_t>(pin) + 1);
        if (flash)
            BindPinSlotAs(pins[static_cast<std::size_t>(pin)], *flash, PasteSlot(), part.Id);
    }

    // Where the opening of the D-code goes: the pad's place moved by the opening's own offset
    // from the pin, placed as the part is.
    TPt<int> ShapeLocation(const CPartBlock& part, const CFootPrint& footprint, int pin, const CStencilShape* shape,
                           int dcode, const CDbItem& pad) const
    {
        const TPt<int> padAt = PartItemCentre(pad);
        if (!shape)
            return padAt;
        const TPt<int> l = footprint.pins[static_cast<std::size_t>(pin)].GetLocation(true);
        const TPt<int> q = GetPastePosition(footprint, pin, *shape, dcode, footprint.centroid, part.GetAngle());
        if (q == l)
            return padAt;
        // Both footprint points are placed as the part is, and only their difference is used, so
        // the opening follows the real pad rather than the pin's nominal place. If they land on
        // (1000, 1100) and (1000, 1130) and the pad is at (1002, 1100), the opening goes to (1002,
        // 1130).
        const TPt<int> lp = PlaceFootprintPoint(part, l);
        const TPt<int> qp = PlaceFootprintPoint(part, q);
        return TPt<int>(padAt.x + (qp.x - lp.x), padAt.y + (qp.y - lp.y));
    }

    // The D-code of the aperture turned and mirrored as the part is: the first equal user D-code,
    // a new one when none.
    int PlacedDCode(const CPartBlock& part, int dcode) const
    {
        const int angle = NormalisePartAngle(part.GetAngle());
        const bool mirrored = part.Placement.IsMirrored();
        CApertureList* apertures = m_design.GetApertureList();
        const CAperture* ap = apertures ? apertures->GetAperture(dcode) : nullptr;
        if ((angle == 0 && !mirrored) || !ap)
            return dcode;
        // Works on a clone, since the aperture may serve other pins that are not turned. The angle
        // wraps at a full turn: 270000 plus 180000 gives 450000, stored as 90000.
        std::unique_ptr<CAperture> turned(ap->Clone());
        turned->SetRotation((turned->GetRotation() + angle) % 360000);
        if (mirrored)
            turned->ToggleMirror();
        const int found = apertures->FindOrAddAperture(*turned, true);
        // Aperture D-codes start at 10, so a lower result means none was found or added, and the
        // unturned aperture is used.
        return found >= 10 ? found : dcode;
    }

    // An opening of a custom aperture whose definition is a tool's hidden one gets a definition of
    // its own (a unique name, not hidden), so that the paste layer writes and reads like any other.
    void OwnDefinition(int dcode) const
    {
        CApertureList* apertures = m_design.GetApertureList();
        auto* custom = apertures ? dynamic_cast<CApCustom*>(apertures->GetAperture(dcode)) : nullptr;
        const CCustomAp* def = custom ? custom->GetCustomAp() : nullptr;
        if (!def || !def->IsHidden() || !def->graphic)
            return;
        const int index = apertures->AddCustomAp(apertures->MakeUniqueCustomName(def->name), *def->graphic);
        if (CCustomAp* own = apertures->GetCustomApAt(index)) {
            own->flags &= ~static_cast<uint32_t>(CCustomAp::FLAG_HIDDEN);
            custom->SetCustomAp(index);
        }
    }

    static bool IsUserDCode(const CApertureList* apertures, int dcode)
    {
        return dcode >= 10 && dcode <= 9999 && apertures && apertures->IsDefined(dcode);
    }

    // Decides one pin. The tests run in this order: existing paste without Update, no pad, a pin
    // meant to have no paste, no assigned shape, a shape missing from the set, a shape that keeps
    // the pad's aperture, and last a built aperture. Each branch returns, so a pin gets at most
    // one new opening.
    void Pin(CPartBlock& part, CFootPrint& footprint, const CDevice& device, int pin, CStencilGenerationError& record,
             bool& fixedGaps)
    {
        CDbItem* paste = PartPinSlotItem(part, pin, PasteSlot());
        if (paste && !m_options.Update)
            return;
        CDbItem* pad = PartPinPad(part, pin, true);
        const STRID set = pad ? PinSet(*pad) : m_options.ShapeSet;
        const STRID shapeName = GetDevicePinShape(device, pin, set);
        const CStencilShapeSet* shapeSet = m_library ? FindShapeSet(m_library->shapeSets, set) : nullptr;
        if (!pad) {
            // A missing pad is an error only where paste was expected. A pin marked for no paste
            // passes silently, and so does one without a shape when UsePinShape is off.
            if (shapeName != NoPasteShapeId() && !(shapeName == 0 && !m_options.UsePinShape))
                record.SetCode(pin, PinCode::kNoPinFlash);
            return;
        }
        if (shapeName == NoPasteShapeId()) {
            if (paste)
                DeletePaste(part, pin);
            return;
        }
        const CFixedGap* gap = FindFixedGap(footprint, set, pin);
        if (shapeName == 0) {
            // With UsePinShape the pad's own D-code is flashed at the pad's centre. Without it, a
            // pin that already has paste keeps it during an update and is not reported.
            if (m_options.UsePinShape)
                AddOpening(part, pin, PartItemCentre(*pad), pad->GetDCodeValue());
            else if (!paste)
                record.SetCode(pin, PinCode::kNoShape);
            return;
        }
        CStencilShape* shape = shapeSet ? shapeSet->FindShape(shapeName) : nullptr;
        if (!shape) {
            record.SetCode(pin, PinCode::kNoShape);
            return;
        }
        // Gives the opening's place and, for a pin in a fixed gap, also has side effects. In the
        // chosen set it raises fixedGaps and returns the pad's centre, from which ApplyGaps works
        // later. In a step's own set the gap is not applied, so the pin gets the code and a place
        // computed without the gap.
        auto location = [&](int dcode) {
            if (!gap)
                return ShapeLocation(part, footprint, pin, shape, dcode, *pad);
            if (set == m_options.ShapeSet) {
                fixedGaps = true;
                return PartItemCentre(*pad);
            }
            record.SetCode(pin, PinCode::kFixedGap);
            return ShapeLocation(part, footprint, pin, shape, pad->GetDCodeValue(), *pad);
        };
        if (shape->KeepsOriginal()) {
            AddOpening(part, pin, location(pad->GetDCodeValue()), pad->GetDCodeValue());
            return;
        }
        int error = 0;
        CStencilShape* built = nullptr;
        const int dcode = GetPinPasteAperture(footprint, pin, set, &device, &built, error);
        if (dcode < 0 || error != 0 || !IsUserDCode(m_design.GetApertureList(), dcode)) {
            record.SetCode(pin, PinCode::kNoPadAperture);
            return;
        }
        // The aperture is turned first, because that may yield another D-code, and it is this
        // final one whose definition is made its own and whose offset sets the place.
        const int placed = PlacedDCode(part, dcode);
        OwnDefinition(placed);
        AddOpening(part, pin, location(placed), placed);
    }

    // Each fixed gap whose two pins have pads and paste items gets its gap; else the visited pin
    // gets the code.
    void ApplyGaps(CPartBlock& part, const CFootPrint& footprint, CStencilGenerationError& record)
    {
        std::vector<uint8_t> visited(footprint.pins.size(), 0);
        std::vector<CPinItem> electrical, paste;
        for (int pin = 0; pin < static_cast<int>(footprint.pins.size()); ++pin) {
            if (visited[static_cast<std::size_t>(pin)])
                continue;
            visited[static_cast<std::size_t>(pin)] = 1;
            const CFixedGap* gap = FindFixedGap(footprint, m_options.ShapeSet, pin);
            if (!gap)
                continue;
            const int other = gap->pinA == pin ? gap->pinB : gap->pinA;
            // Marks the partner so that the pair is handled once. For a gap between pins 3 and 7,
            // pin 3 does the work and the loop passes over 7; if something is missing, only pin 3
            // gets the code.
            if (other >= 0 && static_cast<std::size_t>(other) < visited.size())
                visited[static_cast<std::size_t>(other)] = 1;
            CDbItem* padA = PartPinPad(part, pin, true);
            CDbItem* padB = PartPinPad(part, other, true);
            CDbItem* pasteA = PartPinSlotItem(part, pin, PasteSlot());
            CDbItem* pasteB = PartPinSlotItem(part, other, PasteSlot());
            if (!padA || !padB || !pasteA || !pasteB) {
                record.SetCode(pin, PinCode::kFixedGap);
                continue;
            }
            electrical.push_back({pin, padA});
            electrical.push_back({other, padB});
            paste.push_back({pin, pasteA});
            paste.push_back({other, pasteB});
        }
        if (!paste.empty())
            footprint.ApplyFixedGaps(electrical, paste, m_options.ShapeSet);
    }

    CLayerTable& m_design;
    const tagPASTEGENERATION& m_options;
    bool m_top;
    CLayer& m_destination;
    CAnalysisErrorList& m_errors;
    Progress& m_progress;
    CLayer* m_reference = nullptr;
    const CFootPrintLibrary* m_library = nullptr;
    // The reference layer's flashes (null once deleted), their grid and the part's collection.
    std::vector<CDbItem*> m_all;
    std::unordered_map<int64_t, std::vector<std::size_t>> m_grid;
    // The stamp of the last part that met each flash, parallel to m_all.
    std::vector<unsigned> m_seen;
    unsigned m_stamp = 0;
    int64_t m_cell = 1;
    std::vector<std::size_t> m_referenceFlashes;
};

// Runs one side inside its own undo frame, so the top and bottom passes are separate undo steps.
// The error list is handed to the analysis results only if it has entries; otherwise it is
// destroyed here.
void GenerateSide(CLayerTable& design, const tagPASTEGENERATION& options, bool top, CLayer& destination,
                  Progress& progress)
{
    const char* name = top ? "Top Stencil Generation" : "Bottom Stencil Generation";
    UndoRecorder().BeginUndoFrame();
    auto list = std::make_unique<CAnalysisErrorList>();
    list->name = StringId(name);
    list->startTime = std::time(nullptr);
    SidePass pass(design, options, top, destination, *list, progress);
    for (CPartBlock* part : design.GetPartBlocks())
        pass.Part(*part);
    UndoRecorder().EndUndoFrame(name);
    if (list->IsEmpty())
        return;
    RunState().errorParts += static_cast<unsigned>(list->GetCount());
    list->stopTime = std::time(nullptr);
    // The results take over ownership of the list, so it must not be used after this call.
    AddAnalysisErrorList(AnalysisResults(), list.release());
}

std::string Trimmed(std::string s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.back()))
        s.pop_back();
    std::size_t start = 0;
    while (start < s.size() && blank(s[start]))
        ++start;
    return s.substr(start);
}

}  // namespace

void InitMacroStencilGenerationOptions(CLayerTable& design, tagPASTEGENERATION& o)
{
    const std::string set = ProfileGetString("Settings", "Stencil Shape Set:", "");
    o.ShapeSet = set.empty() ? 0 : StringId(set.c_str());
    o.PasteTop = o.PasteBot = true;
    o.UsePinShape = o.Update = false;
    o.TopSaveLayer = o.BottomSaveLayer = -1;
    const CFootPrintLibrary* library = FindFootPrintLibrary(design);
    // Also replaces a stored name that this library does not have, because GenerateStencils
    // refuses to run with an unknown set.
    if (library && !library->shapeSets.empty() && (o.ShapeSet == 0 || !FindShapeSet(library->shapeSets, o.ShapeSet)))
        o.ShapeSet = StringId(library->shapeSets.front()->name.c_str());
}

CLayer* GetPasteDestinationLayer(CLayerTable& design, bool top)
{
    // A layer made by an earlier run has the paste type by now, so a repeated run finds it here
    // instead of taking another free layer.
    if (CLayer* paste = design.FindLayerByType(top ? LT_PASTE_TOP : LT_PASTE_BOT))
        return paste;
    CLayer* layer = design.GetFreeLayer(true);
    if (!layer)
        return nullptr;
    const CLayer* copper = design.FindLayerByType(top ? LT_TOP : LT_BOTTOM);
    // The name may be null, which a std::string must not be built from. A copper layer called "
    // Top " gives "Generated Top"; a blank name falls through to the fixed one.
    const std::string copperName = copper ? Trimmed(copper->GetName() ? copper->GetName() : "") : std::string();
    const std::string name = !copperName.empty() ? "Generated " + copperName
                                                 : std::string(top ? "GeneratedTopPaste" : "GeneratedBotPaste");
    layer->SetLyrName(name.c_str());
    layer->Type = top ? LT_PASTE_TOP : LT_PASTE_BOT;
    return layer;
}

const StencilGenerationRun& LastStencilGeneration() { return RunState(); }

bool GenerateStencils(CLayerTable& design, const tagPASTEGENERATION& options)
{
    // Reset first, since both sides add to errorParts and would otherwise build on the previous
    // run's count.
    RunState() = StencilGenerationRun{};
    const CFootPrintLibrary* library = FindFootPrintLibrary(design);
    if (!library || options.ShapeSet == 0 || !FindShapeSet(library->shapeSets, options.ShapeSet)) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Unable to get Shape Set!");
        return false;
    }
    SetBusy(true, false);
    SetPrompt("Stencil Generation", nullptr);
    // Pads under a step of another shape set take that step's record, which picks their set.
    AssignStepShapeSetsToCopperPads(design, options.ShapeSet);

    // The total has to be known before the first step, as Progress divides by it. A through-hole
    // part is counted for each wanted side, a surface part for its own side only.
    Progress progress;
    for (CPartBlock* part : design.GetPartBlocks()) {
        if (!part->Populate && !options.IgnoreNoPopulate)
            continue;
        const bool through = !PartIsNotThruHole(*part);
        progress.total += (options.PasteTop && (part->Top || through)) ? 1 : 0;
        progress.total += (options.PasteBot && (!part->Top || through)) ? 1 : 0;
    }
    progress.bar = BeginProgress("Generating...");

    for (const bool top : {true, false}) {
        if (!(top ? options.PasteTop : options.PasteBot))
            continue;
        CLayer* destination = GetPasteDestinationLayer(design, top);
        if (!destination) {
            ShowMessage(MsgOk | MsgIconWarning, "Warning",
                        top ? "Unable to get top destination layer!" : "Unable to get bottom destination layer!");
            continue;
        }
        GenerateSide(design, options, top, *destination, progress);
    }

    // Only after both passes, because PinSet reads these marks while the pins are served.
    ClearCopperStepMarks(design);
    if (CApertureList* apertures = design.GetApertureList()) {
        for (const int dcode : RunState().usedDCodes)
            if (CAperture* ap = apertures->GetAperture(dcode))
                ap->ReleaseCaches();
        apertures->CountUsage();
        // The run made and re-pointed D-codes: the definitions' use counts follow.
        apertures->CountCustomAps(true);
    }

    EndProgress(progress.bar);
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return true;
}

bool GetStencilGenerationSummary(std::string& text, std::string& detail)
{
    const unsigned count = RunState().errorParts;
    if (count == 0) {
        text = "Stencil generation completed successfully.";
        detail.clear();
        return false;
    }
    text = "Stencil generation completed with " + std::to_string(count) + " parts having error conditions.";
    detail = " Check analysis for errors and for pins missing paste pads.";
    return true;
}
