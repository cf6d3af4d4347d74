// The "Define Barcode" window over its model: the preview of the symbol on top, its message line,
// the data, the symbology, the size group, Inverted and the annotation.
#pragma once

#include <QDialog>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class CGraphic;

namespace barcode {
class CBarCodeDialog;
}

// Draws a symbol's primitives fitted into the widget, 1 mm of margin about them, green on the
// view's black.
class CBarcodePreview final : public QWidget {
public:
    explicit CBarcodePreview(const CGraphic& graphic, QWidget* parent);
    QSize sizeHint() const override { return {456, 312}; }

protected:
    void paintEvent(class QPaintEvent* event) override;

private:
    const CGraphic& m_graphic;
};

class CBarcodeWindow final : public QDialog {
public:
    CBarcodeWindow(barcode::CBarCodeDialog& model, QWidget* parent);
    QComboBox& TypeBox() { return *m_type; }
    QLineEdit& UpperDataField() { return *m_upper; }
    QLineEdit& MixedDataField() { return *m_mixed; }
    QLineEdit& HeightField() { return *m_height; }
    QLineEdit& WidthField() { return *m_width; }
    QLineEdit& BarWidthField() { return *m_bar; }
    QLineEdit& RoundSizeField() { return *m_roundSize; }
    QRadioButton& DimensionsButton() { return *m_dimensions; }
    QRadioButton& SingleBarButton() { return *m_singleBar; }
    QCheckBox& RoundBox() { return *m_round; }
    QCheckBox& InvertedBox() { return *m_inverted; }
    QLabel& MessageLine() { return *m_message; }
    CBarcodePreview& Preview() { return *m_preview; }
    void accept() override;
    void reject() override;

private:
    // The window shows what the model holds.
    void Sync();
    // The edits into the model's fields.
    void ReadFields();
    barcode::CBarCodeDialog& m_model;
    CBarcodePreview* m_preview = nullptr;
    QLabel* m_message = nullptr;
    QLineEdit* m_upper = nullptr;
    QLineEdit* m_mixed = nullptr;
    QComboBox* m_type = nullptr;
    QRadioButton* m_dimensions = nullptr;
    QRadioButton* m_singleBar = nullptr;
    QLabel* m_heightLabel = nullptr;
    QLineEdit* m_height = nullptr;
    QLabel* m_widthLabel = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_bar = nullptr;
    QCheckBox* m_round = nullptr;
    QLabel* m_roundLabel = nullptr;
    QLineEdit* m_roundSize = nullptr;
    QCheckBox* m_inverted = nullptr;
    QLabel* m_annotationLabel = nullptr;
    QRadioButton* m_annotation[3] = {};
    bool m_syncing = false;
};
