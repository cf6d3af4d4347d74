// The navigator's Stackup tab without the toolkit: two columns (label, value) showing the design's
// requirement sets under "Specs" and its stack-up under "Stackup", the context menus, in-place
// editing of the value column, Copy to Clipboard and the excerpt files. A row keeps no pointer into
// the model: it names what it shows (requirement set by name and rank among those of that name,
// entry and property by index, stack-up element by group and layer index) and looks it up on use,
// so a load or a delete elsewhere leaves no row pointing at freed memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/StringTable.h"

class IAnalysisTreeHost;

namespace pxdb {
class CReqSet;
class CReqSetEntry;
class CReqSetProperty;
class CStackupBase;
}  // namespace pxdb

class CNavStackupTree {
public:
    // Record kinds of the rows (none: -1).
    enum RowKind : int {
        kRowProperty = 0,
        kRowType = 1,
        kRowComment = 2,
        kRowTransmission = 3,
        kRowStructure = 4,
        kRowToolProperty = 5,
        kRowColorTerm = 6,
        kRowEntry = 7,
        kRowSpec = 8,
        kRowSpecRef = 9,
        kRowElement = 10,
        kRowWhereMeasured = 11,
        kRowNone = -1,
    };
    // Property fields of the rows below a "Property" row, 1-12 ("Name" ... "Comment").
    static const char* FieldLabel(int field);

    struct tagROW {
        tagROW* parent = nullptr;
        std::vector<std::unique_ptr<tagROW>> children;
        std::string label;
        std::string value;
        int image = 3;
        bool expanded = false;
        int kind = kRowNone;
        int field = 0;
        // What the row stands for: a requirement set (name, rank among the sets of that name),
        // its entry and property; a stack-up element (group -1: the stack-up; layer -1: the group).
        STRID specName = 0;
        int specRank = -1;
        int entry = -1;
        int property = -1;
        int group = -2;
        int layer = -1;
    };
    using Row = tagROW*;

    struct tagMENUITEM {
        int command = 0;  // 0: separator
        std::string text;
        bool enabled = true;
    };

    // Commands of the menus; the value lists (types, words, colours) from kCmdChoice on.
    enum Command : int {
        kCmdExpand = 1,
        kCmdAddSpecRef,
        kCmdAddMatDes,
        kCmdCopyToClipboard,
        kCmdSetupStackup,
        kCmdCreateCoupons,
        kCmdAddSpec,
        kCmdLoad,
        kCmdSave,
        kCmdEditProperty,
        kCmdDelete,
        kCmdAddSpecProperty,
        kCmdAddComment,
        kCmdAssignToLayer,
        kCmdGotoSpec,
        kCmdRemoveSpecRef,
        kCmdAddEntry = 100,  // + entry kind 0-9
        kCmdChoice = 1000,  // + index into the row's value list
    };
    // The Add Spec Ref pop-up's commands: one per requirement set, in list order.
    static constexpr int kCmdSpecRefBase = 40000;

    // The navigator's owner: "Create Coupons..." runs Setup > Coupons... through it, and is
    // disabled without one.
    void SetHost(IAnalysisTreeHost* host) { m_host = host; }

    CNavStackupTree();
    ~CNavStackupTree();
    CNavStackupTree(const CNavStackupTree&) = delete;
    CNavStackupTree& operator=(const CNavStackupTree&) = delete;

    // Empties the tree and builds it from the design's stack-up and requirement sets.
    void Rebuild();
    void Clear();

    const std::vector<std::unique_ptr<tagROW>>& Roots() const { return m_roots; }
    Row SpecsRoot() const { return m_specsRoot; }
    Row StackupRoot() const { return m_stackupRoot; }
    // The row is still one of the tree's.
    bool Contains(Row row) const;
    // Rows in display order (every row, open or not).
    std::vector<Row> AllRows() const;
    // The first row (depth first) with that label and, when given, that value.
    Row FindRow(const std::string& label, const std::string* value = nullptr, Row under = nullptr) const;
    // Opens the row and every row below it that has children.
    void ExpandAll(Row row);

    // The menu of the row (empty: none).
    std::vector<tagMENUITEM> MenuFor(Row row) const;
    // The Add Spec Ref pop-up: the requirement set names in list order.
    std::vector<std::string> SpecRefChoices() const;
    // Runs a menu command on the row; `shiftHeld` is the Shift key at the time (Load's question).
    void RunCommand(Row row, int command, bool shiftHeld = false);
    // A right click: the row's menu at the screen point, then the chosen command (Add Spec Ref
    // asks for the requirement set with a second menu). Nothing for no row or an empty menu.
    void OnContextMenu(Row row, int x, int y, bool shiftHeld);

    // In-place editing of the value column.
    bool CanEdit(Row row) const;
    void EndEdit(Row row, const std::string& text);
    // The row a command wants edited next (Add Spec, Add Comment, Add MatDes), handed over once.
    Row TakeEditRequest();
    // The row selected and scrolled into view last (Goto Spec and the rows a command adds).
    Row Selected() const { return m_selected; }

    // The text Copy to Clipboard puts there for the row and everything below it.
    std::string ClipboardText(Row row);

    // Counts every change, for views that redraw when it moved.
    uint64_t Revision() const { return m_revision; }

    // The name-conflict question of Load: off after its check box was ticked; the last answer.
    static bool& AskNameConflict();
    static bool& OverwriteOnConflict();

private:
    Row AddRow(Row parent, const std::string& label, const std::string& value, int image = 3);
    void AddSpecRows(pxdb::CReqSet* spec, int rank, Row parent);
    void AddSpecRefRow(Row parent, const pxdb::CReqSet* spec);
    void AddEntryRows(pxdb::CReqSetEntry* entry, int index, Row parent);
    void AddPropertyRows(const pxdb::CReqSetProperty& property, int index, Row parent);
    void AddElementRows(const pxdb::CStackupBase& element, Row row);
    // The row that owns what a row without a record of its own belongs to.
    Row OwnerRow(Row row) const;

    // The model objects the ids name; null when gone.
    pxdb::CReqSet* SpecOf(const tagROW& row) const;
    pxdb::CReqSetEntry* EntryOf(const tagROW& row) const;
    pxdb::CReqSetProperty* PropertyOf(const tagROW& row) const;
    pxdb::CStackupBase* ElementOf(const tagROW& row) const;

    // Rebuilds keeping the open rows and finds a row again by its path of labels and values.
    void RebuildKeeping();
    std::vector<std::pair<std::string, std::string>> PathOf(Row row) const;
    Row RowAtPath(const std::vector<std::pair<std::string, std::string>>& path) const;
    void SelectPath(const std::vector<std::pair<std::string, std::string>>& path, bool edit);

    std::vector<std::string> ChoicesFor(const tagROW& row) const;
    void ChooseValue(Row row, int index);
    void AddSpecRef(Row row, int index);
    void AssignToLayer(Row row);
    void DeleteRow(Row row);
    void SaveExcerpt(Row row);
    void LoadExcerpt(bool shiftHeld);

    std::vector<std::unique_ptr<tagROW>> m_roots;
    IAnalysisTreeHost* m_host = nullptr;
    Row m_specsRoot = nullptr;
    Row m_stackupRoot = nullptr;
    Row m_editRequest = nullptr;
    Row m_selected = nullptr;
    uint64_t m_revision = 0;
};
