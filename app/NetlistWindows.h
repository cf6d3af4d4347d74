// The windows of the netlist dialogs: thin views over the models in netlist/, which hold what
// the fields mean and what OK applies.
#pragma once

#include <QDialog>

#include "netlist/extract/NetlistDialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;
class CNetTypesModel;
class CAotExportModel;

class CNetlistGenerationWindow final : public QDialog {
public:
    CNetlistGenerationWindow(CNetlistGenerationModel& model, QWidget* parent);
    QCheckBox& SinglePointNets() { return *m_single; }
    QCheckBox& IgnoreSelectGroup() { return *m_select; }
    QCheckBox& PreserveNames() { return *m_names; }
    QCheckBox& PreserveTypes() { return *m_types; }
    QLineEdit& DrillLayer() { return *m_drill; }
    QLabel& Technology() { return *m_technology; }
    // Takes the fields into the model and applies them (what OK does).
    void Apply();

private:
    CNetlistGenerationModel& m_model;
    QLabel* m_technology;
    QCheckBox* m_single;
    QCheckBox* m_select;
    QCheckBox* m_names;
    QCheckBox* m_types;
    QLineEdit* m_drill;
};

class CNetlistSaveWindow final : public QDialog {
public:
    CNetlistSaveWindow(CNetlistSaveModel& model, QWidget* parent);
    QLineEdit& FileName() { return *m_file; }
    QLineEdit& Format() { return *m_format; }
    QCheckBox& Metric() { return *m_metric; }
    QCheckBox& Renumber() { return *m_renumber; }
    QRadioButton& UserData() { return *m_userData; }
    // Takes the fields; true when the model accepted them (the window may close).
    bool Apply();

private:
    CNetlistSaveModel& m_model;
    QLineEdit* m_file;
    QLineEdit* m_format;
    QCheckBox* m_metric;
    QCheckBox* m_renumber;
    QRadioButton* m_netNumber;
    QRadioButton* m_userData;
};

class CNetTypesWindow final : public QDialog {
public:
    CNetTypesWindow(CNetTypesModel& model, QWidget* parent);
    QTableWidget& List() { return *m_list; }
    // The rows as the model has them now.
    void Fill();

private:
    CNetTypesModel& m_model;
    QTableWidget* m_list;
};

class CAotExportWindow final : public QDialog {
public:
    CAotExportWindow(CAotExportModel& model, QWidget* parent);
    QTableWidget& Layers() { return *m_layers; }
    QTableWidget& Drills() { return *m_drills; }
    QLineEdit& Folder() { return *m_folder; }
    // Takes the fields; true when the model's checks passed.
    bool Apply();

private:
    CAotExportModel& m_model;
    QLineEdit* m_folder;
    QTableWidget* m_layers;
    QTableWidget* m_drills;
    QRadioButton* m_basic;
    QLineEdit* m_camera;
    QCheckBox* m_checkSum;
};

class CQtNetlistDialogs final : public INetlistDialogs {
public:
    explicit CQtNetlistDialogs(QWidget* parent) : m_parent(parent) {}
    bool ShowGeneration(CNetlistGenerationModel& model) override;
    bool ShowSave(CNetlistSaveModel& model) override;
    bool ShowNetTypes(CNetTypesModel& model) override;
    bool ShowAotExport(CAotExportModel& model) override;
    void RefreshDataTree() override {}

private:
    QWidget* m_parent;
};
