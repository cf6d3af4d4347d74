// The import wizard (File > Import > Wizard): four pages over the file map of one scanned folder.
// Page 1 chooses the folder, page 2 lists its files with their type and format and takes the
// ticks, page 3 assigns basic Gerber files to aperture lists and NC programs to tool lists, page 4
// sets the load order; Finish hands the map to the batch import. The sheet and pages here are the
// behaviour; a window shows them and calls these functions for every click.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ScreenTypes.h"
#include "io/import/batch/BatchImport.h"
#include "io/import/wizard/WizardSettings.h"

class CLayerTable;
class CGerberImportFormatModel;
class CNCImportDlg;
class CImportHPGLDlg;
class CImportDXFDialog;
class CSelectConverterBase;
class CImportWizardSheet;

// The windows the wizard opens; a missing one counts as cancelled.
struct tagIMPORTWIZARDVIEWS {
    // The sheet, modally: true when it ended with Finish.
    std::function<bool(CImportWizardSheet&)> runSheet;
    // "Select Import Folder", starting at the folder: the chosen folder.
    std::function<std::optional<std::string>(const std::string& start)> browseFolder;
    // The configuration sheet at a page (0 ignored extensions, 3 aperture-list converters).
    std::function<bool(int page)> configure;
    std::function<bool(CGerberImportFormatModel&)> gerberFormat;
    std::function<bool(CNCImportDlg&)> ncFormat;
    std::function<bool(CImportHPGLDlg&)> hpglFormat;
    std::function<bool(CImportDXFDialog&)> dxfFormat;
    std::function<bool(CSelectConverterBase&)> selectConverter;
    // A file chosen alone: opened as a document, or a PADS ASCII file through its import.
    std::function<bool(const std::string& path)> openDocument;
    std::function<bool(const std::string& path)> importPads;
};

// Wizard buttons shown.
enum ImportWizardButtons : unsigned { kWizardBack = 1, kWizardNext = 2, kWizardFinish = 4 };

// ---- Page 1: the folder ------------------------------------------------------------------------

class CImportWizardPage1 {
public:
    static constexpr const char* kBrowseTitle = "Select Import Folder";
    static constexpr const char* kNoFolder = "Import folder does not exist.";

    explicit CImportWizardPage1(CImportWizardSheet& sheet);
    std::string folder;
    // The combo box: the remembered folders, newest first.
    std::vector<std::string> recent;
    void OnInitDialog();
    void OnSetActive();
    // "...": the folder browser from the folder text.
    void Browse();
    // "Configure file types to ignore..." and "Configure aperture list converters...".
    void ConfigureIgnoredTypes();
    void ConfigureConverters();
    // Next: false (staying) when the folder is missing or the scan gave nothing.
    bool OnWizardNext();

private:
    CImportWizardSheet& m_sheet;
};

// ---- Page 2: the files ---------------------------------------------------------------------------

class CImportWizardPage2 {
public:
    static constexpr int kColumnCount = 5;
    static constexpr const char* kSelectAllText = "Select All Importable";
    static constexpr const char* kUnselectAllText = "Unselect All Importable";

    struct Row {
        int record = -1;
        bool checked = false;
        std::array<std::string, kColumnCount> cells;
    };

    explicit CImportWizardPage2(CImportWizardSheet& sheet);

    static const std::array<const char*, kColumnCount>& ColumnTitles();
    // Built-in widths in average character widths, and whether a column is right-aligned or centred.
    static const std::array<int, kColumnCount>& ColumnCharacters();

    std::vector<Row> rows;
    bool showUnknown = false;
    bool singleFile = false;
    // The button's next action: select (true) or unselect.
    bool selectAll = false;
    std::string buttonText = kUnselectAllText;

    void OnSetActive();
    void FillFileList();
    // A click on a row's check box: the row, or every selected row when several are selected and
    // the clicked one is among them.
    void ClickCheck(int row, const std::vector<int>& selectedRows);
    void ToggleFileSelection(int row);
    void SelectAllImportable();
    // Each row's check into its record; true when a selected record is not a list (types 9-11).
    bool StoreCheckStates();
    // A column header clicked: the list sorted by it (the column stays for later runs).
    void SortByColumn(int column);
    // The "File Type" menu at a row, and its choice applied (to the selected rows when several are
    // selected and the row is among them); the menu opens at the screen point.
    void ShowFileTypeMenu(int row, const std::vector<int>& selectedRows, CPoint at = {});
    void ChooseFileType(int row, const std::vector<int>& selectedRows, const std::string& choice);
    // The "Data Format" cell's editor.
    void EditDataFormat(int row, const std::vector<int>& selectedRows);
    // "View File..." and a double click on the first column.
    void ViewFile(int row);
    // "Select All" and "Unselect All" of the right-button menu.
    void SelectAllFromMenu(bool select);
    // Next: the page to go to (2 page 3, 3 page 4), or -1 to stay.
    int OnWizardNext();
    // Finish while a file is chosen alone.
    bool OnWizardFinish();

private:
    void RefreshRow(Row& row);
    std::vector<int> TargetRows(int row, const std::vector<int>& selectedRows) const;
    void SetSingleFile(bool on);
    CImportWizardSheet& m_sheet;
    bool m_toolConvertersTried = false;
};

// ---- Page 3: lists and their files -------------------------------------------------------------

class CImportWizardPage3 {
public:
    static constexpr const char* kTreeHeader = "Aperture/Tool Lists";
    static constexpr const char* kUnassignedGerber = "Not all Gerber files have been assigned an aperture list.";

    struct ListNode {
        int record = -1;
        std::vector<int> files;  // records, in the tree's order
    };

    explicit CImportWizardPage3(CImportWizardSheet& sheet);

    std::vector<ListNode> tree;
    std::vector<int> unassigned;  // records, in the list's order
    // What was last dropped (tree root and child, list row) for the view to select.
    int selectedRoot = -1, selectedChild = -1, selectedRow = -1;

    void OnSetActive();
    void AutoAssignApertureLists();
    void AutoAssignToolLists();
    void FillListTree();
    void FillUnassignedList();
    // Whether a drop on the root (its list) would be taken: the "allowed" or the "no" cursor.
    bool RootAccepts(int root, int record) const;
    // A list row dropped on a tree item (child -1: the root itself): false when refused.
    bool DropFileOnTree(int row, int root, int child);
    // A tree child moved onto a tree item.
    bool MoveFileInTree(int fromRoot, int fromChild, int root, int child);
    // A tree child dropped on the list, before row (-1: at the end).
    bool ReturnFileToList(int fromRoot, int fromChild, int row);
    bool OnWizardNext();

private:
    bool InsertIntoTree(int record, int root, int child);
    CImportWizardSheet& m_sheet;
};

// ---- Page 4: the load order ----------------------------------------------------------------------

class CImportWizardPage4 {
public:
    static constexpr const char* kSuppressText = "Suppress import warning messages";

    explicit CImportWizardPage4(CImportWizardSheet& sheet);

    std::vector<int> order;  // records, in load order
    int selected = -1;
    bool suppressWarnings = false;

    void OnSetActive();
    // A name dragged from one place to another.
    void MoveEntry(int from, int to);
    // "Import Files": the names in alphabetical order without regard to case.
    void SortNames();
    // Back: the page to go to (2 page 3, 1 page 2).
    int OnWizardBack() const;
    void OnWizardFinish();

private:
    CImportWizardSheet& m_sheet;
};

// ---- The sheet -----------------------------------------------------------------------------------

class CImportWizardSheet {
public:
    static constexpr const char* kTitle = "Import Wizard";

    CImportWizardSheet(CLayerTable& design, const tagIMPORTWIZARDVIEWS& views);
    ~CImportWizardSheet();
    CImportWizardSheet(const CImportWizardSheet&) = delete;
    CImportWizardSheet& operator=(const CImportWizardSheet&) = delete;

    CLayerTable& Design() { return m_design; }
    const tagIMPORTWIZARDVIEWS& Views() const { return m_views; }

    // The scanned folder's map (null before page 1's Next) and its folder.
    std::unique_ptr<ImportFileMap> map;
    std::string folder;
    int page = 0;  // 0-3
    unsigned buttons = kWizardNext;
    bool finished = false;

    CImportWizardPage1 page1;
    CImportWizardPage2 page2;
    CImportWizardPage3 page3;
    CImportWizardPage4 page4;

    // The window rectangle to restore, and the columns of pages 2 and 3 the window shows (the
    // window keeps them current; Finish saves them).
    std::optional<std::array<int, 4>> restorePosition;
    std::array<int, 4> position{};
    std::vector<tagWIZARDCOLUMN> page2Columns, page3Columns;

    // Opens page 1.
    void Start();
    // The buttons: false when the sheet stays where it is.
    bool Next();
    bool Back();
    bool Finish();
    void Activate(int newPage);
    // "ImportWizardDialogPos" and both pages' columns.
    void SaveWizardLayout() const;

private:
    CLayerTable& m_design;
    tagIMPORTWIZARDVIEWS m_views;
};

// Page 2's sort column, kept for later runs of the wizard.
int& ImportWizardSortColumn();

// The texts of page 2's cells.
std::string FormatDataFormatText(const ImportFileRecord& record);
std::string FormatFileDate(std::int64_t writeTime);
// Orders records by page 2's sort column.
bool CompareFileRecords(const ImportFileRecord& a, const ImportFileRecord& b, int column);
// A type chosen from the "File Type" menu (its display text); false when the record had it.
bool ChangeFileType(ImportFileRecord& record, const std::string& choice);
const std::vector<std::string>& FileTypeMenuEntries();

// Page 3's rules.
bool AcceptsFile(const ImportFileRecord& list, const ImportFileRecord& file);
// The layer a name stands for (below the design's layer count), or -1.
int LayerNumberFromName(const std::string& name, int layerCount);
bool IsBasicGerberRecord(const ImportFileRecord& r);

// The command: the sheet, then the import of what Finish left. False when cancelled.
bool RunImportWizard(CLayerTable& design, const tagIMPORTWIZARDVIEWS& views);
