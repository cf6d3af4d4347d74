/*
 * Feeds small $BOARD and $MECH sections to the reader and checks the model and the exact log
 * lines. Nothing is imported here: the tests look at the records as the reader leaves them.
 * Coordinates are in inches unless a header came first, so 1 in the text is 2540000 units. The log
 * texts quote line numbers, so adding a line to an input moves them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GenCADTestSupport.h"

using namespace ambery;
using gencadtest::Read;
using Log = std::vector<std::string>;

TEST(GenCADBoard, CutoutsOutlineAndUnknownLines)
{
    Read r("$BOARD\nTHICKNESS 1.6\nCUTOUT c1\nLINE 0 0 1 0\nLINE 1 0 1 1\nWHAT 1\nLINE 0 0 0 1\nCADID 7\n"
           "ARC 0 0 1 1 0 1\nCUTOUT c2\n$ENDBOARD\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.log(), Log{"Unrecognized keyword 'WHAT' on line 6 ('WHAT 1') in $BOARD section"});
    const auto& g = r.model().m_boardGeometry;
    ASSERT_EQ(g.GetCount(), 4);
    // The first two lines belong to cutout c1. The unknown WHAT line ends the cutout, so the line
    // and the arc after it count as outline again, and CADID in between changes nothing. Cutout c2
    // has no geometry and adds no entry.
    EXPECT_FALSE(g[0]->IsBoardOutline());
    EXPECT_FALSE(g[1]->IsBoardOutline());
    EXPECT_TRUE(g[2]->IsBoardOutline());
    EXPECT_TRUE(g[3]->IsBoardOutline());
}

TEST(GenCADBoard, MaskLayers)
{
    Read r("$BOARD\nMASK m1 SOLDERMASK_TOP\nRECTANGLE 0 0 1 1\nMASK m2\nCIRCLE 0 0 1\n$ENDBOARD\n");
    ASSERT_TRUE(r.ok);
    const auto& g = r.model().m_boardGeometry;
    ASSERT_EQ(g.GetCount(), 2);
    EXPECT_EQ(g[0]->m_layer, "SOLDERMASK_TOP");
    // A missing layer field is told once and names no layer.
    EXPECT_EQ(g[1]->m_layer, "");
    EXPECT_EQ(r.log(), Log{"Missing field #3 on line 4 ('MASK m2')"});
    // Mask layers are not taken as used layers.
    EXPECT_TRUE(r.model().m_usedLayers.empty());
    EXPECT_TRUE(r.model().m_layers.empty());
}

TEST(GenCADBoard, BoardArtworksNumberedPerSection)
{
    Read r("$BOARD\nARTWORK A SILK\nLAYER OTHER\nLINE 0 0 1 1\nARTWORK A SILK\nARTWORK A SILK\n$ENDBOARD\n"
           "$BOARD\nARTWORK A\n$ENDBOARD\n");
    ASSERT_TRUE(r.ok);
    std::vector<std::string> names, layers, refs;
    for (const auto& a : r.model().m_artworks) {
        names.push_back(a.m_name);
        layers.push_back(a.m_layer);
    }
    for (const auto& a : r.model().m_boardArtworks) {
        refs.push_back(a.m_name);
        EXPECT_EQ(a.m_x, 0);
        EXPECT_FALSE(a.m_flip);
    }
    // The suffix counts the ARTWORK lines of one $BOARD section and starts again at 0 in the next,
    // so A_BS0 occurs twice in the model.
    EXPECT_EQ(names, (std::vector<std::string>{"A_BS0", "A_BS1", "A_BS2", "A_BS0"}));
    EXPECT_EQ(refs, names);
    EXPECT_EQ(layers, (std::vector<std::string>{"SILK", "SILK", "SILK", ""}));
    EXPECT_EQ(r.model().m_artworks[0].m_features.GetCount(), 1);
    // The artwork's own LAYER line is a used layer, the board ARTWORK line's layer is not.
    EXPECT_EQ(r.model().m_usedLayers, (std::vector<std::string>{"OTHER"}));
    EXPECT_EQ(r.log(), Log{"Missing field #3 on line 9 ('ARTWORK A')"});
}

TEST(GenCADBoard, UnknownLinesBeyondAHundredAreCounted)
{
    std::string text = "$BOARD\n";
    for (int i = 0; i < 60; ++i)
        text += "NOPE " + std::to_string(i) + "\n";
    text += "$ENDBOARD\n$BOARD\n";
    for (int i = 0; i < 45; ++i)
        text += "NOPE\n";
    text += "$ENDBOARD\n";
    Read r(text);
    ASSERT_TRUE(r.ok);
    const Log log = r.log();
    // The two sections together hold 60 + 45 = 105 unknown lines. The first 100 are logged singly
    // and the last log line counts the other 5, so the limit spans sections.
    ASSERT_EQ(log.size(), 101u);
    EXPECT_EQ(log[0], "Unrecognized keyword 'NOPE' on line 2 ('NOPE 0') in $BOARD section");
    EXPECT_EQ(log[100], "5 more unrecognized keywords in $BOARD sections skipped");
    Read exactly(std::string("$BOARD\n") + [] {
        std::string s;
        for (int i = 0; i < 100; ++i)
            s += "NOPE\n";
        return s;
    }() + "$ENDBOARD\n");
    // Exactly 100 unknown lines are all told singly, with no closing count.
    EXPECT_EQ(exactly.log().size(), 100u);
}

TEST(GenCADBoard, HeaderAfterBoardLeavesTheBoardInInches)
{
    Read r("$BOARD\nLINE 0.5 0 0 0\n$ENDBOARD\n$HEADER\nUNITS MM\n$ENDHEADER\n");
    ASSERT_TRUE(r.ok);
    // Units apply from the header onwards: 0.5 inch is 1270000, whereas 0.5 mm would have been
    // 50000.
    EXPECT_EQ(dynamic_cast<const CGenCADLine*>(r.model().m_boardGeometry[0])->x1, 1270000);
    Read bad("$HEADER\nATTRIBUTE x\n$ENDHEADER\n");
    EXPECT_EQ(bad.log(), Log{"Unrecognized keyword 'ATTRIBUTE' on line 2 ('ATTRIBUTE x') in $HEADER section"});
}

TEST(GenCADMech, HolesFiducialsAndParts)
{
    Read r("$MECH\nHOLE 1 2 0.1\nHOLE 3 4 0.1\nFHOLE 5 6 0.1\nHOLE 0 0\nMECHANICAL M1\nPLACE 1 1\nLAYER TOP\n"
           "ROTATION 90\nSHAPE S1 MIRRORY FLIP\nATTRIBUTE a b\nMECHANICAL M2 N2\nFIDUCIAL F1\nPLACE 2 3\n"
           "LAYER BOTTOM\nATTRIBUTE c d\nARTWORK W 0 0 0 0 FLIP\nFID X1 P 0 0 TOP 0 0\n$ENDMECH\n");
    ASSERT_TRUE(r.ok);
    const auto& m = r.model();
    EXPECT_EQ(m.m_holes.size(), 3u);
    EXPECT_EQ(m.m_fholes.size(), 1u);
    EXPECT_EQ(m.m_holes[1].m_x, 7620000);
    // Equal sizes are kept once, in order of first use: 0.1 inch is 254000, and the HOLE line
    // without a size counts as a hole of size 0.
    EXPECT_EQ(m.m_mechHoleSizes, (std::vector<int>{254000, 0}));
    ASSERT_EQ(m.m_mechDevices.size(), 2u);
    EXPECT_EQ(m.m_mechDevices[0].m_name2, "");
    EXPECT_EQ(m.m_mechDevices[0].m_layer, "TOP");
    EXPECT_EQ(m.m_mechDevices[0].m_rotation, 90.0);
    EXPECT_EQ(m.m_mechDevices[0].m_shape.m_mirror, MIRROR_Y);
    EXPECT_TRUE(m.m_mechDevices[0].m_shape.m_flip);
    EXPECT_EQ(m.m_mechDevices[0].m_attributes.size(), 1u);
    EXPECT_EQ(m.m_mechDevices[1].m_name2, "N2");
    ASSERT_EQ(m.m_mechFiducials.size(), 1u);
    EXPECT_EQ(m.m_mechFiducials[0].m_y, 7620000);
    EXPECT_EQ(m.m_mechFiducials[0].m_layer, "BOTTOM");
    // An ATTRIBUTE line goes to the record that is open at that point, here F1 and not the device
    // M2 before it.
    EXPECT_EQ(m.m_mechFiducials[0].m_attributes.size(), 1u);
    ASSERT_EQ(m.m_mechArtworks.size(), 1u);
    EXPECT_TRUE(m.m_mechArtworks[0].m_flip);
    EXPECT_EQ(m.m_mechFids.size(), 1u);
    int size = 0;
    bool drill = true;
    // Tool numbers run through the drill sizes first, so the index equal to their count reaches
    // the first mechanical hole size. Both outputs start with other values to show that they are
    // written.
    ASSERT_TRUE(m.GetTool(m.m_drillSizes.GetCount(), size, drill));
    EXPECT_EQ(size, 254000);
    EXPECT_FALSE(drill);

    Read bad("$MECH\nHOLE 1 1 1\nPIN x\n$ENDMECH\n");
    // Unlike in $BOARD, an unknown keyword here makes the read fail.
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.log(), Log{"Unrecognized keyword 'PIN' on line 3 ('PIN x') in $MECH section"});
}
