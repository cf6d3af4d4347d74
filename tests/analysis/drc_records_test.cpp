// What the design-rule errors write into the design file and show, and how they read back.
#include <cstdio>
#include <memory>
#include <string>

#include "AnalysisFixture.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Units.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"

namespace {

using ErrorPtr = std::unique_ptr<CAnalysisError>;

// Helpers shared by the record tests. Each test writes an error in file form (FormatData(true)),
// which holds layer ids and unique ids, or in display form (FormatData(false)), which holds
// positions, and then reads the file form into a second object.
class DrcRecordTest : public AnalysisTest {
protected:
    // Lower case without prefix or padding, the way the file form writes its fields. A uint32_t
    // needs at most eight digits, so the buffer has room to spare.
    std::string Hex(uint32_t v)
    {
        char t[16];
        std::snprintf(t, sizeof t, "%x", v);
        return t;
    }
    // A spacing error of the type between two flashes of layer 1.
    template <class T>
    std::unique_ptr<T> Spacing(CDbItem* a, CDbItem* b, int required, int actual)
    {
        auto e = std::make_unique<T>();
        e->required = required;
        e->actual = actual;
        // The order matters to the callers: a becomes GetItem(0) and the first reference of the
        // record, b becomes GetItem(1) and the second.
        SetAnalysisItemRefFromItem(e->item, a);
        SetAnalysisItemRefFromItem(e->item2, b);
        return e;
    }
    // The new object gets just the type number and the text, so whatever it shows afterwards came
    // through the record and not from e.
    ErrorPtr ReadBack(const CAnalysisError& e)
    {
        ErrorPtr back(CreateAnalysisError(e.GetType()));
        back->ReadData(e.FormatData(true).c_str());
        return back;
    }
};

TEST_F(DrcRecordTest, SpacingRecordRoundTrips)
{
    CDbItem* a = Flash(1, 0, 0);
    CDbItem* b = Flash(1, 5000, 0);
    auto e = Spacing<CDrcPadToPadError>(a, b, 25390, 25389);
    const std::string id = Hex(Layer(1)->ID);
    const std::string file = e->FormatData(true);
    // The actual value comes before the required one: 25389 is 632d and 25390 is 632e. Then follow
    // layer id and unique id for each item. Values one unit apart make a swap or a rounding show
    // up.
    EXPECT_EQ(file, "632d, 632e, " + id + ", " + Hex(a->GetUniqueId()) + ", " + id + ", " + Hex(b->GetUniqueId()));
    ErrorPtr back = ReadBack(*e);
    EXPECT_EQ(back->FormatData(true), file);
    auto* spacing = dynamic_cast<CDrcSpacingError*>(back.get());
    ASSERT_NE(spacing, nullptr);
    EXPECT_EQ(spacing->required, 25390);
    EXPECT_EQ(spacing->actual, 25389);
    EXPECT_EQ(back->GetItem(0), a);
    EXPECT_EQ(back->GetItem(1), b);
    EXPECT_TRUE(back->IsValid());
    // The display form counts layers from one and items from zero: layer 1 is shown as 2, and a
    // and b are items 0 and 1 of that layer.
    EXPECT_EQ(back->FormatData(false), FormatCoord(25389) + ", " + FormatCoord(25390) + ", 2, 0, 2, 1");
}

TEST_F(DrcRecordTest, ReorderedLayersAndDeletedItems)
{
    CDbItem* a = Flash(1, 0, 0);
    // An unreferenced flash between the two moves b to index 2, so the display record below cannot
    // pass by counting just the error's own items.
    Flash(1, 1000, 0);
    CDbItem* b = Flash(1, 5000, 0);
    auto e = Spacing<CDrcPadToTraceError>(a, b, 100, 50);
    const std::string file = e->FormatData(true);

    // The layers are renumbered: the items are found again by layer id and $$UID.
    ASSERT_NE(m_table->InsertLayer(0, false), nullptr);  // every layer moves down by one
    ErrorPtr back(CreateAnalysisError(32));
    back->ReadData(file.c_str());
    EXPECT_EQ(back->GetItem(0), a);
    EXPECT_EQ(back->GetItem(1), b);
    const int n = a->GetLayerNumber();
    // If the layer had kept its number, the lookups above would also succeed by number and prove
    // nothing about the id.
    ASSERT_NE(n, 1);
    char display[64];
    std::snprintf(display, sizeof display, ", %d, 0, %d, 2", n + 1, n + 1);
    EXPECT_EQ(back->FormatData(false), FormatCoord(50) + ", " + FormatCoord(100) + display);

    // The layer is addressed by its new number n. After the deletion the stored ids remain, so the
    // file form is unchanged although the item can no longer be found.
    ASSERT_TRUE(Layer(n)->DeleteItem(a, false, false, true));
    EXPECT_FALSE(back->IsValid());
    EXPECT_EQ(back->FormatData(true), file);  // the record is kept
}

TEST_F(DrcRecordTest, MissingFieldsLeaveTheReferenceUnresolved)
{
    const std::string text = "632d, 632e, " + Hex(Layer(1)->ID);
    // The cuts run from no text and a non-hex field to both sizes without any reference. None of
    // them may yield an item.
    for (const char* cut : {"", "zz", "632d", "632d,", "632d, 632e"}) {
        ErrorPtr e(CreateAnalysisError(31));
        e->ReadData(cut);
        EXPECT_FALSE(e->IsValid()) << cut;
        EXPECT_EQ(e->GetItem(0), nullptr) << cut;
    }
    ErrorPtr e(CreateAnalysisError(31));
    e->ReadData(text.c_str());
    // Fields are taken from left to right, so the sizes are read even though the record ends after
    // the layer id and has no unique id to look up.
    EXPECT_EQ(dynamic_cast<CDrcSpacingError*>(e.get())->required, 0x632e);
    EXPECT_EQ(e->GetItem(0), nullptr);
    // Over-long fields are refused, not wrapped.
    ErrorPtr wide(CreateAnalysisError(36));
    // Nine hex digits need more than 32 bits. Wrapped, 123456789 would become 23456789, but the
    // layer id has to stay 0.
    wide->ReadData("123456789, 1");
    EXPECT_EQ(dynamic_cast<CDrcError*>(wide.get())->item.layerId, 0);
}

TEST_F(DrcRecordTest, SizeErrorsHaveOneItem)
{
    CDbItem* a = Flash(1, 0, 0);
    CDrcMinPadSizeError e;
    e.required = 1000;
    e.actual = 500;
    SetAnalysisItemRefFromItem(e.item, a);
    // The second reference names a layer without an item. It does not count as an item and does
    // not make the error invalid, and its position is displayed as -1.
    SetAnalysisItemRefLayer(e.item2, 1);
    EXPECT_EQ(e.GetItemCount(), 1);
    EXPECT_TRUE(e.IsValid());
    EXPECT_EQ(e.FormatData(false), FormatCoord(500) + ", " + FormatCoord(1000) + ", 2, 0, 2, -1");
    EXPECT_EQ(e.GetRuleText(), "Required size: " + FormatCoord(1000));
}

TEST_F(DrcRecordTest, DrillPairAndIsolatedForms)
{
    CDbItem* a = Flash(1, 0, 0);
    CDbItem* b = Flash(1, 5000, 0);
    const std::string id1 = Hex(Layer(1)->ID), id2 = Hex(Layer(2)->ID);

    auto drill = Spacing<CDrcDrillAnnulusError>(a, b, 300, 200);
    // Spacing has already stored b here. Clear drops that reference before the layer alone is set.
    drill->item2.Clear();
    SetAnalysisItemRefLayer(drill->item2, 2);  // the plane only
    drill->secondIsItem = 0;
    // 200 is c8 and 300 is 12c. The plane has its layer id but unique id 0, and the last field is
    // secondIsItem.
    EXPECT_EQ(drill->FormatData(true), "c8, 12c, " + id1 + ", " + Hex(a->GetUniqueId()) + ", " + id2 + ", 0, 0");
    ErrorPtr back = ReadBack(*drill);
    EXPECT_EQ(back->FormatData(true), drill->FormatData(true));
    EXPECT_TRUE(back->IsValid());
    EXPECT_EQ(back->GetLayerCount(), 2);
    EXPECT_NE(back->GetItemsText().find(Layer(2)->GetLabel()), std::string::npos);
    drill->secondIsItem = 1;
    SetAnalysisItemRefFromItem(drill->item2, b);
    ErrorPtr flagged = ReadBack(*drill);
    EXPECT_EQ(dynamic_cast<CDrcDrillError*>(flagged.get())->secondIsItem, 1);
    EXPECT_EQ(flagged->GetItem(1), b);

    CDrcRedundantDrillError pair;
    SetAnalysisItemRefFromItem(pair.item, a);
    SetAnalysisItemRefFromItem(pair.item2, b);
    // This pair has no sizes, so the record starts directly with the first reference, and the rule
    // text below is "n/a".
    EXPECT_EQ(pair.FormatData(true), id1 + ", " + Hex(a->GetUniqueId()) + ", " + id1 + ", " + Hex(b->GetUniqueId()));
    EXPECT_EQ(pair.FormatData(false), "2, 0, 2, 1");
    ErrorPtr pairBack = ReadBack(pair);
    EXPECT_EQ(pairBack->GetType(), 53);
    EXPECT_EQ(pairBack->GetItem(1), b);
    EXPECT_EQ(pairBack->GetRuleText(), "n/a");

    CDrcIsolatedDrillError isolated;
    SetAnalysisItemRefFromItem(isolated.item, a);
    // The drill layer is set by index but written to the file by id. The display form shows it
    // counted from one, so index 2 becomes 3.
    isolated.drillLayer.SetIndex(2);
    EXPECT_EQ(isolated.FormatData(true), id1 + ", " + Hex(a->GetUniqueId()) + ", " + id2);
    EXPECT_EQ(isolated.FormatData(false), "2, 0, 3");
    ErrorPtr isoBack = ReadBack(isolated);
    EXPECT_TRUE(isoBack->IsValid());
    EXPECT_EQ(dynamic_cast<CDrcIsolatedDrillError*>(isoBack.get())->drillLayer.id, static_cast<int32_t>(Layer(2)->ID));
}

TEST_F(DrcRecordTest, SilkErrorsKeepEveryReplacementDraw)
{
    CDbItem* pad = Flash(1, 0, 0);
    CDbItem* silk = Flash(1, 5000, 0);
    auto e = Spacing<CDrcPadToSilkTopError>(pad, silk, 100, 50);
    for (int i = 0; i < 3; ++i)
        e->silkDraws.push_back(std::make_shared<CDbDraw>(TPt<int>(i, 0), TPt<int>(i, 1000), 10 + i));
    const std::string file = e->FormatData(true);
    // The last draw runs from (2, 0) to (2, 1000) with D-code 12. Coordinates are hex, so 1000 is
    // 3e8, but the D-code is decimal: in hex it would read c.
    EXPECT_NE(file.find(", 2, 0, 2, 3e8, 12"), std::string::npos);
    ErrorPtr back = ReadBack(*e);
    auto* silkBack = dynamic_cast<CDrcPadToSilkError*>(back.get());
    ASSERT_EQ(silkBack->silkDraws.size(), 3u);
    EXPECT_EQ(silkBack->silkDraws[2]->GetDCodeValue(), 12);
    EXPECT_EQ(back->FormatData(true), file);
    // A draw written with D-code -1 is not made again.
    CDrcPadToSilkTopError old;
    // The text is cut where the first draw, (0, 0) to (0, 1000), begins, which keeps the sizes and
    // both references. Two draws of five fields each are then appended; the first ends in -1, the
    // second in 11.
    old.ReadData(
        (e->FormatData(true).substr(0, file.find(", 0, 0, 0, 3e8")) + ", 1, 1, 2, 2, -1, 5, 5, 6, 6, 11").c_str());
    ASSERT_EQ(old.silkDraws.size(), 1u);
    EXPECT_EQ(old.silkDraws[0]->GetDCodeValue(), 11);
    // The silkscreen item is a flash, not a draw.
    EXPECT_NE(e->GetDescription(0).find("Fix SilkScreen"), std::string::npos);
    ASSERT_TRUE(Layer(1)->DeleteItem(silk, false, false, true));
    EXPECT_NE(e->GetDescription(0).find("SilkScreen data item is invalid."), std::string::npos);
}

TEST_F(DrcRecordTest, ViaToBorderIsTypeSixtyFour)
{
    CDbItem* via = Flash(1, 0, 0);
    CDbItem* border = Flash(1, 5000, 0);
    auto e = Spacing<CDrcViaToBorderError>(via, border, 100, 50);
    EXPECT_EQ(e->GetType(), 64);
    e->SetId(4);
    std::string line;
    e->WriteLine(line, "");
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test. The type's name is in quotes, followed by a tab and the id 4.
    EXPECT_EQ(line.rfind("Error \"Via to Border\"\t4, 0, ", 0), 0u) << line;
    // The line carries the name and not the number, so creating by name has to lead to the same
    // type 64.
    ErrorPtr back(CreateErrorByName("Via to Border"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetType(), 64);
    back->ReadData(e->FormatData(true).c_str());
    EXPECT_EQ(back->GetItem(1), border);
}

}  // namespace
