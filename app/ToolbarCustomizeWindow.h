// The Customize Toolbar window: a "Toolbars" page (a checked row per bar, Reset) and a "Commands"
// page (the button groups and their buttons; the chosen bar's buttons with Add, Separator, Remove,
// Up and Down). It edits the model as the user works; the caller applies it on OK only.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "appsvc/ToolbarCustomize.h"

class QComboBox;
class QListWidget;
class QTabWidget;

class CToolbarCustomizeWindow final : public QDialog {
public:
    using LabelOf = std::function<std::string(int id)>;
    CToolbarCustomizeWindow(CToolbarCustomize& model, LabelOf label, QWidget* parent = nullptr);

    QTabWidget& Pages() { return *m_pages; }
    QListWidget& BarList() { return *m_barList; }
    QListWidget& GroupList() { return *m_groups; }
    QListWidget& GroupButtons() { return *m_groupButtons; }
    QComboBox& BarChoice() { return *m_barChoice; }
    QListWidget& BarButtons() { return *m_barButtons; }

    // The page's buttons.
    void ResetChosenBar();
    void AddChosenButton();
    void AddSeparator();
    void RemoveChosenButton();
    void MoveChosenButton(int step);

private:
    void FillGroupButtons();
    void FillBarButtons(int select);
    int ChosenBar() const;

    CToolbarCustomize& m_model;
    LabelOf m_label;
    QTabWidget* m_pages = nullptr;
    QListWidget* m_barList = nullptr;
    QListWidget* m_groups = nullptr;
    QListWidget* m_groupButtons = nullptr;
    QComboBox* m_barChoice = nullptr;
    QListWidget* m_barButtons = nullptr;
};
