// The "Add New Layer" window over its model: the name, the type list with the layer-type icons
// and the tool-table list, which answers only for NC layers.
#pragma once

#include <QDialog>

class CAddLayerDialog;
class QComboBox;
class QLineEdit;

class CAddLayerWindow final : public QDialog {
public:
    CAddLayerWindow(CAddLayerDialog& model, QWidget* parent);
    QLineEdit& NameField() { return *m_name; }
    QComboBox& TypeList() { return *m_types; }
    QComboBox& ToolTableList() { return *m_tables; }
    void accept() override;

private:
    CAddLayerDialog& m_model;
    QLineEdit* m_name = nullptr;
    QComboBox* m_types = nullptr;
    QComboBox* m_tables = nullptr;
};
