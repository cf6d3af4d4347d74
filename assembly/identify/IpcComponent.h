// One component of an imported IPC-D-356 netlist as part identification gathers it from the
// external nets' points: its reference designator, side and pins, their text form (kept by the
// identification errors), and how a pin finds its pad on the outer copper layers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/PartRecordText.h"
#include "core/TPt.h"
#include "core/TRct.h"

class CDbItem;
class CFlashIndex;
class CLayer;
class CLayerTable;

// The state of a component on its way to becoming a part.
enum IpcComponentState : int {
    IPC_COMPONENT_FIT = 0,
    IPC_COMPONENT_BOTH_SIDES = 1,
    IPC_COMPONENT_PADS_MISSING = 2,
    IPC_COMPONENT_FOOTPRINT_PIN_MISSING = 3,
    IPC_COMPONENT_DUPLICATE_PINS = 4,
};

class CIPCPin {
public:
    CIPCPin() = default;
    // Flags from the point's access side: 1 top, 3 bottom, any other through.
    CIPCPin(std::string name, const TPt<int>& at, int accessSide);

    // The decimal value of a name of digits only; -1 for any other name, 0 for an empty one.
    static int NumberOfName(std::string_view name);

    // The pad's location when one is found, else the pin's point.
    TPt<int> GetLocation(CLayerTable* design);
    // The pad on the outer copper layer of the pin's side, cached once found; null when none.
    CDbItem* GetPad(CLayerTable* design);
    // Uncached: the flash of that layer at the pin's point that fits the pin best.
    CDbItem* FindPad(CLayer* layer) const;
    // The same through an index of the layer's flashes (a run over many pins).
    CDbItem* FindPad(const CFlashIndex& index) const;
    // The pad found for the pin, kept as GetPad keeps it.
    void SetPad(CDbItem* pad);

    std::string name;
    int number = 0;
    int x = 0;
    int y = 0;
    bool top = true;
    bool through = false;

private:
    CDbItem* ChoosePad(const std::vector<CDbItem*>& near) const;
    // The cached pad and the unique id it had: a pad deleted since is searched again.
    CDbItem* m_pad = nullptr;
    unsigned m_padUid = 0;
};

class CIPCComponent {
public:
    CIPCPin* FindPin(std::string_view pinName);
    bool HasDuplicatePinNames() const;
    void SetPinSides(bool onTop);
    // One pin: its point grown by 254000 on every side; else the box of the pins' points.
    TRct<int> GetExtents() const;
    // The smallest non-zero pin spacing (the larger of |dx| and |dy|) of all pin pairs, or -1.
    int GetMinPinSpacing() const;
    // Half-size of the markers: 254000 without a spacing, 25400 below 76203, else a third of it.
    int GetMarkerSize() const;
    // "name, top, smt, state" then "(pin, number, top, through, x, y)" per pin; the file form
    // wraps lines of pins before they pass 1020 characters.
    std::string GetText(bool fileForm) const;
    // Reads what GetText writes; numbers missing read as 0.
    void Read(std::string_view text);
    // The copy the identification errors keep.
    tagIPCCOMPONENT Record() const;

    std::string name;
    bool top = true;
    bool surfaceMount = true;
    int state = IPC_COMPONENT_FIT;
    std::vector<CIPCPin> pins;
};
