#pragma once
// The tool-converter editor: the tool converter model shown as the converter editor window shows
// it (tabs, column widths, menus), and the save that writes the description and registers it in
// the run's tool converter list.

#include <string>
#include <vector>

#include "io/convert/ConverterEditorModel.h"
#include "io/convert/ToolConverter.h"
#include "io/nc/NcImportDialog.h"

// Registers a saved description in the tool converter list: an entry shown as that file name is
// replaced in its place, else one is appended while the list has room. The position of the first
// entry shown as that file name, or -1.
int RegisterToolConverter(std::vector<tagTOOLCONVERTER>& list, const std::string& savedFileName);

class CToolConverterEditor final : public CConverterEditorModel {
public:
    static constexpr const char* kCaption = "Create Tool List Converter";
    static constexpr const char* kEditCaption = "Edit Tool File Converter";
    static constexpr std::size_t kSamplePiece = 98;
    // Column menu: add a column of kind command - 1 (1 to 13), delete.
    static constexpr int kDeleteColumnCommand = 14;

    // Reads the converter's description when one is named; throws CConverterFormatError with the
    // reader's message.
    CToolConverterEditor(std::string samplePath, std::string converterFile);

    CToolConverterDialog model;
    std::string converterFile;
    std::string samplePath;
    std::vector<std::string> tabs;
    std::vector<int> columnWidths;
    std::string savedFileName;
    int savedPosition = -1;

    std::string Caption() const override { return converterFile.empty() ? kCaption : kEditCaption; }
    const char* FileLabel() const override { return "Tool File:"; }
    const std::string& SamplePath() const override { return samplePath; }
    void Open(int listWidth) override;
    std::vector<std::string> Tabs() const override { return tabs; }
    int Current() const override { return model.current; }
    int LineCount() const override { return static_cast<int>(model.lines.size()); }
    const std::string& LineText(int line) const override { return model.lines[static_cast<size_t>(line)].text; }
    std::uint32_t LineColour(int line) const override { return model.lines[static_cast<size_t>(line)].colour; }
    std::vector<std::string> ColumnTitles() const override;
    std::vector<int>& ColumnWidths() override { return columnWidths; }
    void BuildColumns(int listWidth);
    void SyncColumnOrder(const std::vector<int>& visual) override;
    std::vector<tagEDITORMENUITEM> ColumnMenu() const override;
    void RunColumnCommand(int command, int position) override;
    std::vector<tagEDITORMENUITEM> CellMenu(int line, int column) const override;
    void RunCellCommand(int line, int column, int command) override;
    void AddFormat() override;
    void DeleteFormat(int tab) override;
    void ChangeTab(int tab, int listWidth) override;
    tagAPCONVERTERSETTINGS& Settings() override { return m_settings; }
    void Refresh() override;
    std::string MatchedLabel() const override { return "Matched Tools:  " + std::to_string(model.tools.size()); }
    std::vector<std::string> MatchedTitles() const override;
    std::vector<std::vector<std::string>> MatchedRows() const override;
    const char* FilterName() const override { return "Tool Converter Rule Files"; }
    std::string SaveFolder() const override { return ToolConverterFolder(); }
    std::string ProposedName() const override { return converterFile; }
    std::string Save(const std::string& path) override;
    const std::string& SavedFileName() const override { return savedFileName; }
    int SavedListIndex() const override { return savedPosition; }

private:
    std::string PlatedTextAt(int line, int column) const;
    tagAPCONVERTERSETTINGS m_settings;
};
