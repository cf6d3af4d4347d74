// The models of the Gerber format dialogs: the export format, the import format (without its
// sample picture, which the view draws) and the formats-differ list; and the name check of the
// Gerber-to-custom dialog. Each holds the controls' values; OK copies them into the descriptor.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TRct.h"

class CApertureList;
class CLayer;
class CLayerTable;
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

    // The step a coordinate of these digits takes, as the window says it: also that 2.4 in inches
    // is the program's default, and when the step is coarser than kMaxFineStepUm, what boards of
    // today need instead (fabricators ask for 2.6 in inches or 4.6 in millimetres).
    static std::string DigitsNote(std::string_view digits, bool metric);
    static constexpr double kMaxFineStepUm = 1.0;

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
    static constexpr const char* kCaption = "Gerber Import Data Format";
    static constexpr int kMaxListedLines = 200;

    explicit CGerberImportFormatModel(tagFILEFORMAT& format);
    ~CGerberImportFormatModel();

    // The file the dialog is about, the folder that stands in as the design's folder, whether the
    // caller preset "Apply to All" (then disabled) and how many files were selected.
    void SetFile(std::string path, std::string folder, bool presetApplyToAll, int fileCount);
    // "Apply to:": the file's path, or "All Selected" when several files were selected.
    std::string ApplyToText() const;
    bool applyToAll = false;
    bool ApplyToAllEnabled() const { return !m_presetApplyToAll; }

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
    // "Min Arc Delta:" in the design's display units.
    std::string minArcDelta;

    // The sample: the file read with the controls' descriptor into a scratch layer of its own
    // (with a copy of the program's aperture list, so every read starts from the list as it was),
    // in preview mode. The controls are loaded again afterwards (the read counts SR statements).
    bool ReadSample();
    // The scratch layer (null before a read) and its extents.
    CLayer* Sample() const;
    CApertureList* SampleApertures() const { return m_sampleApertures.get(); }
    TRct<int> SampleExtents() const { return m_extents; }
    // "Size: %.*f x %.*f" in the display units (one decimal for inches); out of range (shown red)
    // when a side is below a tenth of the board size limit or above it.
    std::string SizeText() const;
    bool SizeOutOfRange() const;
    // The file's first 200 lines in its character set; "... (Truncated at 200 lines)" when more.
    std::vector<std::string> FileLines() const;

    // "Apply" is enabled while a control differs from the descriptor.
    bool ApplyEnabled() const;
    // "Apply": the controls into the descriptor, the sample read again; the advice to give after.
    void Apply();
    // "Use Default": the saved settings into the descriptor and the controls, the sample read again.
    void UseDefault();
    // "Set As Default": the controls into the descriptor and the saved settings stored.
    bool SetAsDefault();
    // "Set Min/Max Board Size...": the board size dialog's maximum (database units) after its
    // OK goes into the descriptor and is applied; the size is judged again.
    void SetBoardSize(int maxBoardSize);
    int BoardSize() const;
    // Loads the controls from the descriptor.
    void Load();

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
    // The controls as a descriptor (for the Apply comparison).
    void CopyInto(tagFILEFORMAT& f) const;

    tagFILEFORMAT& m_format;
    std::string m_path, m_folder;
    bool m_presetApplyToAll = false;
    int m_fileCount = 1;
    std::unique_ptr<CApertureList> m_apertures;  // the program's list as the dialog found it
    std::unique_ptr<CApertureList> m_sampleApertures;  // the list of the last read
    std::unique_ptr<CLayerTable> m_scratch;
    TRct<int> m_extents{0, 0, 0, 0};
};

// The import format dialog over a descriptor for one file (show returns false for Cancel); on OK
// the controls go into the descriptor. True for OK.
bool ShowGerberImportFormat(tagFILEFORMAT& format, const std::string& path, const std::string& folder,
                            bool presetApplyToAll, const std::function<bool(CGerberImportFormatModel&)>& show);

// One row of the formats-differ list.
struct tagFORMATROW {
    std::string file, dialect, m, n, mode, units, zeros;
};
// The rows of the files that have a descriptor (a null descriptor: no row), and the row index of
// each (-1 without a row).
std::vector<tagFORMATROW> FormatsDifferRows(const std::vector<std::string>& files,
                                            const std::vector<const tagFILEFORMAT*>& formats,
                                            std::vector<int>* rowOfFile = nullptr);
// The formats-differ dialog over the files (show gets the rows and the row to select, and returns
// false for Cancel or sets the chosen row): true on Continue, with the chosen file in selected.
bool ShowFormatsDiffer(const std::vector<std::string>& files, const std::vector<const tagFILEFORMAT*>& formats,
                       int& selected, const std::function<bool(const std::vector<tagFORMATROW>&, int& row)>& show);

// The Gerber-to-custom dialog's name: empty when it may be used, else the note to show (the
// dialog stays open).
std::string CheckCustomApertureName(std::string_view name);
constexpr std::size_t kMaxCustomNameLength = 72;
