// The Page Setup dialog's model: a working copy of the print settings in force, the check boxes of
// the print flags (Window and Screen exclude each other), the border and its title template, the
// overlap as a length in the design's units and the scale. OK puts the copy in force; Set As
// Default also writes it to the settings and keeps the dialog open.
#pragma once

#include <cstdint>
#include <string>

#include "appsvc/PrintSettings.h"

class CPageSetup {
public:
    // The working copy of the settings in force; the texts as the dialog shows them.
    CPageSetup();

    bool Checked(std::uint32_t flag) const { return m_work.Has(flag); }
    // Checking Window clears Screen and the other way round.
    void SetChecked(std::uint32_t flag, bool on);
    bool border = false;
    std::string borderText;
    std::string overlapText;  // a length in the design's units
    std::string scaleText;  // "%-6.4lf"

    // Reads the fields into the working copy and puts it in force; false (with a warning, nothing
    // changed) when the overlap or the scale is no number or out of range.
    bool Ok();
    // As OK, then the settings are written to "Page Setup"; the dialog stays open.
    bool SetAsDefault();
    const tagPRINTSETTINGS& Working() const { return m_work; }

private:
    bool Read();
    tagPRINTSETTINGS m_work;
};

// The scale as the dialog shows it: "%-6.4lf", 1 for 0 or less.
std::string FormatPrintScale(double scale);
