// The stack-up editor's "Board Information" page without the toolkit: the board thickness (only
// its tolerances), the minimum line width and spacing through "Set Value", and the surface finish
// chosen from the process-wide list, which "<New>" edits.
#pragma once

#include <string>
#include <vector>

#include "layers/StackupEditorData.h"
#include "layers/StackupEditorPages.h"

// The page's list is never shown: it has no columns and does nothing.
class CBoardInfoPageListCtrl : public CBaseListCtrl {
public:
    CBoardInfoPageListCtrl() : CBaseListCtrl(0, "BoardInfo") {}

protected:
    int GetStretchColumn() const override { return 0; }
    void OnCellClick(int, int) override {}
    void OnCellRightClick(int, int, int, int) override {}
    void OnCellEditDone(const std::string&) override {}
};

// The run's answer to "Surface finish list has been modified, save changes?" (ticked: asked again
// only with Shift held).
struct tagFINISHSAVEANSWER {
    bool ticked = false;
    int answer = 0;
};
tagFINISHSAVEANSWER& SurfaceFinishSaveAnswer();

class CStackupEditorBoardInfoPropPage : public CStackupEditorBasePropPage {
public:
    enum { kThicknessEdit = 3624, kLineWidthEdit = 3625, kLineSpacingEdit = 3626 };
    static constexpr const char* kNew = "<New>";
    static constexpr const char* kNone = "<None>";

    explicit CStackupEditorBoardInfoPropPage(CStackupEditorOwner& owner);

    std::string GetPageTitle() const override { return "Board Information"; }
    void OnInitDialog();
    bool CommitPage() override;
    void OnSpecNameChanged() override;

    const std::string& ThicknessText() const { return m_thicknessText; }
    const std::string& LineWidthText() const { return m_lineWidthText; }
    const std::string& LineSpacingText() const { return m_lineSpacingText; }
    const std::vector<std::string>& FinishEntries() const { return m_entries; }
    int FinishSelection() const { return m_selected; }

    // One of the three edits took the focus.
    void OnEditFocus(int control);
    void EditBoardValue(SUEValue& value, bool locked, int control, const std::string& title);
    void FillSurfaceFinishCombo();
    void SelectSurfaceFinish(const std::string& text);
    // The combo's selection changed to `index`.
    void OnFinishSelChange(int index);
    void EditSurfaceFinishList(const std::string& previous);

private:
    std::string EntryText(int index) const;
    std::vector<std::string> ListEntries() const;

    CBoardInfoPageListCtrl m_list;
    std::string m_thicknessText;
    std::string m_lineWidthText;
    std::string m_lineSpacingText;
    std::vector<std::string> m_entries;
    int m_selected = -1;
    int m_lastIndex = -1;
};
