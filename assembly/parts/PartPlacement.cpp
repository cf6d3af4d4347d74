/*
 * Builds parts out of flashed pads, places footprint points on them, and keeps their ids, device
 * numbers and designators distinct. BuildPartFromPads leads: NewPartShell makes the record with
 * its side, angle and empty pins, AssignPinsFromFlashes fills the pins, the mount type decides
 * what happens to the other side, and BindPads adds the remaining pads. The device is chosen last,
 * because DeviceFits compares paste pads that must be bound by then. NextFreeRefDes keeps its
 * counts in session state that a CRefDesScope opens and closes; without a scope for the design it
 * reads the designators afresh.
 */
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "apertures/Aperture.h"
#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PadBinding.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "model/Block.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"

namespace {

bool noBottomMirroring = false;

const char* const kUnknownName = "<Unknown>";

bool IsBottomLayerType(int type) { return type == LT_BOTTOM || type == LT_SILK_BOT || type == LT_MASK_BOT || type == LT_PASTE_BOT; }

// Two pads match when they use one D-code, or apertures of one shape and size whose rotations, each
// reduced by its own part's angle, are the same.
bool SamePad(const CDbItem& a, int angleA, const CDbItem& b, int angleB)
{
    if (a.GetDCodeValue() == b.GetDCodeValue())
        return true;
    const CAperture* pa = a.GetAperture(a.GetDCodeValue());
    const CAperture* pb = b.GetAperture(b.GetDCodeValue());
    if (!pa || !pb || pa->GetShapeType() != pb->GetShapeType() || pa->GetWidth() != pb->GetWidth() ||
        pa->GetHeight() != pb->GetHeight())
        return false;
    // A pad turned 90000 on a part at 90000 and a pad turned 0 on a part at 0 both reduce to 0, so
    // parts placed at different angles can still match.
    return NormalisePartAngle(pa->GetRotation() - angleA) == NormalisePartAngle(pb->GetRotation() - angleB);
}

// Pins are paired by index, and the test runs from part to reference: a pin without a pad in the
// slot is skipped, while a pad whose counterpart is missing fails. Each part has its own slot
// because the two may lie on opposite sides of the board.
bool PadsMatchOn(const CPartBlock& part, int slot, const CPartBlock& reference, int referenceSlot)
{
    for (int i = 0; i < part.GetPinRecordCount(); ++i) {
        const CDbItem* mine = PartPinSlotItem(part, i, slot);
        if (!mine)
            continue;
        const CDbItem* theirs = PartPinSlotItem(reference, i, referenceSlot);
        if (!theirs || !SamePad(*mine, part.GetAngle(), *theirs, reference.GetAngle()))
            return false;
    }
    return true;
}

// The part of the design using the device whose paste pads are all there, else the one with most.
const CPartBlock* ReferencePart(CLayerTable* design, const CDevice& device, const CPartBlock& self)
{
    const CPartBlock* best = nullptr;
    // Starting below zero lets a part with no paste pad found still become the reference when
    // nothing better turns up.
    int bestFound = -1;
    if (!design)
        return nullptr;
    // The block list itself, not a copy of its parts: this runs for every new part.
    for (const CBlock* block : design->GetBlocks()) {
        if (!block || block->GetKind() != BLOCK_PART)
            continue;
        const auto* other = static_cast<const CPartBlock*>(block);
        if (other == &self || other->DeviceId != static_cast<uint32_t>(device.number))
            continue;
        int found = 0, expected = 0;
        PartCountPastePads(*other, found, expected);
        if (found == expected)
            return other;
        if (found > bestFound) {
            best = other;
            bestFound = found;
        }
    }
    return best;
}

// The device's parts have the paste pads this part has, on its own side and, through-hole, on both.
bool DeviceFits(CLayerTable* design, const CDevice& device, const CPartBlock& part)
{
    // Without a paste layer on the part's side any device fits: no other part need be looked at.
    if (!LayerOfSlot(design, 0, part.Top ? PIN_SLOT_PASTE_TOP : PIN_SLOT_PASTE_BOT))
        return true;
    const CPartBlock* reference = ReferencePart(design, device, part);
    if (!reference)
        return true;
    // Picks the paste slot by the part's own side rather than by the board's. For a part with Top
    // false, own = true gives the bottom slot and own = false the top one, so a bottom part is
    // compared with a top part like for like.
    const auto pasteSlot = [](const CPartBlock& p, bool own) {
        return p.Top == own ? PIN_SLOT_PASTE_TOP : PIN_SLOT_PASTE_BOT;
    };
    for (bool own : {true, false}) {
        const int slot = pasteSlot(part, own);
        const CLayer* mine = LayerOfSlot(design, 0, slot);
        if (!mine)
            return true;
        if (!LayerOfSlot(design, 0, pasteSlot(*reference, own)) ||
            !PadsMatchOn(part, slot, *reference, pasteSlot(*reference, own)))
            return false;
        if (PartIsNotThruHole(part))
            return true;
    }
    return true;
}

}  // namespace

bool NoBottomMirroring() { return noBottomMirroring; }

void SetNoBottomMirroring(bool on) { noBottomMirroring = on; }

// --- names

std::string PartFootprintName(const CPartBlock& part)
{
    const CFootPrint* fp = PartFootprint(part);
    return fp ? fp->name : kUnknownName;
}

std::string PartDeviceName(const CPartBlock& part)
{
    const CDevice* d = PartDevice(part);
    return d ? d->name : kUnknownName;
}

std::string PartDeviceDescription(const CPartBlock& part)
{
    const CDevice* d = PartDevice(part);
    return d ? d->description : kUnknownName;
}

std::string PartNumber(const CPartBlock& part)
{
    const CDevice* d = PartDevice(part);
    return d && !d->partNumber.empty() ? d->partNumber : part.GetIPC2581PartName();
}

bool PartIsNotThruHole(const CPartBlock& part)
{
    CFootPrint* fp = PartFootprintForEdit(part);
    return !fp || fp->GetMountType() != 1;
}

int PartMaxPadSize(const CPartBlock& part)
{
    const CFootPrint* fp = PartFootprint(part);
    return fp ? fp->MaxPinPadSize() : 25400;
}

// --- placement

TPt<int> PartCentroid(const CPartBlock& part)
{
    const CFootPrint* fp = PartFootprint(part);
    return fp ? PlaceFootprintPoint(part, fp->centroid) : TPt<int>(0, 0);
}

TPt<int> PartInsertionPoint(const CPartBlock& part)
{
    const CFootPrint* fp = PartFootprint(part);
    return fp ? PlaceFootprintPoint(part, fp->insertionPoint) : TPt<int>(0, 0);
}

TPt<int> PartRefDesLocation(const CPartBlock& part)
{
    const CFootPrint* fp = PartFootprint(part);
    return fp ? PlaceFootprintPoint(part, fp->refDesLocation) : TPt<int>(0, 0);
}

// Pin 1 is record 0. With preferPad an associated part answers from its bound pad, or from
// part.Location when that pin has none, and the footprint is not asked; otherwise the footprint's
// first pin is placed through the part's transform.
TPt<int> PartPin1Location(const CPartBlock& part, bool preferPad)
{
    if (!part.Unassociated && preferPad) {
        const CDbItem* pad = PartPinItem(part, 0);
        return pad ? PartItemCentre(*pad) : part.Location;
    }
    if (const CFootPrint* fp = PartFootprint(part))
        return PlaceFootprintPoint(part, fp->pins.empty() ? TPt<int>(0, 0) : fp->pins[0].GetLocation(true));
    return part.Location;
}

void SetPartLocationFromPin1(CPartBlock& part)
{
    if (part.Unassociated)
        return;
    if (const CDbItem* pad = PartPinItem(part, 0)) {
        part.Location = PartItemCentre(*pad);
        part.DropCaches();
    }
}

// Turns a part only as far as its footprint's symmetry allows: 90000 admits all three quarter
// turns, 180000 only the half turn. False means nothing was changed.
bool RotatePartQuarter(CPartBlock& part, int angle)
{
    if (angle != 90000 && angle != 180000 && angle != 270000)
        return false;
    CFootPrint* fp = PartFootprintForEdit(part);
    if (!fp)
        return false;
    const int symmetry = fp->GetSymmetryAngle();
    if (!(symmetry == 90000 || (symmetry == 180000 && angle == 180000)))
        return false;
    int turned = part.GetAngle() + angle;
    // One subtraction is enough while the stored angle is below 360000, since at most 270000 is
    // added: 270000 + 180000 = 450000 becomes 90000.
    if (turned > 359999)
        turned -= 360000;
    if (part.Unassociated) {
        part.SetAngle(turned);
        return true;
    }
    // The pads stay; the records follow the footprint's pin order under the new angle.
    std::vector<CDbItem*> items;
    for (int i = 0; i < part.GetPinRecordCount(); ++i)
        items.push_back(PartPinItem(part, i));
    part.SetAngle(turned);
    AssignPinsFromFlashes(part, std::move(items));
    GetDesignEnv().Modified = 1;
    return true;
}

// --- numbering

namespace {

// What the open numbering scope has read of its design's block list.
struct tagREFDESCOUNT {
    CLayerTable* design = nullptr;
    size_t seen = 0;
    const CBlock* last = nullptr;
    std::map<std::string, long long> highest;
};

tagREFDESCOUNT& RefDesCount()
{
    static CSessionValue<tagREFDESCOUNT> v(SessionTier::Domain, "assembly.refDesScope");
    return *v;
}

// The number a designator carries after the prefix, by the model's rule; 0 when it carries none.
long long RefDesNumber(const std::string& prefix, const std::string& name)
{
    // A bare prefix carries no number. With prefix R, "R12" gives 12 and "R007" gives 7, but "RN4"
    // gives 0, because what follows the prefix must be digits alone.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    if (rest.size() > 9 || !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::atoll(std::string(rest).c_str());
}

long long HighestOver(const std::vector<CBlock*>& blocks, size_t from, const std::string& prefix, long long highest)
{
    for (size_t i = from; i < blocks.size(); ++i)
        if (blocks[i] && blocks[i]->GetKind() == BLOCK_PART)
            highest = std::max(highest, RefDesNumber(prefix, static_cast<const CPartBlock*>(blocks[i])->RefDes));
    return highest;
}

}  // namespace

// m_previous is read before the body clears the shared state, so scopes can nest.
CRefDesScope::CRefDesScope(CLayerTable& design) : m_previous(RefDesCount().design)
{
    RefDesCount() = tagREFDESCOUNT{};
    RefDesCount().design = &design;
}

CRefDesScope::~CRefDesScope()
{
    // The outer scope gets its design back but not its counts; its next request finds none and
    // scans the list again.
    RefDesCount() = tagREFDESCOUNT{};
    RefDesCount().design = m_previous;
}

std::string NextFreeRefDes(CLayerTable* design, const std::string& prefix)
{
    tagREFDESCOUNT& count = RefDesCount();
    if (design && count.design == design) {
        const std::vector<CBlock*>& blocks = design->GetBlocks();
        // A shorter list, or another block at the last place seen, means that blocks were removed
        // or moved, so the counts are dropped and each prefix is scanned anew when next asked for.
        if (blocks.size() < count.seen || (count.seen > 0 && blocks[count.seen - 1] != count.last)) {
            count.highest.clear();
            count.seen = 0;
        }
        // Known prefixes are carried over the appended blocks before seen moves on; the other way
        // round those blocks would be skipped.
        for (auto& [known, highest] : count.highest)
            highest = HighestOver(blocks, count.seen, known, highest);
        count.seen = blocks.size();
        count.last = blocks.empty() ? nullptr : blocks.back();
        auto it = count.highest.find(prefix);
        if (it == count.highest.end())
            it = count.highest.emplace(prefix, HighestOver(blocks, 0, prefix, 0)).first;
        // One past the highest, so gaps stay open: R1, R2 and R5 give R6. The number is not
        // reserved, and a second call gives the same name until a part carrying it is in the block
        // list.
        return prefix + std::to_string(it->second + 1);
    }
    std::vector<std::string> names;
    if (design)
        for (const CPartBlock* part : design->GetPartBlocks())
            names.push_back(part->RefDes);
    return NextFreeRefDes(prefix, names);
}

// Parts from firstIndex on are the merged ones. They keep an id that is still free and get a new
// one if it is held; parts before firstIndex are left alone.
int RenumberMergedParts(CLayerTable& design, size_t firstIndex)
{
    const std::vector<CBlock*>& blocks = design.GetBlocks();
    std::set<int32_t> held;
    for (size_t i = 0; i < blocks.size() && i < firstIndex; ++i)
        if (blocks[i]->GetKind() == BLOCK_PART)
            held.insert(static_cast<const CPartBlock*>(blocks[i])->Id);
    int32_t highest = held.empty() ? 0 : *held.rbegin();
    RaisePartIdCounter(highest);
    int renumbered = 0;
    for (size_t i = firstIndex; i < blocks.size(); ++i) {
        if (blocks[i]->GetKind() != BLOCK_PART)
            continue;
        auto* part = static_cast<CPartBlock*>(blocks[i]);
        if (!held.count(part->Id)) {
            held.insert(part->Id);
            continue;
        }
        const int32_t id = TakeNextPartId();
        for (tagPARTPIN& pin : part->MutablePins())
            ReleasePinMarks(pin, &design, static_cast<uint32_t>(part->DrlLyr), id);
        part->Id = id;
        design.PartIdChanged();
        // The new id is held as well: with 1 to 3 held, if a merged 3 becomes 4, a merged 4
        // further on counts as taken and is renumbered in turn.
        held.insert(id);
        ++renumbered;
    }
    return renumbered;
}

int RenumberCollidingDevices(CLayerTable& design)
{
    CFootPrintLibrary* library = const_cast<CFootPrintLibrary*>(DesignFootprints(&design));
    if (!library)
        return 0;
    // The first device of a number keeps it; a later one, in another footprint, takes a new one,
    // and the parts of that footprint that name the number follow it.
    std::map<int32_t, const CFootPrint*> owners;
    int renumbered = 0;
    for (const auto& fp : library->footprints) {
        if (!fp || fp->deleted)
            continue;
        for (const auto& device : fp->devices) {
            if (!device || device->deleted)
                continue;
            const auto [it, fresh] = owners.emplace(device->number, fp.get());
            if (fresh || it->second == fp.get())
                continue;
            const int32_t old = device->number;
            device->number = NextDeviceNumber();
            ++renumbered;
            // Both numbers must agree, because the first owner's parts carry the same device
            // number and have to keep it.
            for (CPartBlock* part : design.GetPartBlocks())
                if (part->DeviceId == static_cast<uint32_t>(old) && part->FootPrintId == static_cast<uint32_t>(fp->number))
                    part->DeviceId = static_cast<uint32_t>(device->number);
            owners.emplace(device->number, fp.get());
        }
    }
    // Renumbering changes neither the address nor the size of the footprint list, which is what
    // the lookup checks when a number is missing, so an index made earlier would not find the new
    // numbers.
    if (renumbered)
        ForgetPartLookups(*library);
    return renumbered;
}

// --- construction

std::unique_ptr<CPartBlock> NewPartShell(CLayerTable* owner, const CFootPrint* footprint, const CDevice* device,
                                         const std::vector<CDbItem*>& flashes, int angle, const std::string& refDes)
{
    auto part = std::make_unique<CPartBlock>(owner);
    part->Id = TakeNextPartId();
    part->FootPrintId = footprint ? static_cast<uint32_t>(footprint->number) : 0xFFFFFFFFu;
    part->DeviceId = device ? static_cast<uint32_t>(device->number) : 0xFFFFFFFFu;
    part->RefDes = refDes;
    part->Top = true;
    const size_t count = footprint && !footprint->pins.empty() ? footprint->pins.size() : flashes.size();
    // A part with no pins is returned on the top side with its angle and mirror untouched, and
    // BuildPartFromPads hands it on as it is.
    if (count == 0)
        return part;
    part->SetPins(std::vector<tagPARTPIN>(count));
    const CLayer* first = flashes.empty() || !flashes.front() ? nullptr : flashes.front()->GetLayer();
    // The first flash speaks for the whole part; if it is null or has no layer, the part is taken
    // to be on top.
    part->Top = !flashes.empty() && !(first && IsBottomLayerType(first->Type));
    part->SetAngle(NormalisePartAngle(RoundPartAngle(angle)));
    part->Placement.SetMirrorX(!part->Top && !NoBottomMirroring());
    return part;
}

std::unique_ptr<CPartBlock> BuildPartFromPads(CLayerTable* owner, CFootPrint* footprint, CDevice* device,
                                              const std::vector<CDbItem*>& flashes, int angle,
                                              const std::string& refDes, CAnalysisErrorList* errors)
{
    std::unique_ptr<CPartBlock> part = NewPartShell(owner, footprint, device, flashes, angle, refDes);
    if (part->GetPinRecordCount() == 0)
        return part;
    AssignPinsFromFlashes(*part, flashes);
    if (PartIsNotThruHole(*part)) {
        for (tagPARTPIN& pin : part->MutablePins()) {
            if (part->Top)
                ClearBottomSide(pin, owner, static_cast<uint32_t>(part->DrlLyr));
            else
                ClearTopSide(pin, owner, static_cast<uint32_t>(part->DrlLyr));
            pin.mountType = 3;
        }
        // Cleared after the loop, since both clearing calls are given DrlLyr.
        part->DrlLyr = 0;
        part->MountType = PART_MOUNT_SMT;
    } else {
        BindThroughHole(*part, errors, nullptr, 2540);
        part->MountType = PART_MOUNT_THRU;
    }
    // The other outer layer's copper and the paste pads, by the place of each bound pad.
    BindPads(*part);
    // A device given by the caller is kept. Otherwise the first one in the footprint's order that
    // fits is taken, and a new one is made if none does; the designator is filled in here only if
    // it was empty.
    if (part->DeviceId == 0xFFFFFFFFu && footprint) {
        CDevice* chosen = nullptr;
        for (const auto& d : footprint->devices)
            if (d && !d->deleted && DeviceFits(owner, *d, *part)) {
                chosen = d.get();
                break;
            }
        if (!chosen)
            chosen = footprint->NewDevice();
        part->DeviceId = static_cast<uint32_t>(chosen->number);
        if (part->RefDes.empty())
            part->RefDes = NextFreeRefDes(owner, chosen->refDesPrefix);
    }
    return part;
}
