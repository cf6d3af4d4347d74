// "Mill Path Tab Setup": the design's mill tab definitions edited as a tree of rows, loaded from
// and saved to ".tab" files. A model: the program's window shows it, tests drive it. Nothing
// reaches the design before OK.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/TRct.h"
#include "nc/tools/MillTab.h"

class CLayer;
class CLayerTable;

class CMillTabDialog {
public:
    static constexpr const char* kCaption = "Mill Path Tab Setup";
    enum RowKind : int {
        kRowName = 0,
        kRowType = 1,
        kRowSize = 2,
        kRowSide = 3,
        kRowPerfSize = 4,
        kRowPerfSpace = 5,
        kRowPerfCount = 6,
        kRowBorderOffset = 7,
        kRowLegAngle = 8,
        kRowLegLength = 9,
    };
    struct Row {
        int kind = kRowName;
        std::string label;
        std::string value;
    };
    // The in-place editor over a value cell: an edit box or a list box.
    struct Editor {
        enum Kind { None, Edit, List } kind = None;
        int tab = -1;
        int row = kRowName;
        std::vector<std::string> choices;
        int selected = -1;
        std::string text;
    };

    explicit CMillTabDialog(CLayerTable& design);

    const std::vector<std::unique_ptr<CMillTab>>& Tabs() const { return m_tabs; }
    std::string TabName(int tab) const;
    // The child rows of a definition, in tree order.
    std::vector<Row> Rows(int tab) const;
    std::string RowValue(int tab, int row) const;

    // The selected row: a definition's index and a row kind; -1 none.
    int SelectedTab() const { return m_selTab; }
    int SelectedRow() const { return m_selRow; }
    void Select(int tab, int row);
    // Counts the rebuilds of the tree (the view refills on a change).
    int TreeVersion() const { return m_version; }

    // A click in the value column of a child row: opens the row's editor (or the note about a
    // variable size in use); false when no editor opened.
    bool ClickValue(int tab, int row);
    const Editor& CurrentEditor() const { return m_editor; }
    bool EditorOpen() const { return m_editor.kind != Editor::None; }
    void SetEditText(std::string text) { m_editor.text = std::move(text); }
    // A list box choice; a "<Edit>" size opens the edit box instead of the list.
    void ChooseEntry(int index);
    // The editor losing the focus: its value applied.
    void ApplyEditor();
    // Esc: the editor closed without applying.
    void CancelEditor() { m_editor = Editor(); }

    void AddTab();
    void DeleteTab();
    // Through the file picker and the profile's "TabDef Path".
    void LoadTabs();
    void SaveTabs();
    // The same on a chosen path.
    bool LoadTabsFrom(const std::string& path);
    bool SaveTabsTo(const std::string& path) const;

    // True when the dialog ends: the design's definitions are replaced.
    bool OnOK();

    // The preview's sample: a mill path 4 inches along x with one tab of the selected row's
    // definition at 2 inches, on an NC layer of a table of its own that holds the working
    // definitions and the tool table "$$tab_temp_table$$"; `window` is the area to show. Without
    // a selected row there is no layer (only the background and the frame are drawn).
    struct Preview {
        std::unique_ptr<CLayerTable> table;
        CLayer* layer = nullptr;
        TRct<int> window;
    };
    Preview MakePreview() const;

private:
    CMillTab* Tab(int tab) const;
    const CMillTab* Original(STRID name) const;
    bool NameTaken(const std::string& name) const;
    bool ConfirmInvalidUses(const std::vector<std::string>& names) const;
    void Rebuilt() { ++m_version; }

    CLayerTable& m_design;
    std::vector<std::unique_ptr<CMillTab>> m_tabs;
    std::vector<std::unique_ptr<CMillTab>> m_original;
    int m_selTab = -1;
    int m_selRow = -1;
    int m_version = 0;
    Editor m_editor;
};

// Every mill path of every NC layer: tabs of each name in `names` removed.
int RemoveMillTabUses(CLayerTable& design, const std::vector<STRID>& names);

// A definition the macro language built: of its fixed and variable switches both on leaves only
// the fixed one; neither gives a fixed size unless the kind calculates its size (stitched kinds);
// then it is made sound and stored: a definition of its name takes its values (the tab gaps of
// its uses refreshed when it turns variable), otherwise a copy is appended.
void StoreMillTabSetup(CLayerTable& design, const CMillTab& record);
