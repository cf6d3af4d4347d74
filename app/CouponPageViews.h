// The Qt faces of the CITC, D and propagated D coupon pages: fields and boxes that hand what is
// typed to the page's model and show what it kept, and the page's lists as tables.
#pragma once

#include <QWidget>
#include <vector>

class CCitcCouponPage;
class CCouponList;
class CDCouponPage;
class CPDCouponPage;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

// One page list as a table: column 0 carries the check box; a click goes to the list model.
class CCouponListTable : public QWidget {
public:
    CCouponListTable(CCouponList& list, QWidget* parent = nullptr);
    // The rows and cells again from the list model.
    void Reload();
    QTableWidget* Table() const { return m_table; }
    // The open in-place choice or edit over its cell (null when none is open).
    QComboBox* Choice() const { return m_choice; }
    QLineEdit* Editor() const { return m_edit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowEditState();

    CCouponList& m_list;
    QTableWidget* m_table;
    QComboBox* m_choice = nullptr;
    QLineEdit* m_edit = nullptr;
    bool m_loading = false;
};

class CCitcPageView final : public QWidget {
public:
    CCitcPageView(CCitcCouponPage& page, QWidget* parent = nullptr);
    QLineEdit* Field(int field) const { return m_fields[static_cast<size_t>(field)]; }
    QCheckBox* ClipToBorder() const { return m_clip; }
    QLabel* PlaneLabel() const { return m_planeLabel; }
    CCouponListTable* List() const { return m_list; }

private:
    void Show();
    CCitcCouponPage& m_page;
    std::vector<QLineEdit*> m_fields;
    std::vector<QComboBox*> m_drills;
    QCheckBox* m_clip = nullptr;
    QCheckBox* m_square = nullptr;
    QLabel* m_planeLabel = nullptr;
    CCouponListTable* m_list = nullptr;
};

class CDPageView final : public QWidget {
public:
    CDPageView(CDCouponPage& page, QWidget* parent = nullptr);
    QComboBox* DrillLayer() const { return m_drill; }
    // Large 0, Small 1.
    QComboBox* ToolBox(int which) const { return m_tool[which]; }
    QLineEdit* LandEdit(int which) const { return m_land[which]; }
    CCouponListTable* List() const { return m_list; }

private:
    void FillPairs();
    CDCouponPage& m_page;
    QComboBox* m_drill = nullptr;
    QComboBox* m_tool[2] = {nullptr, nullptr};
    QLineEdit* m_land[2] = {nullptr, nullptr};
    CCouponListTable* m_list = nullptr;
    bool m_filling = false;
};

class CPDPageView final : public QWidget {
public:
    CPDPageView(CPDCouponPage& page, QWidget* parent = nullptr);
    CCouponListTable* Layers() const { return m_layers; }
    CCouponListTable* NetList(int net) const { return m_nets[net == 1 ? 0 : 1]; }
    QLabel* ThruHole() const { return m_thru; }

private:
    CPDCouponPage& m_page;
    CCouponListTable* m_layers = nullptr;
    CCouponListTable* m_nets[2] = {nullptr, nullptr};
    QLabel* m_thru = nullptr;
};

class CCouponPage;
// The views of the three page types, for the window's page view table; null for another page.
QWidget* MakeCitcPageView(CCouponPage& page, QWidget* parent);
QWidget* MakeDPageView(CCouponPage& page, QWidget* parent);
QWidget* MakePDPageView(CCouponPage& page, QWidget* parent);
