/*
 * Checks the form a new device is made from and then makes the device. Construction proposes the
 * texts and draws a colour, RunDeviceInfoDialog lets the window or, without one, OnOK accept them,
 * and only after a true result should NewDeviceFromInfoDialog be given the form.
 */
#include "assembly/devices/DeviceInfoDlg.h"

#include <utility>

#include "appsvc/Color.h"
#include "appsvc/Messages.h"
#include "assembly/devices/DeviceCreation.h"
#include "assembly/footprints/FootPrintLibrary.h"

namespace {

IDeviceInfoWindow*& Window()
{
    static IDeviceInfoWindow* window = nullptr;
    return window;
}

}  // namespace

// The remainder wraps the counter into slots 0 to 31, so 33 gives slot 1. Constructing a form
// calls this, so a form that is later cancelled has used up a number too.
int NextDevicePaletteColour() { return GetPaletteColor(NextDeviceNumber() % 32, true); }

CDeviceInfoDlg::CDeviceInfoDlg(const CFootPrintLibrary* library, std::string deviceName, std::string number,
                               std::string refDesPrefix)
    : name(std::move(deviceName)),
      partNumber(std::move(number)),
      prefix(std::move(refDesPrefix)),
      colour(NextDevicePaletteColour()),
      m_library(library)
{
}

CDeviceInfoDlg::CDeviceInfoDlg(const CFootPrintLibrary* library)
    : CDeviceInfoDlg(library, library ? library->UniqueDeviceName(nullptr, true) : std::string("Device_1"), {}, "RD")
{
}

std::string CDeviceInfoDlg::Refusal() const
{
    // One of the two texts is enough. The uniqueness tests skip an empty text and a null library,
    // so without a library only a form with both empty is refused.
    if (name.empty() && partNumber.empty())
        return "Device name or number must be specified.";
    if (m_library && !name.empty() && m_library->DeviceNameExists(name))
        return "Device name already exists, the name must be unique.";
    if (m_library && !partNumber.empty() && m_library->DevicePartNumberExists(partNumber))
        return "Device number already exists, the number must be unique.";
    return {};
}

bool CDeviceInfoDlg::OnOK()
{
    const std::string refusal = Refusal();
    if (refusal.empty())
        return true;
    ShowMessage(48, "Warning", refusal);
    return false;
}

void SetDeviceInfoWindow(IDeviceInfoWindow* window) { Window() = window; }

bool RunDeviceInfoDialog(CDeviceInfoDlg& dialog)
{
    if (Window())
        return Window()->ShowDeviceInfo(dialog);
    // Without a window the prefilled fields still pass the same checks, and a refusal is reported
    // and returns false.
    return dialog.OnOK();
}

CDevice* NewDeviceFromInfoDialog(CFootPrint& footprint, const CDeviceInfoDlg& dialog)
{
    // A part number alone: the device takes its default name.
    std::string name = dialog.name;
    if (name.empty()) {
        // A temporary device on the stack carries the footprint and prefix that the default name
        // is worked out from; it is not the device that gets added.
        CDevice probe(&footprint);
        probe.refDesPrefix = dialog.prefix;
        name = DefaultDeviceName(probe);
    }
    CDevice* device = footprint.NewDevice(name, dialog.partNumber, dialog.prefix, dialog.colour, dialog.description,
                                          dialog.value, dialog.tolerance);
    // Creation can yield null, which is passed on to the caller. Otherwise the prefix is set once
    // more, so the device ends with the form's text even if that is empty.
    if (device)
        device->refDesPrefix = dialog.prefix;
    return device;
}
