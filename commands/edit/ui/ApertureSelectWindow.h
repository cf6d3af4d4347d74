// "Select Apertures" / "Select NC Tools" on the screen: the model's rows with check boxes, a click
// on a row flips its tick, a header click sorts, the button selects or clears all, OK writes the
// flags.
#pragma once

#include <optional>
#include <string>

#include "commands/edit/ui/TickListWindow.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class CApSelectModel;
class CLayerTable;

class CApSelectWindow : public CTickListDialog {
public:
    explicit CApSelectWindow(CApSelectModel& model, QWidget* parent = nullptr);
    // A click on a row as the mouse gives it.
    void Click(QTreeWidgetItem* item);
    void accept() override;

private:
    void Show();

    CApSelectModel& m_model;
};

// The picker of the select filter's D-code or tool text over the design: the text to show, or
// nothing when cancelled.
std::optional<std::string> PickFilterCodesInWindow(bool tools, const std::string& text, CLayerTable* design,
                                                   QWidget* parent);
