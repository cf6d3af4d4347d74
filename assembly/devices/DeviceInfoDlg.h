// The fields of the device information dialog without a window: what a new device is made from,
// and the refusals of OK. A window port shows the dialog when the program has one.
#pragma once

#include <string>

class CDevice;
class CFootPrint;
class CFootPrintLibrary;

class CDeviceInfoDlg {
public:
    // From given texts; value, tolerance and description empty; the next palette colour.
    CDeviceInfoDlg(const CFootPrintLibrary* library, std::string name, std::string partNumber, std::string prefix);
    // A unique default device name of the library, no part number, prefix "RD", the next colour.
    explicit CDeviceInfoDlg(const CFootPrintLibrary* library);

    // Empty when OK may close the dialog, else the text it refuses with.
    std::string Refusal() const;
    // OK: a refusal is shown and keeps the dialog open (false).
    bool OnOK();

    std::string name;
    std::string partNumber;
    std::string value;
    std::string tolerance;
    std::string description;
    std::string prefix;
    int colour = 0;
    bool shiftOnly = false;

private:
    const CFootPrintLibrary* m_library = nullptr;
};

// The window that shows the dialog; true for OK (the fields then hold what was accepted).
class IDeviceInfoWindow {
public:
    virtual ~IDeviceInfoWindow() = default;
    virtual bool ShowDeviceInfo(CDeviceInfoDlg& dialog) = 0;
};

// Installed by the composition root; none: the dialog is taken as filled in when OK accepts it.
void SetDeviceInfoWindow(IDeviceInfoWindow* window);
// Shows the dialog through the window, else closes it with OK headless.
bool RunDeviceInfoDialog(CDeviceInfoDlg& dialog);

// The next palette colour of a new device: the device counter advances once and names the slot.
int NextDevicePaletteColour();

// A new device of the footprint from the closed dialog's texts and colour.
CDevice* NewDeviceFromInfoDialog(CFootPrint& footprint, const CDeviceInfoDlg& dialog);
