// The "Davazi" window over its model: the fields as the settings give them, OK storing them, and
// a field the model refuses keeping the window open with the settings as they were.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "DesignWindowFixture.h"
#include "QtWidgetsApp.h"
#include "app/DavaziWindow.h"
#include "app/LayerSelectWindow.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "apertures/ApertureList.h"
#include "commands/edit/ui/ApertureSelectWindow.h"
#include "fab/tools/DavaziDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

namespace {

class DavaziWindowTest : public DesignWindowTest {
protected:
    DavaziWindowTest() : DesignWindowTest("davazi-window") {}
};

}  // namespace

TEST_F(DavaziWindowTest, TheFieldsShowTheSettingsAndOkStoresThem)
{
    tagDAVAZI& settings = GetDesignEnv().Davazi;
    settings.Reset();
    CDavaziDialog model(settings, *m_table, 2);
    model.Open();
    CDavaziWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Davazi");
    EXPECT_EQ(window.FromLayerField().text().toStdString(), "All");
    // No destination stored: the current layer.
    EXPECT_EQ(window.ToLayerField().text().toStdString(), "3");
    EXPECT_EQ(window.DcodeField().text().toStdString(), "All");
    EXPECT_EQ(window.PadToPadField().text().toStdString(), FormatCoord(15240));
    EXPECT_EQ(window.OffsetField().text().toStdString(), FormatCoord(-12700));
    EXPECT_EQ(window.MinPercentField().text().toStdString(), "60.00 ");
    EXPECT_EQ(window.MaxPercentField().text().toStdString(), "80.00 ");
    EXPECT_FALSE(window.WindowBox().isChecked());

    const std::string report = m_folder / "heads.rep";
    window.ReportField().setText(QString::fromStdString(report));
    window.DcodeField().setText(QStringLiteral("10:12"));
    window.ToLayerField().setText(QStringLiteral("2"));
    window.MaxPercentField().setText(QStringLiteral("75"));
    window.WindowBox().setChecked(true);
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(settings.ReportFile, report);
    EXPECT_EQ(settings.ConfirmedReport, report);
    EXPECT_EQ(settings.Filter.DcodesText(), "10:12");
    EXPECT_EQ(settings.DestLayer, 1);
    EXPECT_DOUBLE_EQ(settings.MaxPercent, 0.75);
    EXPECT_EQ(settings.Window, 1);
}

TEST_F(DavaziWindowTest, ARefusedFieldKeepsTheWindowOpen)
{
    tagDAVAZI& settings = GetDesignEnv().Davazi;
    settings.Reset();
    CDavaziDialog model(settings, *m_table, 0);
    model.Open();
    CDavaziWindow window(model, nullptr);
    window.ReportField().setText(QString::fromStdString(m_folder / "heads.rep"));
    window.DcodeField().setText(QStringLiteral("ten"));
    window.accept();
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_EQ(settings.Filter.DcodesText(), "All");
    EXPECT_TRUE(settings.ConfirmedReport.empty());
}

// The "..." beside "D-Code:" opens "Select Apertures" over the field's D-codes; its OK writes
// the chosen ones back as range text, Cancel leaves the field.
TEST_F(DavaziWindowTest, TheDcodeButtonPicksTheFieldsDcodes)
{
    ASSERT_EQ(10, m_apertures->DefineGerberAperture("ADD10C,0.25", true, true));
    ASSERT_EQ(11, m_apertures->DefineGerberAperture("ADD11C,0.5", true, true));
    tagDAVAZI& settings = GetDesignEnv().Davazi;
    settings.Reset();
    CDavaziDialog model(settings, *m_table, 0);
    model.Open();
    CDavaziWindow window(model, nullptr);
    const auto pick = [&](bool ok, int keep) {
        QTimer::singleShot(0, [&, ok, keep] {
            auto* select = dynamic_cast<CApSelectWindow*>(QApplication::activeModalWidget());
            ASSERT_NE(select, nullptr);
            for (QPushButton* b : select->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Un-Select All"))
                    b->click();
            for (int i = 0; i < select->List()->topLevelItemCount(); ++i)
                if (select->List()->topLevelItem(i)->text(0).contains(QString::number(keep)))
                    select->Click(select->List()->topLevelItem(i));
            if (ok)
                select->accept();
            else
                select->reject();
        });
        window.DcodePickButton().click();
    };
    pick(true, 11);
    EXPECT_EQ(window.DcodeField().text().toStdString(), "11");
    pick(false, 10);
    EXPECT_EQ(window.DcodeField().text().toStdString(), "11");
}

// A length typed in another form is written back in the design's units when its field is left;
// a text that is no number stays as typed (OK then refuses it).
TEST_F(DavaziWindowTest, LengthsAreWrittenBackWhenTheirFieldIsLeft)
{
    tagDAVAZI& settings = GetDesignEnv().Davazi;
    settings.Reset();
    CDavaziDialog model(settings, *m_table, 0);
    model.Open();
    CDavaziWindow window(model, nullptr);
    window.PadToPadField().setText(QStringLiteral("0.01"));
    emit window.PadToPadField().editingFinished();
    EXPECT_EQ(window.PadToPadField().text().toStdString(), FormatCoord(25400));
    window.OffsetField().setText(QStringLiteral("x"));
    emit window.OffsetField().editingFinished();
    EXPECT_EQ(window.OffsetField().text().toStdString(), "x");
}

// The "..." beside "To Layer:" picks one layer; its number goes into the field.
TEST_F(DavaziWindowTest, TheToLayerButtonPicksOneLayer)
{
    tagDAVAZI& settings = GetDesignEnv().Davazi;
    settings.Reset();
    CDavaziDialog model(settings, *m_table, 0);
    model.Open();
    CDavaziWindow window(model, nullptr);
    m_table->GetLayer(2)->SetLyrName("heads");
    const QString wanted = QStringLiteral("L3:heads");
    bool found = false;
    QTimer::singleShot(0, [&] {
        auto* select = dynamic_cast<CLayerSelectWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(select, nullptr);
        QTreeWidget& tree = select->Tree();
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            if (tree.topLevelItem(i)->text(0) == wanted) {
                tree.setCurrentItem(tree.topLevelItem(i));
                found = true;
            }
        select->accept();
    });
    window.ToLayerPickButton().click();
    ASSERT_TRUE(found);
    EXPECT_EQ(window.ToLayerField().text().toStdString(), "3");
}

// "To Layer:" left with a number that names no layer takes the next layer's (after the last, the
// first); a layer's own number stays.
TEST_F(DavaziWindowTest, ANumberNamingNoLayerBecomesTheNextLayersWhenTheFieldIsLeft)
{
    tagDAVAZI& settings = GetDesignEnv().Davazi;
    settings.Reset();
    CDavaziDialog model(settings, *m_table, 0);
    model.Open();
    CDavaziWindow window(model, nullptr);
    const int count = m_table->GetCount();
    const struct {
        QString typed;
        std::string shown;
    } cases[] = {{QStringLiteral("3"), "3"},
                 {QString::number(count), std::to_string(count)},
                 {QString::number(count + 1), "1"},
                 {QStringLiteral("0"), "1"},
                 {QStringLiteral("x2"), "x2"}};
    for (const auto& c : cases) {
        window.ToLayerField().setText(c.typed);
        emit window.ToLayerField().editingFinished();
        EXPECT_EQ(window.ToLayerField().text().toStdString(), c.shown) << c.typed.toStdString();
    }
}
