// What paste generation is asked to do, as the settings keep it. Part identification carries it
// to the generation at the end of its run, so it lives below both.
#pragma once

#include <cstdint>

#include "core/StringTable.h"

// The settings section of the options and their dialog.
inline constexpr const char* kPasteGenerationSection = "Paste Generation";

struct tagPASTEGENERATION {
    STRID ShapeSet = 0;  // 0: none
    bool PasteTop = true;
    bool PasteBot = true;
    bool UsePinShape = true;  // a pin without an assigned shape gets a copy of its pad
    bool Update = true;  // pins that already have a paste item get a new one
    bool IgnoreNoPopulate = false;  // unpopulated parts are processed too
    int32_t TopSaveLayer = -1;  // reference layers whose flashes under new openings go; -1 none
    int32_t BottomSaveLayer = -1;
};

// The options from the settings, each with its default.
void LoadStencilGenerationOptions(tagPASTEGENERATION& options);
