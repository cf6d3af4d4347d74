// The footprint window's Paste page around its list: the page's settings (section "Paste Page
// Settings"), opening on the footprint or device to show first, selection by number, OK and
// Cancel. Headless; the Qt view shows the list and forwards clicks.
#pragma once

#include <functional>
#include <string>

#include "stencil/dialogs/PasteFootPrintList.h"

class CDevice;
class CFootPrintLibrary;

inline constexpr const char* kPastePageSection = "Paste Page Settings";

class CPastePage {
public:
    // The list over the window's working library; deviceUsed tells whether a part of the design
    // uses a device (show modes 1 and 2).
    CPastePage(CFootPrintLibrary& working, std::function<bool(const CDevice&)> deviceUsed);

    // Reads "Show", "No Shape Only", "Sort Column", "Sort Direction" and the column texts, takes
    // the widths from the list's client width and the library's current shape set, then fills
    // the list on the device (wins) or footprint of those numbers (-1: none), else its first row.
    void Open(int clientWidth, int footprint = -1, int device = -1);
    CPasteFootPrintList& List() { return m_list; }
    const CPasteFootPrintList& List() const { return m_list; }

    // Shown when found: the footprint's row; a device's row, or its footprint's while the Device
    // column is hidden or the footprint has no device rows. False when the number is not found.
    bool SelectFootPrintById(int number);
    bool SelectDeviceById(int number);

    // OK: "Sort Column", "Sort Direction", "Show" and both column texts written; "No Shape Only"
    // is read only. Cancel writes nothing.
    void Ok();
    void Cancel() {}

private:
    CFootPrintLibrary& m_library;
    CPasteFootPrintList m_list;
};
