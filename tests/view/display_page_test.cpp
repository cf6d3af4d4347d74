// The Configuration sheet's Display page: grid presets by unit, the film-box check, the page's
// ranges and what OK makes live.
#include <optional>
#include <string>

#include "ViewFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"
#include "model/Highlights.h"
#include "platform/UiPort.h"
#include "view/DisplayPage.h"

using namespace viewtest;

namespace {

// Database units: 2540 to the mil and 1000 mils to the inch, which makes a millimetre 100000
// units.
constexpr int kPageMil = 2540;
constexpr int kPageInch = 2540000;
const CRect kPageSwatch(10, 10, 30, 20);

// Reads the newest message box the headless port recorded. With none recorded it answers an empty
// text, since back() on an empty vector is undefined.
std::string LastPageMessage()
{
    const auto boxes = HeadlessUiPort().Messages();
    return boxes.empty() ? std::string() : boxes.back().request.text;
}

}  // namespace

class DisplayPageTest : public ViewTest {
protected:
    // The UI port is reached through a global function, so its record is cleared before each test;
    // otherwise LastPageMessage could answer with a box from an earlier one.
    void SetUp() override
    {
        ViewTest::SetUp();
        HeadlessUiPort().Clear();
    }
};

TEST_F(DisplayPageTest, MilPresetsAndTheSelectedGrid)
{
    tagDESIGNENV& d = GetDesignEnv();
    d.Units = kUnitMil;
    d.ViewMetric = 0;
    d.Grid.GridX = d.Grid.GridY = 25 * kPageMil;
    CCfgDisplayPage page;
    const std::array<std::string, 5> mils{"10", "20", "25", "50", "100"};
    EXPECT_EQ(page.GridPresetCaptions(), mils);
    EXPECT_EQ(page.GridUnitLabel(), "mil");
    // Presets count from 1 and 0 stands for "User"; 25 mil is the third caption.
    EXPECT_EQ(page.GridPreset(), 3);
    EXPECT_EQ(page.gridX, FormatCoord(25 * kPageMil));

    page.ChooseGridPreset(5);
    EXPECT_EQ(page.GridPreset(), 5);
    EXPECT_EQ(page.gridX, FormatCoord(100 * kPageMil));
    EXPECT_EQ(page.gridY, page.gridX);
    page.ChooseGridPreset(0);  // "User" keeps the sizes
    EXPECT_EQ(page.gridX, FormatCoord(100 * kPageMil));
}

TEST_F(DisplayPageTest, PresetsByUnitCode)
{
    // The grid is one length in all rows: 25 * 2540 = 63500 units, which is 0.025 inch, 0.0635 cm,
    // 0.635 mm or 635 microns. What differs is how the unit has it written.
    struct Case {
        int unit;
        int metric;
        const char* third;
        const char* label;
        int grid;  // selects the third preset
    } cases[] = {
        {kUnitInch, 0, "0.025", "in", 25 * kPageMil},
        {kUnitCentimetre, 1, "0.0635", "cm", 63500},
        {kUnitMillimetre, 1, "0.635", "mm", 63500},
        {kUnitMicron, 1, "635", "mic", 63500},
        {9, 0, "", "", 25 * kPageMil},  // no presets for another code
    };
    for (const Case& c : cases) {
        tagDESIGNENV& d = GetDesignEnv();
        d.Units = c.unit;
        d.ViewMetric = c.metric;
        d.Grid.GridX = d.Grid.GridY = c.grid;
        CCfgDisplayPage page;
        EXPECT_EQ(page.GridPresetCaptions()[2], c.third) << c.unit;
        EXPECT_EQ(page.GridUnitLabel(), c.label) << c.unit;
        EXPECT_EQ(page.GridPreset(), *c.third ? 3 : 0) << c.unit;
    }
    // Unequal sizes are "User".
    GetDesignEnv().Units = kUnitInch;
    GetDesignEnv().ViewMetric = 0;
    // GridX is still 63500 from the last row, so X is 25 mil and Y 50 mil: each is a preset size,
    // but a preset counts as selected when both agree.
    GetDesignEnv().Grid.GridY = 50 * kPageMil;
    EXPECT_EQ(CCfgDisplayPage().GridPreset(), 0);
}

TEST_F(DisplayPageTest, GridEditsFallBackAndSelectUser)
{
    tagDESIGNENV& d = GetDesignEnv();
    d.Units = kUnitInch;
    d.ViewMetric = 0;
    d.Grid.GridX = d.Grid.GridY = 25 * kPageMil;
    CCfgDisplayPage page;
    ASSERT_EQ(page.GridPreset(), 3);
    // Leaving the edit with a zero size puts in one mil, 2540 units, which is none of the presets.
    page.gridX = "0";
    page.LeaveGridEdit(0);
    EXPECT_EQ(page.gridX, FormatCoord(kPageMil));  // 0.001 inch
    EXPECT_EQ(page.GridPreset(), 0);
    // 0.2 inch is 200 mil, or 508000 units. Apply is called without LeaveGridEdit here, so it has
    // to apply the fallbacks itself.
    page.gridX = "0.2";
    page.gridY = "0";  // Y takes X on OK
    page.Apply();
    EXPECT_EQ(d.Grid.GridX, 200 * kPageMil);
    EXPECT_EQ(d.Grid.GridY, 200 * kPageMil);
    page.gridX = "junk";
    page.Apply();
    EXPECT_EQ(d.Grid.GridX, kPageMil);
}

TEST_F(DisplayPageTest, FilmBoxCheckWhenLeavingThePage)
{
    GetDesignEnv().Units = kUnitInch;
    GetDesignEnv().ViewMetric = 0;
    CCfgDisplayPage page;
    page.filmBoxX = "49";
    page.filmBoxY = "10";
    // The answer must be queued before KillActive, which asks its question at once. No keeps the
    // page active; Yes, below, lets it go with the same 49 inch width.
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(page.KillActive());
    EXPECT_EQ(LastPageMessage(), "This is a very large filmbox!\nContinue?");
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(page.KillActive());
    // Zero is refused outright, so no answer is queued: there is no question to accept it with.
    page.filmBoxX = "0";
    EXPECT_FALSE(page.KillActive());
    EXPECT_EQ(LastPageMessage(), "Filmbox is too small!");
    page.filmBoxX = "18";
    EXPECT_TRUE(page.KillActive());
}

TEST_F(DisplayPageTest, RangesAreCheckedBeforeOk)
{
    CCfgDisplayPage page;
    // Zero is accepted for all three integers, so the lower limits are inclusive. This also shows
    // the page to be valid before the table breaks one field at a time.
    page.endCap = 0;
    page.crossHairX = 0;
    page.crossHairY = 0;
    page.zoomLimit = "0.01";
    ASSERT_TRUE(page.Validate());
    // Each row has one bad field. The cross-hair y row keeps x at 640 and still gets the 480
    // message, so 640 itself is within range.
    struct Case {
        const char* name;
        int endCap, x, y;
        const char* limit;
        const char* message;
    } cases[] = {
        {"end cap", 101, 10, 10, "0.01", "Please enter an integer between 0 and 100."},
        {"negative end cap", -1, 10, 10, "0.01", "Please enter an integer between 0 and 100."},
        {"cross-hair x", 5, 641, 10, "0.01", "Please enter an integer between 0 and 640."},
        {"cross-hair y", 5, 640, 481, "0.01", "Please enter an integer between 0 and 480."},
        {"limit", 5, 10, 10, "ten", "Please enter a number."},
    };
    for (const Case& c : cases) {
        page.endCap = c.endCap;
        page.crossHairX = c.x;
        page.crossHairY = c.y;
        page.zoomLimit = c.limit;
        EXPECT_FALSE(page.Validate()) << c.name;
        EXPECT_EQ(LastPageMessage(), c.message) << c.name;
    }
}

TEST_F(DisplayPageTest, HighlightColoursStayCopiesUntilOk)
{
    const int before = QueryHighlightColor();
    {
        // Leaving this block destroys the page without Apply, which is how a cancelled sheet looks
        // to the live colours.
        CCfgDisplayPage page;
        HeadlessUiPort().PushColorAnswer(kIndexGreen);
        EXPECT_TRUE(page.PickHighlightColour(HighlightSlot::Normal, kPageSwatch));
        EXPECT_EQ(page.HighlightColour(HighlightSlot::Normal), kIndexGreen);
        // An empty optional stands for a cancelled colour dialog; the pick then answers false.
        HeadlessUiPort().PushColorAnswer(std::nullopt);
        EXPECT_FALSE(page.PickHighlightColour(HighlightSlot::Drc, kPageSwatch));
    }
    // The sheet was cancelled: nothing live changed.
    EXPECT_EQ(QueryHighlightColor(), before);

    // In place before the page is built and applied, and taken out on the last line so that it
    // does not stay in force after this test.
    SetColorTable(&ProgramColorTablePort());
    CCfgDisplayPage page;
    HeadlessUiPort().PushColorAnswer(kIndexBlue);
    ASSERT_TRUE(page.PickHighlightColour(HighlightSlot::SelectGroup, kPageSwatch));
    page.Apply();
    EXPECT_EQ(SelectHighlightColor(), kIndexBlue);
    // Kept with the program options too, so a reload finds it.
    LoadHighlightColors();
    EXPECT_EQ(SelectHighlightColor(), kIndexBlue);
    SetColorTable(nullptr);
}

TEST_F(DisplayPageTest, OkStoresEverySetting)
{
    tagDESIGNENV& d = GetDesignEnv();
    d.Units = kUnitInch;
    d.ViewMetric = 0;
    CCfgDisplayPage page;
    page.filmBoxX = "20";
    page.filmBoxY = "16";
    // Each colour pick uses up one queued answer, so a push comes right before its pick. Two
    // different colours would show up a mix-up of film box and background.
    HeadlessUiPort().PushColorAnswer(kIndexRed);
    ASSERT_TRUE(page.PickFilmBoxColour(kPageSwatch));
    HeadlessUiPort().PushColorAnswer(kIndexBlue);
    ASSERT_TRUE(page.PickBackgroundColour(kPageSwatch));
    page.zoomLimit = "0.5";
    page.endCap = 7;
    page.crossHairX = 33;
    page.crossHairY = 44;
    page.minimizeRedraws = true;
    page.sketchSticks = true;
    page.colourBarAutoRedraw = false;
    page.showCoordinates = false;
    page.filmBoxShown = true;
    page.originMarker = false;
    ASSERT_TRUE(page.Validate());
    ASSERT_TRUE(page.KillActive());
    page.Apply();

    CEnvironment& env = GetEnvironment();
    EXPECT_EQ(d.FilmBox.Width, 20 * kPageInch);
    EXPECT_EQ(d.FilmBox.Height, 16 * kPageInch);
    EXPECT_EQ(d.FilmBox.Color, kIndexRed);
    EXPECT_EQ(GetBackgroundColor(), kIndexBlue);
    EXPECT_EQ(d.BkColor, kIndexBlue);
    // Lengths are kept in database units: half an inch is 2540000 / 2 = 1270000.
    EXPECT_EQ(Options().general.Int("Zoom Limit"), kPageInch / 2);
    EXPECT_EQ(Options().display.Int("End Cap"), 7);
    int x = 0, y = 0;
    GetCrosshairSize(x, y);
    EXPECT_EQ(x, 33);
    EXPECT_EQ(y, 44);
    EXPECT_TRUE(GetMinimizeRedraws());
    EXPECT_EQ(d.SketchStick, 1);
    EXPECT_EQ(d.ColorBarAutoRedraw, 0);
    EXPECT_FALSE(env.ShowCoordinates);
    EXPECT_TRUE(env.FilmBoxShown);
    EXPECT_FALSE(env.OriginMarkerShown);

    // The page opens again on what OK stored.
    CCfgDisplayPage again;
    EXPECT_EQ(again.zoomLimit, FormatLength(kPageInch / 2, kDesignDecimals, false));
    EXPECT_EQ(again.endCap, 7);
    EXPECT_EQ(again.filmBoxX, FormatCoord(20 * kPageInch));
    EXPECT_EQ(again.backgroundColour, kIndexBlue);
    EXPECT_TRUE(again.sketchSticks);
    EXPECT_FALSE(again.colourBarAutoRedraw);
}

TEST_F(DisplayPageTest, LengthEditsAreRoundedToDatabaseUnits)
{
    GetDesignEnv().Units = kUnitInch;
    GetDesignEnv().ViewMetric = 0;
    // This is 2540000.000254 units, which rounds to 2540000 and is written back as exactly one
    // inch.
    std::string text = "1.0000000001";
    CCfgDisplayPage::LeaveLengthEdit(text);
    EXPECT_EQ(text, FormatCoord(kPageInch));
    text = "abc";  // left as typed
    CCfgDisplayPage::LeaveLengthEdit(text);
    EXPECT_EQ(text, "abc");
}
