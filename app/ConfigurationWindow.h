// The "Configuration" property sheet with its "Units and Precision" page, and the "Grid" dialog,
// each a thin view over its model.
#pragma once

#include <QDialog>
#include <QWidget>

class CConfigurationSheet;
class CGridModel;
class CUnitsPageModel;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QTabWidget;

class CUnitsPage final : public QWidget {
public:
    CUnitsPage(CUnitsPageModel& model, QWidget* parent);
    QButtonGroup& Units() { return *m_units; }
    QListWidget& Precisions() { return *m_list; }
    QCheckBox& NoTrailZeros() { return *m_noTrailZeros; }
    // The check box into the model (the list and the radio buttons write at once).
    void Store();

private:
    void Fill();
    void Choose(int row);

    CUnitsPageModel& m_model;
    QButtonGroup* m_units = nullptr;
    QListWidget* m_list = nullptr;
    QCheckBox* m_noTrailZeros = nullptr;
    bool m_filling = false;
};

class CConfigurationWindow final : public QDialog {
public:
    CConfigurationWindow(CConfigurationSheet& sheet, QWidget* parent);
    QTabWidget& Tabs() { return *m_tabs; }
    CUnitsPage& UnitsPage() { return *m_unitsPage; }

private:
    void Ok();
    void Help();

    CConfigurationSheet& m_sheet;
    QTabWidget* m_tabs = nullptr;
    CUnitsPage* m_unitsPage = nullptr;
};

class CGridWindow final : public QDialog {
public:
    CGridWindow(CGridModel& model, bool metric, QWidget* parent);
    QCheckBox& Display() { return *m_display; }
    QCheckBox& Snap() { return *m_snap; }
    // Button 0 "User", 1-5 the presets.
    QButtonGroup& Presets() { return *m_presets; }
    QLineEdit& SizeX() { return *m_x; }
    QLineEdit& SizeY() { return *m_y; }

private:
    void Leave(QLineEdit* field);
    void Ok();

    CGridModel& m_model;
    bool m_metric;
    QCheckBox* m_display = nullptr;
    QCheckBox* m_snap = nullptr;
    QButtonGroup* m_presets = nullptr;
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
};
