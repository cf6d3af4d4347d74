// The "Board Size" dialog over its model: the smallest and largest board expected.
#pragma once

#include <QDialog>

class CBoardSizeModel;
class QLineEdit;

class CBoardSizeWindow final : public QDialog {
public:
    CBoardSizeWindow(CBoardSizeModel& model, QWidget* parent);
    QLineEdit& Minimum() { return *m_minimum; }
    QLineEdit& Maximum() { return *m_maximum; }

private:
    void Show();

    CBoardSizeModel& m_model;
    QLineEdit* m_minimum = nullptr;
    QLineEdit* m_maximum = nullptr;
};
