// The embedded-passive checks on small designs: resistor flashes on the passive layer (3) linked to
// bars on the copper layer (0), measured one by one into a pass's error list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PassiveFixture.h"
#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSection.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/passives/PassiveChecks.h"
#include "analysis/passives/PassiveGeometry.h"
#include "appsvc/Units.h"
#include "io/native/AnalysisFiles.h"
#include "layers/LayerTable.h"
#include "layers/PassiveLinks.h"
#include "nc/NcItemKinds.h"
#include "layers/NcTools.h"

namespace {

using CheckPtr = std::unique_ptr<CAnalysisCheck>;

class PassiveCheckTest : public PassiveTest {
protected:
    void SetUp() override
    {
        PassiveTest::SetUp();
        m_setup.AddPass("P");
        m_setup.currentPass = 0;
    }
    CAnalysisPass& Pass() { return *m_setup.GetPass(0); }

    // A resistor flash at (x, y) linked to bars at b1 and b2.
    CDbItem* Resistor(int x, int y, int dcode, TPt<int> b1, TPt<int> b2, int barDCode)
    {
        CDbItem* bar1 = Flash(copper, b1.x, b1.y, barDCode);
        CDbItem* bar2 = Flash(copper, b2.x, b2.y, barDCode);
        CDbItem* r = Flash(passive, x, y, dcode);
        EXPECT_TRUE(LinkResistor(r, bar1, bar2, "R1"));
        return passive->GetLastItem();
    }
    // The check of the type with the value(s) given, measuring the flash: the error made or null.
    CAnalysisError* Measure(int type, CDbItem* resistor, int value, int height = 0)
    {
        m_check.reset(CreateAnalysisCheck(type, false));
        auto* ep = dynamic_cast<CEPCheck*>(m_check.get());
        EXPECT_NE(ep, nullptr);
        if (!ep)
            return nullptr;
        ep->value = value;
        ep->height = height;
        const int before = Pass().Errors().GetCount();
        if (!CheckPassiveItem(*ep, Pass(), resistor)) {
            EXPECT_EQ(Pass().Errors().GetCount(), before);
            return nullptr;
        }
        EXPECT_EQ(Pass().Errors().GetCount(), before + 1);
        return Pass().Errors().GetAt(before);
    }

    CAnalysisSetup m_setup;
    CheckPtr m_check;
};

TEST_F(PassiveCheckTest, AMisalignmentEqualToTheToleranceIsNoError)
{
    const int bar = DCode(5000, 15000);
    const int rect = DCode(40000, 9000);
    struct Case {
        int offset;
        bool fails;
    } cases[] = {{0, false}, {2540, false}, {2541, true}};
    for (const Case& c : cases) {
        CDbItem* r = Resistor(c.offset, 0, rect, {-20000, 0}, {20000, 0}, bar);
        CAnalysisError* e = Measure(111, r, 2540);
        EXPECT_EQ(e != nullptr, c.fails) << c.offset;
        if (auto* a = dynamic_cast<CEPAlignmentError*>(e)) {
            EXPECT_EQ(a->actual, c.offset);
            EXPECT_EQ(a->limit, 2540);
            EXPECT_EQ(a->GetFixState(), 1);
        }
    }
}

TEST_F(PassiveCheckTest, SizeLimitsOnWidthAndHeight)
{
    const int bar = DCode(5000, 15000);
    struct Case {
        const char* name;
        int type, sizeX, sizeY, limitW, limitH;
        bool fails;
    } cases[] = {
        {"maximum: too high", 116, 40000, 12000, 50000, 10000, true},
        {"maximum: within", 116, 40000, 9000, 50000, 10000, false},
        {"maximum: width at the limit", 116, 50000, 9000, 50000, 10000, false},
        {"maximum: too wide", 116, 50100, 9000, 50000, 10000, true},
        {"minimum: at the limits", 115, 25400, 25400, 25400, 25400, false},
        {"minimum: too narrow", 115, 25400, 25000, 25400, 25400, true},
    };
    for (const Case& c : cases) {
        CDbItem* r = Resistor(0, 0, DCode(c.sizeX, c.sizeY), {-20000, 0}, {20000, 0}, bar);
        CAnalysisError* e = Measure(c.type, r, c.limitW, c.limitH);
        ASSERT_EQ(e != nullptr, c.fails) << c.name;
        if (auto* s = dynamic_cast<CEPSizeError*>(e)) {
            EXPECT_EQ(s->actualWidth, c.sizeX) << c.name;
            EXPECT_EQ(s->actualHeight, c.sizeY) << c.name;
            EXPECT_EQ(s->GetFixState(), 0) << c.name;
        }
    }
}

TEST_F(PassiveCheckTest, AResistorNeitherAlongNorAcrossItsBarsMeasuresNothing)
{
    // Turned 30 degrees on a "Passive Sub" layer: 0 by 0, which only the minimum size fails.
    const int turned = DCode(40000, 9000, 30000);
    CDbItem* r = Resistor(0, 0, turned, {-20000, 0}, {20000, 0}, DCode(5000, 15000));
    auto* small = dynamic_cast<CEPMinSizeError*>(Measure(115, r, 25400, 25400));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->actualWidth, 0);
    EXPECT_EQ(small->actualHeight, 0);
    EXPECT_EQ(Measure(116, r, 203200, 203200), nullptr);
}

TEST_F(PassiveCheckTest, BarWidthAndExtensionOfRoundBars)
{
    CApRound round(15000);
    const int roundBar = Apertures().FindOrAddAperture(round, true);
    CDbItem* r = Resistor(0, 0, DCode(40000, 9000), {-20000, 0}, {20000, 0}, roundBar);
    EXPECT_EQ(Measure(114, r, 15240), nullptr);  // width: not rectangular bars, nothing
    auto* e = dynamic_cast<CEPTBarExtensionError*>(Measure(113, r, 19050));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->actual, 0);
    EXPECT_EQ(e->GetFixState(), 0);
    EXPECT_EQ(e->GetDescription(0), "Actual Extension: " + FormatCoord(0));
}

TEST_F(PassiveCheckTest, BarWidthIsTheNarrowerBarAlongTheLine)
{
    struct Case {
        int along, required;
        bool fails;
    } cases[] = {{15240, 15240, false}, {15000, 15240, true}};
    for (const Case& c : cases) {
        CDbItem* r = Resistor(0, 0, DCode(40000, 9000), {-20000, 0}, {20000, 0}, DCode(c.along, 20000));
        auto* e = dynamic_cast<CEPTBarWidthError*>(Measure(114, r, c.required));
        ASSERT_EQ(e != nullptr, c.fails) << c.along;
        if (e) {
            EXPECT_EQ(e->actual, c.along);
            EXPECT_EQ(e->GetFixState(), 1);
        }
    }
}

TEST_F(PassiveCheckTest, ExtensionOfRectangles)
{
    // Passive Sub: the resistor 9000 high beside bars 5000 high reaches 2000 past them each side.
    CDbItem* r = Resistor(0, 0, DCode(40000, 9000), {-20000, 0}, {20000, 0}, DCode(5000, 5000));
    EXPECT_EQ(Measure(113, r, 2000), nullptr);
    auto* e = dynamic_cast<CEPTBarExtensionError*>(Measure(113, r, 2001));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->actual, 2000);
    EXPECT_EQ(e->GetFixState(), 1);
    // Passive Add: bars 15000 high over a resistor 9000 high reach 3000 past it each side.
    CLayer* added = Layer(4);
    added->SetType(LT_PASSIVE_ADD, false);
    added->SetPassiveCondLayerFrom(*copper);
    CDbItem* b1 = Flash(copper, -20000, 40000, DCode(5000, 15000));
    CDbItem* b2 = Flash(copper, 20000, 40000, DCode(5000, 15000));
    Flash(added, 0, 40000, DCode(40000, 9000));
    ASSERT_TRUE(LinkResistor(added->GetLastItem(), b1, b2, "R2"));
    CDbItem* a = added->GetLastItem();
    EXPECT_EQ(Measure(113, a, 3000), nullptr);
    auto* over = dynamic_cast<CEPTBarExtensionError*>(Measure(113, a, 3001));
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->actual, 3000);
}

TEST_F(PassiveCheckTest, ExtensionOfARoundResistorThroughItsOutline)
{
    CApRound round(30000);
    const int disc = Apertures().FindOrAddAperture(round, true);
    // Passive Sub: bars 8000 across with inner edges at x = -7500 and 7500; the disc (radius
    // 15000) reaches sqrt(15000^2 - 7500^2) = 12990 there, 8990 past the edges' ends.
    CDbItem* sub = Resistor(0, 0, disc, {-10000, 0}, {10000, 0}, DCode(5000, 8000));
    auto* s = dynamic_cast<CEPTBarExtensionError*>(Measure(113, sub, 19050));
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->actual, 8990, 3);
    EXPECT_EQ(s->GetFixState(), 1);
    EXPECT_EQ(Measure(113, sub, 8980), nullptr);
    // Passive Add: bars 40000 across with inner edges at x = -7000 and 7000 cross the disc at
    // y = +-13266, 6734 before their ends.
    CLayer* added = Layer(4);
    added->SetType(LT_PASSIVE_ADD, false);
    added->SetPassiveCondLayerFrom(*copper);
    CDbItem* b1 = Flash(copper, -12000, 50000, DCode(10000, 40000));
    CDbItem* b2 = Flash(copper, 12000, 50000, DCode(10000, 40000));
    Flash(added, 0, 50000, disc);
    ASSERT_TRUE(LinkResistor(added->GetLastItem(), b1, b2, "R2"));
    auto* a = dynamic_cast<CEPTBarExtensionError*>(Measure(113, added->GetLastItem(), 19050));
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(a->actual, 6734, 3);
    EXPECT_EQ(Measure(113, added->GetLastItem(), 6700), nullptr);
}

TEST_F(PassiveCheckTest, OverlapOfRectanglesAndTheOutlineFallBack)
{
    const int bar = DCode(5000, 15000);
    // Passive Sub, resistor 40000 long between bars 40000 apart: each bar half (2500) inside.
    CDbItem* plain = Resistor(0, 0, DCode(40000, 9000), {-20000, 0}, {20000, 0}, bar);
    EXPECT_EQ(Measure(112, plain, 2500), nullptr);
    auto* short1 = dynamic_cast<CEPTBarOverlapError*>(Measure(112, plain, 2501));
    ASSERT_NE(short1, nullptr);
    EXPECT_EQ(short1->actual, 2500);
    EXPECT_EQ(short1->GetFixState(), 1);
    // Reaching past the bars' far edges over-etches them.
    CDbItem* longer = Resistor(0, 40000, DCode(46000, 9000), {-20000, 40000}, {20000, 40000}, bar);
    auto* etched = dynamic_cast<CEPTBarOverEtchError*>(Measure(112, longer, 2500));
    ASSERT_NE(etched, nullptr);
    EXPECT_EQ(etched->value, 2500);
    EXPECT_EQ(etched->GetFixState(), 1);

    // A square turned 45 degrees is measured through the outlines: its tip reaches 107 into each
    // bar; shrunk by 200 it stays 200 x 1.414 - 107 = 176 short of them, an overlap of 24.
    // (The sizes along the axis would have given 500 + 100 - 700 = -100.)
    CDbItem* diamond = Resistor(0, 80000, DCode(1000, 1000, 45000), {-700, 80000}, {700, 80000}, DCode(200, 400));
    auto* turned = dynamic_cast<CEPTBarOverlapError*>(Measure(112, diamond, 200));
    ASSERT_NE(turned, nullptr);
    EXPECT_NEAR(turned->actual, 24, 3);
    EXPECT_EQ(turned->GetFixState(), 1);  // a square is rectangular
    // A round resistor short of its bars: found through the outlines, not fixable.
    CApRound round(1000);
    CDbItem* disc = Resistor(0, 120000, Apertures().FindOrAddAperture(round, true), {-700, 120000}, {700, 120000},
                             DCode(200, 400));
    auto* roundShort = dynamic_cast<CEPTBarOverlapError*>(Measure(112, disc, 200));
    ASSERT_NE(roundShort, nullptr);
    EXPECT_EQ(roundShort->GetFixState(), 0);
}

TEST_F(PassiveCheckTest, SpacingToOtherCopper)
{
    const int bar = DCode(5000, 15000);
    CDbItem* r = Resistor(0, 0, DCode(40000, 9000), {-20000, 0}, {20000, 0}, bar);
    EXPECT_EQ(Measure(117, r, 12700), nullptr);  // only the bars
    // A pad 10000 above the resistor's top edge (4500).
    Flash(copper, 0, 4500 + 10000 + 1000, DCode(2000, 2000));
    auto* e = dynamic_cast<CEPToCopperError*>(Measure(117, r, 12700));
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->actual, 10000, 2);
    EXPECT_EQ(e->GetFixState(), 0);
    EXPECT_EQ(e->resistorPoint.y, 4500);
    EXPECT_EQ(e->copperPoint.y, 14500);
    EXPECT_EQ(Measure(117, r, 10000), nullptr);
}

// A netlist source that has none to give, and tells whether it was asked.
class CNoNetlist : public IPassiveNetlist {
public:
    bool EnsureNetlist(CLayerTable&) override
    {
        ++asked;
        return false;
    }
    int asked = 0;
};

TEST_F(PassiveCheckTest, WithoutANetlistTheToCopperCheckGoesOnOnAnAddedLayer)
{
    CNoNetlist netlist;
    SetPassiveNetlist(&netlist);
    CLayer* added = Layer(4);
    added->SetType(LT_PASSIVE_ADD, false);
    added->SetPassiveCondLayerFrom(*copper);
    CDbItem* b1 = Flash(copper, -20000, 0, DCode(5000, 15000));
    CDbItem* b2 = Flash(copper, 20000, 0, DCode(5000, 15000));
    Flash(added, 0, 0, DCode(40000, 9000));
    ASSERT_TRUE(LinkResistor(added->GetLastItem(), b1, b2, "R1"));
    // Copper of another net 10000 above the resistor.
    ASSERT_TRUE(copper->AddFlash(TPt<int>(0, 4500 + 10000 + 1000), DCode(2000, 2000), 0, 9, 0, false));
    m_check.reset(CreateAnalysisCheck(117, false));
    auto* ep = dynamic_cast<CEPCheck*>(m_check.get());
    ASSERT_NE(ep, nullptr);
    EXPECT_TRUE(RunPassiveCheck(*ep, Pass(), 4));
    EXPECT_EQ(netlist.asked, 1);
    ASSERT_EQ(Pass().Errors().GetCount(), 1);
    EXPECT_EQ(Pass().Errors().GetAt(0)->GetType(), 118);
    // The subtractive layer asks for none.
    EXPECT_TRUE(RunPassiveCheck(*ep, Pass(), 3));
    EXPECT_EQ(netlist.asked, 1);
    SetPassiveNetlist(nullptr);
}

TEST_F(PassiveCheckTest, SpacingToDrillsNeedsAnNcDrillLayer)
{
    SetNcItems(&ProgramNcItemKinds());
    CLayer* nc = Layer(6);
    nc->Type = LT_NC;
    // A drill of the size a layer without tools gives (0.1 inch), 5000 beyond the resistor's top.
    ASSERT_TRUE(nc->AddDrill(TPt<int>(0, 4500 + kDefaultToolSize / 2 + 5000), 1, 1, 0, 0, 0, false));
    CDbItem* r = Resistor(0, 0, DCode(40000, 9000), {-20000, 0}, {20000, 0}, DCode(5000, 15000));
    Pass().drillLayer = 6;
    auto* e = dynamic_cast<CEPToDrillError*>(Measure(118, r, 12700));
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->actual, 5000, 2);
    EXPECT_EQ(e->required, 12700);
    nc->Type = LT_TOP;  // no longer an NC layer: nothing
    EXPECT_EQ(Measure(118, r, 12700), nullptr);
    Pass().drillLayer = -1;
    nc->Type = LT_NC;
    EXPECT_EQ(Measure(118, r, 12700), nullptr);
    SetNcItems(nullptr);
}

// The errors of a run written as the design file's analysis section and read back: the same
// records, each naming the same resistor flash.
TEST_F(PassiveCheckTest, ErrorsOfARunReadBackFromTheAnalysisSection)
{
    CDbItem* r = Resistor(3000, 0, DCode(40000, 12000), {-20000, 0}, {20000, 0}, DCode(5000, 15000));
    Flash(copper, 0, 6000 + 5000 + 1000, DCode(2000, 2000));
    for (int type : {111, 113, 114, 116, 117}) {
        m_check.reset(CreateAnalysisCheck(type, false));
        auto* ep = dynamic_cast<CEPCheck*>(m_check.get());
        ASSERT_NE(ep, nullptr);
        if (type == 116)
            ep->height = 10000;
        EXPECT_TRUE(CheckPassiveItem(*ep, Pass(), r)) << type;
    }
    CAnalysisResults results;
    auto* list = new CAnalysisErrorList(Pass().Errors().Errors());
    list->name = StringId("EP");
    AddAnalysisErrorList(results, list);
    const std::string text = WriteAnalysisSection(m_setup, &results, m_table.get(), false, false);

    CAnalysisSetup setup;
    setup.Reset();
    CAnalysisResults back;
    ReadAnalysisText(text, *m_table, setup, back);
    ASSERT_EQ(back.lists.size(), 1u);
    const std::vector<CAnalysisError*>& errors = back.lists[0]->Errors();
    ASSERT_EQ(errors.size(), list->Errors().size());
    for (size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i]->GetType(), list->Errors()[i]->GetType());
        EXPECT_EQ(errors[i]->FormatData(true), list->Errors()[i]->FormatData(true)) << errors[i]->GetType();
        EXPECT_EQ(errors[i]->GetFixState(), list->Errors()[i]->GetFixState()) << errors[i]->GetType();
        EXPECT_EQ(errors[i]->GetDescription(0), list->Errors()[i]->GetDescription(0)) << errors[i]->GetType();
        auto* ep = dynamic_cast<CEPError*>(errors[i]);
        ASSERT_NE(ep, nullptr);
        EXPECT_EQ(ep->GetResistor(), r) << errors[i]->GetType();
        EXPECT_TRUE(ep->IsValid()) << errors[i]->GetType();
    }
    EXPECT_EQ(WriteAnalysisSection(setup, &back, m_table.get(), false, false), text);
}

TEST_F(PassiveCheckTest, TheGroupRunVisitsLinkedFlashesOfListedPassiveLayersUpToTheMaximum)
{
    const int bar = DCode(5000, 15000);
    const int rect = DCode(40000, 9000);
    for (int i = 0; i < 3; ++i)
        Resistor(5000, i * 50000, rect, {-20000, i * 50000}, {20000, i * 50000}, bar);
    Flash(passive, 0, 200000, rect);  // not linked: not visited
    RegisterPassiveCheckRuns();
    for (int type = 111; type <= 118; ++type)
        EXPECT_TRUE(HasCheckRun(type)) << type;
    CAnalysisCheck* alignment = Pass().FindCheck(111);
    ASSERT_NE(alignment, nullptr);
    alignment->selected = 1;
    Pass().layers = {0, 3};
    struct Case {
        int maxErrors, errors;
    } cases[] = {{100, 3}, {2, 2}};
    for (const Case& c : cases) {
        Pass().Errors().DeleteErrors();
        m_setup.maxErrors = c.maxErrors;
        EXPECT_TRUE(RunEmbeddedPassiveChecks(m_setup)) << c.maxErrors;
        EXPECT_EQ(Pass().Errors().GetCount(), c.errors) << c.maxErrors;
    }
    // The passive layer not listed: nothing.
    Pass().Errors().DeleteErrors();
    Pass().layers = {0};
    m_setup.maxErrors = 100;
    EXPECT_TRUE(RunEmbeddedPassiveChecks(m_setup));
    EXPECT_EQ(Pass().Errors().GetCount(), 0);
}

}  // namespace
