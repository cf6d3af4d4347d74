// The modal select filter dialog on the screen: three lists (modes as a radio choice, item types
// and layers with ticks, their headers ticking or unticking every row), the D-code and tool texts,
// OK and Cancel. It shows a CSelectFilterDialogModel and hands every click to it; OK is enabled
// once something changed. CQtSelectFilterViews runs it for the commands.
#pragma once

#include <QDialog>

#include "commands/edit/SelectFilter.h"
#include "commands/edit/ui/SelectFilterBar.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

class CSelectFilterDialog : public QDialog {
public:
    explicit CSelectFilterDialog(CSelectFilterDialogModel& model, QWidget* parent = nullptr);

    QTreeWidget* ModeList() const { return m_modes; }
    QTreeWidget* TypeList() const { return m_types; }
    QTreeWidget* LayerList() const { return m_layers; }
    QLineEdit* DcodeEdit() const { return m_dcode; }
    QLineEdit* ToolEdit() const { return m_tool; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    // The aperture picker buttons beside the D-code and tool texts, and the picker they open
    // (the aperture window over the current design unless another is given).
    QPushButton* DcodePickButton() const { return m_dcodePick; }
    QPushButton* ToolPickButton() const { return m_toolPick; }
    void SetPicker(CSelectFilterBarView::Picker picker) { m_picker = std::move(picker); }

private:
    void Show();

    CSelectFilterDialogModel& m_model;
    QTreeWidget* m_modes = nullptr;
    QTreeWidget* m_types = nullptr;
    QTreeWidget* m_layers = nullptr;
    QLineEdit* m_dcode = nullptr;
    QLineEdit* m_tool = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_dcodePick = nullptr;
    QPushButton* m_toolPick = nullptr;
    CSelectFilterBarView::Picker m_picker;
    bool m_showing = false;
};

class CSelectFilterBarView;
class QDockWidget;

// The window's side of the select filter: the dialog, placed where it was last closed with OK
// when that point lies on a screen, and the docking bar once the frame attached it.
class CQtSelectFilterViews final : public ISelectFilterViews {
public:
    explicit CQtSelectFilterViews(QWidget* parent = nullptr) : m_parent(parent) {}
    void AttachBar(QDockWidget* dock, CSelectFilterBarView* view);
    bool RunDialog(CSelectFilterDialogModel& dialog) override;
    void ShowBar(bool show) override;
    void RefreshBar() override;
    void EnableBar(bool enable) override;
    bool BarVisible() const override;

private:
    QWidget* m_parent;
    QDockWidget* m_dock = nullptr;
    CSelectFilterBarView* m_bar = nullptr;
};
