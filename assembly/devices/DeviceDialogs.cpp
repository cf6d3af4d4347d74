/*
 * Keeps the lists behind the device choice and replacement dialogs as parallel name and number
 * vectors, so an index picked in a window leads back to a device number. A run function hands the
 * model to the installed window; the window sets the selected index and calls the model's OnOK,
 * which turns it into the number the caller reads afterwards. With no window installed the run
 * returns false and the chosen number stays -1. The shift-only boxes outlive the dialogs as
 * session values.
 */
#include "assembly/devices/DeviceDialogs.h"

#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"

namespace {

// The one window pointer that the setter and both run functions share, null until it is installed.
// It is not owned here: nothing deletes it, so whoever installs it must keep it alive.
IDeviceChoiceWindows*& ChoiceWindows()
{
    static IDeviceChoiceWindows* windows = nullptr;
    return windows;
}

}  // namespace

CDeviceInfoDlg DeviceInfoWithPrefix(const CFootPrintLibrary* library, const std::string& prefix)
{
    return CDeviceInfoDlg(library, library ? library->UniqueDeviceName(nullptr, true) : std::string("Device_1"), {},
                          prefix.empty() ? std::string("RD") : prefix);
}

bool& SelectDeviceNewShiftOnly()
{
    static CSessionValue<bool> kept(SessionTier::Domain, "assembly.selectDeviceNewShiftOnly", false);
    return *kept;
}

bool& DeviceReplacementShiftOnly()
{
    static CSessionValue<bool> kept(SessionTier::Domain, "assembly.deviceReplacementShiftOnly", false);
    return *kept;
}

CDeviceSelectDlg::CDeviceSelectDlg(CFootPrint* footprint, bool shift) : shiftOnly(shift), m_footprint(footprint)
{
    Fill();
}

void CDeviceSelectDlg::Fill(int32_t select)
{
    m_names.clear();
    m_numbers.clear();
    selected = -1;
    if (!m_footprint)
        return;
    // Null entries are skipped, so a list index can differ from the position in the footprint:
    // with A, null, B the device B is entry 1. Names and numbers are pushed together to stay in
    // step.
    for (const auto& device : m_footprint->devices) {
        if (!device)
            continue;
        // The test for select >= 0 keeps the default argument -1 from matching a device by number;
        // the first entry is then taken below.
        if (device->number == select && select >= 0)
            selected = static_cast<int>(m_names.size());
        m_names.push_back(device->name);
        m_numbers.push_back(device->number);
    }
    if (selected < 0 && !m_names.empty())
        selected = 0;
}

bool CDeviceSelectDlg::New(bool shiftHeld)
{
    if (!m_footprint)
        return false;
    CDevice* made = nullptr;
    if (SelectDeviceNewShiftOnly() && !shiftHeld) {
        made = m_footprint->NewDevice();
    } else {
        CDeviceInfoDlg info(m_footprint->library);
        info.shiftOnly = SelectDeviceNewShiftOnly();
        if (!RunDeviceInfoDialog(info))
            return false;
        // Reached only after OK, so a cancelled form leaves the kept box as it was.
        SelectDeviceNewShiftOnly() = info.shiftOnly;
        made = NewDeviceFromInfoDialog(*m_footprint, info);
    }
    if (!made)
        return false;
    // The vectors are copies taken earlier, so they are rebuilt to include the new device, which
    // is selected by its number.
    Fill(made->number);
    return true;
}

void CDeviceSelectDlg::OnOK()
{
    // An index of -1, as an empty list has, or one past the end gives -1, which Chosen answers
    // with null.
    m_chosen = selected >= 0 && selected < static_cast<int>(m_numbers.size())
        ? m_numbers[static_cast<size_t>(selected)]
        : -1;
}

CDevice* CDeviceSelectDlg::Chosen() const
{
    if (!m_footprint || m_chosen < 0)
        return nullptr;
    for (const auto& device : m_footprint->devices)
        if (device && device->number == m_chosen)
            return device.get();
    return nullptr;
}

CDeviceReplacementDlg::CDeviceReplacementDlg(const CDevice* replaced, bool shift) : shiftOnly(shift)
{
    // "None" takes index 0, so devices start at 1. The early returns below leave a list with this
    // entry alone.
    m_names.push_back("None");
    m_numbers.push_back(-1);
    if (!replaced)
        return;
    m_current = replaced->name;
    if (!replaced->footprint)
        return;
    for (const auto& device : replaced->footprint->devices)
        if (device && device.get() != replaced && !device->deleted) {
            m_names.push_back(device->name);
            m_numbers.push_back(device->number);
        }
}

void CDeviceReplacementDlg::OnOK()
{
    // With the numbers -1, 4, 9 a selected index of 2 gives 9; index 0 and any index out of range
    // give -1, the same as "None".
    m_chosen = selected > 0 && selected < static_cast<int>(m_numbers.size()) ? m_numbers[static_cast<size_t>(selected)]
                                                                              : -1;
}

void SetDeviceChoiceWindows(IDeviceChoiceWindows* windows) { ChoiceWindows() = windows; }

bool RunSelectDevice(CDeviceSelectDlg& dialog)
{
    return ChoiceWindows() && ChoiceWindows()->ShowSelectDevice(dialog);
}

bool RunDeviceReplacement(CDeviceReplacementDlg& dialog)
{
    return ChoiceWindows() && ChoiceWindows()->ShowDeviceReplacement(dialog);
}
