// "HPGL Import": the thin window over the pen dialog's model (io/hpgl/ImportHpglDialog.h).
#pragma once

#include <array>

#include <QDialog>

class CImportHPGLDlg;
class QCheckBox;
class QLineEdit;
class QRadioButton;

class CImportHpglWindow final : public QDialog {
public:
    CImportHpglWindow(CImportHPGLDlg& model, QWidget* parent);

    QLineEdit& PenSize(int pen) { return *m_pens[static_cast<std::size_t>(pen)]; }
    QRadioButton& SmallPlot() { return *m_small; }
    QRadioButton& LargePlot() { return *m_large; }
    QCheckBox& Rotate() { return *m_rotate; }
    QCheckBox& Scaling() { return *m_scaling; }
    // OK as its button does: the window closes only when the model accepts.
    void Accept();

private:
    void PenLeft(int pen);

    CImportHPGLDlg& m_model;
    std::array<QLineEdit*, 8> m_pens{};
    QRadioButton* m_small = nullptr;
    QRadioButton* m_large = nullptr;
    QCheckBox* m_rotate = nullptr;
    QCheckBox* m_scaling = nullptr;
};
