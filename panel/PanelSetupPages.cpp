/*
 * Builds the six pages of the panel set-up as CTabDialog objects, each owned by the returned
 * vector.
 */
#include <memory>
#include <vector>

#include "panel/PanelDataDlg.h"
#include "panel/PanelImagePages.h"
#include "panel/PanelOptimizePage.h"
#include "panel/PanelRobberBarPage.h"
#include "panel/PanelSetupDlg.h"
#include "panel/PanelVentThievPage.h"
#include "panel/TabDialog.h"

std::vector<std::unique_ptr<CTabDialog>> MakePanelSetupPages()
{
    std::vector<std::unique_ptr<CTabDialog>> pages;
    // The vector keeps the order of these calls, so moving one changes the page's index for
    // whoever walks the result.
    pages.push_back(std::make_unique<CPanelDataDlg>());
    pages.push_back(std::make_unique<CPanelImagePage>());
    pages.push_back(std::make_unique<CPanelLayoutPage>());
    pages.push_back(std::make_unique<CPanelOptimizePage>());
    pages.push_back(std::make_unique<CPanelRobberBarPage>());
    pages.push_back(std::make_unique<CPanelVentThievPage>());
    return pages;
}
