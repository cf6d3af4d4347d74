// "Export Coupon - Gerber & NC" on the offscreen platform: the rows and their checks, an invalid
// coupon that stays unselected, Select All, the format summaries and OK through the model.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QtWidgetsApp.h"
#include "app/CouponExportWindow.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "io/gerber/FormatDialogs.h"
#include "io/nc/NcExportDialog.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/CouponExportDialog.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// A coupon that draws nothing; its check fails while `problem` is set.
class CQuietCoupon final : public CCoupon {
public:
    // Each stub is a D coupon told apart by its id, which appears in the default folder name: id 1
    // gives "D Coupon 1".
    CQuietCoupon(int id, CCouponDesign* d) : CCoupon(id, d, kCouponD) {}
    int GetType() const override { return kCouponD; }
    // The message is overwritten on success too, with the empty text, so a caller never keeps an
    // older one.
    bool Check(std::string& message) override
    {
        message = problem;
        return problem.empty();
    }
    bool Generate() override { return true; }
    pxdb::CReqSet* WriteSpec(TList<pxdb::CReqSet*>& reqSets) override { return BeginStoredSet(reqSets, nullptr); }
    bool UsesLayer(int) override { return false; }
    // Has to be set before the dialog model is built if the coupon's row is to start out as
    // invalid.
    std::string problem;
};

// Holds three coupons of which the middle one fails its check, so every test sees valid rows on
// both sides of an invalid one. The message port is headless, so warnings are recorded and can be
// read back.
class CouponExportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        SetHeadless(true);
        HeadlessUiPort().SetEcho(false);
        Options().paths.SetInt("Track Design", 0);
        // The destination field is expected to start with this path. It is a new temporary folder,
        // so OK meets no earlier export in it.
        Options().paths.SetText("Export Offspring", m_out.Path());
        m_coupons.push_back(std::make_unique<CQuietCoupon>(1, &m_design));
        m_coupons.push_back(std::make_unique<CQuietCoupon>(2, &m_design));
        // back() is the second coupon at this point; the third is added afterwards and stays
        // valid.
        m_coupons.back()->problem = "The land is too small.";
        m_coupons.push_back(std::make_unique<CQuietCoupon>(3, &m_design));
    }
    void TearDown() override
    {
        // The coupons were built with a pointer to m_design, so they go first, while the design
        // and the session still exist.
        m_coupons.clear();
        ResetSession();
    }
    // Gives out plain pointers; the fixture keeps ownership, and they hold good until TearDown
    // clears m_coupons.
    std::vector<CCoupon*> List() const
    {
        std::vector<CCoupon*> out;
        for (const auto& c : m_coupons)
            out.push_back(c.get());
        return out;
    }
    pxtest::TempFolder m_folder{"couponexportwindow"};
    pxtest::TempFolder m_out{"couponexportout"};
    CCouponDesign m_design;
    // Declared after m_design, so that it is destroyed before the design its coupons point to.
    std::vector<std::unique_ptr<CQuietCoupon>> m_coupons;
};

}  // namespace

TEST_F(CouponExportWindowTest, RowsChecksAndSelectAll)
{
    CExportCouponGbrNCDlg model(List());
    CCouponExportWindow window(model, nullptr);
    EXPECT_EQ("Export Coupon - Gerber & NC", window.windowTitle());
    EXPECT_EQ(m_out.Path(), window.Destination().text().toStdString());
    QTableWidget& rows = window.Rows();
    ASSERT_EQ(3, rows.rowCount());
    EXPECT_EQ("Destination Folder", rows.horizontalHeaderItem(0)->text());
    EXPECT_EQ("D Coupon 1", rows.item(0, 0)->text());
    EXPECT_EQ("Coupon", rows.horizontalHeaderItem(1)->text());
    // The invalid coupon shows this text in place of a folder name and starts unchecked, while
    // valid rows start checked.
    EXPECT_EQ("Invalid Format", rows.item(1, 0)->text());
    EXPECT_EQ(Qt::Checked, rows.item(0, 0)->checkState());
    EXPECT_EQ(Qt::Unchecked, rows.item(1, 0)->checkState());

    // Checking the invalid row warns and leaves it unchecked.
    rows.item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(Qt::Unchecked, rows.item(1, 0)->checkState());
    EXPECT_EQ("Invalid coupons may not be exported: D Coupon 2 - The land is too small.",
              HeadlessUiPort().Messages().back().request.text);

    // Both valid rows are checked, so the button already offers to unselect: the invalid row does
    // not count.
    EXPECT_EQ("Unselect All", window.SelectButton().text());
    window.SelectButton().click();
    EXPECT_EQ("Select All", window.SelectButton().text());
    EXPECT_EQ(Qt::Unchecked, rows.item(0, 0)->checkState());
    // Select All checks the valid rows again and passes over the invalid one.
    window.SelectButton().click();
    EXPECT_EQ(Qt::Checked, rows.item(2, 0)->checkState());
    EXPECT_EQ(Qt::Unchecked, rows.item(1, 0)->checkState());

    // An edited folder name reaches the model's row, the coupon only at OK.
    rows.item(2, 0)->setText("Third");
    EXPECT_EQ("Third", model.rows[2].text);
    EXPECT_EQ("D Coupon 3", m_coupons[2]->exportFolder);
}

TEST_F(CouponExportWindowTest, FormatsAndOk)
{
    CExportCouponGbrNCDlg model(List());
    CCouponExportWindow window(model, nullptr);
    // The expected text comes from the same function on the model's own format, so the test holds
    // whatever the default format is.
    EXPECT_EQ(QStringLiteral("Gerber: ") + QString::fromStdString(FormatSummaryText(model.gerberFormat)),
              window.GerberSummary().text());
    std::string applyTo;
    // Takes the place of the format dialog. It notes what the format applies to, turns the metric
    // choice round and returns true, which counts as OK.
    window.showGerberFormat = [&](CGerberExportFormatModel& format) {
        applyTo = format.ApplyTo();
        format.metric = !model.gerberFormat.IsMetric();
        return true;
    };
    // Read before the click, since the click changes the model's format.
    const bool wasMetric = model.gerberFormat.IsMetric();
    window.GerberFormat().click();
    EXPECT_EQ("Selected Coupons", applyTo);
    EXPECT_NE(wasMetric, model.gerberFormat.IsMetric());
    EXPECT_EQ(QStringLiteral("Gerber: ") + QString::fromStdString(FormatSummaryText(model.gerberFormat)),
              window.GerberSummary().text());
    // Returning false counts as Cancel, so the NC summary has to stay as it was.
    window.showNcFormat = [](CExportDrillFormatDialog&) { return false; };
    const std::string nc = window.NcSummary().text().toStdString();
    window.NcFormat().click();
    EXPECT_EQ(nc, window.NcSummary().text().toStdString());

    // New folders: OK ends the dialog without a question.
    const std::size_t boxes = HeadlessUiPort().Messages().size();
    window.show();
    // The test has no accessor for the OK button, so it is looked up by its text. The window lives
    // in this thread, so the call runs at once.
    QMetaObject::invokeMethod(&window, [&window] {
        for (QPushButton* b : window.findChildren<QPushButton*>())
            if (b->text() == "OK")
                b->click();
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(QDialog::Accepted, window.result());
    // The number of messages is the same as before OK, so no question or warning came up.
    EXPECT_EQ(boxes, HeadlessUiPort().Messages().size());
}
