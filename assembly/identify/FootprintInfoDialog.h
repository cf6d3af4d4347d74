// "Footprint Information", asked when the picked pins make a new footprint: its name, surface or
// through-hole mount, whether the pins keep the order they were picked in, and whether the dialog
// shows only with Shift held. A window port shows it when the program has one; headless the
// proposal is taken as it stands.
#pragma once

#include <string>

class CFootPrintLibrary;

enum class FootprintMount { SurfaceMount, ThruHole };

class CFootPrintInfoDlg {
public:
    // The keep-order box is offered only when the pins were picked in order; otherwise it shows
    // unticked and disabled.
    CFootPrintInfoDlg(const CFootPrintLibrary* library, std::string name, bool pickedInOrder, bool keepOrder,
                      bool shiftOnly);

    std::string name;
    FootprintMount mount = FootprintMount::SurfaceMount;
    bool keepOrder = false;
    bool shiftOnly = false;
    bool KeepOrderEnabled() const { return m_pickedInOrder; }

    // OK: an empty name gets "Footprint name must be specified.", a name the library has
    // "Footprint name already exists, the name must be unique." (both as a warning; the dialog
    // stays open, false). True when the answers may be taken.
    bool OnOK();

private:
    const CFootPrintLibrary* m_library;
    bool m_pickedInOrder;
};

// The "Display this dialog only if shift key is pressed" choices of the new-footprint step: of
// this dialog and of "Select Device" (session values).
bool& FootprintInfoShiftOnly();
bool& SelectDeviceShiftOnly();

class IFootprintInfoWindow {
public:
    virtual ~IFootprintInfoWindow() = default;
    // True for an accepted OK, false for Cancel.
    virtual bool ShowFootprintInfo(CFootPrintInfoDlg& dialog) = 0;
};
// Installed by the composition root; none: OK as the dialog stands (a refused OK is Cancel).
void SetFootprintInfoWindow(IFootprintInfoWindow* window);
bool RunFootprintInfoDialog(CFootPrintInfoDlg& dialog);
