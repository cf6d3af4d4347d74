// The "Optimize" page of the advanced panel set-up: the shown images with their optimise flag and
// ratio, the optimiser's parameters and the results of its last run; picking a result writes it
// into the images at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "panel/TabDialog.h"

class CPanelImage;
class CPanelOptimizer;
class COptSR;
struct tagPANELOPTPARMS;

class CPanelOptimizePage final : public CTabDialog {
public:
    // The parameter tree's value items by their item data.
    enum Param : int {
        kImageSpacing = 0, kSymmetrical = 1, kSymmetricSpacing = 2, kMargin = 3,
        kTop = 4, kBottom = 5, kLeft = 6, kRight = 7, kMinimum = 8, kMaximum = 9,
    };
    struct tagImageRow {
        CPanelImage* image = nullptr;
        std::string name, status, ratio;
    };
    struct tagResultRow {
        const COptSR* result = nullptr;
        std::string label, utilization;
    };

    CPanelOptimizePage();
    ~CPanelOptimizePage() override;

    // The working copy's parameters, set from its images when not yet set.
    void OnInitDialog() override;
    void UpdatePage() override;
    // Shown: the image rows filled again.
    void OnShowPage(bool shown) override;
    int GetPageKind() const override { return kPageKindOptimize; }

    const std::vector<tagImageRow>& ImageRows() const { return m_rows; }
    const std::vector<tagResultRow>& ResultRows() const { return m_results; }
    // The value column's text of a parameter item; the bare number while it is edited.
    std::string ParamText(Param item) const;
    std::string ParamEditText(Param item) const;
    bool Symmetric() const;

    // The row's image becomes the current one.
    void ClickImage(int row);
    // The status menu at the screen point: "Optimize" (40000) or "Static" (40001), the present
    // one checked; dismissing it changes nothing.
    void ClickStatus(int row, int x, int y);
    // The menu's choice: the optimise flag set or cleared.
    void SetStatus(int row, bool optimize);
    // The ratio typed: at least 1 taken, else the warning and the old ratio back in the edit.
    bool CommitRatio(int row, std::string& editText);
    // A typed parameter by its rule; false with the warning (the edit stays open).
    bool CommitParam(Param item, const std::string& text);
    void ChooseSymmetric(bool symmetric);

    // A run of the optimiser over the working copy; the first result applied. The results.
    int Optimize();
    void ApplyResult(int row);

private:
    void FillImageRows();

    tagPANELOPTPARMS* m_parms = nullptr;
    std::unique_ptr<CPanelOptimizer> m_optimizer;
    std::vector<tagImageRow> m_rows;
    std::vector<tagResultRow> m_results;
};
