// "New Stencil Shape" on the screen over its model: the shape's name, kind, size modifiers,
// options, window pane and area check, with the preview of the shape on its sample pads.
#pragma once

#include <QDialog>

#include <memory>

class CNewStencilShapeDialog;
class CStencilShapePreview;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CNewStencilShapeWindow final : public QDialog {
public:
    CNewStencilShapeWindow(CNewStencilShapeDialog& model, QWidget* parent);
    QLineEdit* Name() const { return m_name; }
    QComboBox* Kind() const { return m_kind; }
    QLineEdit* Size(int control) const { return m_size[control]; }
    QRadioButton* SizePercent(int control) const { return m_percent[control]; }
    QRadioButton* SizeAmount(int control) const { return m_amount[control]; }
    QLabel* SizeLabel(int control) const { return m_sizeLabel[control]; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* OverlayButton() const { return m_overlayButton; }
    // The preview (null without an open design) and its picture as painted now.
    CStencilShapePreview* Preview() const { return m_preview.get(); }
    QWidget* PreviewWidget() const { return m_previewWidget; }
    bool Overlay() const { return m_overlay; }
    void done(int result) override;
    ~CNewStencilShapeWindow() override;

private:
    // The controls' texts and check boxes into the model (the method radios are the handlers').
    void Take();
    void Show();
    void Changed();

    CNewStencilShapeDialog& m_model;
    bool m_showing = false;
    QLineEdit* m_name = nullptr;
    QComboBox* m_kind = nullptr;
    QLabel* m_sizeLabel[5] = {};
    QLineEdit* m_size[5] = {};
    QRadioButton* m_amount[5] = {};
    QRadioButton* m_percent[5] = {};
    QCheckBox* m_innerRadius = nullptr;
    QCheckBox* m_reverse = nullptr;
    QCheckBox* m_justify = nullptr;
    QRadioButton* m_inner = nullptr;
    QRadioButton* m_outer = nullptr;
    QCheckBox* m_pane = nullptr;
    QLineEdit* m_gap = nullptr;
    QRadioButton* m_gapAmount = nullptr;
    QRadioButton* m_gapPercent = nullptr;
    QLineEdit* m_hGaps = nullptr;
    QLineEdit* m_vGaps = nullptr;
    QCheckBox* m_area = nullptr;
    QRadioButton* m_areaAmount = nullptr;
    QRadioButton* m_areaPercent = nullptr;
    QLineEdit* m_areaMin = nullptr;
    QLineEdit* m_areaMax = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_overlayButton = nullptr;
    QWidget* m_previewWidget = nullptr;
    std::unique_ptr<CStencilShapePreview> m_preview;
    bool m_overlay = false;
};

// The runner the composition root installs: the window over the active window; true on OK.
bool RunNewStencilShapeWindow(CNewStencilShapeDialog& model);
