/*
 * Checks how whole GenCAD texts are split into sections, which input stops the read, and what the
 * sections leave in the model. Each text goes through Read, and the tests then look at its result
 * flag, its log and its model. Sections may repeat and add to the same lists, and layers used
 * elsewhere are added to the defined ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GenCADTestSupport.h"

using gencadtest::Read;
using Log = std::vector<std::string>;

TEST(GenCADSections, EmptyFilesReadWithNothing)
{
    // Blank lines, including a bare carriage return and line feed, are no error outside a section.
    for (const char* text : {"", "\n\n  \t\n", "\r\n"}) {
        Read r(text);
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.log().empty());
        EXPECT_TRUE(r.model().m_layers.empty());
        EXPECT_TRUE(r.model().m_pads.empty());
    }
}

TEST(GenCADSections, FatalMessages)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"$header\n", "Unrecognized section '$header' on line 1 ('$header')"},
        {"$PADS\n$ENDPADS\n\n$ENDPADS x\n", "Unrecognized section '$ENDPADS' on line 4 ('$ENDPADS x')"},
        {"$SHAPES\n\n$COMPONENTS\n", "Unrecognized keyword '$COMPONENTS' on line 3 ('$COMPONENTS') in $SHAPES section"},
        {"$PADS  extra\nFOO 1\n", "Unrecognized keyword 'FOO' on line 2 ('FOO 1') in $PADS  extra section"},
        {"\n$LAYERS\nDEFINE TOP\n\n", "End-of-file encountered in section starting on line 2 ('$LAYERS')"},
        {"$HEADER\nGENCAD 1.4\nFOO\n$ENDHEADER\n", "Unrecognized keyword 'FOO' on line 3 ('FOO') in $HEADER section"},
        {"$PSEUDOS\nWIRE a b\n$ENDPSEUDOS\n", "Unrecognized keyword 'WIRE' on line 2 ('WIRE a b') in $PSEUDOS section"},
        {"$LAYERS\nLAYER TOP\n$ENDLAYERS\n", "Unrecognized keyword 'LAYER' on line 2 ('LAYER TOP') in $LAYERS section"},
    };
    for (const Case& c : cases) {
        Read r(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.log(), Log{c.message}) << c.text;
    }
}

// Everything between $CHANGES and $ENDCHANGES is passed over, even unknown words and the names of
// other sections. UNITS THOU sets the factor to a thousandth of an inch.
TEST(GenCADSections, HeaderKeywordsAndChanges)
{
    Read r("$HEADER\nGENCAD 1.4\nUSER x\nDRAWING d\nREVISION 1\nUNITS THOU\nORIGIN 0 0\nINTERTRACK 0\n"
           "CADID 1\nATTRIBUTE a b c\n$ENDHEADER\n$CHANGES\n$PADS\nWHATEVER 1 2\n$HEADER\n$ENDCHANGES\n");
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.log().empty());
    EXPECT_DOUBLE_EQ(r.reader->GetUnitFactor(), 0.001);
}

// Defined layers come first in file order, and a second DEFINE TOP does not change the type. Then
// come the layers only used, in sets or padstacks, with an empty type. ALL, INNER and the set's
// own name SET1 never become layers, although the set still lists SET1 and ALL as members. L5 is
// named twice in the set and kept once.
TEST(GenCADSections, LayersFirstDefinitionWinsAndCompletion)
{
    Read r("$LAYERS\nDEFINE TOP SIGNAL\nDEFINE TOP PLANE\nDEFINE ALL\nDEFINE INNER\nLAYERSET SET1\nLAYER L5\n"
           "LAYER L5\nLAYER SET1\nLAYER ALL\nDEFINE BOTTOM\n$ENDLAYERS\n$PADSTACKS\nPADSTACK S 0\nPAD P TOP 0 0\n"
           "PAD P L9 0 0\nPAD P INNER 0 0\n$ENDPADSTACKS\n");
    ASSERT_TRUE(r.ok);
    const auto& layers = r.model().m_layers;
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers[0].m_name, "TOP");
    EXPECT_EQ(layers[0].m_type, "SIGNAL");
    EXPECT_EQ(layers[1].m_name, "BOTTOM");
    EXPECT_EQ(layers[2].m_name, "L5");
    EXPECT_EQ(layers[2].m_type, "");
    EXPECT_EQ(layers[2].m_flashColor, 65280);
    EXPECT_EQ(layers[2].m_drawColor, 43520);
    EXPECT_EQ(layers[3].m_name, "L9");
    ASSERT_EQ(r.model().m_layerSets.size(), 1u);
    EXPECT_EQ(r.model().m_layerSets[0].m_layers, (std::vector<std::string>{"L5", "SET1", "ALL"}));
    EXPECT_TRUE(r.reader->GetLayersDefined());
}

// The flag records that a DEFINE line was read, not that a layer was stored, so the model's empty
// layer list cannot stand in for it.
TEST(GenCADSections, DefineAllSetsTheFlagAndKeepsNoLayer)
{
    Read r("$LAYERS\nDEFINE ALL\n$ENDLAYERS\n");
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.reader->GetLayersDefined());
    EXPECT_TRUE(r.model().m_layers.empty());
    Read none("$LAYERS\n$ENDLAYERS\n");
    EXPECT_FALSE(none.reader->GetLayersDefined());
}

// Pseudo records are kept in one list per keyword: index 10 for VIA and 0 for SIGNAL.
TEST(GenCADSections, PseudosAndRepeatedSections)
{
    Read r("$PSEUDOS\nVIA v1 p1 extra\nSIGNAL s1\n$ENDPSEUDOS\n$PADS\nPAD A ROUND 0\n$ENDPADS\n$PADS\nPAD B ROUND 0\n"
           "PAD A ROUND 0\n$ENDPADS\n");
    ASSERT_TRUE(r.ok);
    const auto& via = r.model().m_pseudos[10];
    ASSERT_EQ(via.size(), 1u);
    EXPECT_EQ(via[0].m_name, "v1");
    EXPECT_EQ(via[0].m_name2, "p1");
    const auto& signal = r.model().m_pseudos[0];
    ASSERT_EQ(signal.size(), 1u);
    // A missing name does not stop the read: the message text itself becomes the value. Its field
    // number counts the keyword as the first.
    EXPECT_EQ(signal[0].m_name2, "Missing field #3 on line 3 ('SIGNAL s1')");
    ASSERT_EQ(r.model().m_pads.size(), 3u);
    EXPECT_EQ(r.model().m_pads[1].m_name, "B");
    // Pads of the same name are all kept across repeated sections (A, B, A), and the lookup
    // returns the first, or -1 for an unknown name.
    EXPECT_EQ(r.model().m_pads.FindByName("A"), 0);
    EXPECT_EQ(r.model().m_pads.FindByName("C"), -1);
}
