#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GenCADTestSupport.h"

using namespace ambery;
using gencadtest::Read;
using Log = std::vector<std::string>;

TEST(GenCADShapes, BodyLinesAndTheirOwners)
{
    Read r("$SHAPES\nSHAPE S1\nLINE 0 0 1 1\nATTRIBUTE a b\nPIN 1 PS 0.1 0.2 TOP 90 MIRRORX\nATTRIBUTE c d\n"
           "FID F1 P 0 0 TOP 0 0\nHEIGHT 1\nTEXT 0 0 1 0 0 TOP t\nHEIGHT 2\nINSERT smd\nFIDUCIAL 1 2\n"
           "ARTWORK A 0 0 0 0 FLIP\nPIN 2 PS 0 0\nSHAPE S2\n$ENDSHAPES\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.log(),
              (Log{"Unrecognized keyword 'TEXT' on line 9 ('TEXT 0 0 1 0 0 TOP t') in $SHAPES section",
                   "Missing field #6 on line 14 ('PIN 2 PS 0 0')"}));
    const auto& shapes = r.model().m_shapes;
    ASSERT_EQ(shapes.size(), 2u);
    const CGenCADShape& s = shapes[0];
    ASSERT_EQ(s.m_features.GetCount(), 2);
    EXPECT_STREQ(s.m_features[1]->GetClassName(), "CGenCADAttribute");
    EXPECT_TRUE(s.m_attributes.empty());
    ASSERT_EQ(s.m_pins.size(), 2u);
    EXPECT_EQ(s.m_pins[0].m_attributes.size(), 1u);
    EXPECT_EQ(s.m_pins[0].m_x, 254000);
    EXPECT_EQ(s.m_pins[0].m_mirror, MIRROR_X);
    EXPECT_EQ(s.m_pins[1].m_layer, "");
    ASSERT_EQ(s.m_fids.size(), 1u);
    EXPECT_TRUE(s.m_fids[0].m_attributes.empty());
    EXPECT_EQ(s.m_height, 5080000);
    EXPECT_EQ(s.m_insert, "smd");
    EXPECT_EQ(s.m_fidY, 5080000);
    ASSERT_EQ(s.m_artworks.size(), 1u);
    EXPECT_FALSE(s.m_artworks[0].m_flip);
    EXPECT_EQ(r.model().m_usedLayers, (std::vector<std::string>{"TOP"}));
    EXPECT_EQ(shapes[1].m_name, "S2");
}

TEST(GenCADComponents, BodyAndReplacementKeepsThePlace)
{
    Read r("$COMPONENTS\nCOMPONENT U1\nDEVICE D1\nPLACE 1 2\nLAYER TOP\nLAYER BOTTOM\nROTATION 45.5\nSHAPE S1\n"
           "ARTWORK A 0 0 0 0 FLIP\nATTRIBUTE a b\nFID F P 0 0 TOP 0 0\nCOMPONENT R1\nSHEET s1\n"
           "TEXT 0 0 1 0 0 SILK \"R 1\"\nATTRIBUTE c d\nCOMPONENT U1\nDEVICE D2\n$ENDCOMPONENTS\n");
    ASSERT_TRUE(r.ok);
    const auto& items = r.model().m_components.Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].first, StringId("U1"));
    EXPECT_EQ(items[0].second->m_device, "D2");
    EXPECT_EQ(items[1].second->m_name, "R1");
    EXPECT_EQ(items[1].second->m_sheet, "s1");
    EXPECT_EQ(items[1].second->m_texts.size(), 1u);
    EXPECT_EQ(items[1].second->m_attributes.size(), 1u);
    EXPECT_EQ(r.model().m_usedLayers, (std::vector<std::string>{"TOP", "BOTTOM", "SILK"}));

    Read first("$COMPONENTS\nCOMPONENT U1\nDEVICE D1\nPLACE 1 2\nLAYER TOP\nLAYER BOTTOM\nROTATION 45.5\n"
               "SHAPE S1 MIRRORX FLIP\nARTWORK A 0 0 0 0 FLIP\nATTRIBUTE a b\nFID F P 0 0 TOP 0 0\n$ENDCOMPONENTS\n");
    ASSERT_TRUE(first.ok);
    const CGenCADComponent* u1 = first.model().m_components.Lookup(StringId("U1"));
    ASSERT_NE(u1, nullptr);
    EXPECT_EQ(u1->m_layer, "BOTTOM");
    EXPECT_EQ(u1->m_x, 2540000);
    EXPECT_EQ(u1->m_rotation, 45.5);
    EXPECT_EQ(u1->m_shape.m_name, "S1");
    EXPECT_TRUE(u1->m_shape.m_flip);
    ASSERT_EQ(u1->m_artworks.size(), 1u);
    EXPECT_TRUE(u1->m_artworks[0].m_flip);
    EXPECT_EQ(u1->m_artworks[0].m_attributes.size(), 1u);
    EXPECT_TRUE(u1->m_attributes.empty());
    EXPECT_EQ(u1->m_fids.size(), 1u);
}

TEST(GenCADDevices, Fields)
{
    Read r("$DEVICES\nDEVICE D1\nPART p\nTYPE t\nPACKAGE k\nSTYLE s\nPINCOUNT many\nVALUE 10k\nTOL 5\nNTOL 1\n"
           "PTOL 2\nVOLTS 50\nDESC \"a resistor\"\nPINFUNCT 1 IN\nPINDESC 1 input\nATTRIBUTE x y\nPART q\n"
           "DEVICE D2\nPINCOUNT 8\n$ENDDEVICES\n");
    ASSERT_TRUE(r.ok);
    const auto& d = r.model().m_devices;
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].m_part, "q");
    EXPECT_EQ(d[0].m_pinCount, 0);
    EXPECT_EQ(d[0].m_description, "a resistor");
    EXPECT_EQ(d[0].m_volts, "50");
    EXPECT_EQ(d[0].m_posTolerance, "2");
    EXPECT_EQ(d[0].m_pinFunctions.size(), 1u);
    EXPECT_EQ(d[0].m_pinDescriptions[0].m_text, "input");
    EXPECT_EQ(d[0].m_attributes.size(), 1u);
    EXPECT_EQ(d[1].m_pinCount, 8);
    Read lower("$DEVICES\nDEVICE D1\npart p\n$ENDDEVICES\n");
    EXPECT_EQ(lower.log(), Log{"Unrecognized keyword 'part' on line 3 ('part p') in $DEVICES section"});
}

TEST(GenCADSignals, NodesNailsAndTheLaterOfOneName)
{
    Read r("$SIGNALS\nSIGNAL GND\nNODE U1 1\nSIGNAL VCC\nNODE U1 2\nNAILLOC a b c 1 2 3 4 e TOP\n"
           "NAILLOC a b c 1 2 3 4 e\nATTRIBUTE x y\nSIGNAL GND\nNODE R1 1\nNODE R1 2\n$ENDSIGNALS\n");
    ASSERT_TRUE(r.ok);
    const auto& items = r.model().m_signals.Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].first, StringId("GND"));
    EXPECT_EQ(items[0].second->m_nodes.size(), 2u);
    const CGenCADSignal& vcc = *items[1].second;
    ASSERT_EQ(vcc.m_nails.size(), 2u);
    EXPECT_EQ(vcc.m_nails[0].m_text1, "a");
    EXPECT_EQ(vcc.m_nails[0].m_text4, "c");
    EXPECT_EQ(vcc.m_nails[0].m_x, 2540000);
    EXPECT_EQ(vcc.m_nails[0].m_number2, 4);
    EXPECT_EQ(vcc.m_nails[0].m_layer, "TOP");
    EXPECT_EQ(vcc.m_nails[1].m_layer, "");
    EXPECT_EQ(vcc.m_attributes.size(), 1u);
    EXPECT_EQ(r.log(), Log{"Missing field #10 on line 7 ('NAILLOC a b c 1 2 3 4 e')"});
}

TEST(GenCADRoutes, LayersTracksPlanesAndVias)
{
    Read r("$TRACKS\nTRACK T1 0.01\nTRACK T2 0.02\n$ENDTRACKS\n$ROUTES\nROUTE GND\nLAYER TOP SIDE\nTRACK T1\n"
           "LINE 0 0 1 1\nTRACK T2\nARC 0 0 1 1 0 1\nFILLED YES\nATTRIBUTE a b\nPLANE P1\nRECTANGLE 0 0 1 1\n"
           "TESTPAD TP 1 2 90 MIRRORX tp1\nATTRIBUTE c d\nVIA VS 1 1 TOP 0 v1\nNAILLOC c3 c4 1 2 5 6 t5 BOTTOM\n"
           "VIA VS 1 1 TOP 0.03 v2\nTEXT 0 0 1 0 0 SILK t\nLAYER\nLINE 0 0 0 0\nROUTE VCC\n$ENDROUTES\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.log(), Log{"Unrecognized keyword 'FILLED' on line 12 ('FILLED YES') in $ROUTES section"});
    ASSERT_EQ(r.model().m_tracks.size(), 2u);
    EXPECT_EQ(r.model().m_tracks[1].m_width, 50800);
    const auto& routes = r.model().m_routes;
    ASSERT_EQ(routes.size(), 2u);
    const CGenCADRoute& g = routes[0];
    EXPECT_EQ(g.m_name, StringId("GND"));
    ASSERT_EQ(g.m_features.GetCount(), 4);
    EXPECT_EQ(g.m_features[0]->m_layer, "TOPSIDE");
    EXPECT_EQ(g.m_features[0]->m_track, "T1");
    EXPECT_EQ(g.m_features[1]->m_track, "T2");
    EXPECT_STREQ(g.m_features[2]->GetClassName(), "CGenCADAttribute");
    EXPECT_EQ(g.m_features[3]->m_layer, "");
    ASSERT_EQ(g.m_planes.size(), 1u);
    EXPECT_EQ(g.m_planes[0].m_features.GetCount(), 1);
    EXPECT_EQ(g.m_planes[0].m_layer, "TOPSIDE");
    ASSERT_EQ(g.m_testPads.size(), 1u);
    EXPECT_EQ(g.m_testPads[0].m_name, "tp1");
    EXPECT_EQ(g.m_testPads[0].m_layer, "TOPSIDE");
    EXPECT_EQ(g.m_testPads[0].m_attributes.size(), 1u);
    ASSERT_EQ(g.m_vias.size(), 2u);
    ASSERT_EQ(g.m_vias[0].m_nails.size(), 1u);
    EXPECT_EQ(g.m_vias[0].m_nails[0].m_text3, "c3");
    EXPECT_EQ(g.m_vias[0].m_nails[0].m_text1, "");
    EXPECT_EQ(g.m_vias[0].m_nails[0].m_layer, "BOTTOM");
    EXPECT_EQ(g.m_texts.size(), 1u);
    EXPECT_EQ(r.model().m_drillSizes, (std::vector<int>{76200}));
    EXPECT_EQ(r.model().m_usedLayers, (std::vector<std::string>{"TOPSIDE", "TOP", "BOTTOM", "SILK", ""}));
}

TEST(GenCADFixturePins, TestAndPowerPins)
{
    Read r("$TESTPINS\nTESTPIN t1 1 2 a 5 6 b TOP\nTEXT 0 0 1 0 0 TOP x\nATTRIBUTE k v\n$ENDTESTPINS\n"
           "$POWERPINS\nPOWERPIN p1 1 2 a 5 6 b\n$ENDPOWERPINS\n$TESTPINS\nPOWERPIN p\n$ENDTESTPINS\n");
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.model().m_testPins.size(), 1u);
    const auto& t = r.model().m_testPins[0];
    EXPECT_EQ(t.m_text1, "t1");
    EXPECT_EQ(t.m_number6, 6);
    EXPECT_EQ(t.m_text7, "b");
    EXPECT_EQ(t.m_texts.size(), 1u);
    EXPECT_EQ(t.m_attributes.size(), 1u);
    ASSERT_EQ(r.model().m_powerPins.size(), 1u);
    EXPECT_EQ(r.log(),
              (Log{"Missing field #9 on line 7 ('POWERPIN p1 1 2 a 5 6 b')",
                   "Unrecognized keyword 'POWERPIN' on line 10 ('POWERPIN p') in $TESTPINS section"}));
}
