// One page of the advanced panel set-up opened on its own, for the tests of the pages headless
// and in their windows.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "panel/PanelSetupDlg.h"
#include "panel/TabDialog.h"
#include "platform/UiPort.h"

namespace pxtest {

// The page made and opened as the set-up's only page, shown, with the boxes its opening showed
// forgotten.
template <class Page>
Page& OpenOnlyPage(CPanelSetupDlg& setup)
{
    auto page = std::make_unique<Page>();
    Page& ref = *page;
    std::vector<std::unique_ptr<CTabDialog>> pages;
    pages.push_back(std::move(page));
    setup.OnInitDialog(std::move(pages));
    HeadlessUiPort().Clear();
    return ref;
}

}  // namespace pxtest
