// The print settings in force: what to print (window, screen or the whole design), how (colour,
// sketch, overlay, background, batch of one set of pages per layer, fit to page, centred), the
// scale, the overlap of neighbouring pages, the page frame with its title line, and the overrides a
// print without the print dialog applies to the printer. Page Setup edits a copy; the macro
// language's PRINT block resets the record and fills it.
#pragma once

#include <cstdint>
#include <string>

#include "core/TRct.h"

// The print flags.
enum PrintFlag : std::uint32_t {
    kPrintColor = 0x1,
    kPrintSketch = 0x2,
    kPrintOverlay = 0x4,
    kPrintWindow = 0x8,  // a window picked with two points (from a macro: the settings' window)
    kPrintScreen = 0x10,  // what the drawing window shows
    kPrintFitToPage = 0x20,
    kPrintBackground = 0x40,  // keep the background colour and the grid
    kPrintBatch = 0x80,  // one set of pages per printable layer
    kPrintCenter = 0x100,
};

inline constexpr const char* kDefaultBorderText = "$DESIGN, $LAYERNAME, $TIME, $DATE, $PROG";
inline constexpr std::size_t kBorderTextMax = 131;

struct tagPRINTSETTINGS {
    std::uint32_t flags = 0;
    double scale = 1.0;  // 0 or less counts as 1
    int overlap = 0;  // design units
    bool addBorder = false;
    std::string borderText = kDefaultBorderText;
    // Overrides of a print without the print dialog; 0 or less (an empty name) keeps the printer's.
    std::string printerName;
    int orientation = 0;  // 1 portrait, 2 landscape
    int paperSize = 0;  // the paper codes of the printer settings (1 Letter, 9 A4 ...)
    int paperSource = 0;  // the bin codes (1 upper, 2 lower, 4 manual, 7 automatic ...)
    int copies = 0;
    int firstPage = 0;
    int lastPage = 0;
    // The window a macro's Window print prints (design units).
    TRct<int> window{0, 0, 0, 0};

    bool Has(std::uint32_t flag) const { return (flags & flag) != 0; }
    void Set(std::uint32_t flag, bool on) { flags = on ? flags | flag : flags & ~flag; }
    // The scale as it is used: 1 for 0 or less (or no number).
    double EffectiveScale() const { return scale > 0 ? scale : 1.0; }
};

// A session value: a reset gives the defaults back; the start-up reads the stored page setup.
tagPRINTSETTINGS& PrintSettingsInForce();

// The defaults the macro language's PRINT starts from: scale 1, copies 1, everything else 0 or
// empty (no border text either).
void ResetPrintSettings(tagPRINTSETTINGS& settings);

// The page setup the command settings keep (section "Page Setup": the flags as "Yes"/"No",
// "Border", "Border Text", "Overlap") into the record: a flag stored as yes is set, the others are
// left as they are. Saving ("Set As Default") puts the record's back and writes the section; false
// when it could not be written.
void LoadPageSetup(tagPRINTSETTINGS& settings);
bool SavePageSetup(const tagPRINTSETTINGS& settings);
