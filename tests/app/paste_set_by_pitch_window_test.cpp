// The "Set Paste Shape by Pitch" window on the offscreen platform: the proposal with its tick and
// colour, the thickness list, a rule cell edited in place, Select All and OK applying the shape.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "QtWidgetsApp.h"
#include "app/PasteSetByPitchWindow.h"
#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "layers/StencilSteps.h"
#include "stencil/report/SetByPitch.h"
#include "stencilgen/generation_fixture.h"

namespace {

class PasteSetByPitchWindowTest : public stencilgentest::GenerationTest {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        GenerationTest::SetUp();
        m_apertures.SetAperture(20, new CApRectangle(60000, 150000));
        GetDesignEnv().ViewMetric = 1;
        GetDesignEnv().Units = kUnitMillimetre;
        SetReportThickness(12700);
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = "SOIC8";
        std::vector<CPin> pins(8);
        for (int k = 0; k < 8; ++k) {
            pins[std::size_t(k)].name = StringId(std::to_string(k + 1));
            pins[std::size_t(k)].location = k < 4 ? TPt<int>(k * 127000, 0) : TPt<int>((7 - k) * 127000, 500000);
            pins[std::size_t(k)].aperture = pins[std::size_t(k)].placedAperture = 20;
            pins[std::size_t(k)].mountType = PIN_MOUNT_SURFACE;
        }
        fp->SetPins(std::move(pins));
        fp->NewDevice("SOIC8_DEV");
        m_fp = library.AddFootPrint(std::move(fp));
        CPitchRule rule;
        rule.Number = 1;
        rule.Thickness = 12700;
        rule.Pitch = 127000;
        rule.MinWidth = 40000;
        rule.MaxWidth = 60000;
        rule.PasteWidth = 50800;
        m_rules = {rule};
        CPitchRule other = rule;
        other.Number = 2;
        other.Thickness = 15240;
        m_rules.push_back(other);
    }
    CFootPrint* m_fp = nullptr;
    PitchRuleList m_rules;
};

}  // namespace

TEST_F(PasteSetByPitchWindowTest, TheProposalIsShownEditedAndApplied)
{
    CPasteSetByPitchDlg model(m_rules, GetFootPrintLibrary(*m_table), m_set);
    CPasteSetByPitchWindow window(model, nullptr);
    QTableWidget& proposals = window.Proposals();
    ASSERT_EQ(proposals.rowCount(), 1);
    EXPECT_EQ(proposals.item(0, 0)->text(), "SOIC8");
    EXPECT_EQ(proposals.item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(proposals.item(0, 0)->foreground().color(), QColor(0, 0, 0));
    EXPECT_EQ(window.ThicknessBox().count(), 2);
    EXPECT_EQ(window.RuleTable().rowCount(), 1);  // the rules of the chosen thickness only
    EXPECT_EQ(window.SelectAllButton().text(), "Un-Select All");

    // The rule's paste width typed in place; the proposal follows.
    window.EditRuleCell(0, 5);
    window.RuleEditBox()->setText(QStringLiteral("0.55"));
    QTest::keyClick(window.RuleEditBox(), Qt::Key_Return);
    ASSERT_EQ(proposals.rowCount(), 1);
    EXPECT_EQ(model.Row(0).pasteWidth, 55000);

    window.SelectAllButton().click();
    EXPECT_EQ(proposals.item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(proposals.item(0, 0)->foreground().color(), QColor(144, 144, 144));
    window.SelectAllButton().click();
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    const STRID made = StringId(SbpShapeBaseName(55000));
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(m_fp->devices.front()->pasteShapes.GetOwnShape(k, m_set), made) << k;
    EXPECT_EQ(m_rules[0].PasteWidth, 55000);
}
