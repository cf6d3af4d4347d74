/*
 * Picks the widget for a setup page: the panel data page first, then the view factory, else an
 * empty widget.
 */
#include <QWidget>

#include "app/PanelSetupPageViews.h"
#include "app/PanelSetupWindow.h"
#include "panel/PanelDataDlg.h"
#include "panel/TabDialog.h"

QWidget* MakePanelSetupPageWidget(CTabDialog& page, QWidget* parent)
{
    if (auto* panel = dynamic_cast<CPanelDataDlg*>(&page))
        return new CPanelDataPage(*panel, parent);
    if (QWidget* view = MakePanelSetupPageView(page, parent))
        return view;
    return new QWidget(parent);
}
