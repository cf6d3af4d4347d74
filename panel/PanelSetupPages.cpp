#include <memory>
#include <vector>

#include "panel/PanelDataDlg.h"
#include "panel/PanelSetupDlg.h"
#include "panel/TabDialog.h"

std::vector<std::unique_ptr<CTabDialog>> MakePanelSetupPages()
{
    std::vector<std::unique_ptr<CTabDialog>> pages;
    pages.push_back(std::make_unique<CPanelDataDlg>());
    return pages;
}
