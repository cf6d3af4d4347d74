// The Analysis tab's tree, without the toolkit: the design's runs, passes, groups, grouping nodes
// and errors as nodes with their labels, images and handlers, loaded lazily behind a placeholder,
// grouped by layer and type, relabelled when errors leave, and the tree's options and background
// menu. Nodes keep ids (list, run and pass serials, error ids, group and layer numbers) that are
// looked up in the results at each use, so a node whose object is gone does nothing. A view shows
// the nodes and passes the user's actions in.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/AnalysisPropertySheet.h"
#include "navigator/TreeItemEventHandler.h"
#include "platform/UiPort.h"

class CAnalysisError;
class CAnalysisErrorList;
class CAnalysisErrorRun;
class CAnalysisPass;
class CAnalysisResults;

enum AnalysisNodeKind : int32_t {
    kAnaNodeList = 2,
    kAnaNodeRun = 3,
    kAnaNodePass = 4,
    kAnaNodeGroup = 5,
    kAnaNodeLayer = 6,
    kAnaNodeType = 7,
    kAnaNodeGroupError = 8,
    kAnaNodeListError = 9,
    kAnaNodeShort = 10,
    kAnaNodeOpen = 11,
};

// Indexes into the navigator's tree images.
enum : int {
    kAnaImageLayerBase = 27,  // plus the layer type's icon index
    kAnaImageRoot = 58,
    kAnaImageRootOpen = 59,
    kAnaImagePass = 60,
    kAnaImageGroup = 61,
    kAnaImageValid = 62,
    kAnaImageFixed = 63,
    kAnaImageStale = 64,
    kAnaImageInfo = 65,
    kAnaImageShort = 80,
    kAnaImageOpen = 81,
    kAnaImageType = 82,
    kAnaImageNonSpecific = 83,
};

// Group methods and the background menu's commands.
enum : int {
    kAnaGroupLayerType = 0,
    kAnaGroupTypeLayer = 1,
    kAnaGroupLayerOnly = 2,
    kAnaGroupTypeOnly = 3,
    kAnaGroupNone = 4,
    kAnaCmdShowFixed = 40000,
    kAnaCmdSingleClick = 40001,
    kAnaCmdSingleError = 40002,
    kAnaCmdFindError = 40003,
    kAnaCmdDeleteAll = 40004,
    kAnaCmdReport = 40005,
    kAnaCmdUnhighlightAll = 40006,
    kAnaCmdGroupFirst = 40008,  // 40008-40012: the five methods in order
};

// The handler of every node but the placeholder: what the node is and the id of what it stands
// for (a serial, an error id, a group, layer or error type number).
class CAnalysisEventHandler : public CTreeItemEventHandler {
public:
    CAnalysisEventHandler(int32_t nodeKind, int64_t object, bool errorFlag = false, int index = -1)
        : CTreeItemEventHandler(kHandlerAnalysis), m_nodeKind(nodeKind), m_object(object), m_errorFlag(errorFlag),
          m_index(index)
    {}
    int32_t NodeKind() const { return m_nodeKind; }
    int64_t Object() const { return m_object; }
    bool ErrorFlag() const { return m_errorFlag; }
    // The sub-record's position within its error (opens and shorts), -1 otherwise.
    int Index() const { return m_index; }

private:
    int32_t m_nodeKind;
    int64_t m_object;
    bool m_errorFlag;
    int m_index;
};

// A node of the tree; 0 stands for none.
using AnaNode = int;

struct tagANALYSISNODE {
    AnaNode parent = 0;
    std::vector<AnaNode> children;
    std::string text;
    int image = 0;
    int stateImage = 0;  // 0: none
    bool expanded = false;
    bool selected = false;
    std::unique_ptr<CAnalysisEventHandler> handler;  // null for the placeholder
};

// What the tree needs of the program around it; the navigator's owner passes it in.
class IAnalysisTreeHost {
public:
    virtual ~IAnalysisTreeHost();
    // Runs a command of the main menu through the dispatcher.
    virtual void RunCommand(int command) = 0;
    // A design is open (the "Run" entries are offered only then).
    virtual bool IsDesignOpen() = 0;
    // A command started by dragging an item onto the drawing view (a D-code's Add Flash, a
    // tool's Add Drill): it places its item where the button is released.
    virtual void RunDropCommand(int command) { RunCommand(command); }
    // A command of that number is built (its menu entry is enabled); none without the program.
    virtual bool HasCommand(int /*command*/) { return false; }
    // "Add Layer...": the Add New Layer dialog and the layer it asks for; false after Cancel.
    virtual bool AddLayerWithDialog() { return false; }
    // The cross-probe link is on; sending gives it the current view window.
    virtual bool CrossProbeActive() { return false; }
    virtual void CrossProbeSendWindow() {}
    // Sends the part to the CAD side while the link is on (nothing without it).
    virtual void CrossProbeSendPart(int32_t /*partId*/) {}
    // The part's properties in the main frame's properties bar (nothing without the program).
    virtual void ShowPartProperties(int32_t /*partId*/) {}
    // The fiducial pick for one part (its "Id Fiducials" entry); false without the program.
    virtual bool CanIdentifyPartFiducials() { return false; }
    virtual void IdentifyPartFiducials(int32_t /*partId*/) {}
};

class CNavAnalysisTree {
public:
    // {tree item, error id}: one leaf of a branch.
    struct tagBranchError {
        AnaNode item = 0;
        int errorId = 0;
    };

    // Reads the options from the settings; the host may be null (no "Run" entries then).
    explicit CNavAnalysisTree(CAnalysisResults& results, IAnalysisTreeHost* host = nullptr);
    CNavAnalysisTree(const CNavAnalysisTree&) = delete;
    CNavAnalysisTree& operator=(const CNavAnalysisTree&) = delete;
    // Writes the options back.
    ~CNavAnalysisTree();

    // --- the nodes
    const std::vector<AnaNode>& Roots() const { return m_roots; }
    const std::vector<AnaNode>& ChildrenOf(AnaNode node) const;
    AnaNode ParentOf(AnaNode node) const;
    const tagANALYSISNODE* Node(AnaNode node) const;
    std::string TextOf(AnaNode node) const;
    // The image shown: a list or run root shows 59 while expanded.
    int ImageOf(AnaNode node) const;
    int StateImageOf(AnaNode node) const;
    const CAnalysisEventHandler* HandlerOf(AnaNode node) const;
    bool IsPlaceholder(AnaNode node) const;
    bool HasChildren(AnaNode node) const { return !ChildrenOf(node).empty(); }
    // The first child is the placeholder.
    bool IsUnloaded(AnaNode node) const;
    bool IsExpanded(AnaNode node) const;
    // Counts every change of the nodes, for views that redraw when it moved.
    uint64_t Revision() const { return m_revision; }

    // --- what the nodes stand for (null when gone)
    CAnalysisErrorList* ListOf(AnaNode node);
    CAnalysisErrorRun* RunOf(AnaNode node);
    // The pass of a pass node or of the pass above the node.
    CAnalysisPass* PassOf(AnaNode node);
    // The error of an error item or sub-item.
    CAnalysisError* ErrorOf(AnaNode node);
    // The run holding the pass of the node (a pass node or below).
    CAnalysisErrorRun* RunOfPass(AnaNode node);

    // --- building and loading
    void RefreshAnalysisTree();
    // Fills a list, run, pass or group node; false when the user aborted.
    bool LoadAnalysisBranch(AnaNode node);
    bool EnsureBranchLoaded(AnaNode node);
    // The user opens the node: a node still unloaded is loaded first; false refuses the expansion.
    bool Expand(AnaNode node);
    void Collapse(AnaNode node);
    std::vector<tagBranchError> CollectBranchErrors(AnaNode node);
    AnaNode FindErrorItemById(AnaNode node, int id);
    int CollectSelectedItems(std::vector<AnaNode>& out, int nodeKind) const;
    // The visible nodes in display order (the roots and what expanded nodes show).
    std::vector<AnaNode> VisibleNodes() const;

    // --- keeping the tree up to date
    void UpdateIgnoredErrorsBranch(CAnalysisError& error);
    void UpdateErrorListLabel(CAnalysisErrorList& list);
    void UpdateRunLabels(CAnalysisErrorRun& run, CAnalysisPass& pass);
    bool UnhighlightAllAnalysisErrors();
    void ClearSingleErrorHighlight(const CAnalysisError* except);
    void CollapseAndDeleteRoots();
    void DeleteAllRoots() { CollapseAndDeleteRoots(); }
    // Deletes the node with its branch and handlers.
    void DeleteItem(AnaNode node);
    void SetTextOf(AnaNode node, const std::string& text);
    void SetStateImageOf(AnaNode node, int stateImage);
    // The item whose error is highlighted while single error highlight is on.
    AnaNode SingleHighlightItem() const { return m_singleHighlight; }
    void SetSingleHighlightItem(AnaNode node) { m_singleHighlight = node; }

    // --- selection
    void Select(AnaNode node, bool on);
    void ClearTreeSelection();
    AnaNode Caret() const { return m_caret; }
    // Selects the node alone as the caret and opens the nodes above it.
    void SelectCaret(AnaNode node);

    // --- options
    bool showFixed = true;
    bool singleClickHighlight = false;
    bool singleErrorHighlight = false;
    int GetGroupMethod() const;
    void SetGroupMethod(int method);
    // The four switches (layer first, layer only, type only, none) of a stored "Group Method" text,
    // read from its first 200 characters: values that do not read keep 1, 0, 0, 0.
    static std::array<bool, 4> ParseGroupMethod(const std::string& text);
    static std::string FormatGroupMethod(const std::array<bool, 4>& switches);
    static int MethodOfSwitches(const std::array<bool, 4>& switches);
    static int GroupMethodFromText(const std::string& text) { return MethodOfSwitches(ParseGroupMethod(text)); }
    std::string GroupMethodText() const { return FormatGroupMethod(m_group); }
    void WriteOptions() const;

    // --- the background menu
    // The entries as they are now: the options, the commands, "Group By", "Run" when it has entries.
    std::vector<PopupMenuEntry> BackgroundMenu() const;
    // Shows the menu when the hit lies nowhere, on an indent or right of a label (1), else 0.
    int OnRClickNowhere(const TreeHit& hit, AnaNode rowItem);
    void RunMenuCommand(int command, AnaNode rowItem);

    // --- what the items' handlers do
    // Highlights or unhighlights the error of an error item (single error highlight kept).
    void ToggleErrorHighlight(AnaNode item);
    // A click: with single click highlight on, an error item's highlight toggles (1); else 0.
    int OnClick(AnaNode item);
    // A double click on an error item's label toggles its highlight; non-zero keeps the tree
    // from expanding or collapsing.
    int OnDblClick(AnaNode item, unsigned hitFlags);
    // The selection moved to the node, by the mouse or not: the information pane shows the
    // node's error (cleared for others); with single click highlight on, a selection by the keys
    // toggles the error's highlight; a shown sheet follows. 1 when the sheet was retargeted or an
    // information item shown.
    int OnSelChanged(AnaNode node, bool byMouse);
    // The main frame's information pane shows the error's rows; null clears it.
    static void ShowErrorInfo(CAnalysisError* error);
    // Only runs are renamed.
    bool OnBeginLabelEdit(AnaNode item) const;
    // A run takes the new name (no text: cancelled); true keeps the text as the label.
    bool OnEndLabelEdit(AnaNode item, const std::optional<std::string>& text);
    // Takes the item's error out of its list or pass and deletes it, or ignores it; the item goes
    // with the grouping nodes it empties, the labels above are brought up to date.
    bool DeleteAnalysisErrorItem(AnaNode item);
    bool IgnoreAnalysisErrorItem(AnaNode item);
    // The item's own menu (runs, passes, lists and grouping nodes, errors and sub-items).
    std::vector<PopupMenuEntry> ItemMenu(AnaNode item);
    // A right click on an item: on its indent or right of its label the background menu, else its
    // own menu; 1 when a menu was shown.
    int OnContextMenu(const TreeHit& hit, AnaNode item);
    void RunItemCommand(int command, AnaNode item);
    // The run whose label the user asked to edit ("Rename"); the view takes it and starts the edit.
    AnaNode TakeLabelEditRequest();
    // Opens the node and every node below it, loading as it goes.
    void ExpandTreeBranch(AnaNode node);

    // --- the "Analysis Properties" sheet: made on the first request, then kept and retargeted
    void ShowListProperties(const CAnalysisErrorList& list, const CAnalysisError* error);
    void ShowRunProperties(const CAnalysisErrorRun& run, const CAnalysisPass* pass, const CAnalysisError* error);
    // The error of an item with the list, or the pass and run, it lies under; a gone one does nothing.
    void ShowErrorProperties(AnaNode item);
    void HidePropertySheet();
    // The selection moved to the node: a shown sheet follows it (a layer or type node empties it).
    void RetargetPropertySheet(AnaNode node);
    // Null until the first request.
    CAnalysisPropertySheet* PropertySheet() { return m_sheet.get(); }
    // The results the tree shows (the sheet's objects are looked up there).
    CAnalysisResults& Results() { return m_results; }

    // --- drawing and tips
    std::string InfoTip(AnaNode node) const;
    // The part of a label drawn in the text colour: without its counts and its polarity.
    static std::string NamePart(const std::string& label);

private:
    AnaNode NewNode(AnaNode parent, const std::string& text, int image, std::unique_ptr<CAnalysisEventHandler> h,
                    bool first = false);
    void AddPlaceholder(AnaNode node);
    void DeleteChildren(AnaNode node);
    void Erase(AnaNode node);
    void Touch() { ++m_revision; }
    std::vector<AnaNode>& ChildList(AnaNode parent);
    bool LoadRun(AnaNode node);
    bool LoadPass(AnaNode node);
    bool LoadGroup(AnaNode node);
    bool LoadList(AnaNode node);
    // Polls the abort key; on a confirmed abort the node is reset to unloaded.
    bool LoadAborted(AnaNode node, int count, int interval);
    AnaNode AddListError(AnaNode parent, CAnalysisError& e, bool first, size_t position);
    AnaNode FindRoot(int32_t kind, int64_t object) const;
    void RelabelBelow(AnaNode node);
    void CountLeaves(AnaNode node, int& total, int& fixed, int& open, int& stale) const;
    void Regroup(AnaNode node);
    void ReportEntries(AnaNode rowItem);
    std::vector<AnaNode> CommandSelection(AnaNode clicked, std::initializer_list<int> kinds) const;
    bool IsInformational(AnaNode node) const;
    bool FindErrorOwners(AnaNode item, CAnalysisErrorList*& list, CAnalysisErrorRun*& run, CAnalysisPass*& pass);
    bool TakeOutErrorItem(AnaNode item, CAnalysisError*& error);
    void RunGroupCommand(int command, AnaNode item);
    void RunErrorCommand(int command, AnaNode item);
    void RunRunCommand(int command, AnaNode item);
    void RunPassCommand(int command, AnaNode item);
    void SetFixImage(AnaNode item, CAnalysisError& e);
    int CountSelectedOf(int nodeKind) const;
    // Gives the cross-probe link the view window when it is on.
    void SendViewToCrossProbe();

    CAnalysisResults& m_results;
    IAnalysisTreeHost* m_host;
    std::unordered_map<AnaNode, tagANALYSISNODE> m_nodes;
    std::vector<AnaNode> m_roots;
    AnaNode m_next = 1;
    AnaNode m_caret = 0;
    AnaNode m_singleHighlight = 0;
    AnaNode m_labelEdit = 0;
    // Where each error id stood in its list (by the list's serial) when last looked up; a position
    // is trusted only while the list still holds that id there.
    std::unordered_map<int64_t, std::unordered_map<int, size_t>> m_errorIndex;
    CAnalysisError* FindInList(const CAnalysisErrorList& list, int id);
    uint64_t m_revision = 0;
    std::unique_ptr<CAnalysisPropertySheet> m_sheet;
    // layer first, layer only, type only, none
    std::array<bool, 4> m_group = {true, false, false, false};
};
