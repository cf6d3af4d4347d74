// Services over a layer table: composite pairs, change and repeat marks, the dialog fields and the
// item editor's search.
#include "LayerFixture.h"

#include "appsvc/ServicePorts.h"
#include "core/StringTable.h"
#include "layers/LayerServices.h"
#include "model/DbItem.h"

namespace {

// Exercises functions that take a layer table and change it, mark its layers or answer a question
// about it. BarCounter listens to both bars for as long as it lives, so a test can count the
// updates a table change asks for; a full colour bar rebuild adds 100 and a plain update 1, so one
// total tells both kinds apart. Making a composite pair inserts a layer and moves those behind it,
// so the composite test reads its layers from the table again after the call.
struct BarCounter final : IColorBarListener, ILayerBarListener {
    BarCounter()
    {
        AddColorBarListener(this);
        AddLayerBarListener(this);
    }
    ~BarCounter() override
    {
        RemoveColorBarListener(this);
        RemoveLayerBarListener(this);
    }
    void UpdateColorBar(bool full) override { colorBar += full ? 100 : 1; }
    void RefreshLayerBar() override { ++layerBar; }
    int colorBar = 0, layerBar = 0;
};

}  // namespace

TEST_F(LayerTest, CompositePairOfANamedDarkLayer)
{
    CLayerTable* t = NewTable();
    CLayer* top = t->GetLayer(0);
    top->SetLyrName("top");
    top->Polarity = 1;
    t->GetLayer(1)->SetLyrName("second");
    BarCounter bars;
    const int added = MakeCompositePair(*t, 0, false, "copper");
    // The return value is the index of the new layer, which goes in directly after the one given:
    // 0 leads to 1.
    ASSERT_EQ(added, 1);
    top = t->GetLayer(0);
    CLayer* pair = t->GetLayer(1);
    // A layer with a name keeps it as the stem, so "copper" names only the new layer here.
    EXPECT_EQ(top->LyrName, "top_DARK");
    EXPECT_EQ(top->Type, LT_COMPOSITE);
    EXPECT_EQ(top->Key, 0);
    EXPECT_EQ(pair->LyrName, "copper_CLEAR");
    EXPECT_EQ(pair->Type, LT_COMPOSITE);
    EXPECT_EQ(pair->Key, 0);
    EXPECT_EQ(pair->Polarity, 0);
    EXPECT_EQ(pair->Visibility, 1);
    EXPECT_EQ(pair->GetApertureList(), top->GetApertureList());
    EXPECT_EQ(t->GetLayer(2)->LyrName, "second") << "the layers after move on";
    EXPECT_EQ(bars.colorBar, 1) << "the colour bar without a full rebuild";
    EXPECT_EQ(bars.layerBar, 1);

    // A further member keeps the names and the key of the composite.
    ASSERT_EQ(MakeCompositePair(*t, 1, true, "copper"), 2);
    EXPECT_EQ(t->GetLayer(1)->LyrName, "copper_CLEAR");
    // The third argument goes with the new layer's suffix: false gave CLEAR above, true gives DARK
    // here.
    EXPECT_EQ(t->GetLayer(2)->LyrName, "copper_DARK");
    EXPECT_EQ(t->GetLayer(2)->Key, 0);

    // An unnamed clear layer.
    CLayer* plain = t->GetLayer(4);
    plain->Polarity = 0;
    ASSERT_EQ(MakeCompositePair(*t, 4, true, "base"), 5);
    EXPECT_EQ(t->GetLayer(4)->LyrName, "base_DARK");
    // The layer was clear before the call; starting the composite turned it dark, so both names
    // end in DARK.
    EXPECT_EQ(t->GetLayer(4)->Polarity, 1);
    EXPECT_EQ(t->GetLayer(5)->LyrName, "base_DARK");
    // A negative index adds no layer and gives -1.
    EXPECT_EQ(MakeCompositePair(*t, -1, true, "x"), -1);
}

TEST_F(LayerTest, CompositeQuestionsAndMarks)
{
    CLayerTable* t = NewTable();
    EXPECT_FALSE(HasCompositeLayer(*t, -1));
    t->GetLayer(2)->Type = LT_COMPOSITE;
    EXPECT_TRUE(HasCompositeLayer(*t, 2));
    EXPECT_FALSE(HasCompositeLayer(*t, 1));
    EXPECT_TRUE(HasCompositeLayer(*t, -1));
    // An index past the end asks about the whole table, as -1 does, and layer 2 makes the answer
    // true.
    EXPECT_TRUE(HasCompositeLayer(*t, 9999));

    EXPECT_FALSE(AnyLayerModified(*t));
    ASSERT_TRUE(t->GetLayer(1)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    MarkNonEmptyLayers(*t, 4);
    // Layer 1 holds the one item added, so it gets the bit and layer 0 does not. The mask is there
    // because other bits of the field may be set too.
    EXPECT_EQ(t->GetLayer(1)->modified & 4, 4);
    EXPECT_EQ(t->GetLayer(0)->modified & 4, 0);
    EXPECT_TRUE(AnyLayerModified(*t));

    t->GetLayer(0)->SetFile("a.gbr");
    t->GetLayer(1)->SetFile("A.GBR");
    t->GetLayer(2)->SetFile("b.gbr");
    // A leftover mark on a layer this test gives no file: the function must take old marks away as
    // well as set new ones.
    t->GetLayer(3)->repeatMark = 1;
    MarkRepeatedFiles(*t);
    EXPECT_EQ(t->GetLayer(0)->repeatMark, 0);
    // File names match without regard to case, and the later layer gets the mark while the first
    // keeps 0.
    EXPECT_EQ(t->GetLayer(1)->repeatMark, 1);
    EXPECT_EQ(t->GetLayer(2)->repeatMark, 0);
    EXPECT_EQ(t->GetLayer(3)->repeatMark, 0);

    t->GetLayer(0)->SetLyrName("top");
    EXPECT_EQ(GetLayerName(*t, 0), "top");
    EXPECT_EQ(GetLayerName(*t, -3), "");
}

TEST_F(LayerTest, DialogFieldsOfLayersAndDcodes)
{
    CLayerTable* t = NewTable();
    const int count = t->GetCount();
    // Numbers from 1 to the layer count stay as typed; 0, negatives, count + 1 and empty text
    // become "1". A word such as "Top" passes unchanged, although no layer here was given that
    // name.
    struct Case {
        std::string in, out;
    } layers[] = {{"3", "3"},
                  {"Top", "Top"},
                  {std::to_string(count), std::to_string(count)},
                  {std::to_string(count + 1), "1"},
                  {"0", "1"},
                  {"-7", "1"},
                  {"", "1"}};
    for (const Case& c : layers)
        EXPECT_EQ(NormalizeLayerText(*t, c.in), c.out) << c.in;
    // "D12" loses its letter, but "D5" becomes "0": in Gerber, aperture numbers start at 10 and
    // lower D-codes are drawing operations.
    struct DCase {
        const char* in;
        const char* out;
    } dcodes[] = {{"D5", "0"}, {"D12", "12"}, {"A", "A"}, {"All", "All"}, {"12", "12"}, {"x", "0"}, {"", "0"}};
    for (const DCase& c : dcodes)
        EXPECT_EQ(NormalizeDcodeText(c.in), c.out) << c.in;
}

TEST_F(LayerTest, ItemSearchWrapsAndStopsBeforeTheStart)
{
    CLayerTable* t = NewTable();
    CLayer* l = t->GetLayer(0);
    ASSERT_TRUE(l->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));  // 0
    ASSERT_TRUE(l->AddFlash(TPt<int>(1, 0), 11, 0, 7, 0, false));  // 1, net 7
    ASSERT_TRUE(l->AddFlash(TPt<int>(2, 0), 10, 0, 0, StringId("part U3 pin 1"), false));  // 2
    ASSERT_TRUE(l->AddFlash(TPt<int>(3, 0), 12, 0, 0, 0, false));  // 3
    // The last two arguments are the layer and the start item. The search begins one past the
    // start, so from 0 it passes item 1 with D-code 11 and stops at 2, although item 0 has D-code
    // 10 too.
    EXPECT_EQ(FindItemByDcode(*t, 10, 0, 0), 2);
    EXPECT_EQ(FindItemByDcode(*t, 10, 0, 3), 0) << "from the last item on to the first";
    EXPECT_EQ(FindItemByDcode(*t, 11, 0, 3), 1);
    // A search without a hit also answers 0, the same value as the hit on item 0 two lines up.
    EXPECT_EQ(FindItemByDcode(*t, 12, 0, 3), 0) << "the start item itself is not taken";
    EXPECT_EQ(FindItemByNet(*t, 7, 0, 2), 1);
    // Part of the text is enough: "U3" stands inside "part U3 pin 1".
    EXPECT_EQ(FindItemByUserData(*t, "U3", 0, 0), 2);
    EXPECT_EQ(FindItemByUserData(*t, "U4", 0, 0), 0);
    EXPECT_EQ(FindItemByTool(*t, 3, 0, 0), 0);
    // Item 3 has D-code 12 but not net 7 and is still the answer, so one matching criterion is
    // enough.
    EXPECT_EQ(FindItem(*t, 12, -1, 7, "", 0, 1), 3);
    EXPECT_EQ(FindItemByDcode(*t, 10, 99, 0), 0);
}
