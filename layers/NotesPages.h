// The stack-up editor's note pages without the toolkit: "Designer Notes" and "Compliance" (a list
// of the working copy's notes, added, deleted, moved, edited in place or in the note dialog, taken
// from the notes manager), the note dialog (one note, or a text list of names), and the notes
// manager (a reusable library of notes in a notes file, ticked to be taken).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "layers/StackupEditorData.h"
#include "layers/StackupEditorPages.h"

// The note dialog. Modes: 0 designer note, 1 standard instruction, 2 compliance note; 3 to 5 a
// list of surface finishes, materials or colours, one per line.
class CStackupEditorNoteDlg {
public:
    CStackupEditorNoteDlg(int mode);
    CStackupEditorNoteDlg(const CSUENote& note, int mode);

    int Mode() const { return m_mode; }
    bool EditingNote() const { return m_editing; }
    std::string Caption() const;
    // The list look: no type and no label, the text box alone.
    bool ListLook() const { return m_mode >= 3; }
    std::string NoteLabel() const { return m_mode == 2 ? "Comment:" : "Note:"; }
    const std::vector<std::string>& TypeEntries() const { return m_types; }
    bool TypeEnabled() const { return m_mode == 2; }

    // The combo's selection (-1 none) and the text, as the window has them.
    int typeSelection = -1;
    std::string text;

    void OnOK();
    const CSUENote& Note() const { return m_note; }

private:
    int m_mode;
    bool m_editing = false;
    CSUENote m_note;
    std::vector<std::string> m_types;
};

class CStackupEditorNotesManagerDlg;

// The note windows as the program shows them.
class INoteWindows {
public:
    virtual ~INoteWindows();
    // True for OK (the model's OnOK has then run).
    virtual bool ShowNoteDialog(CStackupEditorNoteDlg& dialog) = 0;
    virtual bool ShowNotesManager(CStackupEditorNotesManagerDlg& dialog) = 0;
};
void SetNoteWindows(INoteWindows* windows);
bool RunNoteDialog(CStackupEditorNoteDlg& dialog);
bool RunNotesManager(CStackupEditorNotesManagerDlg& dialog);

class CStackupEditorNotesPropPage;

// The list of a notes page: mode 0 designer notes ("Note"), 2 compliance ("Compliance Type",
// "Comment").
class CNotesPageListCtrl : public CBaseListCtrl {
public:
    CNotesPageListCtrl(CStackupEditorNotesPropPage& page, int mode);
    CSUENote* NoteOf(int row) const { return static_cast<CSUENote*>(RowData(row)); }
    void PickComplianceType(int row);
    void Resync(int row) { SyncRow(row); }

protected:
    void SyncRow(int row) override;
    int GetStretchColumn() const override { return m_mode == 2 ? 1 : 0; }
    void OnChoiceListDone() override;
    void OnCellClick(int row, int column) override;
    void OnCellRightClick(int row, int column, int screenX, int screenY) override;
    void OnCellEditDone(const std::string& text) override;

private:
    CStackupEditorNotesPropPage& m_page;
    int m_mode;
};

// What the designer-notes and compliance pages share.
class CStackupEditorNotesPropPage : public CStackupEditorBasePropPage {
public:
    CStackupEditorNotesPropPage(CStackupEditorOwner& owner, int kind, int mode);

    void OnInitDialog(int clientWidth, int clientHeight);
    bool CommitPage() override;
    void OnSpecNameChanged() override;

    CNotesPageListCtrl& ListCtrl() { return m_list; }
    int Mode() const { return m_mode; }
    std::vector<std::unique_ptr<CSUENote>>& Notes();

    void FillNoteRows();
    void AddNote();
    void EditNote(int row);
    void DeleteNotes();
    void MoveNotesUp();
    void MoveNotesDown();
    void OpenNotesManager();

private:
    // The note list takes the rows' order.
    void TakeRowOrder();
    STRID& PageSpecName();
    const CStackupColumnTable& Columns() const;

    CNotesPageListCtrl m_list;
    int m_mode;
};

class CStackupEditorDesignerNotesPropPage : public CStackupEditorNotesPropPage {
public:
    explicit CStackupEditorDesignerNotesPropPage(CStackupEditorOwner& owner);
    std::string GetPageTitle() const override { return "Designer Notes"; }
};

class CStackupEditorCompliancePropPage : public CStackupEditorNotesPropPage {
public:
    explicit CStackupEditorCompliancePropPage(CStackupEditorOwner& owner);
    std::string GetPageTitle() const override { return "Compliance"; }
};

class CStackupEditorStandardNotesPropPage;

class CStandardNotesPageListCtrl : public CBaseListCtrl {
public:
    explicit CStandardNotesPageListCtrl(CStackupEditorStandardNotesPropPage& page);
    CSUENote* NoteOf(int row) const { return static_cast<CSUENote*>(RowData(row)); }
    void PickStandardNoteType(int row);
    void Resync(int row) { SyncRow(row); }

protected:
    void SyncRow(int row) override;
    int GetStretchColumn() const override { return 1; }
    void OnChoiceListDone() override;
    void OnCellClick(int row, int column) override;
    void OnCellRightClick(int row, int column, int screenX, int screenY) override;
    void OnCellEditDone(const std::string&) override {}

private:
    CStackupEditorStandardNotesPropPage& m_page;
};

// "Standard Notes": notes of the six general types, an instruction's text or a property each.
class CStackupEditorStandardNotesPropPage : public CStackupEditorBasePropPage {
public:
    explicit CStackupEditorStandardNotesPropPage(CStackupEditorOwner& owner);

    std::string GetPageTitle() const override { return "Standard Notes"; }
    void OnInitDialog(int clientWidth, int clientHeight);
    bool CommitPage() override;
    void OnSpecNameChanged() override;

    CStandardNotesPageListCtrl& ListCtrl() { return m_list; }
    std::vector<std::unique_ptr<CSUENote>>& Notes() { return Owner().EditorData().standardNotes; }

    void FillNoteRows();
    // A general type 0-5: INSTRUCTION through the note dialog, the others as a property.
    void AddStandardNote(int type);
    // "Add Note": the menu of the six types at a screen point.
    void AddNoteMenu(int screenX, int screenY);
    // Only the clicked row's note changes.
    void EditStandardNote(int row);
    void DeleteNotes();
    void MoveNotesUp();
    void MoveNotesDown();
    void OpenNotesManager();

private:
    void TakeRowOrder();

    CStandardNotesPageListCtrl m_list;
};

// Moves the selected rows one up (from the top) or down (from the bottom), as the note pages and
// the notes manager do.
void MoveSelectedRowsUp(CBaseListCtrl& list);
void MoveSelectedRowsDown(CBaseListCtrl& list);

class CNotesManagerListCtrl : public CBaseListCtrl {
public:
    explicit CNotesManagerListCtrl(CStackupEditorNotesManagerDlg& dialog);
    CSUENote* NoteOf(int row) const { return static_cast<CSUENote*>(RowData(row)); }

protected:
    void SyncRow(int row) override;
    int GetStretchColumn() const override { return 1; }
    void OnChoiceListDone() override;
    void OnCellClick(int row, int column) override;
    void OnCellRightClick(int row, int column, int screenX, int screenY) override;
    void OnCellEditDone(const std::string& text) override;

private:
    CStackupEditorNotesManagerDlg& m_dialog;
};

// The notes manager of a mode: 0 designer, 1 standard, 2 compliance notes.
class CStackupEditorNotesManagerDlg {
public:
    static constexpr const char* kPlacementKey = "StackupEditorNotesManagerDialogPos";

    explicit CStackupEditorNotesManagerDlg(int mode);

    int Mode() const { return m_mode; }
    std::string Caption() const;
    const char* FileKey() const;
    const std::string& Path() const { return m_path; }
    // "Add Note" (mode 1, a menu of the six types) or "Add Note..." (INSTRUCTION).
    bool AddMenuButton() const { return m_mode == 1; }
    bool SaveEnabled() const { return m_saveEnabled; }
    bool Writable() const { return m_writable; }

    void OnInitDialog(int clientWidth);
    CNotesManagerListCtrl& ListCtrl() { return m_list; }
    // The dialog's notes in row order after OK, with their include marks.
    std::vector<std::unique_ptr<CSUENote>>& Notes() { return m_notes; }

    void FillNoteRows();
    void CollectNoteRows();
    void UpdateNotesSaveButton();
    // "...": another notes file (the file dialog asked).
    void ChooseFile();
    // A general type 0-5 (3 INSTRUCTION through the note dialog, the others as properties).
    void AddManagedNote(int type);
    // "Add Note" of mode 1: the menu of the six types at a screen point.
    void AddNoteMenu(int screenX, int screenY);
    void EditManagedNote(int row);
    void PickNoteType(int row);
    void DeleteNotes();
    void MoveNotesUp() { MoveSelectedRowsUp(m_list); }
    void MoveNotesDown() { MoveSelectedRowsDown(m_list); }
    bool Save();
    // The include marks read from the rows first; an open cell edit makes OK end that only.
    bool OnOK(const std::vector<bool>& checks, int left, int top, int width, int height);
    bool AskSaveNotes();
    static bool SavedPlacement(int& left, int& top, int& width, int& height);

private:
    int m_mode;
    std::string m_path;
    std::vector<std::unique_ptr<CSUENote>> m_notes;
    bool m_writable = false;
    bool m_saveEnabled = true;
    CNotesManagerListCtrl m_list;
};
