// Convert to Custom after the window: picked items become one custom aperture, optionally
// replaced by one flash of it; bad names and a full D-code list are refused with the list kept.
#include "ReaderFixture.h"
#include "apertures/Aperture.h"
#include "appsvc/Env.h"
#include "core/Exceptions.h"
#include "io/gerber/GerberToCustom.h"
#include "io/gerber/GerberWriter.h"
#include "support/Units.h"

namespace {

// The fixture puts two flashes of D-code 10 on one layer, at 1 and 2 inches along x, and picks
// both. The tests convert that pick and then count the live flashes by D-code to see what was
// replaced.
class GerberToCustomTest : public GerberReaderTest {
protected:
    void SetUp() override
    {
        // The base class must set up first, because the design, apertures and layer used below
        // come from it.
        GerberReaderTest::SetUp();
        Apertures().SetShape(10, ApShapeRound, kInch / 20, kInch / 20, ApTypeThruHole, -1);
        ASSERT_TRUE(Layer()->AddFlash(TPt<int>(kInch, kInch), 10, 0, 0, 0, false));
        ASSERT_TRUE(Layer()->AddFlash(TPt<int>(2 * kInch, kInch), 10, 0, 0, 0, false));
        for (CDbItem* item : Items())
            picked.push_back({Layer(), item});
    }
    std::vector<CDbItem*> Live()
    {
        // A slot can be without a live item, for example after its flash was replaced, so empty
        // results are skipped and the slot count is not taken as the number of items.
        std::vector<CDbItem*> out;
        for (int64_t k = 0; k < Layer()->GetSlotCount(); ++k)
            if (CDbItem* item = LiveLayerItem(*Layer(), k))
                out.push_back(item);
        return out;
    }
    int LiveFlashes(int dcode)
    {
        int n = 0;
        for (CDbItem* item : Live())
            n += item->GetType() == ITEM_FLASH && item->GetDCodeValue() == dcode ? 1 : 0;
        return n;
    }
    std::vector<tagPICKEDITEM> picked;
};

TEST_F(GerberToCustomTest, PickedItemsBecomeOneCustom)
{
    // The order matters: the run that keeps the picked items comes first, as both runs use the
    // same pick and the second removes it from the layer. The name changes too, since the first
    // custom is still defined.
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        const int d = ConvertPickedToCustom(Design(), picked, replace ? "pads2" : "pads", replace);
        ASSERT_GE(d, kFirstUserDCode);
        ASSERT_TRUE(Apertures().GetAt(d)->IsCustom());
        // Two discs 1 inch apart of 0.05 inch: the custom spans 1.05 by 0.05 inch about its centre.
        EXPECT_NEAR(kInch + kInch / 20, Apertures().GetWidth(d), 2);
        EXPECT_EQ(replace ? 0 : 2, LiveFlashes(10));
        EXPECT_EQ(replace ? 1 : 0, LiveFlashes(d));
    }
    // The new flash sits at the middle of the two it replaced: (1 + 2) / 2 = 1.5 inches in x, with
    // y unchanged at 1 inch.
    for (CDbItem* item : Live()) {
        if (item->GetDCodeValue() != 10) {
            EXPECT_EQ(TPt<int>(kInch * 3 / 2, kInch), item->GetLocation());
        }
    }
}

TEST_F(GerberToCustomTest, BadNamesAndAFullListAreRefused)
{
    EXPECT_EQ(-1, ConvertPickedToCustom(Design(), picked, "1st", true));
    EXPECT_EQ("First character of name must be a letter.", HeadlessUiPort().Messages().back().request.text);
    // Filling each unused number leaves no D-code free for the custom. Codes already defined are
    // skipped, so aperture 10 keeps its shape, and each new size differs from the others.
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d)
        if (!Apertures().IsDefined(d))
            Apertures().SetShape(d, ApShapeRound, 1000 + d, 1000 + d, ApTypeThruHole, -1);
    // The count is taken after filling the table and compared after the refusal, to show that no
    // partly made custom stays in the list.
    const int customs = Apertures().GetCustomApCount();
    EXPECT_EQ(-1, ConvertPickedToCustom(Design(), picked, "pads", true));
    EXPECT_EQ(customs, Apertures().GetCustomApCount());
    EXPECT_EQ(2, LiveFlashes(10));
    const auto messages = HeadlessUiPort().Messages();
    // Two messages are needed before reading the last but one, since size() - 2 would wrap round
    // on a shorter list. The cause comes first, then the general failure.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ("Unable to create a custom aperture, there are no unused DCodes.\nCompact the aperture table to remove "
              "unused apertures.",
              messages[messages.size() - 2].request.text);
    EXPECT_EQ("Unable to create custom aperture.", messages.back().request.text);
}

TEST_F(GerberToCustomTest, TheNameDialogRemembersOnlyAcceptedNames)
{
    CGerberToCustomModel dialog;
    EXPECT_EQ("g2c", dialog.name);
    EXPECT_FALSE(dialog.replace);
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"pads", true}, {"9pads", false}, {"", false}, {"_x", false}};
    // Only "pads" begins with a letter. The refused names come after it, so they would show if
    // they replaced the remembered one.
    for (const Case& c : cases) {
        dialog.name = c.name;
        dialog.replace = true;
        EXPECT_EQ(c.ok, dialog.Ok()) << c.name;
    }
    EXPECT_EQ("First character of name must be a letter.", HeadlessUiPort().Messages().back().request.text);
    // This name starts well but is too long at 73 characters, so the length is checked as well as
    // the first letter.
    dialog.name = std::string(73, 'a');
    EXPECT_FALSE(dialog.Ok());
    EXPECT_EQ("pads", GerberToCustomSettings().name);
    EXPECT_TRUE(GerberToCustomSettings().replace);

    // The dialog is asked again after a refused name; Cancel ends it with nothing remembered.
    int shown = 0;
    // The callback accepts the bad name twice and cancels the third time, so the count of 3 shows
    // that a refusal asks again and a cancel does not.
    EXPECT_FALSE(AskGerberToCustomName([&](CGerberToCustomModel& d) {
        d.name = "1bad";
        return ++shown < 3;
    }));
    EXPECT_EQ(3, shown);
    EXPECT_EQ("pads", GerberToCustomSettings().name);
    // A playing macro uses what is remembered, without a dialog.
    GetDesignEnv().MacroRunning = 1;
    EXPECT_TRUE(AskGerberToCustomName(nullptr));
    // The flag belongs to the shared environment, so it is cleared again before the test ends.
    GetDesignEnv().MacroRunning = 0;
}

TEST_F(GerberToCustomTest, NoPatternToolLeavesTheNcItemsInPlace)
{
    Layer()->SetType(LT_NC, false);
    // The last argument supplies the pattern tool number, and -1 means none is free. The custom
    // aperture is still made and returned, but the picked flashes stay although replacing was
    // asked for.
    const int d = ConvertPickedToCustom(Design(), picked, "pads", true, [](CLayer&, int) { return -1; });
    EXPECT_GE(d, kFirstUserDCode);
    EXPECT_EQ("Unable to create pattern tool, no pattern tool number available.",
              HeadlessUiPort().Messages().back().request.text);
    EXPECT_EQ(2, LiveFlashes(10));
    // A playing macro fails instead.
    GetDesignEnv().MacroRunning = 1;
    try {
        ConvertPickedToCustom(Design(), picked, "pads", true, [](CLayer&, int) { return -1; });
        // Reached only when the call above returns normally, which would mean the macro was not
        // stopped.
        ADD_FAILURE() << "no macro error";
    } catch (const CMacroErrorException& e) {
        EXPECT_EQ(1, e.GetCode());
        EXPECT_STREQ("Unable to create pattern tool, no pattern tool number available.", e.GetText());
    }
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(2, LiveFlashes(10));
}

}  // namespace
