// The program window's side of the part identification windows.
#include <QDialog>

#include "app/ExportNcWindow.h"
#include "app/SilkscreenIdWindow.h"
#include "assembly/identify/PartIdDialog.h"
#include "assembly/identify/SilkscreenIdentify.h"
#include "assembly/identify/ui/PartIdWindow.h"
#include "commands/edit/TickList.h"
#include "commands/edit/ui/TickListWindow.h"

bool CQtWindowDialogs::ShowPartIdentification(CPartIdDialogModel& dialog)
{
    CPartIdWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowSelectFootPrints(CSelectFootPrintsModel& dialog)
{
    CSelectFootPrintsWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowSilkscreenPartId(CPartIdUseSilkScreenDlg& dialog)
{
    CSilkscreenIdWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
