// The NC import format dialog ("NC Import Data Format"): the format record of one NC file with
// its destination layer and tool table, read into a preview layer of its own with the real NC
// reader whenever the user applies; and the tool-list import ("Import NC Tools") with its list of
// tool-list converters. Both are models: the window shows them and hands them the user's input.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TRct.h"
#include "io/FormatOptions.h"
#include "io/gerber/FileFormat.h"
#include "io/nc/NcImport.h"

class CLayer;
class CLayerTable;
class CNCToolTable;
class IFormatReader;

constexpr const char* kNewToolTable = "<New Table>";

class CNCImportDlg {
public:
    static constexpr const char* kCaption = "NC Import Data Format";

    // The dialog over the caller's record for one file; wizardMode: the caller chooses the layer.
    CNCImportDlg(CLayerTable& design, tagFILEFORMAT& format, std::string path, bool wizardMode = false);
    ~CNCImportDlg();
    CNCImportDlg(const CNCImportDlg&) = delete;
    CNCImportDlg& operator=(const CNCImportDlg&) = delete;

    // Opening: the destination, the tool tables, the sample, the controls and the first preview.
    // False after "No destination layer available." (the dialog cannot be used).
    bool Open();

    // ---- controls
    int destination = 0;  // 1-based; 0 in wizard mode
    std::string toolTable = kNewToolTable;
    int dialectIndex = 1;  // dialect - 1
    std::string digits;  // m.n (Excellon family) or the scale (Sieb & Meyer)
    int modeIndex = 0;  // 0 Absolute, 1 Incremental
    int zeroSuppression = 0;  // 0 None, 1 Leading, 2 Trailing
    int metric = 0;
    int characterSet = 0;
    int plating = 0;  // 0 Plated, 1 Nonplated, 2 Both
    bool rnM02 = false;
    bool applyToAll = false;
    std::string applyTo;

    static const std::vector<std::string>& DialectChoices();
    // "2.3" ... "3.4" and a seventh entry for any other M.N; for Sieb & Meyer the five scales and
    // a sixth for any other; none while the coordinates carry decimal points.
    std::vector<std::string> DigitChoices() const;
    // "m.n:", "Scale:" or "" (the list then hidden).
    std::string DigitsLabel() const;
    bool DigitsShown() const;
    bool SiebMeyer() const { return dialectIndex == 2 || dialectIndex == 3; }
    bool UnitsEnabled() const { return !SiebMeyer(); }
    bool BoardSizeEnabled() const { return !SiebMeyer(); }
    bool RnM02Enabled() const { return !SiebMeyer(); }
    bool DestinationEnabled() const { return !m_wizard; }
    bool ApplyToAllEnabled() const { return m_wizard; }
    // The tool table list: only the destination's own table (then disabled) when that layer has
    // items and a table; else "<New Table>" and every table of the design.
    const std::vector<std::string>& ToolTableChoices() const { return m_tables; }
    bool ToolTableEnabled() const { return m_tablesEnabled; }

    // A dialect chosen in the list: the Sieb & Meyer dialects show metric and clear RnM02.
    void ChooseDialect(int index);
    void ChooseCharacterSet(int code);
    // The destination typed or picked (1-based); the tool table list follows it.
    void SetDestination(int layer);

    // "Apply" is enabled while a control that the preview reads differs from what it last read.
    bool ApplyEnabled() const;
    // "Apply": the controls into the working copy and the preview read again.
    void Apply();
    // "Use Default" and "Set As Default" (section "Drill Import Format").
    void UseDefault();
    bool SetAsDefault();
    // "Set Min/Max Board Size...": a changed maximum (database units) applies.
    void SetBoardSize(int maxBoardSize);
    int BoardSize() const { return m_work.maxBoardSize; }

    // The preview: its layer (null before the first read), extents, size text and range.
    CLayer* PreviewLayer() const;
    TRct<int> PreviewExtents() const { return m_extents; }
    std::string SizeText() const;
    bool SizeOutOfRange() const;
    // The first lines of the file (4096 bytes) in the chosen character set; the reader's message
    // when it cannot be opened.
    const std::vector<std::string>& SampleLines() const { return m_sample; }

    // OK: false with the message shown (box "Warning") when a field is refused; else the working
    // copy goes to the caller's record. Cancel changes nothing.
    bool Ok();
    // What OK chose besides the record: plating, scale and table (null for a new table).
    const tagNCIMPORTOPTIONS& Options() const { return m_options; }
    const tagFILEFORMAT& WorkingCopy() const { return m_work; }

private:
    void Load();
    void FillToolTables();
    void ReadSample();
    void Preview();
    // The controls as a record (false when the digits do not read).
    bool Take(tagFILEFORMAT& f, double* scale) const;

    CLayerTable& m_design;
    tagFILEFORMAT& m_format;
    tagFILEFORMAT m_work;
    std::string m_path;
    bool m_wizard;
    tagNCIMPORTOPTIONS m_options;
    std::vector<std::string> m_tables;
    bool m_tablesEnabled = true;
    std::vector<std::string> m_sample;
    bool m_charsetChanged = false;
    // What the last preview read: the record and the scale.
    tagFILEFORMAT m_read;
    double m_readScale = 0.01;
    std::string m_readTable;
    std::unique_ptr<CLayerTable> m_scratch;
    TRct<int> m_extents{0, 0, 0, 0};
};

// The NC import dialog over the record (show returns false for Cancel); true for OK, with the
// options OK chose.
bool ShowNCImportDialog(CLayerTable& design, tagFILEFORMAT& format, const std::string& path,
                        const std::function<bool(CNCImportDlg&)>& show, tagNCIMPORTOPTIONS* options, int* destination);

// ---- Tool lists --------------------------------------------------------------------------------

// One tool-list converter: its display text ("NAME VERSION") and its description's file name.
struct tagTOOLCONVERTER {
    std::string text;
    std::string file;
};

// The display text of a converter description: its "NAME" and its "VERSION" word joined by a
// blank (the name alone without a version), by the aperture converters' scan of whole lines;
// "-unnamed-" without a name.
std::string ToolConverterDisplayText(std::string_view text);

// The run's converter list, the last list path and the last converter chosen (session values).
std::vector<tagTOOLCONVERTER>& ToolListConverters();
std::string& LastToolListPath();
int& LastToolListConverter();
constexpr std::size_t kMaxToolConverters = 180;

class CNCImportToolsDlg {
public:
    static constexpr const char* kCaption = "Import NC Tools";

    explicit CNCImportToolsDlg(CLayerTable& design);

    // Fills the converter list from the tool converter folder; false (after "Can't find Tool list
    // converter folder.") when there is none. Past 180 descriptions the rest are left out with a
    // log line saying so.
    static bool ScanConverters();

    std::string fileName;
    int converter = -1;  // index into the offered converters
    std::string destination = kNewToolTable;
    // The converters offered (those with a display text) and the destinations.
    std::vector<const tagTOOLCONVERTER*> Offered() const;
    std::vector<std::string> Destinations() const;
    // The "..." button's start: the folder and the filter for the file name typed so far.
    std::string BrowseFolder() const;
    std::string BrowseFilter() const;

private:
    CLayerTable& m_design;
};

// File > Import > NC Tool List: 1 when tools were imported, else 0. show returns false for Cancel.
int ImportNCToolList(CLayerTable& design, const std::function<bool(CNCImportToolsDlg&)>& show);

// The options of the reader "NC Tool List" (kind Tables): a foreign tool list read through a
// converter description into a tool table of the design. Without options it reads with the last
// converter chosen into a new table, merging without asking. A failed read is shown in a box when
// the request is interactive, else logged.
class CNcToolListReadOptions final : public CFormatOptions {
public:
    std::string converter;  // the description's path
    std::string destination = kNewToolTable;  // a table's name, or a new one
    std::string newTableName;  // the new table's name before it is made unique; empty: the list's
    bool mergeWithoutAsking = false;  // into a table that holds tools already
    bool quiet = false;
    // What the read did: the tools read and the table they went into.
    mutable int count = 0;
    mutable std::string table;
};

// Registered in the program's format registry by the composition root: the reader "NC Tool List".
std::unique_ptr<IFormatReader> MakeNcToolListFormatReader();
