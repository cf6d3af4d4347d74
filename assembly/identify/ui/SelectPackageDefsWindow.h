// "Select Packages": the thin window over the package selection model, a list with a check box
// per definition line, "Select All" / "Un-Select All", OK and Cancel.
#pragma once

#include <QDialog>

#include "assembly/identify/PartIdDialog.h"

class QPushButton;
class QTreeWidget;

class CSelectPackageDefsWindow final : public QDialog {
public:
    CSelectPackageDefsWindow(CSelectPackageDefsModel& model, QWidget* parent);

    QTreeWidget& List() { return *m_list; }
    QPushButton& SelectAll() { return *m_selectAll; }
    QPushButton& Ok() { return *m_ok; }

    // OK: the check marks into the model; a refusal is shown and the window stays.
    void OnOK();

private:
    void Fill();
    void ReadChecks();

    CSelectPackageDefsModel& m_model;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_filling = false;
};
