/*
 * Keeps the NC Circle and Add Drilled Text settings in session values, and edits both through
 * copies. CNCCircleDlg loads the kept record in Open, changes its copy in Click and writes it back
 * in OnOK, so Open has to come before the clicks. The drilled-text step hands a copy to the
 * caller's callback and stores it when placement may start. The display toggle works directly on
 * the design environment and then notifies the views.
 */
#include "nc/NcDialogs.h"

#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/LayerTableListener.h"

tagNCCIRCLESETTINGS& NCCircleSettings()
{
    static CSessionValue<tagNCCIRCLESETTINGS> v(SessionTier::Domain, "nc.circleDialog");
    return *v;
}

void CNCCircleDlg::Open() { m_shown = NCCircleSettings(); }

bool CNCCircleDlg::IsEnabled(int control) const
{
    switch (control) {
    case kDrilled:
    case kMilled:
        return true;
    case kClockwise:
    case kCounterClockwise:
    case kInside:
    case kOutside:
    case kShiftOnly:
        return !m_shown.drilled;
    default:
        return false;
    }
}

void CNCCircleDlg::Click(int control)
{
    // Leaves for unknown ids too. While drilled is set, the milling choices can't change, but they
    // keep their values for a later switch to milled.
    if (!IsEnabled(control))
        return;
    switch (control) {
    case kDrilled:
    case kMilled:
        // Each radio pair shares one bool, so clicking the button that is already on changes
        // nothing.
        m_shown.drilled = control == kDrilled;
        break;
    case kClockwise:
    case kCounterClockwise:
        m_shown.clockwise = control == kClockwise;
        break;
    case kInside:
    case kOutside:
        m_shown.inside = control == kInside;
        break;
    case kShiftOnly:
        m_shown.shiftOnly = !m_shown.shiftOnly;
        break;
    default:
        break;
    }
}

bool CNCCircleDlg::IsChecked(int control) const
{
    switch (control) {
    case kDrilled:
        return m_shown.drilled;
    case kMilled:
        return !m_shown.drilled;
    case kClockwise:
        return m_shown.clockwise;
    case kCounterClockwise:
        return !m_shown.clockwise;
    case kInside:
        return m_shown.inside;
    case kOutside:
        return !m_shown.inside;
    case kShiftOnly:
        return m_shown.shiftOnly;
    default:
        return false;
    }
}

const char* CNCCircleDlg::ControlText(int control)
{
    switch (control) {
    case kDrilled:
        return "Drilled Circle";
    case kMilled:
        return "Milled Circle";
    case kClockwise:
        return "Clockwise";
    case kCounterClockwise:
        return "Counter-Clockwise";
    case kInside:
        return "Inside";
    case kOutside:
        return "Outside";
    case kShiftOnly:
        return "Display this dialog only if shift key is pressed";
    default:
        return "";
    }
}

void CNCCircleDlg::OnOK() const { NCCircleSettings() = m_shown; }

bool NCCircleDialogWanted(bool shiftHeld, bool macroRunning)
{
    if (macroRunning)
        return false;
    return !NCCircleSettings().shiftOnly || shiftHeld;
}

bool NCCircleIsDrilled(bool macroRunning) { return macroRunning || NCCircleSettings().drilled; }

tagDRILLEDTEXTDLG& DrilledTextSettings()
{
    static CSessionValue<tagDRILLEDTEXTDLG> v(SessionTier::Domain, "nc.drilledTextDialog");
    return *v;
}

tagADDDRILLEDTEXTSTEP AddDrilledTextDialogStep(bool start, bool selectFilterShown,
                                               const std::function<int(tagDRILLEDTEXTDLG&)>& showDialog)
{
    tagADDDRILLEDTEXTSTEP step;
    // A copy, so a cancelled dialog leaves the kept settings as they were.
    tagDRILLEDTEXTDLG dialog = DrilledTextSettings();
    dialog.caption = "Add Drilled Text";
    step.result = showDialog ? showDialog(dialog) : kDialogCancel;
    // The result can be kDialogOk with placing still false, so a caller has to test placing before
    // it starts placement.
    if (step.result != kDialogOk || selectFilterShown || !start)
        return step;
    tagDRILLEDTEXTDLG& kept = DrilledTextSettings();
    kept.text = dialog.text;
    kept.file = dialog.file;
    kept.vertical = dialog.vertical;
    step.placing = true;
    return step;
}

std::string DrilledTextPreviewText()
{
    const std::string& text = DrilledTextSettings().text;
    return text.empty() ? "?" : text;
}

void ToggleNCDisplay()
{
    DisplayNCTag& nc = GetDesignEnv().DisplayNC;
    // Each option flips on its own, so a mixed state stays mixed: 1, 0, 1, 1 becomes 0, 1, 0, 0.
    for (int* option : {&nc.UpPathView, &nc.OrderNumbers, &nc.Arrows, &nc.CrossHairVisible})
        *option = *option ? 0 : 1;
    NotifyLayerViewsChanged();
}
