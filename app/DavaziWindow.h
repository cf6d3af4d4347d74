// The "Davazi" window over its model: the report path, the layers, the D-codes, window mode,
// the two spacings and the head's sizes and offset relative to the host pad.
#pragma once

#include <QDialog>

class CDavaziDialog;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CDavaziWindow final : public QDialog {
public:
    CDavaziWindow(CDavaziDialog& model, QWidget* parent);
    QLineEdit& ReportField() { return *m_report; }
    QLineEdit& FromLayerField() { return *m_from; }
    QLineEdit& ToLayerField() { return *m_to; }
    QLineEdit& DcodeField() { return *m_dcodes; }
    QCheckBox& WindowBox() { return *m_window; }
    QLineEdit& PadToPadField() { return *m_padToPad; }
    QLineEdit& PadToTraceField() { return *m_padToTrace; }
    QLineEdit& MinPercentField() { return *m_minPercent; }
    QLineEdit& MaxPercentField() { return *m_maxPercent; }
    QLineEdit& OffsetField() { return *m_offset; }
    // The "..." buttons: the report file's browse, the layer choice, the aperture choice.
    QPushButton& BrowseButton() { return *m_browse; }
    QPushButton& LayerPickButton() { return *m_layerPick; }
    QPushButton& DcodePickButton() { return *m_dcodePick; }
    QPushButton& ToLayerPickButton() { return *m_toPick; }
    // The fields into the model; a field the model refuses keeps the window open.
    void accept() override;

private:
    CDavaziDialog& m_model;
    QLineEdit* m_report = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QLineEdit* m_dcodes = nullptr;
    QCheckBox* m_window = nullptr;
    QLineEdit* m_padToPad = nullptr;
    QLineEdit* m_padToTrace = nullptr;
    QLineEdit* m_minPercent = nullptr;
    QLineEdit* m_maxPercent = nullptr;
    QLineEdit* m_offset = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_layerPick = nullptr;
    QPushButton* m_dcodePick = nullptr;
    QPushButton* m_toPick = nullptr;
};
