// What a part block is in its design: the footprint and device it names in the design's footprint
// library, footprint points placed by it, its pins and the design items they are bound to, its
// box, and the numbering of parts (reference designators, part numbers of merged designs).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"
#include "model/PartBlock.h"

class CAnalysisErrorList;
class CDbItem;
class CDevice;
class CFootPrint;
class CFootPrintLibrary;
class CLayer;
class CLayerTable;
class CPin;

// --- design and library

// The design's footprint library; null when the design has none yet.
const CFootPrintLibrary* DesignFootprints(CLayerTable* design);
// The part's design: its owner, else the current one.
CLayerTable* PartDesign(const CPartBlock& part);
// Bottom parts' footprints are mirrored in x before the placement; a design setting kept as the
// design file's header text "ImplicitMirrorBottom".
bool IsImplicitMirrorBottom(CLayerTable* design);
void SetImplicitMirrorBottom(CLayerTable* design, bool on);
// The former name, kept for callers of the drawing code.
inline bool DesignMirrorsBottomImplicitly(CLayerTable* design) { return IsImplicitMirrorBottom(design); }

// The part's footprint (by its footprint number, else its device's) and device (by its device
// number, else the footprint's first); null when neither is known. A number above the library's
// counter is unknown. Looked up through an index of the library, never a scan per part.
const CFootPrint* PartFootprint(const CPartBlock& part, const CDevice** device = nullptr);
const CDevice* PartDevice(const CPartBlock& part);
// Numbers of the library's footprints or devices changed in place: the look-up index is made anew.
void ForgetPartLookups(const CFootPrintLibrary& library);
// Mutable forms for the code that changes the library (a new device of a new part).
CFootPrint* PartFootprintForEdit(const CPartBlock& part);
CDevice* PartDeviceForEdit(const CPartBlock& part);

// "<Unknown>" when there is none.
std::string PartFootprintName(const CPartBlock& part);
std::string PartDeviceName(const CPartBlock& part);
std::string PartDeviceDescription(const CPartBlock& part);
// The device's Number, else the IPC-2581 part name (or "<Unknown>").
std::string PartNumber(const CPartBlock& part);
// True without footprint or when the footprint is not through-hole only.
bool PartIsNotThruHole(const CPartBlock& part);
// The footprint's largest pad dimension; 25400 without footprint.
int PartMaxPadSize(const CPartBlock& part);
// 1 when the footprint's typed pins are all through or blind, 2 when both kinds are there, 0 else.
int FootprintMountClass(const CFootPrint& fp);

// --- placement

// A point of the footprint placed by the part (x negated first for a bottom part while the design
// mirrors bottom parts implicitly).
TPt<int> PlaceFootprintPoint(const CPartBlock& part, const TPt<int>& p);
// The footprint's centroid, insertion point and reference-designator place, placed; (0, 0)
// without footprint.
TPt<int> PartCentroid(const CPartBlock& part);
TPt<int> PartInsertionPoint(const CPartBlock& part);
TPt<int> PartRefDesLocation(const CPartBlock& part);
// An associated part with preferPad: pin 1's pad centre (the location when it has none); else
// footprint pin 1 placed; else the location.
TPt<int> PartPin1Location(const CPartBlock& part, bool preferPad);
// Only 90000, 180000 and 270000, and only when the footprint's symmetry allows the turn; an
// associated part's pin records follow the footprint's new pin order. False: nothing changed.
bool RotatePartQuarter(CPartBlock& part, int angle);
// An associated part whose pin 1 has a pad moves its location to the pad's centre.
void SetPartLocationFromPin1(CPartBlock& part);

// The flashes put into the footprint's pin order at the part's angle (their own order when that
// fails); then, when pin 1 holds a pad already, the records are swapped until record k holds flash
// k, else record k is bound to flash k; the location follows pin 1.
void AssignPinsFromFlashes(CPartBlock& part, std::vector<CDbItem*> flashes);
// After the footprint's pins changed: the records follow the new pin order over the pads they hold.
// Nothing happens when a record holds no pad.
void RebindPinsToCurrentPads(CPartBlock& part);

// The centre of a design item: a flash's or drill hit's location, else the middle of its box.
TPt<int> PartItemCentre(const CDbItem& item);

// --- pins (index 0 is pin 1; a bad index gives null, false or -1)

// The footprint's pin count while unassociated with a footprint, else the pin records'.
int PartPinCount(const CPartBlock& part);
// The pin's design item on the own side's copper layer, else on its paste layer (null: none).
CDbItem* PartPinItem(const CPartBlock& part, int pin, CLayer** layer = nullptr);
// The pin's copper pad on the own side (true) or the opposite side (false).
CDbItem* PartPinPad(const CPartBlock& part, int pin, bool ownSide);
CDbItem* PartPinPastePad(const CPartBlock& part, int pin);
CDbItem* PartPinDrill(const CPartBlock& part, int pin);
// The item bound in one slot of the pin (null: none or gone; a stale cached index is repaired).
CDbItem* PartPinSlotItem(const CPartBlock& part, int pin, int slot);
// The layer whose unique id is DrlLyr; null when there is none.
CLayer* PartDrillLayer(const CPartBlock& part);
// The placed footprint pin while unassociated, else the centre of PartPinItem.
bool PartPinLocation(const CPartBlock& part, int pin, TPt<int>& out);
// Associated parts only: the centre of PartPinItem.
bool PartPinPadLocation(const CPartBlock& part, int pin, TPt<int>& out);
// The footprint pin's name (null without footprint) and number (-1 without footprint).
const char* PartPinName(const CPartBlock& part, int pin);
uint32_t PartPinNumber(const CPartBlock& part, int pin);
// The pin whose record holds the item in the slot of its layer's type; -1 when none does.
int PartPinIndexOfItem(const CPartBlock& part, CDbItem& item);
// As above, else the first pin closer than 2540 to the item's centre.
const CPin* PartFootprintPinOfItem(const CPartBlock& part, CDbItem& item);
const char* PartPinNameOfItem(const CPartBlock& part, CDbItem& item);
const char* PartPinNameOfDrill(const CPartBlock& part, CDbItem& item);
// The first pin closer than 2540 to the point; -1 when none.
int PartFindPinAt(const CPartBlock& part, const TPt<int>& at);
// Expected: the pin count (twice that for through-hole parts); found: the bound paste slots.
void PartCountPastePads(const CPartBlock& part, int& found, int& expected);
int PartCountOwnPastePads(const CPartBlock& part, bool& all);
bool PartHoldsPadsOnLayerType(const CPartBlock& part, int layerType);
// The union of the pin's copper and paste pads on one side; empty for a bad index.
TRct<int> PartPinExtents(const CPartBlock& part, int pin, bool ownSide);

// --- one pin record

// The slot of a layer type; kNoPinSlot for types that hold no pin.
int SlotOfLayerType(int layerType);
// The layer of the slot in the design (slot 4: the layer whose unique id is drillLayerId).
CLayer* LayerOfSlot(CLayerTable* design, uint32_t drillLayerId, int slot);
// Null when the layer or the slot's id is missing; a stale cached index is looked up again.
CDbItem* FindPinItem(tagPARTPIN& pin, CLayer* layer, int slot);
// Stores the item's unique id and store index in the slot of its layer's type and marks the item
// with the part's number (flashes their part mark, drill hits and slots their owner).
void BindPinSlot(tagPARTPIN& pin, CDbItem& item, int partId);
void BindPinSlotAs(tagPARTPIN& pin, CDbItem& item, int slot, int partId);
// The item's owner mark: flashes' part mark, drill hits' and slots' owner; -1 none.
void SetItemPartMark(CDbItem& item, int partId);
int ItemPartMark(const CDbItem& item);
bool SetPinMountType(tagPARTPIN& pin, int mountType);
// Some copper or paste slot is bound.
bool PinHoldsPads(const tagPARTPIN& pin);
bool PinHoldsItem(const tagPARTPIN& pin, CDbItem& item);
// Writes the mark into every bound item.
void ReleasePinMarks(tagPARTPIN& pin, CLayerTable* design, uint32_t drillLayerId, int mark);
void ClearPinSlot(tagPARTPIN& pin, CLayerTable* design, uint32_t drillLayerId, int slot);
void ClearBottomSide(tagPARTPIN& pin, CLayerTable* design, uint32_t drillLayerId);
void ClearTopSide(tagPARTPIN& pin, CLayerTable* design, uint32_t drillLayerId);
// The slot it was cleared from, or kNoPinSlot.
int UnbindItem(tagPARTPIN& pin, CDbItem& item);

// --- box

// The pads (associated) or the placed footprint pins (unassociated), united with the placed
// outline; empty when nothing is known.
TRct<int> ComputePartExtents(const CPartBlock& part);
TRct<int> PartPadsExtents(const CPartBlock& part);
TRct<int> PartOutlineExtents(const CPartBlock& part);

// --- numbering

// Over the design's part blocks (see the model's NextFreeRefDes).
std::string NextFreeRefDes(CLayerTable* design, const std::string& prefix);
// While one is alive for a design, NextFreeRefDes keeps the highest number of each prefix asked
// for and reads only the blocks added since its last call: a run that only adds parts gets the
// names a walk of every part would give, without that walk for each new part. A block list that
// shrank or changed before its end is read again from the start; parts renamed in place under it
// are not seen, so only runs that add parts open one.
class CRefDesScope {
public:
    explicit CRefDesScope(CLayerTable& design);
    ~CRefDesScope();
    CRefDesScope(const CRefDesScope&) = delete;
    CRefDesScope& operator=(const CRefDesScope&) = delete;

private:
    CLayerTable* m_previous;
};
// Parts from a merge or paste (every part of the design whose number is at least firstMerged in
// the block list order, from index firstIndex on) take fresh numbers; their pads' and drills'
// marks follow. Answers how many were renumbered.
int RenumberMergedParts(CLayerTable& design, size_t firstIndex);
// Devices of the library whose numbers repeat get fresh numbers, parts that name them follow so
// that each still reaches its footprint. Answers how many devices were renumbered.
int RenumberCollidingDevices(CLayerTable& design);

// --- construction

// The design environment's switch that keeps new bottom parts unmirrored (off by default).
bool NoBottomMirroring();
void SetNoBottomMirroring(bool on);

// A new associated part built from the flashes that form its pads (the pad binding steps are the
// association code's); null when it cannot be made.
std::unique_ptr<CPartBlock> BuildPartFromPads(CLayerTable* owner, CFootPrint* footprint, CDevice* device,
                                              const std::vector<CDbItem*>& flashes, int angle,
                                              const std::string& refDes, CAnalysisErrorList* errors);
// Steps 1-5 of the construction only: number, ids, side, angle, empty pin records.
std::unique_ptr<CPartBlock> NewPartShell(CLayerTable* owner, const CFootPrint* footprint, const CDevice* device,
                                         const std::vector<CDbItem*>& flashes, int angle, const std::string& refDes);

class CPartGeometryProvider final : public IPartGeometry {
public:
    bool GetPartExtents(const CPartBlock& part, TRct<int>& out) override;
    void FinishRead(CPartBlock& part) override;
    void FinishDesignRead(CLayerTable& design) override;
};
