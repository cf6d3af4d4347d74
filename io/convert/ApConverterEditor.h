#pragma once
// The aperture converter editor: builds a basic converter description by example over a sample
// aperture list. The sample lines, the line formats (one tab each), the matching that colours the
// lines and lists the apertures they would yield, the column and shape-name menus, and the save
// that writes the description and registers it in the aperture-converter list.

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "apertures/ApConverterModel.h"
#include "appsvc/Options.h"
#include "io/convert/ConverterEditorModel.h"

// The lines of a sample file, cut into pieces of at most pieceLength characters (a longer line
// continues as the next piece); characters below a blank become blanks, trailing blanks go.
// Nothing for an empty path or a file that does not open.
std::vector<std::string> ReadSamplePieces(const std::string& path, std::size_t pieceLength);
std::vector<std::string> ReadSamplePieces(std::istream& in, std::size_t pieceLength);

constexpr std::uint32_t kApLineBlack = 0x000000;
constexpr std::uint32_t kApLineCurrent = 0xFF0000;  // RGB 255, 0, 0
constexpr std::uint32_t kApLineOther = 0xC8C8C8;  // RGB 200, 200, 200

// One matched aperture: D-code, shape display name, X size, Y size, rotation.
using CConvertedApertureEntry = std::array<std::string, 5>;

// Registers a saved description in the aperture-converter list: an entry with that description is
// replaced in its place, else one is appended while the list has room; then sorted. The index of
// the first entry with that file name, or -1.
int RegisterApConverter(std::vector<ApConverterEntry>& list, const std::string& savedFileName);

class CApertureConverterDialog final : public CConverterEditorModel {
public:
    static constexpr const char* kCaption = "Create Aperture List Converter";
    static constexpr const char* kEditCaption = "Edit Aperture File Converter";
    static constexpr std::size_t kSamplePiece = 498;
    // Column menu commands: add a column of kind 0-5, delete.
    static constexpr int kAddColumnCommand = 1;
    static constexpr int kDeleteColumnCommand = 7;

    struct SampleLine {
        std::string text;
        std::uint32_t colour = kApLineBlack;
    };

    // Reads the converter's description when one is named; throws CConverterFormatError with the
    // reader's message.
    CApertureConverterDialog(std::string samplePath, std::string converterFile);

    std::string converterFile;
    std::string samplePath;
    tagAPCONVERTERSETTINGS settings;
    std::vector<SampleLine> lines;
    std::vector<CApertureLineFormat> formats;
    std::vector<std::string> tabs;
    int current = -1;
    // Pixel widths of the lines list's columns (the current format's).
    std::vector<int> columnWidths;
    std::vector<CConvertedApertureEntry> converted;
    std::string savedFileName;
    int savedListIndex = 0;

    std::string Caption() const override { return converterFile.empty() ? kCaption : kEditCaption; }
    const char* FileLabel() const override { return "Aperture File:"; }
    const std::string& SamplePath() const override { return samplePath; }
    // Opening: tabs, format 0 current, the sample lines, the columns for a list of that width,
    // their widths from the first line, the matching.
    void Open(int listWidth) override;
    std::vector<std::string> Tabs() const override { return tabs; }
    int Current() const override { return current; }
    int LineCount() const override { return static_cast<int>(lines.size()); }
    const std::string& LineText(int line) const override { return lines[static_cast<size_t>(line)].text; }
    std::uint32_t LineColour(int line) const override { return lines[static_cast<size_t>(line)].colour; }
    std::vector<int>& ColumnWidths() override { return columnWidths; }
    std::vector<tagEDITORMENUITEM> CellMenu(int line, int column) const override
    {
        return ShapeMenu(ShapeTextAt(line, column));
    }
    void RunCellCommand(int line, int column, int command) override { MapShapeName(ShapeTextAt(line, column), command); }
    tagAPCONVERTERSETTINGS& Settings() override { return settings; }
    void Refresh() override { Match(); }
    std::vector<std::string> MatchedTitles() const override { return {"D-code", "Shape", "X Size", "Y Size", "Rotation"}; }
    std::vector<std::vector<std::string>> MatchedRows() const override;
    const char* FilterName() const override { return "Aperture Converter Rule Files"; }
    std::string SaveFolder() const override;
    std::string ProposedName() const override { return converterFile; }
    const std::string& SavedFileName() const override { return savedFileName; }
    int SavedListIndex() const override { return savedListIndex; }
    void LoadSampleLines();
    // The current format's columns: titles and widths for a list of that width.
    void BuildColumns(int listWidth);
    void FitColumnsToFirstLine();
    // Rewrites the current format's columns in the displayed order (visual[i] is the logical
    // column shown at i) and the widths with them.
    void SyncColumnOrder(const std::vector<int>& visual) override;
    std::vector<std::string> ColumnTitles() const override;

    // Field k of a line by the delimiter setting; false when the line has none.
    bool GetField(const std::string& line, int field, std::string& text) const;
    int CountFields(const std::string& line) const;
    // Tests a line against a format (learning stores the D prefix style into the format). The
    // shape and name found.
    bool TestLine(CApertureLineFormat& format, const std::string& line, bool learning, int& shape, int& name) const;
    void Match();
    std::string MatchedLabel() const override;


    // Column menu at a column (-1 outside every column).
    std::vector<tagEDITORMENUITEM> ColumnMenu() const override;
    void RunColumnCommand(int command, int position) override;
    // Shape-name menu on a row's cell: the text under a Shape column, or "".
    std::string ShapeTextAt(int line, int column) const;
    std::vector<tagEDITORMENUITEM> ShapeMenu(const std::string& text) const;
    void MapShapeName(const std::string& text, int shape);

    // Format menu.
    void AddFormat() override;
    void DeleteFormat(int tab) override;
    void ChangeTab(int tab, int listWidth) override;

    // Writes the description to the chosen path and registers it; the message when the file could
    // not be written (the list then stays unchanged and the editor open), "" after a save.
    std::string Save(const std::string& path) override;
};

// The editor can open that description.
bool IsConverterEditable(const std::string& converterFile);
