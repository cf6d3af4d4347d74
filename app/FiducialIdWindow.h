// "Fiducial Identification": the thin window over its model: the type's two radio buttons, the
// label that follows them, the side's reference designators or the board fiducial's name; OK
// refused with the model's warning until it passes. It reopens where it was last closed.
#pragma once

#include <QDialog>

#include "shell/FiducialIdentifyCommand.h"

class CFiducialIdModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CFiducialIdWindow final : public QDialog {
public:
    CFiducialIdWindow(CFiducialIdModel& model, QWidget* parent);

    QRadioButton& Board() { return *m_board; }
    QRadioButton& Part() { return *m_part; }
    QLabel& Label() { return *m_label; }
    QComboBox& RefDes() { return *m_refDes; }
    QLineEdit& Name() { return *m_name; }
    QPushButton& Ok() { return *m_ok; }

    void OnOK();
    void done(int result) override;

private:
    void ShowType();

    CFiducialIdModel& m_model;
    QRadioButton* m_board = nullptr;
    QRadioButton* m_part = nullptr;
    QLabel* m_label = nullptr;
    QComboBox* m_refDes = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_ok = nullptr;
};

// The command's dialog port: the window modal over the parent until OK passes or Cancel.
class CQtFiducialIdView final : public IFiducialIdView {
public:
    explicit CQtFiducialIdView(QWidget* parent) : m_parent(parent) {}
    bool Show(CFiducialIdModel& dialog) override;

private:
    QWidget* m_parent;
};
