/*
 * Keeps the pending list choice apart from the stored value: Open loads the value into the
 * selection and OnOK writes it back, so a choice that is not confirmed leaves the value alone.
 */
#include "nc/millpath/MillCompDialog.h"

#include "platform/Settings.h"

const std::vector<std::string>& CNCMillCompDlg::Items()
{
    static const std::vector<std::string> items = {"None", " Left", " Right"};
    return items;
}

void CNCMillCompDlg::Open() { m_selection = (m_value >= 0 && m_value <= 2) ? m_value : -1; }

void CNCMillCompDlg::Select(int index)
{
    if (index >= -1 && index <= 2)
        m_selection = index;
}

void CNCMillCompDlg::OnOK()
{
    // With nothing selected (-1) the old value stays, even one outside 0 to 2.
    if (m_selection >= 0)
        m_value = m_selection;
}

std::string CNCMillCompDlg::SelectedText() const
{
    return (m_selection >= 0 && m_selection <= 2) ? Items()[m_selection] : std::string();
}

int GetDefaultMillCompensation()
{
    const int v = AppSettings().GetInt("Settings", "DefaultMillCompensation", 2);
    return (v >= 0 && v <= 2) ? v : 0;
}

void SetDefaultMillCompensation(int side)
{
    if (side >= 0 && side <= 2)
        AppSettings().PutInt("Settings", "DefaultMillCompensation", side);
}
