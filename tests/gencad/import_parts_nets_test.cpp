// The importer's footprints, components, routes, planes, drill layers, board and mechanical items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Log.h"
#include "ImportTestSupport.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"

using namespace ambery;
using gencadtest::Imported;
using gencadtest::UserProp;
using Names = std::vector<std::string>;

namespace {

// The circles' third numbers (100, 300 and 500) differ, so the pads can be told apart. Tests that
// quote line numbers from the log depend on this block being eight lines long.
const std::string kPads = "$PADS\nPAD P10 ROUND 0\nCIRCLE 0 0 100\nPAD P30 ROUND 0\nCIRCLE 0 0 300\n"
                          "PAD TH ROUND 30000\nCIRCLE 0 0 500\n$ENDPADS\n";

// Four copper layers in use: TOP, INNER1, INNER2, BOTTOM.
const std::string kFourLayers =
    "$ROUTES\nROUTE NONE\nLAYER TOP\nLAYER INNER1\nLAYER INNER2\nLAYER BOTTOM\n$ENDROUTES\n";

// Walks the pads in the order the padstack holds them and turns each layer number into its name,
// so a test can compare names and not depend on numbering. The order of the result is part of what
// is checked. The import must have succeeded, since the domain is used without a check.
std::vector<std::string> PadLayerNames(const Imported& im, pxdb::CPadStack* ps)
{
    std::vector<std::string> out;
    for (auto p = ps->GetFirstPad(); p; ++p)
        out.push_back(StringPtr(im.domain()->GetLayer((*p)->GetLayer())->GetName()));
    return out;
}

}  // namespace

// The four components cover the ways a shape can be used: U1 and U2 use S1 unflipped, U3 uses it
// flipped, and U4 uses a shape with no pins. The pins name a bare pad twice, then a padstack, then
// a name that does not exist.
TEST(GenCADImportFootprints, PinsOutlinesAndFlippedPadstacks)
{
    // One padstack entry writes P10 in quotes and the other does not; both must find the same pad.
    // The ROUTES section brings in INNER1 to INNER4, and this count decides where an inner layer
    // goes when it is flipped.
    Imported im(kPads +
                "$PADSTACKS\nPADSTACK PS -1\nPAD \"P10\" TOP 0 0\nPAD P10 INNER2 0 0\n$ENDPADSTACKS\n"
                "$SHAPES\nSHAPE S1\nLINE 0 0 10 0\nLINE 10 0 10 10\nPIN 1 P10 100 200 TOP 45.6789 0\n"
                "PIN 2 P10 0 0 TOP 0 0\nPIN 3 PS 0 0 TOP 0 0\nPIN 4 NOPE 0 0 TOP 0 0\nSHAPE EMPTY\n$ENDSHAPES\n"
                "$COMPONENTS\nCOMPONENT U1\nPLACE 0 0\nLAYER TOP\nSHAPE S1\n"
                "COMPONENT U2\nPLACE 0 0\nLAYER TOP\nSHAPE S1\n"
                "COMPONENT U3\nPLACE 0 0\nLAYER BOTTOM\nSHAPE S1 0 FLIP\n"
                "COMPONENT U4\nPLACE 0 0\nLAYER TOP\nSHAPE EMPTY\n$ENDCOMPONENTS\n"
                "$ROUTES\nROUTE NONE\nLAYER TOP\nLAYER INNER1\nLAYER INNER2\nLAYER INNER3\nLAYER INNER4\n$ENDROUTES\n");
    ASSERT_TRUE(im.ok) << ::testing::PrintToString(im.log());
    auto* u1 = im.Named<pxdb::CComp>(pxdb::DBC_COMP, "U1");
    auto* u2 = im.Named<pxdb::CComp>(pxdb::DBC_COMP, "U2");
    auto* u3 = im.Named<pxdb::CComp>(pxdb::DBC_COMP, "U3");
    ASSERT_TRUE(u1 && u2 && u3);
    // Records are compared by address: the same shape on the same side is one footprint. The
    // flipped use needs a second record, which still bears the same name, so a lookup by name
    // alone cannot tell the two apart.
    EXPECT_EQ(u1->GetFootprint(), u2->GetFootprint());
    EXPECT_NE(u1->GetFootprint(), u3->GetFootprint());
    EXPECT_EQ(u1->GetFootprint()->GetName(), u3->GetFootprint()->GetName());
    auto* empty = im.Named<pxdb::CComp>(pxdb::DBC_COMP, "U4");
    ASSERT_NE(empty, nullptr);
    // A shape without pins still yields a footprint, so U4 is imported and its pin iterator is
    // simply at the end from the start.
    EXPECT_FALSE(empty->GetFootprint()->GetFirstFootprintPin());

    pxdb::CFootprint* top = u1->GetFootprint();
    auto pin = top->GetFirstFootprintPin();
    ASSERT_TRUE(pin);
    EXPECT_EQ((*pin)->GetLoc().GetOrigin(), TPt<int>(100, 200));
    // Angles are held in thousandths of a degree and cut off, not rounded: 45.6789 becomes 45678,
    // where rounding would give 45679.
    EXPECT_EQ((*pin)->GetLoc().GetAngle(), 45678);
    // Pin 1 names a pad, not a padstack, so the importer makes a padstack around it. Its name is
    // built from the pin's layer and the pad name.
    EXPECT_STREQ(StringPtr((*pin)->GetPadStack()->GetName()), "LTOP_Pad_P10_Padstack");
    const pxdb::CPadStack* first = (*pin)->GetPadStack();
    ++pin;
    EXPECT_EQ((*pin)->GetPadStack(), first);  // the same made-up record, built once
    // Two steps pass over pin 3, which uses the real padstack PS, and reach pin 4, whose pad NOPE
    // is unknown. That pin is kept with a made-up padstack of a fixed name, and the import goes
    // on.
    ++pin;
    ++pin;
    EXPECT_STREQ(StringPtr((*pin)->GetPadStack()->GetName()), "LTOP_Pad_UNDEF_PAD_APERTURE_NAME_Padstack");
    // The outline: one polygon on TopPartOutline, open, with the 1-mil line.
    auto shapes = top->GetFirstShape();
    ASSERT_TRUE(shapes);
    EXPECT_EQ((*shapes)->GetLayer(), im.LayerOf("TopPartOutline"));
    // The two lines meet at (10, 0) but end at (10, 10), away from the start at (0, 0), so they
    // join into one polygon that stays open.
    EXPECT_FALSE(static_cast<pxdb::CPolygon*>(*shapes)->IsClosed());
    EXPECT_EQ((*shapes)->GetContext(), im.importer.GetOutlineContext());

    // The bottom footprint's pins use the flipped padstack: TOP and INNER2 become BOTTOM and INNER3.
    pxdb::CFootprint* bottom = u3->GetFootprint();
    // Two steps lead from pin 1 to pin 3, the one pin of S1 that uses PS.
    auto bpin = bottom->GetFirstFootprintPin();
    ++bpin;
    ++bpin;
    // The const is cast away because the helper takes a plain pointer; the padstack is only read.
    auto* flipped = const_cast<pxdb::CPadStack*>((*bpin)->GetPadStack());
    // The flipped copy keeps the name of the original, so just its pad layers show that it was
    // flipped.
    EXPECT_STREQ(StringPtr(flipped->GetName()), "PS");
    // With six copper layers a flip mirrors the position in the stack: TOP goes from 1 to 6, and
    // INNER2 from 3 to 4, which is INNER3. Adding or removing an inner layer in the input changes
    // the second name.
    EXPECT_EQ(PadLayerNames(im, flipped), (Names{"BOTTOM", "INNER3"}));
    EXPECT_EQ((*bottom->GetFirstShape())->GetLayer(), im.LayerOf("BottomPartOutline"));
    // Each footprint built looks its pins up again.
    const std::string nope = "Reference to non-existent pad/padstack 'NOPE'";
    // No component here has a DEVICE line, so the name looked up is empty and is logged once for
    // each of the four.
    const std::string device = "Reference to non-existent device ''";
    // Read by component: U1 gives nope and device, U2 device alone because it reuses the footprint
    // of U1, U3 nope and device because the flipped footprint is built anew, and U4 device.
    EXPECT_EQ(im.log(), (Names{nope, device, device, nope, device, device}));
}

TEST(GenCADImportFootprints, UnsharedFootprintsAreNumbered)
{
    // The second argument turns footprint sharing off. Three components with the same shape on the
    // same side then get three footprints, and the first is numbered as well, from 1.
    Imported im("$SHAPES\nSHAPE SO8\n$ENDSHAPES\n$COMPONENTS\nCOMPONENT U1\nSHAPE SO8\nCOMPONENT U2\nSHAPE SO8\n"
                "COMPONENT U3\nSHAPE SO8\n$ENDCOMPONENTS\n",
                false);
    ASSERT_TRUE(im.ok);
    EXPECT_EQ(im.Names(pxdb::DBC_FOOTPRINT), (Names{"SO8_N1", "SO8_N2", "SO8_N3"}));
}

TEST(GenCADImportFootprints, FlippedPadstackWithAMissingPadEndsTheImport)
{
    // PS has no pads at all, so this first import has nothing to look up when it flips the
    // padstack, and it succeeds.
    Imported im("$PADS\nPAD P ROUND 0\n$ENDPADS\n$PADSTACKS\nPADSTACK PS -1\n$ENDPADSTACKS\n"
                "$SHAPES\nSHAPE S\nPIN 1 PS 0 0 TOP 0 0\n$ENDSHAPES\n"
                "$COMPONENTS\nCOMPONENT U1\nSHAPE S 0 FLIP\n$ENDCOMPONENTS\n");
    // The empty padstack gets the default pad on TOP only for an unflipped use; flipped it names
    // nothing and stays empty.
    EXPECT_TRUE(im.ok) << ::testing::PrintToString(im.log());
    // This is a reference into the reader's own model, so the entry added below is what the
    // importer finds when it is called again after the import.
    CGenCADModel& m = im.read.reader->GetModel();
    m.m_padstacks[0].m_entries.push_back({"NOPE", "TOP", 0, 0});
    m.m_padstacks[0].m_link2 = 0;
    // A missing pad inside a flipped padstack throws, while a pin that names an unknown pad is
    // merely logged. The call is made directly because the exception itself is the thing to check.
    EXPECT_THROW(im.importer.GetPinPadStack("PS", "TOP", true), CParserException);
}

TEST(GenCADImportComponents, DevicesRotationAndMissingShapes)
{
    // U1 has everything set, U2 has no PLACE or LAYER, U3 names an unknown device and U4 an
    // unknown shape.
    Imported im("$DEVICES\nDEVICE D1\n$ENDDEVICES\n$SHAPES\nSHAPE S\n$ENDSHAPES\n"
                "$COMPONENTS\nCOMPONENT U1\nDEVICE D1\nPLACE 100 200\nLAYER TOP\nROTATION 90.00049\nSHAPE S MIRRORY\n"
                "COMPONENT U2\nDEVICE D1\nSHAPE S\nCOMPONENT U3\nDEVICE D9\nSHAPE S\n"
                "COMPONENT U4\nDEVICE D1\nSHAPE NOSHAPE\n$ENDCOMPONENTS\n");
    ASSERT_TRUE(im.ok);
    auto* u1 = im.Named<pxdb::CComp>(pxdb::DBC_COMP, "U1");
    auto* u2 = im.Named<pxdb::CComp>(pxdb::DBC_COMP, "U2");
    auto* u3 = im.Named<pxdb::CComp>(pxdb::DBC_COMP, "U3");
    ASSERT_TRUE(u1 && u2 && u3);
    // 90.00049 degrees are 90000.49 thousandths, and the fraction is dropped.
    EXPECT_EQ(u1->GetLoc().GetAngle(), 90000);
    EXPECT_EQ(u1->GetLoc().GetOrigin(), TPt<int>(100, 200));
    // MIRRORY in the file sets the X mirror flag of the location.
    EXPECT_TRUE(u1->GetLoc().GetMirrorX());
    EXPECT_EQ(u1->GetLayer(), im.LayerOf("TOP"));
    // U2 has no LAYER line and gets layer 0. It does not take over TOP from U1, unlike a route,
    // which goes on with the layer before it.
    EXPECT_EQ(u2->GetLayer(), 0);
    EXPECT_EQ(u1->GetDevice(), u2->GetDevice());
    // U1 and U2 share the record of D1, and the unknown D9 does not create one.
    EXPECT_EQ(im.All(pxdb::DBC_DEVICE).size(), 1u);
    // An unknown device costs the component just its device, but an unknown shape costs the whole
    // component: U3 arrives and U4 does not. Both are logged and neither ends the import.
    EXPECT_EQ(u3->GetDevice(), nullptr);
    EXPECT_EQ(im.Named(pxdb::DBC_COMP, "U4"), nullptr);
    EXPECT_EQ(im.log(), (Names{"Reference to non-existent device 'D9'", "Reference to non-existent shape 'NOSHAPE'"}));
}

TEST(GenCADImportComponents, ArtworkInstancesAndTheirLayers)
{
    // The artwork holds two TRACK groups, W with two joined lines and OTHER with one. W is defined
    // under TRACKS and OTHER is not, which gives one known width and one fallback.
    Imported im("$ARTWORKS\nARTWORK A1\nLAYER SILKSCREEN_TOP\nTRACK W\nLINE 0 0 10 0\nLINE 10 0 10 10\n"
                "TRACK OTHER\nLINE 50 50 60 60\n$ENDARTWORKS\n$TRACKS\nTRACK W 300\n$ENDTRACKS\n"
                "$SHAPES\nSHAPE S\n$ENDSHAPES\n$COMPONENTS\nCOMPONENT U1\nLAYER BOTTOM\nSHAPE S 0 FLIP\n"
                "ARTWORK A1 5 5 0 0 FLIP\n$ENDCOMPONENTS\n");
    ASSERT_TRUE(im.ok) << ::testing::PrintToString(im.log());
    auto* u1 = im.Named<pxdb::CComp>(pxdb::DBC_COMP, "U1");
    ASSERT_NE(u1, nullptr);
    EXPECT_EQ(u1->GetLayer(), im.LayerOf("BOTTOM"));
    std::vector<pxdb::CInstance*> insts;
    for (auto a = u1->GetFirstAttachment(); a; ++a)
        insts.push_back(static_cast<pxdb::CInstance*>(*a));
    // One instance arises per TRACK group, not per line: three lines make two instances.
    ASSERT_EQ(insts.size(), 2u);
    for (auto* i : insts) {
        // The flipped artwork of a component on BOTTOM is placed on TOP, not on the SILKSCREEN_TOP
        // that the artwork itself names.
        EXPECT_EQ(i->GetLayer(), im.LayerOf("TOP"));
        // The offset of the ARTWORK line becomes the location of both instances, so the groups
        // stay in place relative to each other.
        EXPECT_EQ(i->GetLoc().GetOrigin(), TPt<int>(5, 5));
    }
    auto* s1 = static_cast<const pxdb::CShape*>(insts[0]->GetObjectA());
    auto* s2 = static_cast<const pxdb::CShape*>(insts[1]->GetObjectA());
    // The instances follow the order of the groups: W with its width of 300 first, then OTHER with
    // the fallback of 2540, which also leaves a line in the log.
    EXPECT_EQ(s1->GetContext()->GetLineWidth(), 300);
    EXPECT_EQ(s2->GetContext()->GetLineWidth(), 2540);
    EXPECT_FALSE(s1->GetContext()->IsFilled());
    EXPECT_EQ(
        im.log(),
        (Names{"Reference to non-existent device ''", "Artwork reference 'A1' references non-existent track 'OTHER'"}));
}

// Texts are not drawn; the log says how many of each owner were left out, and nothing when there are none.
TEST(GenCADImportComponents, TextsNotDrawnAreCounted)
{
    // The device is defined here so that the components in the cases below do not add lines about
    // a missing one.
    const std::string shape = "$DEVICES\nDEVICE D\n$ENDDEVICES\n$SHAPES\nSHAPE S\n$ENDSHAPES\n";
    // As KiCad writes a designator and a value.
    const std::string kicadTexts = "TEXT 0 0.046063 0.0393701 90 0 SILKSCREEN_TOP \"R12\" 0 0 0.0867079 0.0667913\n"
                                   "TEXT 0 -0.046063 0.0393701 90 0 SILKSCREEN_TOP \"10k\" 0 0 0.0492126 0.0667913\n";
    struct Case {
        const char* what;
        std::string text;
        std::string line;  // empty: no line about texts
    };
    // The second case counts 2 + 2 = 4 although R13 is left out for its missing shape: texts count
    // even if their owner is not imported. The third adds 1 + 1 + 1 + 2 = 5, with test pins and
    // power pins as one group. Owners without texts are not named in the line.
    const Case cases[] = {
        {"no texts", shape + "$COMPONENTS\nCOMPONENT R12\nDEVICE D\nLAYER TOP\nSHAPE S\n$ENDCOMPONENTS\n", ""},
        {"designator and value of two parts, one of them left out",
         shape + "$COMPONENTS\nCOMPONENT R12\nDEVICE D\nLAYER TOP\nSHAPE S\n" + kicadTexts +
             "SHEET \"RefDes: R12, Value: 10k\"\nCOMPONENT R13\nDEVICE D\nLAYER TOP\nSHAPE NOSHAPE\n" + kicadTexts +
             "$ENDCOMPONENTS\n",
         "4 TEXT line(s) not drawn, the import places no texts: 4 of components (designators and values)"},
        {"one of each owner",
         shape + "$ARTWORKS\nARTWORK A\nLAYER TOP\nTEXT 0 0 1 0 0 TOP a\n$ENDARTWORKS\n"
                 "$COMPONENTS\nCOMPONENT R12\nDEVICE D\nLAYER TOP\nSHAPE S\nTEXT 0 0 1 0 0 TOP c\n$ENDCOMPONENTS\n"
                 "$ROUTES\nROUTE N\nLAYER TOP\nTEXT 0 0 1 0 0 TOP r\n$ENDROUTES\n"
                 "$TESTPINS\nTESTPIN t1 1 2 a 5 6 b TOP\nTEXT 0 0 1 0 0 TOP t\n$ENDTESTPINS\n"
                 "$POWERPINS\nPOWERPIN p1 1 2 a 5 6 b TOP\nTEXT 0 0 1 0 0 TOP p\n$ENDPOWERPINS\n",
         "5 TEXT line(s) not drawn, the import places no texts: 1 of components (designators and values), "
         "1 of artworks, 1 of routes, 2 of test and power pins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Imported im(c.text);
        ASSERT_TRUE(im.ok) << ::testing::PrintToString(im.log());
        // Other log lines, such as the one about NOSHAPE, are filtered out, so the check covers
        // the text line alone and also that it comes once at most.
        Names texts;
        for (const std::string& line : im.log())
            if (line.find("TEXT line") != std::string::npos)
                texts.push_back(line);
        // An empty expectation must become an empty list; a list holding one empty string would
        // never match.
        EXPECT_EQ(texts, c.line.empty() ? Names{} : Names{c.line});
    }
}

TEST(GenCADImportRoutes, TracksFlashesViasAndNetPads)
{
    // Route N1 runs through its tracks in turn: T1 of width 100, T0 of width 0, and NOTRACK, which
    // is not defined. The nodes name a real pin, a pin 9 that U1 lacks and a component U9 that
    // does not exist.
    Imported im(kPads +
                "$SHAPES\nSHAPE S\nPIN 1 P10 0 0 TOP 0 0\n$ENDSHAPES\n$COMPONENTS\nCOMPONENT U1\nSHAPE S\n"
                "$ENDCOMPONENTS\n$SIGNALS\nSIGNAL N1\nNODE U1 1\nNODE U1 9\nNODE U9 1\n$ENDSIGNALS\n"
                "$TRACKS\nTRACK T1 100\nTRACK T0 0\n$ENDTRACKS\n"
                "$ROUTES\nROUTE N1\nTRACK T1\nLAYER TOP\nLINE 0 0 10 0\nLINE 10 0 20 0\nARC 20 0 20 0 10 0\n"
                "RECTANGLE 100 100 -50 30\nCIRCLE 5 5 7\nTRACK T0\nLINE 0 0 0 10\nTRACK NOTRACK\nLINE 0 0 0 20\n"
                "LAYER ALL\nLINE 1 1 2 2\nVIA P30 5 5 TOP 300 V12\nVIA P30 6 6 TOP 300 V13\n"
                "ROUTE NOSIGNAL\nLAYER TOP\nLINE 0 0 1 1\nVIA P30 7 7 ALL 300 V14\n$ENDROUTES\n");
    ASSERT_TRUE(im.ok) << ::testing::PrintToString(im.log());
    auto* net = im.Named<pxdb::CNet>(pxdb::DBC_NET, "N1");
    ASSERT_NE(net, nullptr);
    Names polys;
    for (auto p = net->GetFirstPoly(); p; ++p)
        polys.push_back(StringPtr((*p)->GetName()));
    // Lines, arcs and flashes share one counter. The two lines take 1 and 2, the arc 3, the
    // rectangle and circle 4 and 5, and the lines on T0 and NOTRACK 6 and 7. Lines that meet end
    // to end stay separate polygons here, unlike in a part outline.
    EXPECT_EQ(polys, (Names{"Poly_1", "Poly_2", "PolyArc_3", "Poly_6", "Poly_7"}));
    auto p = net->GetFirstPoly();
    EXPECT_EQ((*p)->GetContext()->GetLineWidth(), 100);
    ++p;
    ++p;
    // The arc starts and ends at (20, 0) around (10, 0), and equal ends mean a full circle, not an
    // empty arc.
    EXPECT_TRUE((*p)->IsCircle());
    ++p;
    EXPECT_EQ((*p)->GetContext()->GetLineWidth(), 2540);  // a track of width 0
    ++p;
    EXPECT_EQ((*p)->GetContext()->GetLineWidth(), 2540);  // the fallback D10

    // Shapes that do not go into a net's polygon list are collected in one shape per layer, named
    // by the layer number; TOP is 1 here.
    auto* orphans = im.Named<pxdb::CShape>(pxdb::DBC_SHAPE, "Layer_1_Orphans");
    ASSERT_NE(orphans, nullptr);
    Names flashed;
    for (auto c = orphans->GetFirstChild(); c; ++c)
        flashed.push_back(StringPtr((*c)->GetName()));
    // The flashes of N1, then the line of the route without a signal (the ALL line is not placed).
    EXPECT_EQ(flashed, (Names{"_O4", "_O5", "Poly_8"}));
    auto* rect = static_cast<pxdb::CPrimitive*>(*orphans->GetFirstChild());
    // The rectangle starts at (100, 100) with width -50, so it spans x from 50 to 100 and y from
    // 100 to 130. It is stored with a positive width and placed by its centre, (75, 115).
    EXPECT_EQ(rect->GetWidth(), 50);
    EXPECT_EQ(rect->GetHeight(), 30);
    EXPECT_EQ(rect->GetLoc().GetOrigin(), TPt<int>(75, 115));
    // A flash sits outside its net, so the net is kept as a property on it. The value is the id of
    // the name in the string table, not the text.
    ASSERT_NE(UserProp(rect, "^NET"), nullptr);
    EXPECT_EQ(UserProp(rect, "^NET")->GetValue(), StringId("N1"));

    Names pads;
    for (auto np = net->GetFirstNetPad(); np; ++np)
        pads.push_back(std::string(StringPtr((*np)->GetName())) + ":" + std::to_string((*np)->GetUsage()));
    // The number after the colon is the usage: 1 for the vias and 2 for the component pin. Vias
    // come before pins. The node for pin 9 adds no pad and no log line, while the unknown U9 is
    // logged.
    EXPECT_EQ(pads, (Names{"V12:1", "V13:1", "1:2"}));
    auto np = net->GetFirstNetPad();
    // The via names a pad, so a padstack is made for it and named by the via name followed by the
    // pad name.
    EXPECT_STREQ(StringPtr((*np)->GetPadStack()->GetName()), "V12P30");
    // V14 belongs to a route without a signal. There is no net to hold it, so it is found as an
    // instance of its own.
    auto* v14 = im.Named<pxdb::CInstance>(pxdb::DBC_INSTANCE, "V14");
    ASSERT_NE(v14, nullptr);
    EXPECT_EQ(v14->GetLayer(), 0);
    EXPECT_EQ(v14->GetFlags() & 2u, 2u);
    // The route without a TRACK line goes on with NOTRACK, the track in force before it.
    EXPECT_EQ(im.log(),
              (Names{"Could not find track 'NOTRACK'", "Could not find signal 'NOSIGNAL'",
                     "Could not find track 'NOTRACK'", "Could not find signal 'NOSIGNAL'",
                     "Reference to non-existent device ''", "Could not find component 'U9'"}));
}

TEST(GenCADImportRoutes, ARouteWithoutTrackKeepsTheTrackBefore)
{
    Imported im("$SIGNALS\nSIGNAL A\nSIGNAL B\n$ENDSIGNALS\n$TRACKS\nTRACK W 25000\n$ENDTRACKS\n"
                "$ROUTES\nROUTE A\nTRACK W\nLAYER TOP\nLINE 0 0 1 0\nROUTE B\nLAYER TOP\nLINE 0 0 0 1\n$ENDROUTES\n");
    ASSERT_TRUE(im.ok);
    // Taking over the track is normal input and must not be logged.
    EXPECT_TRUE(im.log().empty()) << ::testing::PrintToString(im.log());
    auto* b = im.Named<pxdb::CNet>(pxdb::DBC_NET, "B");
    ASSERT_TRUE(b && b->GetFirstPoly());
    // A width of 2540 here would mean that route B had lost the track and used the fallback.
    EXPECT_EQ((*b->GetFirstPoly())->GetContext()->GetLineWidth(), 25000);
}

// KiCad names the layer only where it changes: route B's line lies on TOP with its net.
TEST(GenCADImportRoutes, ARouteWithoutLayerKeepsTheLayerBefore)
{
    Imported im("$SIGNALS\nSIGNAL A\nSIGNAL B\n$ENDSIGNALS\n$TRACKS\nTRACK W 25000\n$ENDTRACKS\n"
                "$ROUTES\nROUTE A\nTRACK W\nLAYER TOP\nLINE 0 0 1 0\nROUTE B\nLINE 0 0 0 1\nLINE 0 1 1 1\n"
                "$ENDROUTES\n");
    ASSERT_TRUE(im.ok);
    EXPECT_TRUE(im.log().empty()) << ::testing::PrintToString(im.log());
    auto* b = im.Named<pxdb::CNet>(pxdb::DBC_NET, "B");
    ASSERT_NE(b, nullptr);
    Names polys;
    for (auto p = b->GetFirstPoly(); p; ++p) {
        polys.push_back(StringPtr((*p)->GetName()));
        EXPECT_EQ((*p)->GetLayer(), 1);  // TOP, the only layer
        EXPECT_EQ((*p)->GetContext()->GetLineWidth(), 25000);
    }
    // The counter runs on across routes: route A took Poly_1, so the lines of B are 2 and 3.
    EXPECT_EQ(polys, (Names{"Poly_2", "Poly_3"}));
}

// A track of negative width is said and takes its size; the import writes no internal check.
TEST(GenCADImportRoutes, ATrackOfNegativeWidthIsSaidAndTakesItsSize)
{
    // The count may already be above zero from earlier tests in the same process, so the change is
    // compared and not the value.
    const long before = GetLogAssumeCount();
    Imported im("$SIGNALS\nSIGNAL A\n$ENDSIGNALS\n$TRACKS\nTRACK W -25000\n$ENDTRACKS\n"
                "$ROUTES\nROUTE A\nTRACK W\nLAYER TOP\nLINE 0 0 1 0\n$ENDROUTES\n");
    ASSERT_TRUE(im.ok);
    EXPECT_EQ(GetLogAssumeCount(), before);
    ASSERT_EQ(im.log().size(), 1u) << ::testing::PrintToString(im.log());
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the line and leaves the line number open.
    EXPECT_EQ(im.log()[0].rfind("TRACK 'W' on line ", 0), 0u) << im.log()[0];
    EXPECT_NE(im.log()[0].find("has a negative width (-25000): its size is taken"), std::string::npos) << im.log()[0];
    auto* a = im.Named<pxdb::CNet>(pxdb::DBC_NET, "A");
    ASSERT_TRUE(a && a->GetFirstPoly());
    EXPECT_EQ((*a->GetFirstPoly())->GetContext()->GetLineWidth(), 25000);
}

// Four components of one name become four parts; a node of that name reaches the first.
TEST(GenCADImportParts, ComponentsOfOneNameAllArrive)
{
    Imported im(kPads +
                "$SHAPES\nSHAPE S\nPIN 1 P10 0 0 TOP 0 0\n$ENDSHAPES\n$COMPONENTS\nCOMPONENT POLY\nPLACE 10 0\n"
                "SHAPE S\nCOMPONENT POLY\nPLACE 20 0\nSHAPE S\nCOMPONENT POLY\nPLACE 30 0\nSHAPE S\n"
                "COMPONENT POLY\nPLACE 40 0\nSHAPE S\n$ENDCOMPONENTS\n$SIGNALS\nSIGNAL N\nNODE POLY 1\n$ENDSIGNALS\n"
                "$ROUTES\nROUTE N\nLAYER TOP\n$ENDROUTES\n");
    ASSERT_TRUE(im.ok) << ::testing::PrintToString(im.log());
    EXPECT_EQ(im.Names(pxdb::DBC_COMP), (Names{"POLY", "POLYN1", "POLYN2", "POLYN3"}));
    // The places 10, 20, 30 and 40 follow the file, which shows that the names were given out in
    // file order and that no part took the data of another.
    int x = 10;
    for (auto* comp : im.All<pxdb::CComp>(pxdb::DBC_COMP)) {
        EXPECT_EQ(comp->GetLoc().GetOrigin(), TPt<int>(x, 0)) << StringPtr(comp->GetName());
        x += 10;
    }
    auto* net = im.Named<pxdb::CNet>(pxdb::DBC_NET, "N");
    ASSERT_TRUE(net && net->GetFirstNetPad());
    EXPECT_EQ((*net->GetFirstNetPad())->GetComp(), im.Named<pxdb::CComp>(pxdb::DBC_COMP, "POLY"));
    // The three renames stand before the four device lines, so the names are settled before the
    // first component is built.
    EXPECT_EQ(im.log(),
              (Names{"Component name 'POLY' on line 21 is taken by line 18: imported as 'POLYN1'",
                     "Component name 'POLY' on line 24 is taken by line 18: imported as 'POLYN2'",
                     "Component name 'POLY' on line 27 is taken by line 18: imported as 'POLYN3'",
                     "Reference to non-existent device ''", "Reference to non-existent device ''",
                     "Reference to non-existent device ''", "Reference to non-existent device ''"}));
}

TEST(GenCADImportPlanes, InnerPlaneBecomesACutOut)
{
    // OUT covers 0 to 100 in both directions. IN, at 10 to 30, lies wholly inside it, SIDE starts
    // at x = 200 and lies beside it, and CROSS, at 90 to 140, overlaps one corner.
    Imported im("$SIGNALS\nSIGNAL GND\n$ENDSIGNALS\n$TRACKS\nTRACK CLR 777\n$ENDTRACKS\n"
                "$ROUTES\nROUTE GND\nLAYER TOP\nTRACK CLR\nPLANE IN\nRECTANGLE 10 10 20 20\n"
                "PLANE OUT\nRECTANGLE 0 0 100 100\nPLANE SIDE\nRECTANGLE 200 0 50 50\n"
                "PLANE CROSS\nRECTANGLE 90 90 50 50\n$ENDROUTES\n");
    ASSERT_TRUE(im.ok) << ::testing::PrintToString(im.log());
    auto* net = im.Named<pxdb::CNet>(pxdb::DBC_NET, "GND");
    ASSERT_NE(net, nullptr);
    Names polys;
    std::vector<bool> cutouts;
    for (auto p = net->GetFirstPoly(); p; ++p) {
        polys.push_back(StringPtr((*p)->GetName()));
        cutouts.push_back((*p)->IsCutout());
    }
    // The number in a name is the position of the plane in the file, so IN keeps 1 although it now
    // follows OUT, the plane it is cut from.
    EXPECT_EQ(polys, (Names{"OUT_2_0", "IN_1_0", "SIDE_3_0", "CROSS_4_0"}));
    // Only a plane that lies completely inside another becomes a cut-out; the partial overlap of
    // CROSS is not enough.
    EXPECT_EQ(cutouts, (std::vector<bool>{false, true, false, false}));
    auto* out = *net->GetFirstPoly();
    EXPECT_TRUE(out->IsClosed());
    ASSERT_NE(UserProp(out, "^PlaneSpacing"), nullptr);
    // The spacing of a plane is the width of the track in force, here CLR with 777.
    EXPECT_EQ(UserProp(out, "^PlaneSpacing")->GetValue(), 777u);
}

TEST(GenCADImportDrill, ToolsAndThroughAndBlindHoles)
{
    // The number in the set names runs on through a session, so without this the names below would
    // depend on which tests ran before.
    ResetSession();
    // The pin of U1 lies at 1000 + 10 = 1010, exactly where the via VT is. Both use THPS, which
    // reaches all four copper layers. BB reaches TOP and INNER1; SKIP has pads on TOP and INNER2
    // but none on INNER1.
    Imported im(kPads +
                "$PADSTACKS\nPADSTACK THPS 30000\nPAD TH TOP 0 0\nPAD TH INNER1 0 0\nPAD TH INNER2 0 0\n"
                "PAD TH BOTTOM 0 0\nPADSTACK BB 40000\nPAD TH TOP 0 0\nPAD TH INNER1 0 0\n"
                "PADSTACK SKIP 40000\nPAD TH TOP 0 0\nPAD TH INNER2 0 0\n$ENDPADSTACKS\n"
                "$SHAPES\nSHAPE S\nPIN 1 THPS 10 0 TOP 0 0\n$ENDSHAPES\n"
                "$COMPONENTS\nCOMPONENT U1\nPLACE 1000 0\nSHAPE S\n$ENDCOMPONENTS\n"
                "$SIGNALS\nSIGNAL N\n$ENDSIGNALS\n"
                "$ROUTES\nROUTE N\nLAYER TOP\nVIA THPS 1010 0 TOP 30000 VT\nVIA BB 0 500 TOP 40000 V1\n"
                "VIA BB 0 600 TOP 40000 V2\nVIA SKIP 0 700 TOP 40000 V3\n$ENDROUTES\n"
                "$MECH\nHOLE 0 0 125000\n$ENDMECH\n" +
                kFourLayers);
    ASSERT_TRUE(im.ok) << ::testing::PrintToString(im.log());
    auto tools = im.All<pxdb::CDrillTool>(pxdb::DBC_DRILLTOOL);
    // One tool per size, however many holes use it: 30000 from THPS, 40000 from the two blind
    // padstacks, and 125000 from the mechanical hole, the one that is not plated.
    ASSERT_EQ(tools.size(), 3u);
    std::vector<int> sizes;
    std::vector<bool> unplated;
    for (auto* t : tools) {
        pxdb::VARIABLE v;
        ASSERT_TRUE(t->Do(pxdb::DoAction::Get, pxdb::PropId::DrillSize, v));
        sizes.push_back((int)v.i);
        ASSERT_TRUE(t->Do(pxdb::DoAction::Get, pxdb::PropId::NonPlated, v));
        unplated.push_back(v.i != 0);
    }
    EXPECT_EQ(sizes, (std::vector<int>{30000, 40000, 125000}));
    EXPECT_EQ(unplated, (std::vector<bool>{false, false, true}));

    // The pin and the via at its place make one through hole.
    auto* th = im.Named<pxdb::CShape>(pxdb::DBC_SHAPE, "TH_Plated_Drill_Orphans");
    ASSERT_NE(th, nullptr);
    ASSERT_EQ(th->GetChildList().GetCount(), 1);
    auto* hole = static_cast<pxdb::CHole*>(*th->GetFirstChild());
    EXPECT_EQ(hole->GetLoc().GetOrigin(), TPt<int>(1010, 0));
    // Tools are numbered from 1, so this is the 30000 tool, the first in the list above.
    EXPECT_EQ(hole->GetDrillTool(), 1);
    // Two vias over TOP and INNER1 share one drill layer and set; TOP and INNER2 give two spans.
    const Names all = im.LayerNames();
    const int base = im.LayerOf("!CatchAll");
    // Three pairs of a drill layer and a set follow the catch-all layer, hence six more. Layer
    // numbers start at 1 and the list at 0, so index base is already layer base + 1. The size is
    // asserted first because the range below relies on it.
    ASSERT_EQ(all.size(), (std::size_t)base + 6);
    auto name = [](const char* stem, int n) { return std::string(stem) + std::to_string(n); };
    // A drill layer carries its own layer number and a set the running count. If the catch-all
    // were layer 9, the first pair would be NC_BB_DRILL_10 and NC_BB_SET_0, with the set itself on
    // layer 11.
    EXPECT_EQ(Names(all.begin() + base, all.end()),
              (Names{name("NC_BB_DRILL_", base + 1), "NC_BB_SET_0", name("NC_BB_DRILL_", base + 3), "NC_BB_SET_1",
                     name("NC_BB_DRILL_", base + 5), "NC_BB_SET_2"}));
    auto* set = static_cast<pxdb::CDrillLayerSet*>(im.domain()->GetLayer(base + 2));
    EXPECT_EQ(set->GetDrillLayer(), base + 1);
    // A second import counts on; a new session starts again.
    Imported again(kPads +
                   "$PADSTACKS\nPADSTACK BB 40000\nPAD TH TOP 0 0\nPAD TH INNER1 0 0\n$ENDPADSTACKS\n"
                   "$SIGNALS\nSIGNAL N\n$ENDSIGNALS\n$ROUTES\nROUTE N\nLAYER TOP\nVIA BB 0 500 TOP 40000 V1\n"
                   "$ENDROUTES\n" +
                   kFourLayers);
    ASSERT_TRUE(again.ok);
    // The first import used the counts 0 to 2, so this one gets 3.
    EXPECT_EQ(again.LayerNames().back(), "NC_BB_SET_3");
    ResetSession();
    Imported fresh(kPads +
                   "$PADSTACKS\nPADSTACK BB 40000\nPAD TH TOP 0 0\nPAD TH INNER1 0 0\n$ENDPADSTACKS\n"
                   "$SIGNALS\nSIGNAL N\n$ENDSIGNALS\n$ROUTES\nROUTE N\nLAYER TOP\nVIA BB 0 500 TOP 40000 V1\n"
                   "$ENDROUTES\n" +
                   kFourLayers);
    ASSERT_TRUE(fresh.ok);
    EXPECT_EQ(fresh.LayerNames().back(), "NC_BB_SET_0");
    // Back to the first import, whose records must still be intact after two further imports and a
    // session reset.
    auto bb = im.All<pxdb::CShape>(pxdb::DBC_SHAPE);
    int bbShapes = 0, bbHoles = 0;
    for (auto* s : bb)
        if (StringPtr(s->GetName()) == std::string("BB_Drill_Orphans")) {
            ++bbShapes;
            bbHoles += s->GetChildList().GetCount();
        }
    // There is one shape per span. The shared TOP and INNER1 span holds the holes of V1 and V2,
    // and V3 puts one hole in each of its two spans: 2 + 1 + 1 = 4.
    EXPECT_EQ(bbShapes, 3);
    EXPECT_EQ(bbHoles, 4);
    auto* unplatedShape = im.Named<pxdb::CShape>(pxdb::DBC_SHAPE, "TH_Unplated_Drill_Orphans");
    ASSERT_NE(unplatedShape, nullptr);
    EXPECT_EQ(static_cast<pxdb::CHole*>(*unplatedShape->GetFirstChild())->GetDrillTool(), 3);
}

TEST(GenCADImportDrill, PinFromTheFirstToTheLastCopperLayerIsAThroughHole)
{
    // INNER1 is copper only because a flipped padstack that no pin uses names it; the pin's
    // pads on TOP and BOTTOM still make one through hole, not two blind ones.
    Imported im(kPads +
                "$PADSTACKS\nPADSTACK PS 30000\nPAD TH TOP 0 0\nPAD TH BOTTOM 0 0\nPADSTACK PSF 30000\n"
                "PAD TH INNER1 0 0\n$ENDPADSTACKS\n$SHAPES\nSHAPE S\nPIN 1 PS 0 0 TOP 0 0\n$ENDSHAPES\n"
                "$COMPONENTS\nCOMPONENT U1\nSHAPE S\n$ENDCOMPONENTS\n");
    ASSERT_TRUE(im.ok);
    auto* th = im.Named<pxdb::CShape>(pxdb::DBC_SHAPE, "TH_Plated_Drill_Orphans");
    ASSERT_NE(th, nullptr);
    EXPECT_EQ(th->GetChildList().GetCount(), 1);
    // A hole split at INNER1 would have put its parts into a shape of this name.
    EXPECT_EQ(im.Named(pxdb::DBC_SHAPE, "BB_Drill_Orphans"), nullptr);
}

TEST(GenCADImportBoard, ProfileCutOutsAndArtwork)
{
    // The third line runs from (0, 100) to (100, 100), against the direction of the others. The
    // outline closes only if that line is turned round when the four are joined.
    Imported im("$BOARD\nLINE 0 0 100 0\nLINE 100 0 100 100\nLINE 0 100 100 100\nLINE 0 100 0 0\n"
                "CUTOUT C1\nCIRCLE 50 50 5\nARTWORK A1 SILKSCREEN_TOP\nLINE 0 0 1 1\n$ENDBOARD\n");
    ASSERT_TRUE(im.ok) << ::testing::PrintToString(im.log());
    auto* profile = im.Named<pxdb::CShape>(pxdb::DBC_SHAPE, "Profile_0");
    auto* cutout = im.Named<pxdb::CShape>(pxdb::DBC_SHAPE, "BoardSection_1_Orphans");
    ASSERT_TRUE(profile && cutout);
    EXPECT_EQ(profile->GetLayer(), im.LayerOf("Profile"));
    EXPECT_EQ(cutout->GetLayer(), im.LayerOf("BoardSection"));
    auto* outline = static_cast<pxdb::CPolygon*>(*profile->GetFirstChild());
    EXPECT_TRUE(outline->IsClosed());
    // The profile uses the very context that part outlines use, compared by address.
    EXPECT_EQ(outline->GetContext(), im.importer.GetOutlineContext());
    std::vector<pxdb::CInstance*> artwork;
    for (auto* i : im.All<pxdb::CInstance>(pxdb::DBC_INSTANCE))
        artwork.push_back(i);
    // Neither the profile nor the cut-out is placed as an instance, so the artwork is the only
    // one.
    ASSERT_EQ(artwork.size(), 1u);
    // A board artwork's layer is not one the file uses: it lands on the catch-all layer.
    EXPECT_EQ(artwork[0]->GetLayer(), im.LayerOf("!CatchAll"));
    EXPECT_EQ(artwork[0]->GetLoc().GetOrigin(), TPt<int>(0, 0));

    Imported empty("$BOARD\n$ENDBOARD\n");
    ASSERT_TRUE(empty.ok);
    // An empty BOARD section still gives a board with a default name, but no profile shape.
    EXPECT_EQ(empty.Names(pxdb::DBC_BOARD), (Names{"PCB"}));
    for (const std::string& name : empty.Names(pxdb::DBC_SHAPE))
        EXPECT_EQ(name.find("Profile"), std::string::npos) << name;
}

TEST(GenCADImportMechanical, DevicesArtworkFidsAndFiducials)
{
    // M1 has a shape and a device name. M2 names a missing shape and carries a flipped artwork and
    // a FID. The FIDUCIAL and the HOLE are records of their own.
    Imported im(kPads +
                "$ARTWORKS\nARTWORK A1\nLAYER SILKSCREEN_TOP\nLINE 0 0 10 10\n$ENDARTWORKS\n"
                "$SHAPES\nSHAPE S\n$ENDSHAPES\n"
                "$MECH\nMECHANICAL M1 ELEC\nPLACE 10 20\nLAYER TOP\nROTATION 90\nSHAPE S\n"
                "MECHANICAL M2\nSHAPE NOSHAPE\nARTWORK A1 5 5 0 0 FLIP\nFID F1 P10 1 2 TOP 0 0\n"
                "FIDUCIAL FD1\nPLACE 3 4\nLAYER TOP\nHOLE 0 0 125000\n$ENDMECH\n");
    ASSERT_TRUE(im.ok) << ::testing::PrintToString(im.log());
    auto mechs = im.All<pxdb::CMechanical>(pxdb::DBC_MECHANICAL);
    // M2 stays although its shape is missing, where a component would be dropped. The fiducial
    // does not count as a mechanical item.
    ASSERT_EQ(mechs.size(), 2u);
    EXPECT_EQ(mechs[0]->GetLoc().GetAngle(), 90000);
    // The device name is kept as a property on the item, stored as a string id.
    ASSERT_NE(UserProp(mechs[0], "^MechElecDeviceName"), nullptr);
    EXPECT_EQ(UserProp(mechs[0], "^MechElecDeviceName")->GetValue(), StringId("ELEC"));
    // The footprint is attached to M1; M2 has none to attach, and its artwork and FID are not
    // attached to it either.
    EXPECT_TRUE(mechs[0]->GetFirstAttachment());
    EXPECT_FALSE(mechs[1]->GetFirstAttachment());
    auto insts = im.All<pxdb::CInstance>(pxdb::DBC_INSTANCE);
    std::vector<std::pair<int, int>> kinds;  // class of what is placed, layer
    // The footprint placed for M1 is an instance too and is skipped, which leaves the artwork, the
    // FID and the fiducial.
    for (auto* i : insts)
        if (i->GetObjectClass() != pxdb::DBC_FOOTPRINT)
            kinds.emplace_back(i->GetObjectClass(), i->GetLayer());
    // The flip moves the artwork from SILKSCREEN_TOP to SILKSCREEN_BOTTOM. The FID is placed as a
    // padstack, the fiducial as a bare primitive.
    EXPECT_EQ(kinds,
              (std::vector<std::pair<int, int>>{{pxdb::DBC_SHAPE, im.LayerOf("SILKSCREEN_BOTTOM")},
                                                {pxdb::DBC_PADSTACK, im.LayerOf("TOP")},
                                                {pxdb::DBC_PRIMITIVE, im.LayerOf("TOP")}}));
    auto* fid = im.Named<pxdb::CInstance>(pxdb::DBC_INSTANCE, "FD1");
    ASSERT_NE(fid, nullptr);
    // The FIDUCIAL record states no size, so this width comes from the importer.
    EXPECT_EQ(static_cast<const pxdb::CPrimitive*>(fid->GetObjectA())->GetWidth(), 63500);
    EXPECT_EQ(fid->GetLoc().GetOrigin(), TPt<int>(3, 4));
    EXPECT_NE(im.Named(pxdb::DBC_SHAPE, "TH_Unplated_Drill_Orphans"), nullptr);
    // The lines of A1 stand under no TRACK, so an empty track name is looked up and logged. A
    // mechanical item without a device name leaves no line, unlike a component.
    EXPECT_EQ(im.log(),
              (Names{"Reference to non-existent shape 'NOSHAPE'",
                     "Artwork reference 'A1' references non-existent track ''"}));

    // The shape for unplated holes is made only when there is a hole to put in it.
    Imported noHoles("");
    EXPECT_EQ(noHoles.Named(pxdb::DBC_SHAPE, "TH_Unplated_Drill_Orphans"), nullptr);
}

// An unknown pad on a via and an unknown artwork in a shape or under MECH make the whole import
// fail, unlike an unknown shape, device or track, which is logged and passed over.
TEST(GenCADImportFailures, MissingRecordsEndInTheLog)
{
    struct Case {
        std::string text;
        std::string last;
    };
    const Case cases[] = {
        {"$SIGNALS\nSIGNAL N\n$ENDSIGNALS\n$ROUTES\nROUTE N\nLAYER TOP\nVIA NOPE 0 0 TOP 1 V1\n$ENDROUTES\n",
         "Via 'V1' references non-existent pad 'NOPE'"},
        {"$SHAPES\nSHAPE S\nARTWORK NOART 0 0 0 0\n$ENDSHAPES\n$COMPONENTS\nCOMPONENT U1\nSHAPE S\n$ENDCOMPONENTS\n",
         "Reference non-existent artwork 'NOART'"},
        {"$MECH\nARTWORK NOART 0 0 0 0\n$ENDMECH\n", "Reference non-existent artwork 'NOART'"},
    };
    for (const Case& c : cases) {
        Imported im(c.text);
        EXPECT_FALSE(im.ok) << c.text;
        // Guards the call of back() below, which is undefined on an empty list.
        ASSERT_FALSE(im.log().empty()) << c.text;
        // The message of the failure must be the last line; lines logged before it are not
        // compared.
        EXPECT_EQ(im.log().back(), c.last);
    }
}
