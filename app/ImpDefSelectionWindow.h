// "Impedance Definition Selection": the definitions an empty impedance slot can take, one row
// each with a check box; at most one is chosen.
#pragma once

#include <QDialog>

class CImpDefSelectionDlg;
class CZCouponPage;
class QTableWidget;

class CImpDefSelectionWindow final : public QDialog {
public:
    CImpDefSelectionWindow(CImpDefSelectionDlg& model, QWidget* parent);
    QTableWidget& Rows() { return *m_rows; }

private:
    void Show();

    CImpDefSelectionDlg& m_model;
    QTableWidget* m_rows = nullptr;
    bool m_filling = false;
};

// The impedance coupon page's dialogs shown as windows over `parent`: the definition selection.
void ConnectZCouponPageWindows(CZCouponPage& page, QWidget* parent);
