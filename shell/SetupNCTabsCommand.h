// Setup > Break Tabs... (2546): the mill tab definitions in "Mill Path Tab Setup"; after OK every
// mill path with tabs rebuilds its cut path and the view is redrawn.
#pragma once

constexpr int kCmdSetupNCTabs = 2546;

// True when the dialog ended with OK.
bool SetupNCTabsCommand();
void RegisterSetupNCTabsCommand();
