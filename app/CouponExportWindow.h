// "Export Coupon - Gerber & NC" of the Coupon Setup window: the coupons with their folder names
// (checked ones are written), the destination folder and the two formats' summaries.
#pragma once

#include <QDialog>

#include <functional>

class CExportCouponGbrNCDlg;
class CExportDrillFormatDialog;
class CGerberExportFormatModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CCouponExportWindow final : public QDialog {
public:
    CCouponExportWindow(CExportCouponGbrNCDlg& model, QWidget* parent);

    QTableWidget& Rows() { return *m_rows; }
    QLineEdit& Destination() { return *m_destination; }
    QPushButton& SelectButton() { return *m_select; }
    QLabel& GerberSummary() { return *m_gerberSummary; }
    QLabel& NcSummary() { return *m_ncSummary; }
    QPushButton& GerberFormat() { return *m_gerberFormat; }
    QPushButton& NcFormat() { return *m_ncFormat; }
    // The two format windows, by default shown modally; tests answer them.
    std::function<bool(CGerberExportFormatModel&)> showGerberFormat;
    std::function<bool(CExportDrillFormatDialog&)> showNcFormat;

private:
    void Fill();
    void ShowSummaries();

    CExportCouponGbrNCDlg& m_model;
    QTableWidget* m_rows = nullptr;
    QLineEdit* m_destination = nullptr;
    QPushButton* m_select = nullptr;
    QLabel* m_gerberSummary = nullptr;
    QLabel* m_ncSummary = nullptr;
    QPushButton* m_gerberFormat = nullptr;
    QPushButton* m_ncFormat = nullptr;
    bool m_filling = false;
};
