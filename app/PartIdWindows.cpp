// The program window's side of the part identification window.
#include <QDialog>

#include "app/ExportNcWindow.h"
#include "assembly/identify/PartIdDialog.h"
#include "assembly/identify/ui/PartIdWindow.h"

bool CQtWindowDialogs::ShowPartIdentification(CPartIdDialogModel& dialog)
{
    CPartIdWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
