// "Part Identification (SilkScreen Layer)": the thin window over its model (tolerance, thru-hole
// drill layer with its drop list, the two sides, the further-instances switch); OK refused with the
// model's reason until it passes.
#pragma once

#include <QDialog>

class CPartIdUseSilkScreenDlg;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class CSilkscreenIdWindow final : public QDialog {
public:
    CSilkscreenIdWindow(CPartIdUseSilkScreenDlg& model, QWidget* parent);

    QLineEdit& Tolerance() { return *m_tolerance; }
    QLineEdit& DrillLayer() { return *m_drill; }
    QToolButton& DrillButton() { return *m_drillPick; }
    QCheckBox& Top() { return *m_top; }
    QCheckBox& Bottom() { return *m_bottom; }
    QCheckBox& FindAdditional() { return *m_additional; }
    QPushButton& Ok() { return *m_ok; }

    // A row of the drop list (a 0-based NC layer, -1 for "None") as if chosen.
    void ChooseDrillLayer(int layer);
    void OnOK();

private:
    void Read();
    void Show();

    CPartIdUseSilkScreenDlg& m_model;
    QLineEdit* m_tolerance = nullptr;
    QLineEdit* m_drill = nullptr;
    QToolButton* m_drillPick = nullptr;
    QCheckBox* m_top = nullptr;
    QCheckBox* m_bottom = nullptr;
    QCheckBox* m_additional = nullptr;
    QPushButton* m_ok = nullptr;
};
