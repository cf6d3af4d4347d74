// "Select Tool Table": the "Tool Table:" drop list over the dialog's rows, OK and Cancel.
#pragma once

#include <QDialog>

#include "layers/SelectToolTable.h"

class QComboBox;

class CSelectToolTableWindow final : public QDialog {
public:
    CSelectToolTableWindow(CSelectToolTableDialog& dialog, QWidget* parent);
    QComboBox* Tables() const { return m_tables; }

private:
    CSelectToolTableDialog& m_dialog;
    QComboBox* m_tables = nullptr;
};

class CQtSelectToolTableView final : public ISelectToolTableView {
public:
    explicit CQtSelectToolTableView(QWidget* parent) : m_parent(parent) {}
    bool Run(CSelectToolTableDialog& dialog) override;

private:
    QWidget* m_parent;
};
