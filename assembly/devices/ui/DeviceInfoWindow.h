// The device dialogs' windows, thin over their models (assembly/devices/DeviceInfoDlg.h and
// DeviceDialogs.h): "Device Information", "Select Device" and "Device Replacement", and the
// program window's side that shows them.
#pragma once

#include <QDialog>
#include <QPushButton>

#include "assembly/devices/DeviceDialogs.h"
#include "assembly/devices/DeviceInfoDlg.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

// The colour button: a sunken frame around the colour.
class CDeviceColourButton final : public QPushButton {
public:
    explicit CDeviceColourButton(QWidget* parent);
    void SetColourIndex(int index);
    int ColourIndex() const { return m_index; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_index = 0;
};

class CDeviceInfoWindow final : public QDialog {
public:
    CDeviceInfoWindow(CDeviceInfoDlg& model, QWidget* parent);
    QLineEdit& Name() { return *m_name; }
    QLineEdit& PartNumber() { return *m_number; }
    QLineEdit& Value() { return *m_value; }
    QLineEdit& Tolerance() { return *m_tolerance; }
    QLineEdit& Description() { return *m_description; }
    QLineEdit& Prefix() { return *m_prefix; }
    CDeviceColourButton& Colour() { return *m_colour; }
    QCheckBox& ShiftOnly() { return *m_shiftOnly; }
    QPushButton& Ok() { return *m_ok; }
    // OK: the fields into the model; a refusal keeps the window open.
    void OnOK();

private:
    CDeviceInfoDlg& m_model;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_value = nullptr;
    QLineEdit* m_tolerance = nullptr;
    QLineEdit* m_description = nullptr;
    QLineEdit* m_prefix = nullptr;
    CDeviceColourButton* m_colour = nullptr;
    QCheckBox* m_shiftOnly = nullptr;
    QPushButton* m_ok = nullptr;
};

class CSelectDeviceWindow final : public QDialog {
public:
    CSelectDeviceWindow(CDeviceSelectDlg& model, QWidget* parent);
    QComboBox& Devices() { return *m_devices; }
    QCheckBox& ShiftOnly() { return *m_shiftOnly; }
    QPushButton& New() { return *m_new; }
    void OnOK();

private:
    void Fill();

    CDeviceSelectDlg& m_model;
    QComboBox* m_devices = nullptr;
    QCheckBox* m_shiftOnly = nullptr;
    QPushButton* m_new = nullptr;
};

class CDeviceReplacementWindow final : public QDialog {
public:
    CDeviceReplacementWindow(CDeviceReplacementDlg& model, QWidget* parent);
    QLineEdit& Current() { return *m_current; }
    QComboBox& Devices() { return *m_devices; }
    QCheckBox& ShiftOnly() { return *m_shiftOnly; }
    void OnOK();

private:
    CDeviceReplacementDlg& m_model;
    QLineEdit* m_current = nullptr;
    QComboBox* m_devices = nullptr;
    QCheckBox* m_shiftOnly = nullptr;
};

// The program window's side of the three dialogs. "Device Information" and "Select Device" open
// where they were last closed; the first time 10 pixels right of and 20 below the parent's corner.
class CQtDeviceWindows final : public IDeviceInfoWindow, public IDeviceChoiceWindows {
public:
    explicit CQtDeviceWindows(QWidget* parent) : m_parent(parent) {}
    bool ShowDeviceInfo(CDeviceInfoDlg& dialog) override;
    bool ShowSelectDevice(CDeviceSelectDlg& dialog) override;
    bool ShowDeviceReplacement(CDeviceReplacementDlg& dialog) override;

private:
    QWidget* m_parent;
};
