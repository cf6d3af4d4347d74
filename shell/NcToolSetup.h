// "NC Tool Setup": the design's NC tool tables edited one at a time on a working copy that a
// commit writes back (renumbered, re-piloted and replated tools carry into the layers' items).
// The window shows the three pages over the lists of io/nc/NcToolListModel.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "io/nc/NcToolListModel.h"

class CLayerTable;
class CNCTool;
class CNCToolTable;

enum class ToolTableEditState { Unchanged, NewTable, Changed, ChangedNotUndoable, NewEmptyTable };

class CNCToolTblDlg {
public:
    // `designTable` may be null (a table not in the design yet).
    CNCToolTblDlg(CLayerTable& layers, CNCToolTable* designTable, int selectTool);
    ~CNCToolTblDlg();

    // Counts the hits of every table and takes the design table again.
    void Init();

    CNCToolTable& Working() { return *m_working; }
    CNCToolTable* DesignTable() const { return m_designTable; }
    bool changesCommitted = false;
    int selectToolNumber = 0;

    // The "Table:" combo: the design's tables (and the working name when it is none of them).
    const std::vector<std::string>& TableNames() const { return m_names; }
    int TableRow() const { return m_tableRow; }
    bool DeleteTableEnabled() const;
    int TypeRow() const;

    // The pages: 0 Design Data, 1 Export Data, 2 Compensation Index Table.
    CNCToolDesignListModel design;
    CNCToolExportListModel exportData;
    CNCCompIdxListModel compensation;
    int Page() const { return m_page; }
    // The page shown attaches the tables; the page left ends its editor.
    void ShowPage(int page, int selectedTool);
    bool AddDeleteEnabled() const { return m_page != 2; }
    void AttachPage();
    bool CommitPageEdit();

    ToolTableEditState GetEditState();
    bool HasStructuralChanges() const;
    // The lowest validation code (18 valid) with its tool and the error count.
    int ValidateTools(const CNCTool** tool, int* errors) const;
    // Error box or minor-error box; false when the commit is refused.
    bool ReportValidation();
    bool ConfirmExportOrder();
    bool CommitChanges(bool dropUndo);
    bool ResolvePendingChanges();

    // OK: true when the dialog closes.
    bool Ok();

    void SelectTable(int row);
    void SelectType(int row);
    // "Add Tool": the tool added.
    CNCTool* AddTool();
    // "Delete Tool" of the tool (asks when it has hits); true when deleted.
    bool DeleteTool(CNCTool* tool);
    void Compact();
    bool LoadFile(const std::string& path);
    bool MergeFile(const std::string& path);
    bool SaveFile(const std::string& path);
    // The file dialogs of "Load...", "Merge..." and "Save..." in their remembered folders.
    void Load();
    void Merge();
    void Save();
    void AddTable();
    void DeleteTable();
    void RenameTable(const std::string& name);
    void RenameTable();

private:
    void TakeDesignTable(CNCToolTable* table);
    void FillTableCombo();
    CNCToolTable* FindTable(const std::string& name) const;

    CLayerTable& m_design;
    CNCToolTable* m_designTable;
    std::unique_ptr<CNCToolTable> m_working;
    std::vector<std::string> m_names;
    int m_tableRow = -1;
    int m_page = 0;
};

// Opens the dialog over the table (or none) with the tool selected: true when the design changed.
bool SetupNCTools(CNCToolTable* table, int tool);
