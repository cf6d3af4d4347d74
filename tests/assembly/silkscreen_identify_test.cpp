// The silkscreen designators a run offers: which texts are designators, the order, the groups of
// equal ones reported instead of offered, and the settings of the run's dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PartDesignFixture.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisItemRef.h"
#include "analysis/ErrorClasses.h"
#include "assembly/identify/SilkscreenIdentify.h"
#include "model/ItemStore.h"
#include "model/TextItem.h"
#include "platform/Settings.h"

namespace {

TEST(RefDesPrefixLength, LettersDigitsAndOptionalLettersOnly)
{
    struct Case {
        const char* text;
        int prefix;
    };
    for (const Case& c : {Case{"R12", 1}, Case{"LED3", 3}, Case{"U5A", 1}, Case{"Q1ab", 1}, Case{"12", 0},
                          Case{"R", 0}, Case{"R1-2", 0}, Case{"C1A2", 0}, Case{"", 0}, Case{"R 1", 0}, Case{"\xb5" "1", 0}})
        EXPECT_EQ(RefDesPrefixLength(c.text), c.prefix) << c.text;
}

class SilkscreenIdentifyTest : public assemblytest::PartDesignTest {
protected:
    SilkscreenIdentifyTest() : PartDesignTest("silk_identify") {}
    void SetUp() override
    {
        PartDesignTest::SetUp();
        TypeLayers({LT_TOP, LT_SILK_TOP, LT_BOTTOM, LT_SILK_BOT});
        AppSettings().DeleteSection("Silk Screen Part Identification");
    }
    void TearDown() override
    {
        AppSettings().DeleteSection("Silk Screen Part Identification");
        PartDesignTest::TearDown();
    }
    CDbText* Text(int layer, const std::vector<std::string>& lines, const TPt<int>& at)
    {
        CDbText text(10);
        for (const std::string& line : lines)
            text.AddLine(line);
        text.SetLocation(at);
        EXPECT_TRUE(m_layers[layer]->AddItem(&text, SLOT_INDEXED, false, false));
        return static_cast<CDbText*>(m_layers[layer]->GetLastItem());
    }
    static std::vector<std::string> Texts(const std::vector<CSSRefDes>& list)
    {
        std::vector<std::string> out;
        for (const CSSRefDes& r : list)
            out.push_back(r.text);
        return out;
    }
};

TEST_F(SilkscreenIdentifyTest, OnlyOneLineDesignatorsAreCollectedWithTheirPrefixes)
{
    int x = 0;
    for (const char* t : {"R12", "LED3", "U5A", "12", "R", "R1-2", "C1A2"})
        Text(1, {t}, {x += 100000, 0});
    Text(1, {"R7", "R8"}, {x += 100000, 0});
    std::vector<CSSRefDes> list;
    CollectSilkRefDes(*m_layers[1], *m_table, false, list);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"R12", "LED3", "U5A"}));
    std::vector<std::string> prefixes;
    for (const CSSRefDes& r : list)
        prefixes.push_back(r.prefix);
    EXPECT_EQ(prefixes, (std::vector<std::string>{"R", "LED", "U"}));
}

TEST_F(SilkscreenIdentifyTest, EqualDesignatorsAreOneErrorAndNeitherIsOffered)
{
    Text(1, {"R10"}, {0, 0});
    Text(1, {"R1"}, {100000, 0});
    Text(1, {"R2"}, {200000, 0});
    Text(1, {"R1"}, {300000, 0});
    CAnalysisErrorList errors;
    SilkscreenIdSettings settings = SilkscreenIdSettings::Load(*m_table);
    const SilkscreenRunStart run = StartSilkscreenRun(*m_table, settings, false, errors);
    EXPECT_EQ(run.warning, "");
    EXPECT_EQ(Texts(run.designators), (std::vector<std::string>{"R2", "R10"}));
    ASSERT_EQ(errors.GetCount(), 1);
    auto* duplicate = dynamic_cast<CPISSDuplicate*>(errors.GetAt(0));
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(duplicate->GetType(), 140);
    EXPECT_STREQ(StringPtr(duplicate->refDes), "R1");
    EXPECT_EQ(duplicate->texts.size(), 2u);
    EXPECT_TRUE(duplicate->IsValid());
}

TEST_F(SilkscreenIdentifyTest, NaturalOrderAndSkippedDesignatorsOfExistingParts)
{
    for (const char* t : {"R10", "C2", "R9", "R1"})
        Text(1, {t}, {0, 0});
    auto part = std::make_unique<CPartBlock>(m_table.get());
    part->Id = TakeNextPartId();
    part->RefDes = "R9";
    Keep(std::move(part));
    std::vector<CSSRefDes> list;
    CollectSilkRefDes(*m_layers[1], *m_table, true, list);
    SortRefDes(list);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"C2", "R1", "R10"}));
}

TEST_F(SilkscreenIdentifyTest, NoDesignatorOnTheLayersUsedIsAWarning)
{
    Text(3, {"R1"}, {0, 0});
    CAnalysisErrorList errors;
    // The bottom silkscreen is off by default: its designator is not looked at.
    const SilkscreenRunStart run = StartSilkscreenRun(*m_table, SilkscreenIdSettings::Load(*m_table), false, errors);
    EXPECT_EQ(run.warning, "No reference designators on silk screen layer(s)!");
    EXPECT_TRUE(run.designators.empty());
    SilkscreenIdSettings both = SilkscreenIdSettings::Load(*m_table);
    both.useBottom = true;
    EXPECT_EQ(StartSilkscreenRun(*m_table, both, false, errors).designators.size(), 1u);
}

TEST_F(SilkscreenIdentifyTest, SettingsDefaultsAndSidesOfferedByTheirLayers)
{
    SilkscreenIdSettings s = SilkscreenIdSettings::Load(*m_table);
    EXPECT_EQ(s.tolerance, 2540);
    EXPECT_TRUE(s.useTop);
    EXPECT_FALSE(s.useBottom);
    EXPECT_FALSE(s.findAdditional);
    s.tolerance = 5080;
    s.useBottom = true;
    s.findAdditional = true;
    s.Save();
    const SilkscreenIdSettings back = SilkscreenIdSettings::Load(*m_table);
    EXPECT_EQ(back.tolerance, 5080);
    EXPECT_TRUE(back.useBottom);
    EXPECT_TRUE(back.findAdditional);
    // Without a bottom silkscreen the bottom side is neither offered nor used.
    m_layers[3]->Type = LT_DRAWING;
    const SilkscreenIdSettings noSilk = SilkscreenIdSettings::Load(*m_table);
    EXPECT_FALSE(noSilk.bottomOffered);
    EXPECT_FALSE(noSilk.useBottom);
    EXPECT_TRUE(noSilk.topOffered);
}

}  // namespace
