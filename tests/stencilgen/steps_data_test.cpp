// Step thickness records: identifiers, colours, lists, merging of equal thicknesses, use on the
// paste layers, step marks and the label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StepsFixture.h"
#include "appsvc/Color.h"
#include "appsvc/Options.h"
#include "layers/StencilSteps.h"
#include "view/ItemDraw.h"
#include "view/RecordingDrawPort.h"

// Exercises step thickness records from creation through to drawing. Records live in the layer
// table's list and polygons refer to them by id, so ids must stay unique and a merge has to
// re-point the polygons of a record it drops. New ids come from a session-wide counter that
// reading a record can raise and ResetSession returns to zero. The later tests follow a record
// into its uses: whether paste polygons name it, which colour it gives them, and how its thickness
// is written as text and as a label.
TEST_F(StepsTest, NewRecordsTakeTheNextIdentifierAndPaletteColoursForMinusOne)
{
    // Giving every slot its own value lets a colour below reveal the slot it came from.
    for (int slot = 0; slot < 32; ++slot)
        ProgramColors().palette[static_cast<std::size_t>(slot)] = 100 + slot;
    std::vector<CST_Data> made;
    // Seventeen records go one past the cycle of sixteen. The top colour uses slot id mod 16 and
    // the bottom one the slot 16 higher, so id 17 repeats the colours of id 1.
    for (int i = 0; i < 17; ++i)
        made.push_back(NewStepThickness(12700));
    EXPECT_EQ(made.front().Id, 1);
    const CST_Data& r17 = made.back();
    EXPECT_EQ(r17.Id, 17);
    EXPECT_EQ(r17.TopColour, 101);  // palette entries 1 and 17
    EXPECT_EQ(r17.BottomColour, 117);
    EXPECT_EQ(made.front().TopColour, 101);
    EXPECT_EQ(made.front().BottomColour, 117);
    EXPECT_EQ(made[14].TopColour, 115);
    // Id 16 wraps to slot 0, where id 15 still had slot 15.
    EXPECT_EQ(made[15].TopColour, 100);
    const CST_Data given = NewStepThickness(15240, false, 3, 4, StringId("Fine"));
    EXPECT_EQ(given.Id, 18);
    // Colours passed in are stored as they are and do not go through the palette.
    EXPECT_EQ(given.TopColour, 3);
    EXPECT_EQ(given.BottomColour, 4);
    EXPECT_FALSE(given.UseOwnColours);
    EXPECT_TRUE(given.ExportTopStep && given.ExportBottomStep && given.ExportTopCut && given.ExportBottomCut);
    const CST_Data plain;
    // A default-constructed record has no identity yet; -1 is also the index that plain polygons
    // and cleared flashes carry.
    EXPECT_EQ(plain.Id, -1);
    EXPECT_EQ(plain.Thickness, 12700);
}

TEST_F(StepsTest, ReadingARecordRaisesTheCounterSoLaterRecordsNeverReuseItsId)
{
    NewStepThickness(12700);  // 1
    ASSERT_TRUE(ParseStepThicknessRecord("ThicknessData2 40 3b88 1 0 16 1 1 1 1 {} {} {} {} {}"));
    // The counter becomes the larger of itself and the id read, so it jumps from 1 to 40 and the
    // next new record gets 41.
    EXPECT_EQ(StepThicknessIdCounter(), 40);
    EXPECT_EQ(NewStepThickness(12700).Id, 41);
    // A lower id read later leaves the counter where it is.
    ASSERT_TRUE(ParseStepThicknessRecord("ThicknessData2 5 3b88 1 0 16 1 1 1 1 {} {} {} {} {}"));
    EXPECT_EQ(NewStepThickness(12700).Id, 42);
    ResetSession();
    EXPECT_EQ(StepThicknessIdCounter(), 0);
}

TEST_F(StepsTest, ListLookupsCloneAndAppendWithFreshIdentifiersForRepeatedOnes)
{
    std::vector<CST_Data> list = {NewStepThickness(12700), NewStepThickness(15240)};
    // Lookups return a pointer into the list itself, so it must not be kept across an append that
    // may move the elements.
    EXPECT_EQ(GetStepThicknessAt(list, 1), &list[1]);
    EXPECT_EQ(GetStepThicknessAt(list, 2), nullptr);
    EXPECT_EQ(GetStepThicknessAt(list, -1), nullptr);

    std::vector<CST_Data> copy;
    CloneStepThicknessList(copy, list);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0].Id, list[0].Id);

    // The copy keeps the id of entry 0, which forces a clash when it is appended to the same list.
    CST_Data incoming = list[0];
    incoming.Thickness = 20000;
    CST_Data fresh;
    fresh.Id = 77;
    const auto renamed = AppendStepThicknesses(list, {incoming, fresh});
    ASSERT_EQ(list.size(), 4u);
    // Only the clashing record is reported, paired with the id it arrived with. Id 77 was free, so
    // that record keeps it and is absent from the result.
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed[0].first, list[0].Id);
    EXPECT_NE(list[2].Id, list[0].Id);
    EXPECT_EQ(list[2].Thickness, 20000);
    EXPECT_EQ(list[3].Id, 77);
    EXPECT_EQ(FindStepThickness(list, list[2].Id), &list[2]);
    DeleteStepThicknesses(list);
    EXPECT_TRUE(list.empty());
}

TEST_F(StepsTest, EqualThicknessesMergeIntoOneRecordInTheOrderOfFirstAppearance)
{
    // The lower id wins unless the higher one is the only one in use.
    struct Case {
        const char* name;
        bool lowUsed, highUsed;
        bool lowSurvives;
    } cases[] = {
        {"both used: the lower id, areas re-pointed", true, true, true},
        {"only the higher used: the higher", false, true, false},
        {"only the lower used", true, false, true},
        {"neither used", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Steps() = {NewStepThickness(12700), NewStepThickness(15240), NewStepThickness(12700)};
        // Ids are copied out before the merge because it removes records from the list. The
        // counter runs on between cases, so each case works with new ids.
        const int low = Steps()[0].Id, other = Steps()[1].Id, high = Steps()[2].Id;
        // The two areas lie on different paste layers, so use has to be noticed on both.
        CDbItem* lowArea = c.lowUsed ? Area(kPasteTop, 0, 0, 1000, 1000, low) : nullptr;
        CDbItem* highArea = c.highUsed ? Area(kPasteBot, 0, 0, 1000, 1000, high) : nullptr;
        MergeDuplicateThicknesses(*m_table);
        ASSERT_EQ(Steps().size(), 2u);
        // The survivor takes the place of the group's first record, whichever id it has: ids 1, 2,
        // 3 with only 3 in use leave 3, 2.
        EXPECT_EQ(Steps()[0].Id, c.lowSurvives ? low : high);
        EXPECT_EQ(Steps()[1].Id, other);
        if (lowArea) {
            EXPECT_EQ(lowArea->GetStepIndex(), low);
        }
        if (highArea) {
            // With both in use the higher record disappears, so its area must move to the lower id
            // or it would name no record.
            EXPECT_EQ(highArea->GetStepIndex(), c.lowSurvives ? low : high);
        }
        // Removes this case's areas so that the next one starts with empty paste layers.
        for (int layer : {kPasteTop, kPasteBot})
            for (int64_t i = 0; i < Layer(layer)->GetSlotCount(); ++i)
                if (Layer(layer)->GetSlot(i)->HasLiveItem())
                    Layer(layer)->DeleteItem(Layer(layer)->GetSlot(i)->item, false, false, true);
    }
}

TEST_F(StepsTest, ThreeEqualUsedRecordsLeaveTheLowestWithEveryAreaOnIt)
{
    Steps() = {NewStepThickness(12700), NewStepThickness(12700), NewStepThickness(12700)};
    std::vector<CDbItem*> areas;
    for (const CST_Data& r : Steps())
        areas.push_back(Area(kPasteTop, 0, 0, 100, 100, r.Id));
    // Taken before the merge shrinks the list. All three records are in use here, so two of the
    // areas have to be re-pointed.
    const int lowest = Steps()[0].Id;
    MergeDuplicateThicknesses(*m_table);
    ASSERT_EQ(Steps().size(), 1u);
    EXPECT_EQ(Steps()[0].Id, lowest);
    for (CDbItem* a : areas)
        EXPECT_EQ(a->GetStepIndex(), lowest);
}

TEST_F(StepsTest, UseCountsPolygonsOfBothPasteLayersOnlyAndAMissingLayerIsUnused)
{
    Steps() = {NewStepThickness(12700)};
    const int id = Steps()[0].Id;
    EXPECT_FALSE(IsStepThicknessUsed(*m_table, id));
    Area(kTop, 0, 0, 10, 10, id);  // copper does not count
    EXPECT_FALSE(IsStepThicknessUsed(*m_table, id));
    Area(kPasteBot, 0, 0, 10, 10, id);
    EXPECT_TRUE(IsStepThicknessUsed(*m_table, id));
    // Paste layers are recognised by type. The polygon is still there, but once its layer is a
    // drawing layer it no longer counts as use.
    Layer(kPasteBot)->Type = LT_DRAWING;
    EXPECT_FALSE(IsStepThicknessUsed(*m_table, id));
    EXPECT_FALSE(IsStepThicknessUsedOnLayer(nullptr, id));
}

TEST_F(StepsTest, HasStepAreasOnlyOnPasteLayersAndOnlyForUndeletedAreasOfARecord)
{
    Steps() = {NewStepThickness(12700)};
    const int id = Steps()[0].Id;
    Area(kTop, 0, 0, 10, 10, id);
    EXPECT_FALSE(HasStepAreas(*Layer(kTop), Steps()));
    EXPECT_FALSE(HasStepAreas(*Layer(kPasteTop), Steps()));
    Area(kPasteTop, 0, 0, 10, 10, id + 1);  // names no record
    EXPECT_FALSE(HasStepAreas(*Layer(kPasteTop), Steps()));
    CDbItem* area = Area(kPasteTop, 0, 0, 10, 10, id);
    EXPECT_TRUE(HasStepAreas(*Layer(kPasteTop), Steps()));
    // A deleted area stops counting at once, although it was the one that made the previous check
    // true.
    Layer(kPasteTop)->DeleteItem(area, false, false, true);
    EXPECT_FALSE(HasStepAreas(*Layer(kPasteTop), Steps()));
}

TEST_F(StepsTest, DrawColourIsTheRecordsOnItsPasteLayerElseTheLayers)
{
    CST_Data r = NewStepThickness(12700, true, 5, 21);
    // The last argument is the fallback colour. It differs from both record colours, so the result
    // shows which source was used.
    EXPECT_EQ(GetStepDrawColour(r, *Layer(kPasteTop), 10), 5);
    EXPECT_EQ(GetStepDrawColour(r, *Layer(kPasteBot), 10), 21);
    // A copper layer is neither paste side, so the fallback applies even with own colours switched
    // on.
    EXPECT_EQ(GetStepDrawColour(r, *Layer(kTop), 9), 9);
    r.UseOwnColours = false;
    EXPECT_EQ(GetStepDrawColour(r, *Layer(kPasteTop), 10), 10);
}

TEST_F(StepsTest, TheLabelIsTheThicknessAndIsDrawnOnlyWhenSmallerThanTheAreaBothWays)
{
    GetDesignEnv().StencilThicknessUnits = 3;
    GetDesignEnv().StencilThicknessPrecision = 3;
    const CST_Data r = NewStepThickness(12700);
    EXPECT_EQ(StepAreaLabelText(&r), "Step\n0.127");
    // A null record is allowed and gives empty text.
    EXPECT_EQ(StepAreaLabelText(nullptr), "");
    EXPECT_TRUE(StepAreaLabelFits(40, 30, 41, 31));
    // The comparison is strict: a label 40 wide does not fit an area 40 wide, but does fit one 41
    // wide.
    EXPECT_FALSE(StepAreaLabelFits(40, 30, 40, 31));
    EXPECT_FALSE(StepAreaLabelFits(40, 30, 41, 30));
    // The sign of the area's extents is ignored, so an area measured from its far corner is
    // treated the same.
    EXPECT_TRUE(StepAreaLabelFits(40, 30, -41, -31));
}

TEST_F(StepsTest, MarkClearsResetFlashesOfTheirLayersOnly)
{
    CDbItem* copper = Flash(kTop, 0, 0);
    CDbItem* bottomCopper = Flash(kBottom, 0, 0);
    CDbItem* paste = Flash(kPasteTop, 0, 0);
    for (CDbItem* f : {copper, bottomCopper, paste})
        f->SetStepIndex(4);
    ClearCopperStepMarks(*m_table);
    EXPECT_EQ(copper->GetStepIndex(), -1);
    EXPECT_EQ(bottomCopper->GetStepIndex(), -1);
    EXPECT_EQ(paste->GetStepIndex(), 4);
    // The copper flash is marked again so that the paste call can be shown to leave it alone.
    copper->SetStepIndex(4);
    ClearPasteStepMarks(*m_table);
    EXPECT_EQ(paste->GetStepIndex(), -1);
    EXPECT_EQ(copper->GetStepIndex(), 4);
}

TEST_F(StepsTest, StepAreaSettingsLoadWithTheirCurrentValuesAsDefaultsAndSaveAllSix)
{
    CStepAreaSettings s;
    // With nothing stored yet, Load leaves the values the object was constructed with.
    s.Load();
    EXPECT_EQ(s.SelectedClearanceX, 25400);
    EXPECT_EQ(s.CornerRadius, 12700);
    EXPECT_TRUE(s.UseCornerRadius);
    s.UnselectedClearanceY = 5000;
    s.UseCornerRadius = false;
    ASSERT_TRUE(s.Save());
    // Reads the stored entry directly. The default of 7 would come back if the key were missing,
    // so 0 proves that it was written.
    EXPECT_EQ(ProfileGetInt("Step Area Thickness", "UseCorner Radius", 7), 0);
    // A fresh object holds the built-in values, so the changed ones can only come from the
    // profile.
    CStepAreaSettings again;
    again.Load();
    EXPECT_EQ(again.UnselectedClearanceY, 5000);
    EXPECT_FALSE(again.UseCornerRadius);
}

TEST_F(StepsTest, ThicknessTextReadsBackThroughTheStencilUnits)
{
    // One thickness unit is 1/100000 of the text value for unit 3, 1/2540 for unit 1, 1/100 for
    // unit 4 and 1/2540000 for unit 0. So "5" in unit 1 and "0.005" in unit 0 both give 12700.
    // Empty text gives 0.
    struct Case {
        int units, decimals;
        const char* text;
        int thickness;
    } cases[] = {
        {3, 3, "0.127", 12700}, {1, 2, "5", 12700}, {4, 0, "150", 15000}, {0, 4, "0.005", 12700}, {3, 3, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GetDesignEnv().StencilThicknessUnits = c.units;
        GetDesignEnv().StencilThicknessPrecision = c.decimals;
        EXPECT_EQ(TextToThickness(c.text), c.thickness);
    }
    GetDesignEnv().StencilThicknessUnits = 3;
    GetDesignEnv().StencilThicknessPrecision = 4;
    // With trailing zeros kept, 15000 shows as "0.1500". The file text ignores that setting: it
    // drops the zeros, and the decimal point too when nothing follows it.
    GetDesignEnv().StencilThicknessNoTrailZeros = false;
    EXPECT_EQ(ThicknessToText(15000), "0.1500");
    EXPECT_EQ(ThicknessToFileText(15000), "0.15");
    EXPECT_EQ(ThicknessToFileText(200000), "2");
}

TEST_F(StepsTest, ReportThicknessIsTheStoredPositiveValue)
{
    // 12700 is what comes back before anything has been stored.
    EXPECT_EQ(GetReportThickness(), 12700);
    SetReportThickness(15240);
    EXPECT_EQ(GetReportThickness(), 15240);
    SetReportThickness(0);  // refused
    EXPECT_EQ(GetReportThickness(), 15240);
}

TEST_F(StepsTest, TheViewDrawsAStepAreaInItsRecordsColours)
{
    Steps() = {NewStepThickness(12700, true, 5, 21)};
    // The layer colour differs from both record colours, so 9 can only mean that the layer was
    // asked.
    Layer(kPasteTop)->DrawColor = 9;
    CDbItem* area = Area(kPasteTop, 0, 0, 10, 10, Steps()[0].Id);
    CDbItem* plain = Area(kPasteTop, 0, 0, 10, 10, -1);
    bool clear = false;
    int rop = 0;
    // Passing -1 means no override colour; the call further down that passes 3 gets 3 back.
    EXPECT_EQ(ItemColourOnLayer(*area, Layer(kPasteTop), -1, false, clear, rop, 0), 5);
    EXPECT_EQ(ItemColourOnLayer(*plain, Layer(kPasteTop), -1, false, clear, rop, 0), 9);
    EXPECT_EQ(ItemColourOnLayer(*area, Layer(kPasteTop), 3, false, clear, rop, 0), 3);  // an override wins
    // Only the record changes here, yet the same polygon now takes the layer colour: the record is
    // looked up on every call and not remembered by the item.
    Steps()[0].UseOwnColours = false;
    EXPECT_EQ(ItemColourOnLayer(*area, Layer(kPasteTop), -1, false, clear, rop, 0), 9);
}

TEST_F(StepsTest, TheLabelIsDrawnCentredInWhiteOnlyWhereItFits)
{
    // The recording port measures 8 pixels a character and 15 a line: "Step" over "0.127" needs
    // 40 by 30 pixels.
    struct Case {
        // The first three boxes sit right at the limit, since the text has to be strictly smaller
        // in both directions.
        CRect onScreen;
        bool drawn;
    } cases[] = {
        {CRect(0, 0, 41, 31), true},
        {CRect(0, 0, 40, 31), false},
        {CRect(0, 0, 41, 30), false},
        {CRect(100, 100, 300, 200), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onScreen.right);
        CRecordingDrawPort dc(400, 400);
        // An unusual text colour is set beforehand so that the checks after the call show it was
        // put back.
        dc.SetTextColor(0x123456);
        EXPECT_EQ(DrawStepAreaLabel(dc, "Step\n0.127", c.onScreen), c.drawn);
        EXPECT_EQ(dc.GetTextColor(), 0x123456u);
        EXPECT_FALSE(dc.GetTransparentText());
        std::vector<std::string> texts;
        for (const DrawCall& call : dc.Calls())
            if (call.kind == DrawCallKind::Text) {
                texts.push_back(call.text);
                EXPECT_EQ(call.state.textColor, 0xFFFFFFu);
                // The text is anchored at the middle of the box, with integer division: 20 for a
                // box from 0 to 41, and 200 for one from 100 to 300.
                EXPECT_EQ(call.points[0].x, (c.onScreen.left + c.onScreen.right) / 2);
            }
        // The label is split at its newline into one text call per line. A label that does not fit
        // produces no text at all, not a clipped one.
        const std::vector<std::string> expected =
            c.drawn ? std::vector<std::string>{"Step", "0.127"} : std::vector<std::string>{};
        EXPECT_EQ(texts, expected);
    }
}
