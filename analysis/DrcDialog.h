// The "Analysis Setup" dialog without its window: the run options, the pass list, the layers of
// the current pass, the check tree with its marks and the in-place value editor, and what Run,
// Close, Cancel and Set As Default apply to the design's analysis setup. The window shows these
// fields and forwards its clicks; the questions go through the UI port.
#pragma once

#include <array>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ScreenTypes.h"

class CAnalysisCheck;
class CAnalysisPass;
class CAnalysisSetup;
class CLayerTable;
class CPassDrillData;

// Makes the check types unavailable that the pass cannot run on the design (no rule makes one
// available again but the two test-point rules). What the dialog needs to know beyond the table.
struct tagCHECKAVAILABILITY {
    bool externalNetsLoaded = false;
    // The design's drill data for the pass's drill layer drills a pass layer.
    bool drillCoversLayers = false;
};
void ComputeCheckAvailability(CAnalysisPass& pass, const CLayerTable* table, const tagCHECKAVAILABILITY& facts);

// The editor's text of a check value: the mask's fixed characters ('\\' makes the next one fixed)
// with the data in its input places ('#' a digit, 'A' a letter or digit), as the value's display
// form reads it.
std::string MaskedEditText(const std::string& mask, const std::string& data);

enum DrcTreeMark {
    kDrcMarkNone = 0,  // a group with no selected check
    kDrcMarkUnchecked,
    kDrcMarkChecked,  // a check selected and available; a group whose available checks all are
    kDrcMarkPartial,  // a group with some selected
    kDrcMarkUnavailable,
};

struct tagDRCTREEROW {
    bool isGroup = false;
    int group = 0;  // 0-5
    int checkType = 0;  // check rows
    std::string name;
    std::string properties;
    std::string layers;
    DrcTreeMark mark = kDrcMarkNone;
    bool expanded = false;  // group rows
};

struct tagDRCLAYERROW {
    int layer = 0;  // 0-based
    std::string label;  // "L%d:%s"
    std::string typeName;
    int icon = 0;
    bool checked = false;
};

class CDrcDialogModel {
public:
    static constexpr const char* kCaption = "Analysis Setup";
    static constexpr const char* kUnnamed = "<unnamed>";
    static constexpr int kNoLimit = INT_MAX;

    // Opens over the setup: keeps a copy of its passes, gives it a "DEFAULT" pass when it has
    // none and fills every field. The table is the current design's (null: none).
    CDrcDialogModel(CAnalysisSetup& setup, CLayerTable* table, bool externalNetsLoaded);
    ~CDrcDialogModel();
    CDrcDialogModel(const CDrcDialogModel&) = delete;
    CDrcDialogModel& operator=(const CDrcDialogModel&) = delete;

    // Fields the window shows and edits.
    std::string runName;
    std::string highlightText;
    std::string maxErrorsText;
    std::string drillText;
    bool noLimit = false;
    bool windowMode = false;
    bool ignoreSelectGroup = false;
    bool selectGroupEnabled = false;
    bool excludeVias = false;

    // Placement kept in the profile: left, top, width, height (nothing stored: empty) and the
    // column widths of the pass list, the layer list and the tree (each empty when not stored).
    std::array<int, 4> dialogRect{0, 0, 0, 0};
    bool hasDialogRect = false;
    std::vector<int> passColumns, layerColumns, checkColumns;

    CAnalysisSetup& Setup() { return m_setup; }
    int CurrentPass() const;
    CAnalysisPass* Pass() const;
    std::string PassSetupTitle() const;
    bool DeleteEnabled() const;
    bool MaxErrorsEnabled() const { return !noLimit; }
    const std::vector<tagDRCLAYERROW>& LayerRows() const { return m_layerRows; }
    const std::vector<tagDRCTREEROW>& TreeRows() const { return m_rows; }
    // The NC layers the drill-layer pick list offers (0-based).
    std::vector<int> DrillLayerChoices() const;

    // Pass list: a click on a row (on its check box when onCheckBox); -1 for a click beside every
    // row, which keeps the current pass. The end of a label edit names the pass.
    void ClickPass(int index, bool onCheckBox);
    void RenamePass(int index, const std::string& text);
    // Layer list: a click on a row's check box; "Check All" (true) or "Un-check All".
    void ClickLayer(int row);
    void CheckAllLayers(bool on);
    // The layer list's right-click menu through the UI port, at that screen point (the cursor's).
    void LayerMenu(CPoint at);

    // Check tree: a click on a row's mark; a group row expanded or collapsed; "Check All" or
    // "Un-check All" of a group row; its right-click menu through the UI port.
    void ClickMark(int row);
    void SetExpanded(int row, bool expanded);
    void CheckGroup(int row, bool on);
    void GroupMenu(int row, CPoint at);

    // The in-place editor of a row's value: opens for a check with a value (false: nothing to
    // edit) with the masked text of its data. Its mask and data are the check's; the window sets
    // the text it holds.
    bool OpenEditor(int row);
    bool EditorOpen() const { return m_editorRow >= 0; }
    int EditorRow() const { return m_editorRow; }
    std::string EditorMask() const;
    std::string EditorData() const;
    std::string editorText;
    // The editor lost the focus (or Enter closed it): the text becomes the value. After Enter the
    // editor opens on the next selected, available row (38, 45 and 46 skipped); its row or -1.
    int CloseEditor(bool byEnter);
    void CancelEditor();

    // Buttons.
    void Add();
    void Delete();
    // The drill-layer edit lost the focus (its text in drillText), or the pick list chose a layer.
    void LeaveDrillLayer();
    void PickDrillLayer(int layer);
    void PickHighlightLayer(int layer);
    // The Max Errors drop button's "&No Limit" menu through the UI port; the toggle itself.
    void MaxErrorsMenu(CPoint at);
    void ToggleNoLimit();

    enum class End { Stay, Run, Close, Cancel };
    // Run: true when the dialog closes for the run.
    End Run();
    End Close();
    End Cancel();
    void SetAsDefault();
    // Rule files: Save through the analysis; Load through the loader the command gives (true: the
    // setup was read), then the fields follow the setup.
    void Save();
    void Load();
    std::function<bool()> loadRuleFile;

    // The tree's marks into the current pass's checks and the fields into the setup.
    void StoreDialog();

private:
    void RefreshPassSetup();
    void FillLayers();
    void BuildTree();
    void StoreMarks();
    void RefreshGroupMarks();
    void RefreshCheckRow(tagDRCTREEROW& row);
    void FillFromSetup();
    void ReadPlacement();
    void WritePlacement() const;
    bool EndCommon(bool run);
    CAnalysisCheck* CheckOfRow(int row) const;
    bool IsNcLayer(int layer) const;
    bool DrillCovers(CAnalysisPass& pass);

    CAnalysisSetup& m_setup;
    CLayerTable* m_table;
    bool m_externalNets;
    std::vector<tagDRCLAYERROW> m_layerRows;
    std::vector<tagDRCTREEROW> m_rows;
    std::map<int, bool> m_groupExpanded;
    int m_editorRow = -1;
    std::map<int, std::unique_ptr<CPassDrillData>> m_drillData;  // by drill layer
};
