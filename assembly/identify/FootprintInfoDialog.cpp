/*
 * Checks the name and pin-order choice of a new footprint and passes the answers between the
 * caller and an optional window. The caller fills a dialog object and runs it: an installed window
 * shows it, otherwise the object goes straight through its own OK check. The window pointer and
 * the two Shift choices are function-local statics, so they outlast any one dialog.
 */
#include "assembly/identify/FootprintInfoDialog.h"

#include <utility>

#include "appsvc/Messages.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"

namespace {

constexpr unsigned kExclamation = 0x30;

IFootprintInfoWindow*& InfoWindow()
{
    static IFootprintInfoWindow* window = nullptr;
    return window;
}

}  // namespace

// The condition reads the parameter because m_pickedInOrder is declared later and is not yet set
// here.
CFootPrintInfoDlg::CFootPrintInfoDlg(const CFootPrintLibrary* library, std::string proposed, bool pickedInOrder,
                                     bool keep, bool shift)
    : name(std::move(proposed)), keepOrder(pickedInOrder && keep), shiftOnly(shift), m_library(library),
      m_pickedInOrder(pickedInOrder)
{
}

bool CFootPrintInfoDlg::OnOK()
{
    if (name.empty()) {
        ShowMessage(kExclamation, "Warning", "Footprint name must be specified.");
        return false;
    }
    if (m_library && m_library->FindFootPrintByName(name)) {
        ShowMessage(kExclamation, "Warning", "Footprint name already exists, the name must be unique.");
        return false;
    }
    // keepOrder is a public field, so a window may have ticked it.
    if (!m_pickedInOrder)
        keepOrder = false;
    return true;
}

bool& FootprintInfoShiftOnly()
{
    static CSessionValue<bool> v(SessionTier::Commands, "assembly.footprintInfoShiftOnly", false);
    return *v;
}

bool& SelectDeviceShiftOnly()
{
    static CSessionValue<bool> v(SessionTier::Commands, "assembly.selectDeviceShiftOnly", false);
    return *v;
}

void SetFootprintInfoWindow(IFootprintInfoWindow* window) { InfoWindow() = window; }

bool RunFootprintInfoDialog(CFootPrintInfoDlg& dialog)
{
    if (InfoWindow())
        return InfoWindow()->ShowFootprintInfo(dialog);
    return dialog.OnOK();
}
