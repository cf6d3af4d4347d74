// The Configuration sheet's "NC (Drill/Mill)" page over its model.
#pragma once

#include <QWidget>

// Puts one settings model behind a page of Qt controls. The accessors hand out chosen controls by
// reference, Store carries the control values into the model, and colours are picked per table row
// or through the up path button. The remaining private methods are helpers working on the same
// controls and model.
class CNcSettingsPageModel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class CNcSettingsPageView final : public QWidget {
public:
    CNcSettingsPageView(CNcSettingsPageModel& model, QWidget* parent);

    // These accessors dereference pointers that start as null, so each control must exist before
    // its accessor is called.
    QComboBox& Dialect() { return *m_dialect; }
    QCheckBox& CrossHair() { return *m_crossHair; }
    QLineEdit& PixelSize() { return *m_pixelSize; }
    QCheckBox& PlungeRetract() { return *m_plungeRetract; }
    QRadioButton& Size1X() { return *m_size1X; }
    QRadioButton& Size15X() { return *m_size15X; }
    QTableWidget& Colors() { return *m_colors; }
    QPushButton& UpPathColor() { return *m_upPathColor; }
    // The controls into the model (the colours write at once).
    void Store();

private:
    void Enable();
    void PaintSwatches();
    void PickRowColor(int row);

    // Held by reference, so the model must outlive the page.
    CNcSettingsPageModel& m_model;
    QComboBox* m_dialect = nullptr;
    QCheckBox* m_upPath = nullptr;
    QPushButton* m_upPathColor = nullptr;
    QCheckBox* m_orderNumbers = nullptr;
    // Qt makes radio buttons exclusive among siblings of one parent, so each tool/layer or size
    // pair needs its own parent or button group.
    QRadioButton* m_drillTool = nullptr;
    QRadioButton* m_drillLayer = nullptr;
    QCheckBox* m_crossHair = nullptr;
    QLineEdit* m_pixelSize = nullptr;
    QCheckBox* m_plungeRetract = nullptr;
    QRadioButton* m_size1X = nullptr;
    QRadioButton* m_size15X = nullptr;
    QCheckBox* m_direction = nullptr;
    QCheckBox* m_compensation = nullptr;
    QCheckBox* m_tabs = nullptr;
    QRadioButton* m_millTool = nullptr;
    QRadioButton* m_millLayer = nullptr;
    QTableWidget* m_colors = nullptr;
};
