/*
 * Checks what the reader builds from the $SHAPES, $COMPONENTS, $DEVICES, $SIGNALS, $ROUTES and pin
 * sections. A test hands a small file to Read, then looks at the model, the ok flag and the log;
 * one test writes a real file and calls ReadFile. Much depends on the order of lines: an attribute
 * goes to the item opened before it, and a route item takes the last LAYER and TRACK given. Some
 * bad lines are only logged and others end the read, so ok and the log are checked separately.
 * Coordinates are inches, 2540000 database units each.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "GenCADTestSupport.h"
#include "support/TempFolder.h"

using namespace ambery;
using gencadtest::Read;
using Log = std::vector<std::string>;

// An ATTRIBUTE line belongs to what was opened last. After the LINE it is kept among the drawn
// features, in file order, and after the PIN it goes to that pin; the shape's own list stays
// empty.
TEST(GenCADShapes, BodyLinesAndTheirOwners)
{
    Read r("$SHAPES\nSHAPE S1\nLINE 0 0 1 1\nATTRIBUTE a b\nPIN 1 PS 0.1 0.2 TOP 90 MIRRORX\nATTRIBUTE c d\n"
           "FID F1 P 0 0 TOP 0 0\nHEIGHT 1\nTEXT 0 0 1 0 0 TOP t\nHEIGHT 2\nINSERT smd\nFIDUCIAL 1 2\n"
           "ARTWORK A 0 0 0 0 FLIP\nPIN 2 PS 0 0\nSHAPE S2\n$ENDSHAPES\n");
    ASSERT_TRUE(r.ok);
    // Both lines are reported while the read goes on. The short PIN is still kept, with an empty
    // layer rather than the message text in it, and only its first missing field is named.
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
    // 0.1 inch.
    EXPECT_EQ(s.m_pins[0].m_x, 254000);
    EXPECT_EQ(s.m_pins[0].m_mirror, MIRROR_X);
    EXPECT_EQ(s.m_pins[1].m_layer, "");
    ASSERT_EQ(s.m_fids.size(), 1u);
    EXPECT_TRUE(s.m_fids[0].m_attributes.empty());
    // HEIGHT is given twice and the later one holds: 2 inches, 5080000.
    EXPECT_EQ(s.m_height, 5080000);
    EXPECT_EQ(s.m_insert, "smd");
    EXPECT_EQ(s.m_fidY, 5080000);
    ASSERT_EQ(s.m_artworks.size(), 1u);
    // The FLIP at the end of this ARTWORK line is not taken up inside a shape; the same line in a
    // component sets the flag.
    EXPECT_FALSE(s.m_artworks[0].m_flip);
    // PIN and FID both name TOP, yet it is listed once, and the pin without a layer adds nothing.
    EXPECT_EQ(r.model().m_usedLayers, (std::vector<std::string>{"TOP"}));
    EXPECT_EQ(shapes[1].m_name, "S2");
}

TEST(GenCADComponents, BodyAndANameGivenTwice)
{
    Read r("$COMPONENTS\nCOMPONENT U1\nDEVICE D1\nPLACE 1 2\nLAYER TOP\nLAYER BOTTOM\nROTATION 45.5\nSHAPE S1\n"
           "ARTWORK A 0 0 0 0 FLIP\nATTRIBUTE a b\nFID F P 0 0 TOP 0 0\nCOMPONENT R1\nSHEET s1\n"
           "TEXT 0 0 1 0 0 SILK \"R 1\"\nATTRIBUTE c d\nCOMPONENT U1\nDEVICE D2\n$ENDCOMPONENTS\n");
    ASSERT_TRUE(r.ok);
    const auto& items = r.model().m_components.Items();
    ASSERT_EQ(items.size(), 3u);
    // Items keep file order, and each is stored under the id of its name. A renamed component has
    // the new name both as its key and in m_name, so lookups and the part itself agree.
    EXPECT_EQ(items[0].first, StringId("U1"));
    EXPECT_EQ(items[0].second->m_device, "D1");
    EXPECT_EQ(items[1].second->m_name, "R1");
    EXPECT_EQ(items[1].second->m_sheet, "s1");
    EXPECT_EQ(items[1].second->m_texts.size(), 1u);
    EXPECT_EQ(items[1].second->m_attributes.size(), 1u);
    EXPECT_EQ(items[2].first, StringId("U1N1"));
    EXPECT_EQ(items[2].second->m_name, "U1N1");
    EXPECT_EQ(items[2].second->m_device, "D2");
    EXPECT_EQ(r.log(), Log{"Component name 'U1' on line 16 is taken by line 2: imported as 'U1N1'"});
    // Layers are listed in the order of their first mention. U1's TOP is there although its second
    // LAYER line replaces it.
    EXPECT_EQ(r.model().m_usedLayers, (std::vector<std::string>{"TOP", "BOTTOM", "SILK"}));

    Read first("$COMPONENTS\nCOMPONENT U1\nDEVICE D1\nPLACE 1 2\nLAYER TOP\nLAYER BOTTOM\nROTATION 45.5\n"
               "SHAPE S1 MIRRORX FLIP\nARTWORK A 0 0 0 0 FLIP\nATTRIBUTE a b\nFID F P 0 0 TOP 0 0\n$ENDCOMPONENTS\n");
    ASSERT_TRUE(first.ok);
    // Lookup takes the id of a name and gives null if there is none, so the pointer is checked
    // before use.
    const CGenCADComponent* u1 = first.model().m_components.Lookup(StringId("U1"));
    ASSERT_NE(u1, nullptr);
    // The later of the two LAYER lines holds.
    EXPECT_EQ(u1->m_layer, "BOTTOM");
    EXPECT_EQ(u1->m_x, 2540000);
    // The rotation stays in degrees here, as a fraction, and is not scaled as coordinates are.
    EXPECT_EQ(u1->m_rotation, 45.5);
    EXPECT_EQ(u1->m_shape.m_name, "S1");
    EXPECT_TRUE(u1->m_shape.m_flip);
    ASSERT_EQ(u1->m_artworks.size(), 1u);
    EXPECT_TRUE(u1->m_artworks[0].m_flip);
    // The ATTRIBUTE follows the ARTWORK and so belongs to it, not to the component.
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
    // PART is given twice and the later line replaces the first.
    EXPECT_EQ(d[0].m_part, "q");
    // A count that is no number reads as 0 and does not stop the read.
    EXPECT_EQ(d[0].m_pinCount, 0);
    EXPECT_EQ(d[0].m_description, "a resistor");
    EXPECT_EQ(d[0].m_volts, "50");
    EXPECT_EQ(d[0].m_posTolerance, "2");
    EXPECT_EQ(d[0].m_pinFunctions.size(), 1u);
    EXPECT_EQ(d[0].m_pinDescriptions[0].m_text, "input");
    EXPECT_EQ(d[0].m_attributes.size(), 1u);
    EXPECT_EQ(d[1].m_pinCount, 8);
    // Keywords are matched with their case, so a lower-case one is unknown.
    Read lower("$DEVICES\nDEVICE D1\npart p\n$ENDDEVICES\n");
    EXPECT_EQ(lower.log(), Log{"Unrecognized keyword 'part' on line 3 ('part p') in $DEVICES section"});
}

// Unlike components, signals of one name are not renamed. The later GND replaces the earlier one
// whole but keeps its place in the order: its two R1 nodes are there and U1 1 is gone, with
// nothing logged.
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
    // The position is scaled, 1 inch to 2540000, while the plain numbers further on in the line
    // are kept as they are.
    EXPECT_EQ(vcc.m_nails[0].m_x, 2540000);
    EXPECT_EQ(vcc.m_nails[0].m_number2, 4);
    EXPECT_EQ(vcc.m_nails[0].m_layer, "TOP");
    // The line ends one field short, so the nail is kept without a layer and the lack is logged.
    EXPECT_EQ(vcc.m_nails[1].m_layer, "");
    EXPECT_EQ(vcc.m_attributes.size(), 1u);
    EXPECT_EQ(r.log(), Log{"Missing field #10 on line 7 ('NAILLOC a b c 1 2 3 4 e')"});
}

// Components of one name each arrive, in file order, the later ones under "<name>N<k>" with the
// first k that no component of the file has (made-up names included), each said once.
TEST(GenCADComponents, NamesGivenTwiceAreMadeUniqueAgainstEveryNameOfTheFile)
{
    struct Case {
        const char* names;  // one COMPONENT line each
        std::vector<std::string> arrived;
        Log log;
    };
    // In the second case AN1 is free when the second A is read and is taken only by the line after
    // it. Getting AN2 needs every name of the file to be known before the first rename.
    const Case cases[] = {
        {"POLY POLY POLY POLY",
         {"POLY", "POLYN1", "POLYN2", "POLYN3"},
         {"Component name 'POLY' on line 3 is taken by line 2: imported as 'POLYN1'",
          "Component name 'POLY' on line 4 is taken by line 2: imported as 'POLYN2'",
          "Component name 'POLY' on line 5 is taken by line 2: imported as 'POLYN3'"}},
        // a later component has the name the first rename would make
        {"A A AN1 B", {"A", "AN2", "AN1", "B"}, {"Component name 'A' on line 3 is taken by line 2: imported as 'AN2'"}},
        // a made-up name that another name given twice would make too
        {"X X XN1 XN1",
         {"X", "XN2", "XN1", "XN1N1"},
         {"Component name 'X' on line 3 is taken by line 2: imported as 'XN2'",
          "Component name 'XN1' on line 5 is taken by line 4: imported as 'XN1N1'"}},
        {"R1 R2 R3", {"R1", "R2", "R3"}, {}},
    };
    for (const Case& c : cases) {
        std::string text = "$COMPONENTS\n";
        std::string name;
        for (const char* p = c.names;; ++p)
            if (*p == ' ' || !*p) {
                text += "COMPONENT " + name + "\n";
                name.clear();
                if (!*p)
                    break;
            } else {
                name += *p;
            }
        Read r(text + "$ENDCOMPONENTS\n");
        ASSERT_TRUE(r.ok) << c.names;
        std::vector<std::string> arrived;
        for (const auto& item : r.model().m_components.Items()) {
            // The key must be changed along with the name.
            EXPECT_EQ(StringPtr(item.first), item.second->m_name) << c.names;
            arrived.push_back(item.second->m_name);
        }
        EXPECT_EQ(arrived, c.arrived) << c.names;
        EXPECT_EQ(r.log(), c.log) << c.names;
    }
}

// A component read before a fatal line is kept, and a name it shares is still made unique.
TEST(GenCADComponents, NamesGivenTwiceBeforeAFatalLine)
{
    // An unknown keyword is fatal in this section, while $SHAPES and $ROUTES log one and go on.
    Read r("$COMPONENTS\nCOMPONENT U1\nCOMPONENT U1\nBOGUS\n$ENDCOMPONENTS\n");
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.model().m_components.Items().size(), 2u);
    EXPECT_NE(r.model().m_components.Lookup(StringId("U1N1")), nullptr);
    // The names are settled before the fatal line is reported, so the rename comes first in the
    // log.
    EXPECT_EQ(r.log(),
              (Log{"Component name 'U1' on line 3 is taken by line 2: imported as 'U1N1'",
                   "Unrecognized keyword 'BOGUS' on line 4 ('BOGUS') in $COMPONENTS section"}));
}

// Read from a file, the messages name it.
TEST(GenCADComponents, TheMessageNamesTheFile)
{
    pxtest::TempFolder folder("gencad");
    const std::string path = folder / "twice.cad";
    // Binary mode writes the bytes as they stand, with no change to the line ends.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string text = "$COMPONENTS\nCOMPONENT U1\nCOMPONENT U1\n$ENDCOMPONENTS\n"
                             "$ROUTES\nROUTE N\nLINE 0 0 1 1\n$ENDROUTES\n";
    std::fwrite(text.data(), 1, text.size(), f);
    // Closing flushes the text to disk before the reader opens the file.
    std::fclose(f);
    auto domain = std::make_unique<pxdb::CPcbDomain>();
    CGenCADReader reader;
    ASSERT_TRUE(reader.ReadFile(domain.get(), path));
    // The route's message comes first although its section is the later one: names are made unique
    // only once the whole file is read.
    EXPECT_EQ(gencadtest::LogOf(domain.get()),
              (Log{"No layer for ROUTE 'N' on line 7 ('LINE 0 0 1 1') of " + path +
                       ": no LAYER line before it; 1 item(s) of the route left out",
                   "Component name 'U1' on line 3 of " + path + " is taken by line 2: imported as 'U1N1'"}));
}

// A LAYER line holds until the next one, also into the routes after it: writers name the layer
// only where it changes.
TEST(GenCADRoutes, ALayerHoldsUntilTheNextAcrossRoutes)
{
    // TOP is named once, in route A, and still serves B's line, test pad and plane. LAYER BOTTOM
    // then serves B's arc and, across the ROUTE line, C's circle.
    Read r("$ROUTES\nROUTE A\nLAYER TOP\nLINE 0 0 1 1\nROUTE B\nLINE 0 0 2 2\nTESTPAD TP 1 2 0 0 tp\n"
           "PLANE P\nRECTANGLE 0 0 1 1\nVIA VS 1 1 INNER1 0 v\nLAYER BOTTOM\nARC 0 0 1 1 0 1\nROUTE C\n"
           "CIRCLE 0 0 1\n$ENDROUTES\n");
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.log().empty()) << ::testing::PrintToString(r.log());
    const auto& routes = r.model().m_routes;
    ASSERT_EQ(routes.size(), 3u);
    // The line and the arc. The rectangle went to the plane, which is no longer open when the arc
    // comes.
    ASSERT_EQ(routes[1].m_features.GetCount(), 2);
    EXPECT_EQ(routes[1].m_features[0]->m_layer, "TOP");
    EXPECT_EQ(routes[1].m_features[1]->m_layer, "BOTTOM");
    ASSERT_EQ(routes[1].m_testPads.size(), 1u);
    EXPECT_EQ(routes[1].m_testPads[0].m_layer, "TOP");
    ASSERT_EQ(routes[1].m_planes.size(), 1u);
    EXPECT_EQ(routes[1].m_planes[0].m_layer, "TOP");
    ASSERT_EQ(routes[1].m_vias.size(), 1u);
    EXPECT_EQ(routes[1].m_vias[0].m_layer, "INNER1");  // its own
    ASSERT_EQ(routes[2].m_features.GetCount(), 1);
    EXPECT_EQ(routes[2].m_features[0]->m_layer, "BOTTOM");
}

// Before the file's first LAYER line an item has no layer at all: it is left out, and said once
// per route with the first such line. Attributes, texts and vias need no layer.
TEST(GenCADRoutes, ItemsBeforeAnyLayerAreSaidAndLeftOut)
{
    Read r("$ROUTES\nROUTE A\nTRACK T\nLINE 0 0 1 1\nATTRIBUTE a b\nTESTPAD TP 1 2 0 0 tp\nPLANE P\n"
           "RECTANGLE 0 0 1 1\nTEXT 0 0 1 0 0 SILK t\nVIA VS 1 1 TOP 0 v\nLAYER TOP\nLINE 0 0 2 2\n"
           "ROUTE B\nARC 0 0 1 1 0 1\n$ENDROUTES\n$ROUTES\nROUTE C\nLINE 0 0 3 3\n$ENDROUTES\n");
    ASSERT_TRUE(r.ok);
    // The line, the test pad and the plane with its rectangle make the three items. They share one
    // message, which quotes the first of them.
    EXPECT_EQ(r.log(),
              Log{"No layer for ROUTE 'A' on line 4 ('LINE 0 0 1 1'): no LAYER line before it; 3 "
                  "item(s) of the route left out"});
    const auto& routes = r.model().m_routes;
    ASSERT_EQ(routes.size(), 3u);
    const CGenCADRoute& a = routes[0];
    // The attribute and the line that follows LAYER TOP.
    ASSERT_EQ(a.m_features.GetCount(), 2);
    EXPECT_STREQ(a.m_features[0]->GetClassName(), "CGenCADAttribute");
    EXPECT_EQ(a.m_features[1]->m_layer, "TOP");
    // The TRACK line stands before any layer and still holds for the line drawn later.
    EXPECT_EQ(a.m_features[1]->m_track, "T");
    EXPECT_TRUE(a.m_testPads.empty());
    EXPECT_TRUE(a.m_planes.empty());
    EXPECT_EQ(a.m_texts.size(), 1u);
    EXPECT_EQ(a.m_vias.size(), 1u);
    // Route B has no LAYER line of its own; its arc takes the TOP set in route A, so nothing more
    // is logged.
    ASSERT_EQ(routes[1].m_features.GetCount(), 1);
    EXPECT_EQ(routes[1].m_features[0]->m_layer, "TOP");
    // a later $ROUTES section goes on with it too
    ASSERT_EQ(routes[2].m_features.GetCount(), 1);
    EXPECT_EQ(routes[2].m_features[0]->m_layer, "TOP");
}

TEST(GenCADRoutes, LayersTracksPlanesAndVias)
{
    // LAYER TOP SIDE covers a name of several fields, which are joined without a blank into
    // TOPSIDE. The bare LAYER near the end sets an empty name.
    Read r("$TRACKS\nTRACK T1 0.01\nTRACK T2 0.02\n$ENDTRACKS\n$ROUTES\nROUTE GND\nLAYER TOP SIDE\nTRACK T1\n"
           "LINE 0 0 1 1\nTRACK T2\nARC 0 0 1 1 0 1\nFILLED YES\nATTRIBUTE a b\nPLANE P1\nRECTANGLE 0 0 1 1\n"
           "TESTPAD TP 1 2 90 MIRRORX tp1\nATTRIBUTE c d\nVIA VS 1 1 TOP 0 v1\nNAILLOC c3 c4 1 2 5 6 t5 BOTTOM\n"
           "VIA VS 1 1 TOP 0.03 v2\nTEXT 0 0 1 0 0 SILK t\nLAYER\nLINE 0 0 0 0\nROUTE VCC\n$ENDROUTES\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.log(), Log{"Unrecognized keyword 'FILLED' on line 12 ('FILLED YES') in $ROUTES section"});
    ASSERT_EQ(r.model().m_tracks.size(), 2u);
    // 0.02 inch.
    EXPECT_EQ(r.model().m_tracks[1].m_width, 50800);
    const auto& routes = r.model().m_routes;
    ASSERT_EQ(routes.size(), 2u);
    const CGenCADRoute& g = routes[0];
    EXPECT_EQ(g.m_name, StringId("GND"));
    // Line, arc, attribute and the last line. The attribute after the arc joins the features, as
    // in a shape, while the one after the test pad goes to the pad.
    ASSERT_EQ(g.m_features.GetCount(), 4);
    EXPECT_EQ(g.m_features[0]->m_layer, "TOPSIDE");
    EXPECT_EQ(g.m_features[0]->m_track, "T1");
    EXPECT_EQ(g.m_features[1]->m_track, "T2");
    EXPECT_STREQ(g.m_features[2]->GetClassName(), "CGenCADAttribute");
    // An empty layer is still a layer that was given: the line is kept, where one before any LAYER
    // line would be left out.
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
    // A via's NAILLOC has two texts before its coordinates, where a signal's has three. The first
    // goes to m_text3, and m_text1 stays empty.
    EXPECT_EQ(g.m_vias[0].m_nails[0].m_text3, "c3");
    EXPECT_EQ(g.m_vias[0].m_nails[0].m_text1, "");
    EXPECT_EQ(g.m_vias[0].m_nails[0].m_layer, "BOTTOM");
    EXPECT_EQ(g.m_texts.size(), 1u);
    // 0.03 inch from the second via; the first via's drill of 0 adds no size.
    EXPECT_EQ(r.model().m_drillSizes, (std::vector<int>{76200}));
    // In order of first mention. Vias, nails and texts add the layer they name, and the bare LAYER
    // line adds the empty one.
    EXPECT_EQ(r.model().m_usedLayers, (std::vector<std::string>{"TOPSIDE", "TOP", "BOTTOM", "SILK", ""}));
}

TEST(GenCADFixturePins, TestAndPowerPins)
{
    Read r("$TESTPINS\nTESTPIN t1 1 2 a 5 6 b TOP\nTEXT 0 0 1 0 0 TOP x\nATTRIBUTE k v\n$ENDTESTPINS\n"
           "$POWERPINS\nPOWERPIN p1 1 2 a 5 6 b\n$ENDPOWERPINS\n$TESTPINS\nPOWERPIN p\n$ENDTESTPINS\n");
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.model().m_testPins.size(), 1u);
    const auto& t = r.model().m_testPins[0];
    // The numbers in the member names are field positions, with the keyword as field 0: the 6 is
    // field 6 and the b after it field 7.
    EXPECT_EQ(t.m_text1, "t1");
    EXPECT_EQ(t.m_number6, 6);
    EXPECT_EQ(t.m_text7, "b");
    EXPECT_EQ(t.m_texts.size(), 1u);
    EXPECT_EQ(t.m_attributes.size(), 1u);
    // Kept although its last field, the layer, is missing.
    ASSERT_EQ(r.model().m_powerPins.size(), 1u);
    EXPECT_EQ(r.log(),
              (Log{"Missing field #9 on line 7 ('POWERPIN p1 1 2 a 5 6 b')",
                   "Unrecognized keyword 'POWERPIN' on line 10 ('POWERPIN p') in $TESTPINS section"}));
}
