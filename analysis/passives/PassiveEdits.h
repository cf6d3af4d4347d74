// The hand edits of embedded passives: marking flashes as resistor flashes, linking a resistor to
// two bars picked by the user, the navigator refresh every passive edit ends with, and the etch
// compensation that widens subtractive resistors. The interactive commands around them live in
// the shell; these steps ask only through the message box and the string prompt.
#pragma once

#include <string>
#include <vector>

class CDbItem;
class CLayer;
class CLayerTable;

// ---- layers -------------------------------------------------------------------------------------

// The passive layer's conductive layer when it still exists; null otherwise.
CLayer* PassiveConductiveLayer(CLayer* passive);
// Some flash of the layer is a valid embedded passive (both bars resolve).
bool HasValidPassives(CLayer& layer);
// Every resistor flash of the layer loses its bars (flag and designator stay).
void MakeAllPassivesInvalid(CLayer& layer);
// The design has a layer of type "Passive Sub" or "Passive Add".
bool PassiveLayerExists(const CLayerTable& design);

// ---- navigator refresh --------------------------------------------------------------------------

// Has the navigator rebuild the embedded-passive branch of the layer.
void RefreshPassiveNavigator(CLayer* layer);
// The same once for every passive layer that one of the items lies on.
void RefreshPassiveLayers(const std::vector<CDbItem*>& items);

// ---- mark ---------------------------------------------------------------------------------------

// The running total of the current Mark or Etch Compensation command (the macro status).
int& PassiveRunningTotal();
// Flags the flash, with the next designator when it has none; false when it is flagged already.
bool MarkAsResistor(CDbItem* flash);
// Marks the flashes of the list in one undo frame ("Mark Resistors Group" or "... Window"), adds
// the count to the running total and returns it.
int MarkResistorList(const std::vector<CDbItem*>& items, bool group);
// One picked flash in its frame "Mark Resistor", its layer's branch refreshed when it changed.
bool MarkPickedResistor(CDbItem* flash);

// ---- build --------------------------------------------------------------------------------------

// The bar may be taken: the passive layer names no existing conductive layer, or the bar lies on
// it; else the warning with the conductive layer's number and false.
bool CheckBarLayer(CDbItem* resistor, CDbItem* bar);
// The bars' layer becomes the passive layer's conductive layer unless it names that one already.
void SetConductiveLayerIfNone(CLayer* passive, CLayer* copper);
// The designator prompt (skipped while its shift option holds and Shift is up): the answer, or
// empty when cancelled or skipped.
std::string AskPassiveRefDes(const std::string& offered);
// The designator step of Build: the resistor's own or the next free one is offered; an answer
// equal to the next free one becomes empty, so the number is taken at linking.
std::string ChoosePassiveRefDes(CDbItem* resistor);
// Links the resistor to the bars in one undo frame "Build Embedded Passive" (the conductive layer
// set first), then refreshes the passive layer's branch. False when the bars lie on two layers
// (with the warning) or the link is refused.
bool BuildPassive(CDbItem* resistor, CDbItem* bar1, CDbItem* bar2, const std::string& designator);

// ---- etch compensation --------------------------------------------------------------------------

constexpr int kDefaultEtchAmount = 5080;  // 0.002 inch

struct tagETCHCOMPENSATION {
    int amount = kDefaultEtchAmount;  // the last accepted amount
    bool promptShiftOnly = false;  // the amount prompt appears only while Shift is held
    bool refusalShiftOnly = false;  // so does the refusal box
};
tagETCHCOMPENSATION& EtchCompensationSettings();

// The amount, asked (bounded: a refusal of a non-positive value asks again, Cancel ends it).
bool AskEtchCompensation(int& amount);
// A square or rectangle resistor whose own bars lie along one of its axes.
bool CanEtchCompensate(CDbItem* flash);
// Widens a flagged "Passive Sub" flash across its bar line by twice the amount (a square becomes
// a rectangle) through the design's D-codes; false when it cannot.
bool EtchCompensate(CDbItem* flash, int amount);
// One flash with its own prompt, in the frame "Etch Compensation"; the refusal box when it
// cannot be compensated.
bool EtchCompensateFlash(CDbItem* flash);
// The flashes of the list in one frame ("Etch Compensation Group" or "... Window"); the count,
// also added to the running total; 0 when the amount prompt is cancelled.
int EtchCompensateList(const std::vector<CDbItem*>& items, bool group);
