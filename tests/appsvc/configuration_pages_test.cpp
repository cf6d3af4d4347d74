// The Configuration sheet's pages without their windows: precision positions and decimals per
// unit, the grid's fallbacks and presets, the film-box checks, and the General page's fields.
#include "AppFixture.h"
#include "appsvc/ConfigurationPages.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "platform/UiPort.h"

namespace {

class ConfigurationPagesTest : public AppTest {};

TEST_F(ConfigurationPagesTest, PrecisionPositionsStoreTheirDecimals)
{
    tagDESIGNENV& env = GetDesignEnv();
    env.Units = 1;
    env.Precision = 2;
    CUnitsPageModel page(env);
    ASSERT_TRUE(page.ChoosePosition(3));
    page.Apply(env);
    EXPECT_EQ(env.Precision, 6);
    EXPECT_EQ(env.ViewMetric, 0);

    page.SelectUnit(0);
    ASSERT_TRUE(page.ChoosePosition(6));
    page.Apply(env);
    EXPECT_EQ(env.Units, 0);
    EXPECT_EQ(env.Precision, 9);
    EXPECT_EQ(CUnitsPageModel(env).ChosenPosition(), 6);

    page.SelectUnit(3);
    page.Apply(env);
    EXPECT_EQ(env.Precision, 3);  // the millimetres' start position
    EXPECT_EQ(env.ViewMetric, 1);
}

TEST_F(ConfigurationPagesTest, ARowChosenOnACancelledPageLastsUntilExit)
{
    tagDESIGNENV& env = GetDesignEnv();
    env.Units = 0;
    env.Precision = 6;
    {
        CUnitsPageModel cancelled(env);
        cancelled.SelectUnit(1);
        EXPECT_EQ(cancelled.ChosenPosition(), 2);
        ASSERT_TRUE(cancelled.ChoosePosition(0));
    }
    CUnitsPageModel next(env);
    next.SelectUnit(1);
    EXPECT_EQ(next.ChosenPosition(), 0);
    EXPECT_EQ(env.Units, 0);
    ResetSession();
    CUnitsPageModel fresh(GetDesignEnv());
    fresh.SelectUnit(1);
    EXPECT_EQ(fresh.ChosenPosition(), 2);
}

TEST_F(ConfigurationPagesTest, MicronsOfferTenthsAndHundredthsOnly)
{
    EXPECT_EQ(OfferedPrecisions(4), (std::vector<std::string>{"1/10  Tenths", "1/100  Hundredths *"}));
    EXPECT_EQ(OfferedPrecisions(0).size(), 7u);
    EXPECT_EQ(OfferedPrecisions(0).back(), "1/1,000,000,000 Billionths *");
    CUnitsPageModel page(GetDesignEnv());
    page.SelectUnit(4);
    EXPECT_FALSE(page.ChoosePosition(2));
    EXPECT_EQ(page.Rows().size(), 2u);
}

TEST_F(ConfigurationPagesTest, AGridSizeOfZeroBecomesAThousandthAndYTakesX)
{
    tagDESIGNENV& env = GetDesignEnv();
    EXPECT_EQ(CGridModel::SizeFromText("0", false), 2540);
    EXPECT_EQ(CGridModel::SizeFromText("junk", false), 2540);
    EXPECT_EQ(CGridModel::SizeFromText("0.05", false), 127000);
    CGridModel grid(env);
    grid.x = 0;
    grid.y = 0;
    grid.Apply(env);
    EXPECT_EQ(env.Grid.GridX, 2540);
    EXPECT_EQ(env.Grid.GridY, 2540);
    grid.x = 25400;
    grid.Apply(env);
    EXPECT_EQ(env.Grid.GridY, 25400);
}

TEST_F(ConfigurationPagesTest, PresetsFollowTheUnit)
{
    const auto mils = DisplayGridPresets(1);
    ASSERT_TRUE(mils.has_value());
    EXPECT_EQ(std::vector<std::string>(mils->values.begin(), mils->values.end()),
              (std::vector<std::string>{"10", "20", "25", "50", "100"}));
    EXPECT_STREQ(mils->label, "mil");
    EXPECT_FALSE(DisplayGridPresets(7).has_value());
    EXPECT_STREQ(GridDialogPresets(true).label, "mm");
    CGridModel grid(GetDesignEnv());
    grid.x = grid.y = 63500;  // 0.025 inch
    EXPECT_EQ(grid.SelectedPreset(false), 3);
    grid.y = 2540;
    EXPECT_EQ(grid.SelectedPreset(false), 0);
    EXPECT_EQ(CGridModel::PresetText(2, false), "0.02000");
    EXPECT_EQ(CGridModel::PresetText(5, true), "2.54000");
    EXPECT_EQ(CGridModel::PresetText(0, false), "");
}

TEST_F(ConfigurationPagesTest, OkReadsTheSizesWithoutTheFieldFallback)
{
    // OK's own rule (y of 0 takes x) needs the typed 0, not the field's thousandth.
    EXPECT_EQ(CGridModel::ReadSize("0", false), 0);
    EXPECT_EQ(CGridModel::ReadSize("junk", false), 0);
    EXPECT_EQ(CGridModel::ReadSize("0.05", false), 127000);
}

TEST_F(ConfigurationPagesTest, TheFilmBoxIsCheckedBeforeThePageCloses)
{
    constexpr int inch = 2540000;
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(AcceptFilmBox(49 * inch, 10 * inch));
    auto boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, "This is a very large filmbox!\nContinue?");
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(AcceptFilmBox(49 * inch, 10 * inch));
    EXPECT_FALSE(AcceptFilmBox(0, 10 * inch));
    boxes = HeadlessUiPort().Messages();
    EXPECT_EQ(boxes.back().request.text, "Filmbox is too small!");
    EXPECT_TRUE(AcceptFilmBox(18 * inch, 14 * inch));
}

TEST_F(ConfigurationPagesTest, GeneralFieldsAreReadBounded)
{
    EXPECT_EQ(ParseFlagsText("0x1f"), 31u);
    EXPECT_EQ(ParseFlagsText("017"), 15u);
    EXPECT_EQ(ParseFlagsText("12"), 12u);
    EXPECT_FALSE(ParseFlagsText("12z").has_value());
    EXPECT_FALSE(ParseFlagsText("").has_value());
    EXPECT_FALSE(ParseFlagsText("0x1ffffffff").has_value());
    EXPECT_EQ(FormatFlagsText(31), "0x1f");
    EXPECT_EQ(FormatFlagsText(0), "0");
    const struct {
        IntegerField field;
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {kMaxLayersField, "32", 32},
        {kMaxLayersField, "31", std::nullopt},
        {kMaxLayersField, "1000", std::nullopt},
        {kChordAngleField, "90", 90},
        {kChordAngleField, "0", std::nullopt},
        {kLineSnapAngleField, "9", std::nullopt},
        {kFileMruSizeField, "16", 16},
        {kFileMruSizeField, "17", std::nullopt},
        {kFileMruSizeField, "4x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseIntegerField(c.field, c.text), c.value) << c.field.name << " " << c.text;
}

TEST_F(ConfigurationPagesTest, AChangedMaxLayersWaitsForTheNextStart)
{
    EXPECT_EQ(ApplyMaxLayers(60, 60), 60);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(ApplyMaxLayers(100, 60), 100);
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.caption, "Note");
    EXPECT_EQ(boxes[0].request.text, "Max layers will not be changed until you restart Pradelix.");
}

}  // namespace
