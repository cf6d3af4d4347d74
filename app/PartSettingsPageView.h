// The Configuration sheet's "Parts" page, thin over its model: a list of the part elements with a
// check each, its colour source and its user colours, and the four switches for unpopulated parts
// and pins.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QTableWidget;
class CPartSettingsPageModel;

class CPartSettingsPageView final : public QWidget {
public:
    CPartSettingsPageView(CPartSettingsPageModel& model, QWidget* parent = nullptr);
    QTableWidget& List() { return *m_list; }
    // The "Color From" drop-down of a row.
    QComboBox& SourceBox(int row);
    QCheckBox& ShowNoPopulate() { return *m_showNoPopulate; }
    QCheckBox& SolidFill() { return *m_solidFill; }
    QCheckBox& PinsAsOutline() { return *m_pinsOutline; }
    QCheckBox& UnassociatedPins() { return *m_unassociated; }
    // A click on a row's colour cell at a horizontal position from 0 to 1 across it: opens the
    // colour pop-up when the row takes its colour from the user.
    void ColourCellClicked(int row, double across);
    // The check boxes into the model (the list edits it at once).
    void Store();

private:
    void Refresh();

    CPartSettingsPageModel& m_model;
    QTableWidget* m_list = nullptr;
    QCheckBox* m_showNoPopulate = nullptr;
    QCheckBox* m_solidFill = nullptr;
    QCheckBox* m_pinsOutline = nullptr;
    QCheckBox* m_unassociated = nullptr;
    bool m_filling = false;
};
