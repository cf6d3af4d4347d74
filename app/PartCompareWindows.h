// "BOM Comparison" and "Centroid Comparison": five check boxes over the headless models, Run and
// Cancel.
#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "assembly/bom/PartCompare.h"

class QCheckBox;

// The checks of either comparison: labels, offered and ticked states; Run takes the boxes.
class CPartChecksWindow final : public QDialog {
public:
    CPartChecksWindow(const char* title, const char* group, const std::array<const char*, 5>& labels,
                      std::array<bool, 5>& enabled, std::array<bool, 5>& checked, QWidget* parent);
    void accept() override;
    QCheckBox& Box(int check) { return *m_boxes[static_cast<std::size_t>(check)]; }

private:
    std::array<bool, 5>& m_checked;
    std::array<QCheckBox*, 5> m_boxes{};
};

class CQtPartCompareDialogs final : public IPartCompareDialogs {
public:
    explicit CQtPartCompareDialogs(QWidget* parent) : m_parent(parent) {}
    bool ShowBomCompare(CBomCompareModel& model) override;
    bool ShowCentroidCompare(CCentroidCompareModel& model) override;

private:
    QWidget* m_parent;
};
