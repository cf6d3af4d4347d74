// Manual Stencil Conversion (2325 and 2326; the CONVERTSTENCILS block's GO): a template of one or
// two pads taken from the selection, a pick or a window, and its matches on the template's layer
// replaced by the openings of the stencil shape picked for it, until the command ends.
#pragma once

#include <cstdint>

struct tagVIEWEVENT;

constexpr int kCmdManualStencilConvert = 2325;
constexpr int kCmdManualStencilConvertMenu = 2326;
constexpr int kCmdAutoStencilConvert = 2327;

// The menu's entry: the select filter for flashes and draws, then StartManualStencilConvert.
void ManualStencilConvertCommand();
// The start and restart: the command waits by the filter's select mode (the select group is
// converted at once, then the mode becomes window).
int StartManualStencilConvert(std::intptr_t restart);
int ManualStencilPickViewInput(const tagVIEWEVENT& event);
int ManualStencilWindowViewInput(const tagVIEWEVENT& event);

// Also Automatic Stencil Conversion (2327).
void RegisterManualStencilConvertCommand();
