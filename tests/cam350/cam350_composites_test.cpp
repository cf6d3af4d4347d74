// CAM350 composites become composite layers at the end of the load, and vent definitions are
// kept as read.
#include <gtest/gtest.h>

#include <vector>

#include "Cam350Fixture.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/PolyItem.h"
#include "panel/PanelLayerSet.h"

namespace {

// Seven layers named L0 to L6, one draw on layer 3.
std::string SevenLayers()
{
    // The draw sits on layer 3, which lets a test see whether items follow that layer when it is
    // moved or copied. The text ends with a newline, so a test can append its own blocks.
    std::string text = "*LAYERSWID\n";
    for (int i = 0; i < 7; ++i)
        text += std::to_string(i) + " L" + std::to_string(i) + " 0 1 2 0\n";
    return text + "*END_LAYERS\nLAYER 3\nAPERID 1\nLINE 2 0 0 500 0 1\n";
}

// Composites are judged by the layer table after the load: their layers are brought to the front
// and the rest keep their relative order. Layers of one composite share a Key and have the type
// LT_COMPOSITE; a layer outside has Key -1.
class Cam350Composites : public Cam350Test {
protected:
    CLayer* L(int n) { return m_table->GetLayer(n); }
    std::vector<std::string> Names(int count)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.emplace_back(L(i)->GetName());
        return names;
    }
};

TEST_F(Cam350Composites, AClearCompositeMovesItsLayersFirst)
{
    // Composite entries number layers from 0, so 3 and 5 name L3 and L5. They come first in the
    // order of the entries, and DARK and CLEAR become polarity 1 and 0.
    ASSERT_TRUE(Read(Header() + SevenLayers() + "*COMPOSITES\nComposite 1 CLEAR c\n3 DARK 5 CLEAR\n*END_COMPOSITES\n"));
    EXPECT_EQ(Names(7), (std::vector<std::string>{"L3", "L5", "L0", "L1", "L2", "L4", "L6"}));
    // One composite layer set holds both: their key is its id.
    EXPECT_EQ(L(0)->Type, LT_COMPOSITE);
    EXPECT_EQ(L(1)->Type, LT_COMPOSITE);
    EXPECT_NE(L(0)->Key, -1);
    EXPECT_EQ(L(0)->Key, L(1)->Key);
    EXPECT_EQ(L(2)->Key, -1);
    EXPECT_EQ(L(0)->Polarity, 1);
    EXPECT_EQ(L(1)->Polarity, 0);
    EXPECT_NE(L(2)->Type, LT_COMPOSITE);
    // The items went with their layer and carry its new number.
    ASSERT_EQ(L(0)->CountItems(false, ITEM_LIST_END), 1);
    EXPECT_EQ(L(0)->GetItem(0)->GetLayerNumber(), 0);
    EXPECT_EQ(m_reader->Layers().at(3).target, 0);
}

TEST_F(Cam350Composites, ALayerOfTwoCompositesGetsADuplicate)
{
    // A layer has a single Key, so the second composite gets a copy of L3 with its own key and its
    // own polarity, CLEAR here. The copy stands before L4 in the second set, and both it and L3
    // hold the one draw.
    ASSERT_TRUE(Read(Header() + SevenLayers() +
                     "*COMPOSITES\nComposite 1 CLEAR a\n3 DARK\nComposite 2 CLEAR b\n3 CLEAR 4 DARK\n*END_COMPOSITES\n"));
    EXPECT_EQ(Names(4), (std::vector<std::string>{"L3", "CompoDuplicate_L3", "L4", "L0"}));
    EXPECT_NE(L(0)->Key, L(1)->Key);
    EXPECT_EQ(L(1)->Key, L(2)->Key);
    EXPECT_EQ(L(1)->Type, LT_COMPOSITE);
    EXPECT_EQ(L(1)->Polarity, 0);
    EXPECT_EQ(L(1)->CountItems(false, ITEM_LIST_END), 1);
    EXPECT_EQ(L(0)->CountItems(false, ITEM_LIST_END), 1);
    EXPECT_TRUE(m_reader->Composites()[1]->layers[0].duplicate);
}

TEST_F(Cam350Composites, ADarkCompositeGetsABackgroundBeyondTheExtents)
{
    ASSERT_TRUE(Read(Header() + SevenLayers() +
                     "DB_EXT 0 0 5000 2500\n*COMPOSITES\nComposite 4 DARK c\n2 CLEAR\n*END_COMPOSITES\n"));
    EXPECT_EQ(Names(3), (std::vector<std::string>{"CompoBackgrnd4", "L2", "L0"}));
    EXPECT_EQ(L(0)->Type, LT_COMPOSITE);
    EXPECT_EQ(L(0)->Key, L(1)->Key);
    ASSERT_EQ(L(0)->CountItems(false, ITEM_LIST_END), 1);
    const auto* poly = dynamic_cast<const CDbPoly*>(L(0)->GetItem(0));
    ASSERT_NE(poly, nullptr);
    const CPolygon& p = *poly->GetOutline();
    ASSERT_EQ(p.GetCount(), 5);
    // DB_EXT scales to (0, 0) and (1000, 500), and the margin on each side is 1270000: the right
    // edge is 1000 + 1270000 = 1271000 and the top 500 + 1270000 = 1270500. The fifth corner
    // repeats the first to close the outline.
    const TPt<int> corners[] = {{-1270000, -1270000}, {1271000, -1270000}, {1271000, 1270500}, {-1270000, 1270500},
                                {-1270000, -1270000}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p.GetCrn(i).Loc(), corners[i]) << i;
    EXPECT_TRUE(p.IsClosed());
}

TEST_F(Cam350Composites, NoFreeLayerForABackgroundKeepsTheOrder)
{
    // With 32 layers in use, none is free for the background. The reader must then give up without
    // moving or marking the composite's layer, so the order and the type of L3 stay as read.
    std::string layers = "*LAYERSWID\n";
    for (int i = 0; i < 32; ++i)
        layers += std::to_string(i) + " L" + std::to_string(i) + " 0 1 2 0\n";
    layers += "*END_LAYERS\n";
    ASSERT_TRUE(Read(Header() + layers + "*COMPOSITES\nComposite 1 DARK c\n3 CLEAR\n*END_COMPOSITES\n"));
    EXPECT_TRUE(Logged("Unable to create composites, insufficient layers available to add background layers."));
    EXPECT_EQ(Names(4), (std::vector<std::string>{"L0", "L1", "L2", "L3"}));
    EXPECT_NE(L(3)->Type, LT_COMPOSITE);
    // Here L3 is in both composites and the second is DARK, so a duplicate and a background are
    // needed, and the message names both.
    ASSERT_TRUE(Read(Header() + layers +
                     "*COMPOSITES\nComposite 1 CLEAR c\n3 CLEAR\nComposite 2 DARK d\n3 CLEAR\n*END_COMPOSITES\n"));
    EXPECT_TRUE(Logged("Unable to create composites, insufficient layers available to add background and duplicate "
                       "layers."));
}

TEST_F(Cam350Composites, AnEntryOutsideTheTableIsDropped)
{
    // The entries 40 and -1 lie outside the table and are logged one by one. The composite is
    // still built from the entry that is left, layer 2.
    ASSERT_TRUE(Read(Header() + SevenLayers() +
                     "*COMPOSITES\nComposite 1 CLEAR c\n40 DARK -1 DARK 2 CLEAR\n*END_COMPOSITES\n"));
    EXPECT_EQ(CountLogged("which is not a layer of the design: the entry was dropped."), 2);
    EXPECT_EQ(Names(2), (std::vector<std::string>{"L2", "L0"}));
    EXPECT_EQ(m_reader->Composites()[0]->layers.size(), 1u);
}

class Cam350Vents : public Cam350Test {};

TEST_F(Cam350Vents, VentFieldsAreKeptAsRead)
{
    // Lengths are divided by five, while the angle 45.5 is kept as it is. Rows and layers count
    // from 1 in the file and from 0 in the vent: hatch row 3 is stored at index 2, and VENTLAYER 4
    // as 3.
    ASSERT_TRUE(Read(Header() + "*PE_VENTS\n*PE_VENT v1\nVENTPATTERN 3\nVENTPANELOFFSET 500\nVENTIMAGEOFFSET 1000\n"
                                "VENTSYMBOLOFFSET 1500\nVENTGALVANICWIDTH 2000\nVENTPATTERNOFFSET 50 100\n"
                                "VENTPOLARITY 1\nVENTGALVANIC 0\nVENTOUTLINE 2\nVENTNOPARTIALS 1\nVENTOFFSETSTATE 1\n"
                                "VENTDOTPATYSTEP 250\nVENTHATCHPATLINE 3 1 500 1000 45.5 7\nODD 1\n"
                                "*PE_VENTLAYERS\nVENTLAYER 1\nVENTLAYER 4\nODDER 2\n*END_PE_VENTLAYERS\n*END_PE_VENT\n"
                                "*PE_VENT v2\nVENTPATTERN 1\nVENTDOTPATLINE 2 1 Square 50 100 150 3\n"
                                "VENTDOTPATLINE 1 1 Round 50 100 150 3\n*END_PE_VENT\nODDEST\n*END_PEVENTS\n"));
    ASSERT_EQ(m_reader->Vents().size(), 2u);
    const cam350::CC350Vent& a = *m_reader->Vents()[0];
    EXPECT_EQ(a.name, "v1");
    EXPECT_EQ(a.pattern, 0);  // 3 is no pattern kind: solid
    EXPECT_EQ(a.panelOffset, 100);
    EXPECT_EQ(a.imageOffset, 200);
    EXPECT_EQ(a.symbolOffset, 300);
    EXPECT_EQ(a.galvanicWidth, 400);
    EXPECT_EQ(a.patternOffset, TPt<int>(10, 20));
    EXPECT_TRUE(a.polarity);
    EXPECT_FALSE(a.galvanic);
    EXPECT_TRUE(a.outline);
    EXPECT_TRUE(a.noPartials);
    EXPECT_TRUE(a.offsetState);
    EXPECT_EQ(a.dotYStep, 50);
    EXPECT_FALSE(a.dotRows[0].enabled);  // no dot rows read
    EXPECT_FALSE(a.dotRows[1].enabled);
    EXPECT_TRUE(a.hatchLines[2].enabled);
    EXPECT_EQ(a.hatchLines[2].first, 100);
    EXPECT_EQ(a.hatchLines[2].second, 200);
    EXPECT_DOUBLE_EQ(a.hatchLines[2].real, 45.5);
    EXPECT_FALSE(a.hatchLines[0].enabled);
    EXPECT_EQ(a.layers, (std::vector<int>{0, 3}));
    const cam350::CC350Vent& b = *m_reader->Vents()[1];
    EXPECT_EQ(b.pattern, 1);
    EXPECT_TRUE(b.dotRows[1].square);
    EXPECT_FALSE(b.dotRows[0].square);
    EXPECT_EQ(b.dotRows[0].size, 10);
    EXPECT_EQ(b.dotRows[0].step, 20);
    // The id tells which block an unknown word stood in: 102 for a vent, 101 for its layer list
    // and 103 for the space between vents.
    for (const char* word : {"Id 102, Buffer: ODD", "Id 101, Buffer: ODDER", "Id 103, Buffer: ODDEST"})
        EXPECT_TRUE(Logged(word)) << word;
    EXPECT_EQ(CountLogged("was kept but not converted"), 2);

    // As the panel's layer sets take them.
    const std::vector<tagCAM350VENT> vents = m_reader->PanelVents();
    // Some fields go over under other names: panelOffset 100 becomes edgeClearance, galvanicWidth
    // 400 robberBarWidth and dotYStep 50 rowDistance.
    ASSERT_EQ(vents.size(), 2u);
    EXPECT_EQ(vents[0].name, "v1");
    EXPECT_EQ(vents[0].kind, 0);
    EXPECT_EQ(vents[0].edgeClearance, 100);
    EXPECT_EQ(vents[0].imageOffset, 200);
    EXPECT_EQ(vents[0].symbolOffset, 300);
    EXPECT_EQ(vents[0].robberBarWidth, 400);
    EXPECT_EQ(vents[0].patternOffset, TPt<int>(10, 20));
    EXPECT_TRUE(vents[0].negative && vents[0].outline && vents[0].wholeDots && vents[0].patternOffsetSet);
    EXPECT_FALSE(vents[0].border);
    EXPECT_EQ(vents[0].rowDistance, 50);
    EXPECT_TRUE(vents[0].hatchLines[2].enabled);
    EXPECT_EQ(vents[0].hatchLines[2].width, 100);
    EXPECT_EQ(vents[0].hatchLines[2].spacing, 200);
    EXPECT_DOUBLE_EQ(vents[0].hatchLines[2].angle, 45.5);
    EXPECT_EQ(vents[0].layers, (std::vector<int>{0, 3}));
    EXPECT_EQ(vents[1].kind, 1);
    EXPECT_TRUE(vents[1].dotRows[0].present);
    // Round gives shape 0 and Square shape 1. The place of a row follows its number in the file,
    // not the order of reading: row 2 was read first and is at index 1.
    EXPECT_EQ(vents[1].dotRows[0].shape, 0);
    EXPECT_EQ(vents[1].dotRows[1].shape, 1);
    EXPECT_EQ(vents[1].dotRows[0].size, 10);
    EXPECT_EQ(vents[1].dotRows[0].step, 20);
    EXPECT_EQ(vents[1].dotRows[0].offset, 30);
}

TEST_F(Cam350Vents, BadRowNumbersAndCutsFailTheLoad)
{
    // Dot rows run from 1 to 2 and hatch rows from 1 to 3. A VENTLAYER of -2147483648 has no value
    // below it in a 32-bit int, so making it a 0-based index would overflow.
    for (const char* bad : {"VENTDOTPATLINE 3 1 Square 50 100 150 3\n", "VENTDOTPATLINE 0 1 Square 50 100 150 3\n",
                            "VENTHATCHPATLINE 4 1 500 1000 45 7\n", "VENTHATCHPATLINE 0 1 500 1000 45 7\n",
                            "VENTPANELOFFSET x\n", "*PE_VENTLAYERS\nVENTLAYER -2147483648\n*END_PE_VENTLAYERS\n"})
        EXPECT_FALSE(Read(Header() + "*PE_VENTS\n*PE_VENT v\n" + bad + "*END_PE_VENT\n*END_PEVENTS\n")) << bad;
    const std::string whole = Header() + "*PE_VENTS\n*PE_VENT v\nVENTPATTERN 2\n*PE_VENTLAYERS\nVENTLAYER 1\n"
                                         "*END_PE_VENTLAYERS\n*END_PE_VENT\n*END_PEVENTS\n";
    // The whole text must load first, or the failures below would not show that the cut caused
    // them.
    ASSERT_TRUE(Read(whole));
    // The 9 is the length of *PE_VENTS, so the first cut falls just after that line's newline. The
    // last one drops the final S of *END_PEVENTS. Dropping the newline alone would leave the
    // closing word whole, so that cut is not tried.
    const std::size_t from = whole.find("*PE_VENTS") + 9;
    for (std::size_t cut = from + 1; cut + 1 < whole.size(); ++cut)
        EXPECT_FALSE(Read(whole.substr(0, cut))) << whole.substr(0, cut);
}

}  // namespace
