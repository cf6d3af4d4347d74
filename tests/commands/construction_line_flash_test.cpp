// The flash of a construction line: its custom aperture of dashes, added or updated on the layer,
// and the dialog's type and width.
#include <gtest/gtest.h>

#include "UndoFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/CustomAp.h"
#include "appsvc/Units.h"
#include "commands/add/ConstructionLines.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace {

// RebuildConstructionLine makes or updates the flash and writes its D-code and layer id into the
// record; ConstructionLineFlash goes from the record back to the item. The list of lines and its
// name counter are shared by the whole program, so they are cleared on both sides of each test:
// the expected names start from ConstructionLine1.
class ConstructionLineFlashTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        ClearConstructionLines();
    }
    void TearDown() override
    {
        ClearConstructionLines();
        UndoTest::TearDown();
    }

    // D-code, layer id and width keep the defaults of the record; the first two are filled in by a
    // rebuild.
    static tagCONSTRUCTIONLINE Line(int x1, int y1, int x2, int y2, int type = 0)
    {
        tagCONSTRUCTIONLINE r;
        r.type = type;
        r.first = {x1, y1};
        r.second = {x2, y2};
        return r;
    }
    static int LiveItems(CLayer& layer)
    {
        // Slots can outlast their items, so the slot count alone would not tell how many items are
        // left.
        int n = 0;
        for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
            if (CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem())
                ++n;
        return n;
    }
};

}  // namespace

TEST_F(ConstructionLineFlashTest, ALineBecomesAFlashOfAHiddenCustomApertureOfItsDashes)
{
    CLayer& layer = *Layer(0);
    ASSERT_TRUE(layer.Init(false));
    tagCONSTRUCTIONLINE line = Line(0, 0, 2 * kDbUnitsPerInch, 0);
    ASSERT_TRUE(RebuildConstructionLine(*m_table, line, layer));

    EXPECT_EQ(LiveItems(layer), 1);
    CDbItem* flash = ConstructionLineFlash(*m_table, line);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->GetType(), ITEM_FLASH);
    EXPECT_TRUE(flash->HasFlag(0x40));
    EXPECT_EQ(flash->GetDCodeValue(), line.dcode);
    EXPECT_EQ(line.layerId, static_cast<int>(layer.ID));

    CAperture* ap = Apertures().GetAt(line.dcode);
    ASSERT_NE(ap, nullptr);
    ASSERT_TRUE(ap->IsCustom());
    EXPECT_TRUE(ap->HasFlag(0x400));
    CCustomAp* def = static_cast<CApCustom*>(ap)->GetCustomAp();
    ASSERT_NE(def, nullptr);
    // Comparing the masked value with the mask demands both bits; a plain test for non-zero would
    // pass with one of them.
    EXPECT_EQ(def->flags & 0x408u, 0x408u);
    EXPECT_EQ(def->name, "ConstructionLine1");
    EXPECT_EQ(ConstructionLines().nameCounter, 1);
}

TEST_F(ConstructionLineFlashTest, ARebuildUpdatesTheSameFlashUnderTheNextName)
{
    CLayer& layer = *Layer(0);
    ASSERT_TRUE(layer.Init(false));
    tagCONSTRUCTIONLINE line = Line(0, 0, 0, kDbUnitsPerInch, 3);
    ASSERT_TRUE(RebuildConstructionLine(*m_table, line, layer));
    const int first = line.dcode;

    // Only the record is changed here. The rebuild then gives it a new D-code and a new aperture
    // name, while the item count stays at one because the existing flash is moved to the new
    // aperture.
    line.type = 12;
    line.width = 25400;
    ASSERT_TRUE(RebuildConstructionLine(*m_table, line, layer));
    EXPECT_EQ(LiveItems(layer), 1);
    EXPECT_NE(line.dcode, first);
    CDbItem* flash = ConstructionLineFlash(*m_table, line);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->GetDCodeValue(), line.dcode);
    EXPECT_EQ(static_cast<CApCustom*>(Apertures().GetAt(line.dcode))->GetCustomAp()->name, "ConstructionLine2");
}

TEST_F(ConstructionLineFlashTest, AZeroLengthLineMakesNoFlash)
{
    CLayer& layer = *Layer(0);
    ASSERT_TRUE(layer.Init(false));
    tagCONSTRUCTIONLINE line = Line(500, 500, 500, 500);
    // The copy shows that a refused rebuild leaves the record as it was, with no D-code or layer
    // id written to it.
    const tagCONSTRUCTIONLINE before = line;
    EXPECT_FALSE(RebuildConstructionLine(*m_table, line, layer));
    EXPECT_EQ(LiveItems(layer), 0);
    EXPECT_EQ(line, before);
}

TEST_F(ConstructionLineFlashTest, AFlashGoneFromItsLayerIsNotFound)
{
    CLayer& layer = *Layer(0);
    ASSERT_TRUE(layer.Init(false));
    tagCONSTRUCTIONLINE line = Line(0, 0, kDbUnitsPerInch, kDbUnitsPerInch);
    ASSERT_TRUE(RebuildConstructionLine(*m_table, line, layer));
    CDbItem* flash = ConstructionLineFlash(*m_table, line);
    ASSERT_NE(flash, nullptr);
    ASSERT_TRUE(layer.DeleteItem(flash, false, false, false));
    // The record still carries its D-code and layer id after the deletion, so the lookup has to
    // check for a live item and answer null.
    EXPECT_EQ(ConstructionLineFlash(*m_table, line), nullptr);
    tagCONSTRUCTIONLINE elsewhere = line;
    elsewhere.layerId = 9999;
    EXPECT_EQ(ConstructionLineFlash(*m_table, elsewhere), nullptr);
}

TEST_F(ConstructionLineFlashTest, TheDialogStoresATypeAndAPositiveWidthOnly)
{
    // The unit must agree with the false passed to UserToDbUnits below, or the width text would be
    // converted in the wrong unit.
    GetDesignEnv().ViewMetric = 0;
    CConstructionLineDialog dialog("Add Construction Line");
    dialog.Open();
    EXPECT_EQ(dialog.type, 0);
    double shown = 0;
    // The text is parsed back rather than compared, so the test doesn't depend on how many digits
    // are shown.
    ASSERT_TRUE(ParseNumber(dialog.widthText, shown));
    EXPECT_EQ(UserToDbUnits(shown, false), 12700);

    struct Case {
        const char* text;
        bool ok;
    };
    // The first two texts are numbers but not positive, the next two are no numbers at all. The
    // accepted one comes last, so the settings checked after the loop can only hold its width.
    for (const Case& c : {Case{"0", false}, Case{"-0.01", false}, Case{"abc", false}, Case{"", false},
                          Case{"0.01", true}}) {
        dialog.type = 9;
        dialog.widthText = c.text;
        EXPECT_EQ(dialog.Accept(), c.ok) << c.text;
    }
    EXPECT_EQ(ConstructionLineSettings().type, 9);
    EXPECT_EQ(ConstructionLineSettings().width, UserToDbUnits(0.01, false));
}
