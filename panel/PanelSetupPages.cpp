#include <memory>
#include <vector>

#include "panel/PanelSetupDlg.h"
#include "panel/TabDialog.h"

std::vector<std::unique_ptr<CTabDialog>> MakePanelSetupPages()
{
    std::vector<std::unique_ptr<CTabDialog>> pages;
    return pages;
}
