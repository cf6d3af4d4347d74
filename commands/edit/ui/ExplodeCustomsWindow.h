// "Explode Custom D-Codes" on the screen: the "Layer:" and "D-Code:" fields of the select filter,
// each with its drop button that opens the layer or custom D-code choice.
#pragma once

#include <QDialog>

class CExplodeCustomsDlg;
class QLineEdit;
class QPushButton;

class CExplodeCustomsWindow final : public QDialog {
public:
    CExplodeCustomsWindow(CExplodeCustomsDlg& model, QWidget* parent);
    QLineEdit& LayerEdit() { return *m_layers; }
    QLineEdit& DCodeEdit() { return *m_dcodes; }
    QPushButton& LayerButton() { return *m_layerButton; }
    QPushButton& DCodeButton() { return *m_dcodeButton; }
    void accept() override;

private:
    void Take();
    void Show();

    CExplodeCustomsDlg& m_model;
    QLineEdit* m_layers = nullptr;
    QLineEdit* m_dcodes = nullptr;
    QPushButton* m_layerButton = nullptr;
    QPushButton* m_dcodeButton = nullptr;
};
