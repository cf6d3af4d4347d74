// The Qt faces of the CITC, D and propagated D coupon pages: fields and boxes that hand what is
// typed to the page's model and show what it kept, the page's lists in the one list view, and
// the small dialogs the pages open.
#pragma once

#include <QDialog>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "app/CouponListView.h"

class CCitcCouponPage;
class CCouponGeneratePadsDlg;
class CDCouponPage;
class CPDCouponPage;
class CPDDeleteNetDataModel;
class CPDNetDataDlgModel;
class CPDSetInfoDlgModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class CCitcPageView final : public QWidget {
public:
    CCitcPageView(CCitcCouponPage& page, QWidget* parent = nullptr);
    QLineEdit* Field(int field) const { return m_fields[static_cast<size_t>(field)]; }
    QCheckBox* ClipToBorder() const { return m_clip; }
    QLabel* PlaneLabel() const { return m_planeLabel; }
    CCouponListView* List() const { return m_list; }

private:
    void Show();
    CCitcCouponPage& m_page;
    std::vector<QLineEdit*> m_fields;
    std::vector<QComboBox*> m_drills;
    QCheckBox* m_clip = nullptr;
    QCheckBox* m_square = nullptr;
    QLabel* m_planeLabel = nullptr;
    CCouponListView* m_list = nullptr;
};

class CDPageView final : public QWidget {
public:
    CDPageView(CDCouponPage& page, QWidget* parent = nullptr);
    QComboBox* DrillLayer() const { return m_drill; }
    // Large 0, Small 1.
    QComboBox* ToolBox(int which) const { return m_tool[which]; }
    QLineEdit* LandEdit(int which) const { return m_land[which]; }
    CCouponListView* List() const { return m_list; }

private:
    void FillPairs();
    CDCouponPage& m_page;
    QComboBox* m_drill = nullptr;
    QComboBox* m_tool[2] = {nullptr, nullptr};
    QLineEdit* m_land[2] = {nullptr, nullptr};
    CCouponListView* m_list = nullptr;
    bool m_filling = false;
};

class CPDPageView final : public QWidget {
public:
    CPDPageView(CPDCouponPage& page, QWidget* parent = nullptr);
    CCouponListView* Layers() const { return m_layers; }
    CCouponListView* NetList(int net) const { return m_nets[net == 1 ? 0 : 1]; }
    QLabel* ThruHole() const { return m_thru; }
    QLabel* Summary() const { return m_summary; }
    QPushButton* SetButton() const { return m_set; }

private:
    void ReloadLists();
    CPDCouponPage& m_page;
    CCouponListView* m_layers = nullptr;
    CCouponListView* m_nets[2] = {nullptr, nullptr};
    QLabel* m_thru = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_set = nullptr;
};

class CCouponTextSettingsDlg;
// "Text Settings": the four texts; OK with the values it started with ends as Cancel.
class CCouponTextSettingsWindow final : public QDialog {
public:
    CCouponTextSettingsWindow(CCouponTextSettingsDlg& model, QWidget* parent);
    // Line width, character width, character height, character spacing.
    QLineEdit* Field(int index) const { return m_fields[static_cast<size_t>(index)]; }
    void accept() override;

private:
    CCouponTextSettingsDlg& m_model;
    std::vector<QLineEdit*> m_fields;
};

// "Generate Pads Settings": its two boxes over the dialog's flags.
class CGeneratePadsWindow final : public QDialog {
public:
    CGeneratePadsWindow(CCouponGeneratePadsDlg& model, QWidget* parent);
    QCheckBox* SignalPads() const { return m_signal; }
    QCheckBox* PlanePads() const { return m_plane; }
    void accept() override;

private:
    CCouponGeneratePadsDlg& m_model;
    QCheckBox* m_signal = nullptr;
    QCheckBox* m_plane = nullptr;
};

// "Add Net Layer Set": the name, the start and end layer pick lists and the five numbers; a
// refused OK keeps the window open with its warning shown.
class CPDNetDataWindow final : public QDialog {
public:
    CPDNetDataWindow(CPDNetDataDlgModel& model, const std::vector<std::pair<int, std::string>>& layers,
                     QWidget* parent);
    QLineEdit* Field(int index) const { return m_fields[static_cast<size_t>(index)]; }
    QComboBox* Start() const { return m_start; }
    QComboBox* End() const { return m_end; }
    void accept() override;

private:
    void Show();
    CPDNetDataDlgModel& m_model;
    // name, tool, offset, angle, trace, land
    std::vector<QLineEdit*> m_fields;
    QComboBox* m_start = nullptr;
    QComboBox* m_end = nullptr;
    bool m_showing = false;
};

// "Delete Net Data": a ticked row per set; OK with nothing deleted ends as Cancel.
class CPDDeleteNetDataWindow final : public QDialog {
public:
    CPDDeleteNetDataWindow(CPDDeleteNetDataModel& model, QWidget* parent);
    QListWidget* Rows() const { return m_rows; }
    void accept() override;

private:
    CPDDeleteNetDataModel& m_model;
    QListWidget* m_rows = nullptr;
};

// "Propagated D Coupon Settings": the fourteen texts; a refused OK keeps the window open.
class CPDSettingsWindow final : public QDialog {
public:
    CPDSettingsWindow(CPDSetInfoDlgModel& model, QWidget* parent);
    // In the order clearance top/bottom, layer text top/bottom, X pitch, Y pitch, rows, columns
    // (each Net 1 then Net 2), smoothing, minimum feature.
    QLineEdit* Field(int index) const { return m_fields[static_cast<size_t>(index)]; }
    void accept() override;
    void reject() override;

private:
    void Take();
    void Show();
    CPDSetInfoDlgModel& m_model;
    std::vector<QLineEdit*> m_fields;
};

class CCouponPage;
// The views of the three page types, for the window's page view table; null for another page.
QWidget* MakeCitcPageView(CCouponPage& page, QWidget* parent);
QWidget* MakeDPageView(CCouponPage& page, QWidget* parent);
QWidget* MakePDPageView(CCouponPage& page, QWidget* parent);
