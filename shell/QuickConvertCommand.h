// Quick Conversion (2329): flash after flash picked in the view, each converted through the
// "Stencil Quick Convert" window until the command ends; and the flash pop-up's item conversion.
#pragma once

#include <cstdint>

class CDbItem;

constexpr int kCmdQuickConvert = 2329;

// The menu's entry: the select filter for flashes, then StartQuickConvert.
void QuickConvertCommand();
// The restart: the command waits for a flash.
int StartQuickConvert(std::intptr_t restart);
// The pop-up's "Quick Convert...": that flash alone.
void QuickConvertPopupFlash(CDbItem& flash);

void RegisterQuickConvertCommand();
