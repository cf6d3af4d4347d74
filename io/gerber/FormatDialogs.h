// The models of the Gerber format dialogs: the export format, the import format (without its
// sample picture, which the view draws) and the formats-differ list; and the name check of the
// Gerber-to-custom dialog. Each holds the controls' values; OK copies them into the descriptor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct tagFILEFORMAT;

// "m.n" typed into a digits box: each number clamped to 0-6; 2.4 when nothing can be read.
std::string ReadDigitsText(std::string_view text, int* m = nullptr, int* n = nullptr);

class CGerberExportFormatModel {
public:
    CGerberExportFormatModel(tagFILEFORMAT& format, std::string applyTo);

    // Controls.
    int dialectIndex = 1;  // 0 RS274D, 1 RS274X, 2 FIRE9000
    std::string digits;  // "2.4"
    std::string terminator;  // escaped text ("*\r\n" shown as *\r\n)
    int modeIndex = 0;  // 0 Absolute, 1 Incremental
    int zeroSuppression = 1;  // 0 None, 1 Leading, 2 Trailing
    bool gCommands = true;
    int characterSet = 0;  // 0 ASCII, 1 EBCDIC, 2 EIA
    bool metric = false, modal = false, comments = false, userData = false;
    bool flattenCustoms = false, optimizePolarity = false, shortMacroNames = false, includeUnused = false;
    const std::string& ApplyTo() const { return m_applyTo; }

    static const std::vector<std::string>& DigitChoices();
    static const std::vector<std::string>& TerminatorChoices();

    // Leaving the m.n box: read, clamped and shown again.
    void LeaveDigits();
    // OK: the controls into the descriptor. False (the dialog stays open, the descriptor as it was)
    // when the terminator decodes to more than 35 characters; the message says so.
    bool Ok();
    // "Set As Default": as OK, then the saved settings are stored.
    bool SetAsDefault();

private:
    bool CopyInto(tagFILEFORMAT& f);
    tagFILEFORMAT& m_format;
    std::string m_applyTo;
};

class CGerberImportFormatModel {
public:
    explicit CGerberImportFormatModel(tagFILEFORMAT& format);

    int dialectIndex = 1;
    std::string digits;
    // "*" or "$": "$" when the descriptor's terminator holds one.
    std::string terminator;
    int modeIndex = 0;
    int zeroSuppression = 1;
    int characterSet = 0;
    bool metric = false, mergePolys = false, honorCrLf = false;
    bool flattenSR = false;  // "Flatten" (else "Virtual Panels")
    bool toCustoms = false;  // enabled only with "Flatten"
    bool compositePolarity = false;  // "Layer Composites" (else "Individual Items")
    bool allArcs360 = false, arcsModal = true, convertSmallArcs = false;
    double minArcAngleDegrees = 0;

    // "Step && Repeat (%d SR Commands Discovered)".
    std::string StepRepeatTitle() const;
    // "RS-274D - Apertures are undefined" for RS-274-D, else empty.
    std::string DialectNote() const;
    bool ToCustomsEnabled() const { return flattenSR; }
    // The step-and-repeat choice: "Virtual Panels" also unticks "To Customs".
    void ChooseFlatten(bool flatten);
    // The advice after opening or "Apply" (empty when none): too many items or layers.
    std::string Advice(int layerLimit) const;
    void LeaveDigits();
    // OK and "Apply": the controls into the descriptor (direction import).
    void Ok();

private:
    tagFILEFORMAT& m_format;
};

// One row of the formats-differ list.
struct tagFORMATROW {
    std::string file, dialect, m, n, mode, units, zeros;
};
// The rows of the files that have a descriptor (a null descriptor: no row), and the row index of
// each (-1 without a row).
std::vector<tagFORMATROW> FormatsDifferRows(const std::vector<std::string>& files,
                                            const std::vector<const tagFILEFORMAT*>& formats,
                                            std::vector<int>* rowOfFile = nullptr);

// The Gerber-to-custom dialog's name: empty when it may be used, else the note to show (the
// dialog stays open).
std::string CheckCustomApertureName(std::string_view name);
constexpr std::size_t kMaxCustomNameLength = 72;
