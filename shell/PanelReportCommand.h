// Documentation > Reports > Panel Details ("DocReportPanel"): the panel report over a working copy
// of the design's advanced panel.
#pragma once

constexpr int kCmdDocReportPanel = 1237;

// Nothing without an open design that has an advanced panel.
void RunPanelReport();
void RegisterPanelReportCommand();
