// "Part Information", thin over its model (assembly/identify/PartInfoDialog.h): the question, the
// device and rotation lists, the designator edit, the view buttons and the four answers; and the
// program window's side that shows it.
#pragma once

#include <QDialog>

#include "assembly/identify/PartInfoDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CPartInfoWindow final : public QDialog {
public:
    CPartInfoWindow(CPartInfoDlg& model, QWidget* parent);
    QLabel& Question() { return *m_question; }
    QComboBox& Devices() { return *m_devices; }
    QLineEdit& RefDes() { return *m_refDes; }
    QComboBox& Rotations() { return *m_rotations; }
    QCheckBox& Backside() { return *m_backside; }
    QPushButton& Yes() { return *m_yes; }
    QPushButton& No() { return *m_no; }
    QPushButton& Skip() { return *m_skip; }
    QPushButton& Cancel() { return *m_cancel; }
    // The designator edit left or confirmed with Enter.
    void RefDesLeft();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    void Answer(PartInfoAnswer answer);
    void Refresh();

    CPartInfoDlg& m_model;
    QLabel* m_question = nullptr;
    QComboBox* m_devices = nullptr;
    QLineEdit* m_refDes = nullptr;
    QComboBox* m_rotations = nullptr;
    QCheckBox* m_backside = nullptr;
    QPushButton* m_yes = nullptr;
    QPushButton* m_no = nullptr;
    QPushButton* m_skip = nullptr;
    QPushButton* m_cancel = nullptr;
    QWidget* m_buttonRow = nullptr;
    bool m_filling = false;
};

// Opens where it was last closed; the first time 10 pixels right of and 20 below the parent's
// top-left corner.
class CQtPartInfoWindow final : public IPartInfoWindow {
public:
    explicit CQtPartInfoWindow(QWidget* parent) : m_parent(parent) {}
    void ShowPartInfo(CPartInfoDlg& dialog) override;

private:
    QWidget* m_parent;
};
