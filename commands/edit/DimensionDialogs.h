// The dialogs of dimensions and redline balloons on the text dialogs' model: Add Dimension's
// (type, orientation, text location, baseline spacing and the ordinate base check beside the text
// fields), the Dimension Options (arrows, widths and distances of the template), the Dimension
// Properties (the number format) and the redline balloon's text dialog.
#pragma once

#include <string>

#include "appsvc/Env.h"
#include "commands/edit/TextDialogs.h"

// Add Dimension's dialog ("Add Dimension Settings", "AddDimensionDialogPos"): the font is only
// "Stroke-Dimension"; Apply stores the text fields, then the template's type, orientation, text
// location and baseline offset, and the ordinate base request (Ordinate only).
class CDimensionTextDlg final : public CBaseTextDlg {
public:
    CDimensionTextDlg(tagTEXT& settings, CDimension& dimension, bool modify);
    std::string GetSettingsSection() const override { return "Add Dimension Settings"; }
    std::string GetPositionKey() const override { return "AddDimensionDialogPos"; }
    // The fields from the template (after the text fields); hasBase: the active "Drawing" layer
    // has an ordinate base already.
    void OpenDimension(bool hasBase);
    // After a click on a type radio.
    void PrepareOrdinateCheck(bool hasBase);
    bool Apply() override;

    int Type = 0;  // 0 Linear, 1 Ordinate, 2 Continued, 3 Baseline
    int Orientation = 0;  // 0 Horizontal, 1 Vertical
    int Location = 1;  // 0 "Left / Over", 1 "Middle", 2 "Right / Under"
    std::string BaselineSpacing;
    bool SetOrdinateBase = false;
    bool SetOrdinateBaseEnabled = false;
    std::string SetOrdinateBaseLabel = "Set Ordinate base point:";

private:
    CDimension& m_dimension;
};
constexpr const char* kStrokeDimension = "Stroke-Dimension";
constexpr const char* kDimensionHint = "Hint: Use '<>' to indicate placement of calculated dimension";
// The special-character button's escape for glyph 128.
std::string SpecialCharacterEscape();

// The redline balloon's text dialog: "Add Redlining Balloon", "Stroke-Standard" alone, no Mirror.
class CRedlineBalloonTextDlg final : public CBaseTextDlg {
public:
    CRedlineBalloonTextDlg(tagTEXT& settings) : CBaseTextDlg(settings, false) {}
    std::string GetSettingsSection() const override { return "Add Redline Balloon Settings"; }
    std::string GetPositionKey() const override { return "AddRedlineBalloonDialogPos"; }
    std::string Caption() const { return "Add Redlining Balloon"; }
    void OpenBalloon();
    bool Apply() override;
};

// Dimension Options: the template's arrow styles, flags and six lengths (display units).
class CDimensionOptionsDialog {
public:
    explicit CDimensionOptionsDialog(CDimension& dimension);
    // OK: the fields into the template (lengths to database units); false when a length does
    // not read or is negative (nothing stored).
    bool Ok(std::string& error);
    // The direction (0 or pi) the first and second end's previews point.
    double PreviewAngle(bool first) const;

    int Arrow1 = 3, Arrow2 = 3;
    bool ArrowsInside = true, BoxText = false;
    std::string ExtensionLineWidth, ExtensionLineGap, ExtensionLineEndLength, DimensionLineWidth, TextLineWidth,
        BaselineOffset;

private:
    CDimension& m_dimension;
};

// Dimension Properties: the decimal digits (0-6) and the two suffixes (up to 79 characters).
class CDimPropDialog {
public:
    CDimPropDialog();
    // OK stores them and writes "Dimensioning"; false for digits out of range.
    bool Ok();
    int Digits = 4;
    std::string Imperial, Metric;
};
// The "Dimensioning" section: the properties and the template's settings, and back.
void SaveDimensionSettings();
void LoadDimensionSettings();
