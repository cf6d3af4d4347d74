// "Choose Step": the thin window over the step chooser's model (io/import/cad/StepChooser.h), and
// the program window's side of the chooser that shows it.
#pragma once

#include <QDialog>

#include "io/import/cad/StepChooser.h"

class QListWidget;
class QPushButton;

class CChooseStepWindow final : public QDialog {
public:
    CChooseStepWindow(CChooseStep& model, QWidget* parent);
    QListWidget& List() { return *m_list; }
    QPushButton& Ok() { return *m_ok; }
    QPushButton& Cancel() { return *m_cancel; }

    // OK: the model takes the list's selection; the window closes when the model accepts.
    void OnOK();
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CChooseStep& m_model;
    QListWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

class CQtStepChoiceWindow final : public IStepChoiceWindow {
public:
    explicit CQtStepChoiceWindow(QWidget* parent) : m_parent(parent) {}
    bool ShowChooseStep(CChooseStep& model) override;

private:
    QWidget* m_parent;
};
