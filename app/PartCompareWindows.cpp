/*
 * Shows the check boxes of the BOM and centroid comparisons in one shared dialog class. The two
 * Show methods collect the labels of their model and pass its enabled and checked arrays by
 * reference. The boxes start from those arrays, and accept() writes the ticks back, so Cancel
 * leaves the model's choice as it was.
 */
#include "app/PartCompareWindows.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CPartChecksWindow::CPartChecksWindow(const char* title, const char* group, const std::array<const char*, 5>& labels,
                                     std::array<bool, 5>& enabled, std::array<bool, 5>& checked, QWidget* parent)
    : QDialog(parent), m_checked(checked)
{
    setWindowTitle(QString::fromUtf8(title));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QString::fromUtf8(group), this);
    auto* boxes = new QVBoxLayout(box);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        m_boxes[i] = new QCheckBox(QString::fromUtf8(labels[i]), box);
        m_boxes[i]->setEnabled(enabled[i]);
        // A check that is not offered appears unticked even if the model has it ticked.
        m_boxes[i]->setChecked(enabled[i] && checked[i]);
        boxes->addWidget(m_boxes[i]);
    }
    layout->addWidget(box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* run = new QPushButton(QStringLiteral("Run"), this);
    run->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(run);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(run, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Run stores the boxes in the caller's array through m_checked before closing. A disabled box is
// stored as false, so the comparison is not asked for a check that was not offered.
void CPartChecksWindow::accept()
{
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        m_checked[i] = m_boxes[i]->isEnabled() && m_boxes[i]->isChecked();
    QDialog::accept();
}

bool CQtPartCompareDialogs::ShowBomCompare(CBomCompareModel& model)
{
    // Starts with null pointers, which QString::fromUtf8 turns into empty text, so an entry the
    // loop does not reach is still valid.
    std::array<const char*, 5> labels{};
    for (int i = 0; i < CBomCompareModel::kChecks; ++i)
        labels[static_cast<std::size_t>(i)] = CBomCompareModel::Label(i);
    CPartChecksWindow window("BOM Comparison", "Checks", labels, model.enabled, model.checked, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtPartCompareDialogs::ShowCentroidCompare(CCentroidCompareModel& model)
{
    std::array<const char*, 5> labels{};
    for (int i = 0; i < CCentroidCompareModel::kChecks; ++i)
        labels[static_cast<std::size_t>(i)] = CCentroidCompareModel::Label(i);
    CPartChecksWindow window("Centroid Comparison", "Check the following values", labels, model.enabled,
                             model.checked, m_parent);
    return window.exec() == QDialog::Accepted;
}
