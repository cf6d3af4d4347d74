// "Select Device" and "Device Replacement" without a window: the devices each offers, the choice
// handed back, and the Device Information form that starts from a prefix. A window port shows them
// when the program has one; headless each is taken as cancelled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assembly/devices/DeviceInfoDlg.h"

class CDevice;
class CFootPrint;
class CFootPrintLibrary;

// Device Information from a prefix: the library's proposed name, no part number, the prefix or
// "RD" when it is empty.
CDeviceInfoDlg DeviceInfoWithPrefix(const CFootPrintLibrary* library, const std::string& prefix);

// "Select Device": the footprint's devices in its order; OK hands back the one selected.
class CDeviceSelectDlg {
public:
    CDeviceSelectDlg(CFootPrint* footprint, bool shiftOnly);

    // The footprint's device names in its order, and their device numbers.
    const std::vector<std::string>& Names() const { return m_names; }
    const std::vector<int32_t>& Numbers() const { return m_numbers; }
    // Refills the list and selects the device of that number, else the first entry.
    void Fill(int32_t select = -1);
    // The selected entry (-1: none, for a footprint without devices).
    int selected = -1;
    bool shiftOnly = false;

    // "New...": while the kept box is ticked and Shift is up a default device is added at once;
    // else Device Information asks (its box kept for the next time). The new device is selected;
    // false when the dialog was cancelled (nothing changed).
    bool New(bool shiftHeld);
    // OK: the chosen device is the selected entry's (null for an empty list).
    void OnOK();
    // The device handed back after OK; looked up by number, so null when it went meanwhile.
    CDevice* Chosen() const;

private:
    CFootPrint* m_footprint;
    std::vector<std::string> m_names;
    std::vector<int32_t> m_numbers;
    int32_t m_chosen = -1;
};

// The "New..." button's kept box: the last Device Information opened from it (a session value).
bool& SelectDeviceNewShiftOnly();

// The replacement dialog's "only with Shift" box as it was last left: while it is set, deleting a
// device asks for a replacement only with Shift held and else uses none (a session value).
bool& DeviceReplacementShiftOnly();

// "Device Replacement": "None", then every other device of the replaced device's footprint that
// is not being deleted; OK hands back the chosen device's number, -1 for "None".
class CDeviceReplacementDlg {
public:
    CDeviceReplacementDlg(const CDevice* replaced, bool shiftOnly);

    const std::string& CurrentName() const { return m_current; }
    // "None" first, then the offered device names; their numbers (-1 for "None").
    const std::vector<std::string>& Names() const { return m_names; }
    const std::vector<int32_t>& Numbers() const { return m_numbers; }
    int selected = 0;
    bool shiftOnly = false;
    void OnOK();
    int32_t ChosenId() const { return m_chosen; }

private:
    std::string m_current;
    std::vector<std::string> m_names;
    std::vector<int32_t> m_numbers;
    int32_t m_chosen = -1;
};

// The windows that show the two dialogs; true for OK.
class IDeviceChoiceWindows {
public:
    virtual ~IDeviceChoiceWindows() = default;
    virtual bool ShowSelectDevice(CDeviceSelectDlg& dialog) = 0;
    virtual bool ShowDeviceReplacement(CDeviceReplacementDlg& dialog) = 0;
};
// Installed by the composition root; none: both count as cancelled.
void SetDeviceChoiceWindows(IDeviceChoiceWindows* windows);
bool RunSelectDevice(CDeviceSelectDlg& dialog);
bool RunDeviceReplacement(CDeviceReplacementDlg& dialog);
