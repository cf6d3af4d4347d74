// Parts found by package definitions on bare pads: pairs, rows, facing rows upright and turned,
// quads with a centre pad, SOT groups; the foreign-pad rule; the order that lets larger packages
// claim their pads first; the cancel question; the prompt's count and the run's summary.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "PartDesignFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PackageDefs.h"
#include "assembly/identify/PackageIdRun.h"
#include "assembly/identify/PackageSearch.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "stencil/StencilFile.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "support/ShownTexts.h"

namespace pkgsearch_test {

// Lengths are in database units of 100,000 to the millimetre, so one mil is 0.0254 mm or 2540
// units. Definition lines give mils and flashes take units: the 62 mil spacing of a 0603 pair
// becomes 62 * 2540 = 157480.
constexpr int kMil = 2540;
// Layer numbers count from 0 here, while messages count from 1: the drill test below chooses layer
// 1 and expects the log to speak of "layer 2".
constexpr int kTop = 0, kBottom = 1;

// Each test flashes bare pads on a layer, writes definition lines to a file and runs the
// identification on m_table, then reads back the parts and the part id on each flash. A test with
// several cases either calls TearDown and SetUp again or removes footprints, parts and pads by
// hand. Without that, pads claimed in one case would not be free in the next.
class PackageSearchTest : public assemblytest::PartDesignTest {
protected:
    PackageSearchTest() : PartDesignTest("package_search") {}
    // The base class comes first because the layer types are set on the design it builds. The
    // identification settings are shared state that outlives a run, so they go back to their
    // defaults here; otherwise the choices of one test would steer the next. With doNotPrompt set,
    // a run makes its parts without windows. Tests of the questions clear it again.
    void SetUp() override
    {
        PartDesignTest::SetUp();
        TypeLayers({LT_TOP, LT_BOTTOM});
        LastPartIdSettings() = CPartIdDlg();
        LastPartIdSettings().doNotPrompt = true;
    }
    // Gives back the aperture's number in the list, which is what Flash takes as its dcode. The
    // width runs along x and the height along y before the rotation, which is in thousandths of a
    // degree.
    int Rect(int w, int h, int rotation = 0)
    {
        return m_apertures.AddAperture(new CApRectangle(w, h, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, rotation));
    }
    int Round(int d) { return m_apertures.AddAperture(new CApRound(d)); }
    // A point turned about the origin by the angle (thousandths of a degree) and moved.
    static TPt<int> Turned(const TPt<int>& p, int angle, const TPt<int>& at)
    {
        // The turn is counterclockwise. lround takes the nearest unit where a plain cast would cut
        // toward zero and shift pads unevenly: (270000, 0) turned by 45000 and moved by (500000,
        // 500000) gives 690918.8 on both axes and is stored as 690919.
        const double a = angle * std::numbers::pi / 180000.0;
        return {static_cast<int>(std::lround(at.x + p.x * std::cos(a) - p.y * std::sin(a))),
                static_cast<int>(std::lround(at.y + p.x * std::sin(a) + p.y * std::cos(a)))};
    }
    // Two rows of n pads along y, pitch and centre distance given, turned about their centre.
    std::vector<CDbFlash*> Dip(int layer, const TPt<int>& at, int n, int pitch, int centres, int dcode, int angle = 0)
    {
        // The pads come back row by row, the negative x side first, each row from its lowest y
        // upward (as it lies before the turn).
        std::vector<CDbFlash*> out;
        for (int side : {-1, 1})
            for (int i = 0; i < n; ++i) {
                // The rows are centred on the origin so that the turn keeps the group's centre at
                // the given point. With n = 4 and a pitch of 127000 the y values are -190500,
                // -63500, 63500 and 190500. The product is formed before the halving, since 3 / 2
                // in integers would lose half a pitch.
                const TPt<int> p(side * centres / 2, (2 * i - (n - 1)) * pitch / 2);
                out.push_back(Flash(layer, Turned(p, angle, at), dcode));
            }
        return out;
    }
    std::string Definitions(const std::string& text)
    {
        const std::string path = m_folder.Path() + "/PackageDefs.csv";
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the path is used. Binary mode keeps the line ends as given. Each call
        // replaces the file of the call before.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::optional<PackageIdResult> Run(const std::string& defs, const PackageIdPorts& ports = {})
    {
        // The optional is empty when the run ends before it searches, as with a file that holds
        // only a remark or a refused settings window. A run that searches and finds nothing still
        // has a result. Ports left out are empty callbacks.
        return IdentifyPartsByPackageDefinitions(*m_table, ports, Definitions(defs));
    }
    static bool Logged(const std::string& text)
    {
        // The whole entry must equal the text, not just contain it. An entry left by an earlier
        // run counts too, so a case that expects a message to be absent has to clear the log
        // before its run.
        for (const auto& e : LogEntries())
            if (e.text == text)
                return true;
        return false;
    }
};

// 0603 pads: 35 mils across the pair, 32 along it, 62 mils apart.
constexpr const char* k0603 = "C0603,1,2,,,62,32,35\n";
// Type 2 is two facing rows: 8 pins, 4 a row, 50 mils apart, each pad 24 mils along the row and 60
// across it. Rows built 540000 units apart between centres have 540000 - 60 * 2540 = 387600 units,
// about 152.6 mils, between their facing edges. That lies within 100-200, while the centre
// distance of about 212.6 mils does not.
constexpr const char* kSoic = "SOIC,2,8,4,,50,24,60,,,100-200\n";

TEST_F(PackageSearchTest, NewFootprintsTakeTheirHolesFromTheDrillLayer)
{
    // A 0603 pair with a drill hit near each pad on layer 3 or 4 (both NC; a drill layer set lists
    // the top layer with layer 4 as its own); the run's drill layer decides.
    m_table->GetLayer(2)->Type = LT_NC;
    m_table->GetLayer(3)->Type = LT_NC;
    CLayerSet* set = m_table->GetLayerSets()->Create(LSK_DRILL, "TopDrills");
    ASSERT_NE(set, nullptr);
    set->AddLayer(0);
    // The set ties index 3 to the top layer. In the third case the settings name index 2 and the
    // hits lie on index 3, and the pins are still drilled, so the holes are not taken from the
    // chosen layer alone.
    set->AddLayer(3);
    const int pad = Rect(35 * kMil, 32 * kMil);
    const int tool = Round(12 * kMil);
    struct Case {
        const char* name;
        // Counted from 0, with -1 for no drill layer. Only the copper layer case expects a
        // message; choosing none is silent.
        int drillLayer;
        int hitsOn;  // the layer holding the hits
        int offset;  // of each hit from its pad's centre
        bool drilled;
        const char* logged;
    } cases[] = {
        {"the NC layer, hits 2540 off", 2, 2, 2540, true, nullptr},
        {"the NC layer, hits 2541 off", 2, 2, 2541, false, nullptr},
        {"the hits on the drill set's own layer", 2, 3, 0, true, nullptr},
        {"no drill layer", -1, 2, 0, false, nullptr},
        {"a copper layer", 1, 2, 0, false,
         "Package Identification: layer 2 is not an NC layer; new footprints take no holes from drills."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parts are deleted through the number of their footprint, so this has to come before the
        // library is emptied. A footprint left from the case before would also hide the effect of
        // the new drill setting, since only footprints made by the run take holes.
        for (const auto& fp : GetFootPrintLibrary(*m_table).footprints)
            m_table->DeletePartBlocksOfFootprint(fp->number);
        GetFootPrintLibrary(*m_table).footprints.clear();
        m_table->GetLayer(kTop)->Clear(false);
        m_table->GetLayer(2)->Clear(false);
        m_table->GetLayer(3)->Clear(false);
        for (const TPt<int> at : {TPt<int>(0, 0), TPt<int>(0, 62 * kMil)}) {
            Flash(kTop, at, pad);
            // Both hits are shifted along x by the same amount. An offset of 2540, one mil, still
            // drills the pad and 2541 does not, so the limit itself is included.
            CDbDrill hit(at + TPt<int>(c.offset, 0), tool);
            ASSERT_TRUE(m_table->GetLayer(c.hitsOn)->AddItem(&hit, 0, false, false));
        }
        LastPartIdSettings().drillLayer = c.drillLayer;
        ASSERT_TRUE(Run(k0603));
        const auto& footprints = GetFootPrintLibrary(*m_table).footprints;
        // Both pads must belong to one new footprint, and the loop then asks each of its two pins
        // for a hole, so a hole on just one pin fails the drilled and the undrilled cases alike.
        ASSERT_EQ(footprints.size(), 1u);
        ASSERT_EQ(footprints.front()->GetPinCount(), 2);
        for (const CPin& pin : footprints.front()->pins)
            EXPECT_EQ(pin.drillSize > 0, c.drilled);
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged));
        }
    }
}

TEST_F(PackageSearchTest, PairsInBothDirections)
{
    // The same pad with its sides exchanged serves the pair that lies along x, so that the 32 mil
    // side points along the pair in both directions.
    const int upright = Rect(35 * kMil, 32 * kMil);
    const int lying = Rect(32 * kMil, 35 * kMil);
    // The pairs stand 1000000 units, about 394 mils, apart. That is far from the 62 mil pitch, so
    // no pad can pair with one of another group.
    for (int k = 0; k < 2; ++k) {
        Flash(kTop, {1000000 * k, 0}, upright);
        Flash(kTop, {1000000 * k, 62 * kMil}, upright);
    }
    Flash(kTop, {0, 1000000}, lying);
    Flash(kTop, {62 * kMil, 1000000}, lying);
    const auto result = Run(k0603);
    ASSERT_TRUE(result);
    EXPECT_EQ(Parts().size(), 3u);
    EXPECT_EQ(result->summary.text, "Found 3 part instances.");
    EXPECT_TRUE(Logged("Package Identification : Found 3 part instances."));
    // Without prompts no device is chosen; the part's construction gives each part one.
    for (const CPartBlock* part : Parts()) {
        EXPECT_EQ(part->GetPinRecordCount(), 2);
        EXPECT_NE(part->DeviceId, 0xFFFFFFFFu);
    }
    // The footprint made is named after the definition.
    const auto& footprints = GetFootPrintLibrary(*m_table).footprints;
    // Three parts share one footprint, so the lying pair is placed as a turned copy of the upright
    // one and gets no footprint of its own. The name is only tested for its beginning: rfind with
    // position 0 can match nowhere else, and a suffix is allowed.
    ASSERT_EQ(footprints.size(), 1u);
    EXPECT_EQ(footprints.front()->name.rfind("C0603", 0), 0u) << footprints.front()->name;
}

TEST_F(PackageSearchTest, PairWithASquarePadBetweenIsRefused)
{
    // The number is made once and used after each TearDown and SetUp, so the test depends on the
    // aperture list keeping its entries across them.
    const int pad = Rect(35 * kMil, 32 * kMil);
    struct Case {
        const char* what;
        bool round;
        size_t parts;
    };
    for (const Case& c : {Case{"square between", false, 0}, Case{"round via between", true, 1}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Flash(kTop, {0, 0}, pad);
        Flash(kTop, {0, 62 * kMil}, pad);
        // The facing edges of the pair are at y = 16 and 46 mils and the small item covers 26 to
        // 36, so it lies in the gap and touches neither pad. Its shape alone decides: a square one
        // is taken for a foreign pad and blocks the pair, a round one passes as a via.
        Flash(kTop, {0, 31 * kMil}, c.round ? Round(10 * kMil) : Rect(10 * kMil, 10 * kMil));
        Run(k0603);
        EXPECT_EQ(Parts().size(), c.parts);
    }
}

// The same eight pads must be found whichever way the group is turned and on either outer layer.
// Only the layer, the angle and the pad's aperture change between the cases.
TEST_F(PackageSearchTest, FacingRowsUprightTurnedAndOnTheBottom)
{
    const int pad = Rect(60 * kMil, 24 * kMil);
    struct Case {
        const char* what;
        int layer;
        int angle;
    };
    const Case cases[] = {{"upright", kTop, 0}, {"a quarter turned", kTop, 90000}, {"at 45 degrees", kTop, 45000},
                          {"on the bottom", kBottom, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        int dcode = pad;
        // The quarter turn is drawn with the sides exchanged and no rotation, while 45 degrees
        // needs a rotated aperture. The search has to cope with both ways of describing a turned
        // pad.
        if (c.angle == 90000)
            dcode = Rect(24 * kMil, 60 * kMil);
        else if (c.angle != 0)
            dcode = Rect(60 * kMil, 24 * kMil, c.angle);
        const std::vector<CDbFlash*> pads = Dip(c.layer, {500000, 500000}, 4, 50 * kMil, 540000, dcode, c.angle);
        const auto result = Run(kSoic);
        ASSERT_TRUE(result);
        const std::vector<CPartBlock*> parts = Parts();
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0]->GetPinRecordCount(), 8);
        // The pin count alone would not show which flashes were used. Each flash must carry the id
        // of the single part, so none of the eight stays free.
        for (CDbFlash* f : pads)
            EXPECT_EQ(f->GetPartId(), parts[0]->Id);
    }
}

TEST_F(PackageSearchTest, PinOneOfAnotherShapeCompletesItsRow)
{
    const int pad = Rect(60 * kMil, 24 * kMil);
    // Pin 1 (the first pad of the right row here) is a longer rectangle.
    const int pinOne = Rect(70 * kMil, 24 * kMil);
    // The positions are those Dip gives for four pads a row. Both kinds of pad share the same
    // centre line at x = 270000, so the longer one reaches 5 mils further at each end.
    std::vector<CDbFlash*> pads;
    for (int side : {-1, 1})
        for (int i = 0; i < 4; ++i)
            pads.push_back(Flash(kTop, {side * 270000, (2 * i - 3) * 50 * kMil / 2}, side > 0 && i == 0 ? pinOne : pad));
    // The range 60-70 admits the pad length of 60 mils and the 70 mils of pin 1. Because one row
    // then holds two apertures, the search may not demand the same D-code along a row.
    Run("SOIC,2,8,4,,50,24,60-70,,,100-200\n");
    const std::vector<CPartBlock*> parts = Parts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]->GetPinRecordCount(), 8);
    for (CDbFlash* f : pads)
        EXPECT_EQ(f->GetPartId(), parts[0]->Id);
}

// One definition line is run against both layouts. It asks for 9 pins, 4 a row and a centre pad,
// and also stands for the package without that pad, which is then found with 8 pins.
TEST_F(PackageSearchTest, CentrePadDefinitionAndItsCompanion)
{
    struct Case {
        const char* what;
        bool centre;
        int pins;
    };
    for (const Case& c : {Case{"with its centre pad", true, 9}, Case{"without: the companion", false, 8}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Dip(kTop, {0, 0}, 4, 50 * kMil, 540000, Rect(60 * kMil, 24 * kMil));
        if (c.centre)
            Flash(kTop, {0, 0}, Rect(100 * kMil, 120 * kMil));
        // The two sizes after the row pads belong to the centre pad and follow the same order: 120
        // mils along the rows, 100 across. The pad reaches 50 mils to each side of the middle and
        // the rows begin at about 76 mils, so it stays clear of them.
        Run("SOIC-EP,2,9,4,,50,24,60,120,100,100-200\n");
        const std::vector<CPartBlock*> parts = Parts();
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0]->GetPinRecordCount(), c.pins);
    }
}

// The definition has no centre pad, so a square pad between the rows is not part of the package
// and refuses the whole group. A round one in the same place is passed over as a via, and the part
// is made.
TEST_F(PackageSearchTest, ForeignPadBetweenRows)
{
    struct Case {
        const char* what;
        bool round;
        size_t parts;
    };
    for (const Case& c : {Case{"square pad between the rows", false, 0}, Case{"round via between them", true, 1}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Dip(kTop, {0, 0}, 4, 50 * kMil, 540000, Rect(60 * kMil, 24 * kMil));
        Flash(kTop, {0, 0}, c.round ? Round(20 * kMil) : Rect(20 * kMil, 20 * kMil));
        const auto result = Run(kSoic);
        // A refused group is no failure of the run: the result exists and the summary logs that no
        // part was found.
        ASSERT_TRUE(result);
        EXPECT_EQ(Parts().size(), c.parts);
        if (c.parts == 0) {
            EXPECT_TRUE(Logged("Package Identification : Found no part instances."));
        }
    }
}

TEST_F(PackageSearchTest, QuadWithCentrePad)
{
    // 11 pads a side at 0.8 mm, rows 11.7 mm apart, a 5 mm centre pad; upright and turned.
    for (int angle : {0, 30000}) {
        SCOPED_TRACE(angle);
        TearDown();
        SetUp();
        // The apertures are turned by the same angle as the positions. Turning only the positions
        // would leave pads that no longer point along their rows.
        const int row = Rect(150000, 45000, angle), side = Rect(45000, 150000, angle);
        const int centre = Rect(500000, 500000, angle);
        const int c = 585000, p = 80000;
        const TPt<int> at(2000000, 2000000);
        std::vector<CDbFlash*> pads;
        // Each side runs from -400000 to 400000 and the rows stand at 585000, so the corners stay
        // empty and no pad belongs to two sides.
        for (int i = -5; i <= 5; ++i) {
            pads.push_back(Flash(kTop, Turned({-c, i * p}, angle, at), row));
            pads.push_back(Flash(kTop, Turned({c, i * p}, angle, at), row));
            pads.push_back(Flash(kTop, Turned({i * p, c}, angle, at), side));
            pads.push_back(Flash(kTop, Turned({i * p, -c}, angle, at), side));
        }
        pads.push_back(Flash(kTop, at, centre));
        // In mils the pads are about 17.7 by 59.1 and the centre pad 196.9 square, all inside the
        // ranges given. A pitch of 31.5 mils is 80010 units against the 80000 flashed, so the
        // search must allow a small difference that grows to 100 units over the ten gaps of a
        // side.
        Run("QFP,3,44,11,,31.5,15-20,55-65,190-200,190-200,20-40\n");
        const std::vector<CPartBlock*> parts = Parts();
        ASSERT_EQ(parts.size(), 1u);
        // The definition's 44 counts the pads on the four sides; the centre pad makes the 45th
        // pin.
        EXPECT_EQ(parts[0]->GetPinRecordCount(), 45);
        for (CDbFlash* f : pads)
            EXPECT_EQ(f->GetPartId(), parts[0]->Id);
    }
}

TEST_F(PackageSearchTest, SotGroup)
{
    for (int angle : {0, 90000, 45000}) {
        SCOPED_TRACE(angle);
        TearDown();
        SetUp();
        // As with the rows, the quarter turn exchanges the sides of the pad and 45 degrees uses a
        // rotated aperture.
        const int pad = angle == 90000 ? Rect(60000, 100000) : Rect(100000, 60000, angle);
        std::vector<CDbFlash*> pads;
        // Two pads on one side and a single one facing their middle. The two stand 190000 units,
        // about 74.8 mils, apart, inside the 70-80 of the definition. Turned by 90000, the first
        // point (-110000, -95000) becomes (95000, -110000) before the move.
        for (const TPt<int>& p : {TPt<int>(-110000, -95000), TPt<int>(-110000, 95000), TPt<int>(110000, 0)})
            pads.push_back(Flash(kTop, Turned(p, angle, {500000, 500000}), pad));
        // The pair definition runs along with the group definition. One part with three pins shows
        // that no pair was taken out of the group.
        Run(std::string("SOT-23,7,3,2,1,70-80,20-42,25-52,,,35-70\n") + k0603);
        const std::vector<CPartBlock*> parts = Parts();
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0]->GetPinRecordCount(), 3);
        for (CDbFlash* f : pads)
            EXPECT_EQ(f->GetPartId(), parts[0]->Id);
    }
}

TEST_F(PackageSearchTest, LongRowGivesItsFirstPadsToTheSmallerRow)
{
    // A single column at a pitch of 100 mils, with the pads in rising y. The index in the vector
    // is thus the place along the row, which the final check depends on.
    const int pad = Rect(60 * kMil, 30 * kMil);
    std::vector<CDbFlash*> pads;
    for (int i = 0; i < 20; ++i)
        pads.push_back(Flash(kTop, {0, i * 100 * kMil}, pad));
    // The 10-a-row DIP has more pins and is tried first; it finds no second row.
    const auto result = Run("SIP8,6,8,8,,100,30,60\nDIP20,2,20,10,,100,30,60\n");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->definitions, 2);
    const std::vector<CPartBlock*> parts = Parts();
    ASSERT_EQ(parts.size(), 2u);
    for (int i = 0; i < 20; ++i) {
        // The row of eight is taken from the low end as often as it fits: pads 0 to 7, then 8 to
        // 15. The last four are too few for another part and keep the id -1.
        const int expected = i < 8 ? parts[0]->Id : i < 16 ? parts[1]->Id : -1;
        EXPECT_EQ(pads[static_cast<size_t>(i)]->GetPartId(), expected) << i;
    }
}

// The report of the pads left free runs once at the end of a package run that asked for it, after
// its parts are made, for the sides searched; a run stopped by Yes to the cancel question makes none.
TEST_F(PackageSearchTest, TheUnidentifiedPadsReportRunsOnlyWhenAskedAndNotStopped)
{
    const int pad = Rect(35 * kMil, 32 * kMil);
    struct Case {
        const char* what;
        bool report;
        bool bottomLayers;
        bool cancelled;  // prompts on, the footprint window refused, Yes to the cancel question
        int calls;
    } cases[] = {
        {"not asked", false, true, false, 0},
        {"asked, both sides", true, true, false, 1},
        {"asked, top side only", true, false, false, 1},
        {"asked, stopped at the cancel question", true, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& fp : GetFootPrintLibrary(*m_table).footprints)
            m_table->DeletePartBlocksOfFootprint(fp->number);
        GetFootPrintLibrary(*m_table).footprints.clear();
        m_table->GetLayer(kTop)->Clear(false);
        // One 0603 pair and a lone pad no definition takes.
        Flash(kTop, {0, 0}, pad);
        Flash(kTop, {0, 62 * kMil}, pad);
        Flash(kTop, {2000000, 0}, pad);
        LastPartIdSettings() = CPartIdDlg();
        // Only the stopped case has prompts on. In the others the refusing footprintInfo below has
        // no effect: the pair becomes a part all the same, as the count at the report shows.
        LastPartIdSettings().doNotPrompt = !c.cancelled;
        LastPartIdSettings().reportUnidentifiedPads = c.report;
        LastPartIdSettings().bottomLayers = c.bottomLayers;
        PackageIdPorts ports;
        // Returning false refuses the footprint, and with prompts on that leads to the cancel
        // question. The answer to it has to be queued before the run starts.
        ports.footprintInfo = [](CFootPrint&) { return false; };
        if (c.cancelled)
            HeadlessUiPort().PushAnswer(IdYes);
        int calls = 0;
        bool sawTop = false, sawBottom = false;
        size_t partsAtReport = 0;
        InstallUnidentifiedPadsReport([&](CLayerTable& design, bool top, bool bottom) {
            ++calls;
            EXPECT_EQ(&design, m_table.get());
            sawTop = top, sawBottom = bottom;
            // Counted inside the callback, so it shows what the design holds at that moment: a
            // value of 1 means the pair was already a part when the report began.
            partsAtReport = Parts().size();
        });
        const auto result = Run(k0603, ports);
        // The installed callback refers to locals of this pass of the loop. It is replaced by an
        // empty one before they go out of scope, since a later run would otherwise call into dead
        // variables.
        InstallUnidentifiedPadsReport({});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->stoppedEarly, c.cancelled);
        EXPECT_EQ(calls, c.calls);
        if (calls == 1) {
            EXPECT_TRUE(sawTop);
            EXPECT_EQ(sawBottom, c.bottomLayers);
            EXPECT_EQ(partsAtReport, 1u);
        }
    }
}

TEST_F(PackageSearchTest, CancelQuestion)
{
    const int pad = Rect(35 * kMil, 32 * kMil);
    // Both cases use the same four pads without a reset between them. That works because neither
    // case makes a part, so the pads stay free.
    for (int k = 0; k < 2; ++k) {
        Flash(kTop, {1000000 * k, 0}, pad);
        Flash(kTop, {1000000 * k, 62 * kMil}, pad);
    }
    LastPartIdSettings().doNotPrompt = false;
    int windows = 0;
    PackageIdPorts ports;
    ports.footprintInfo = [&](CFootPrint&) {
        ++windows;
        return false;
    };
    struct Case {
        const char* what;
        int answer;
        int windows;
        bool stopped;
    };
    // 6 and 7 are the usual dialog codes for Yes and No. Yes ends the run at the first pair, so
    // the second window never opens. No gives up one pair only, and the next brings its own window
    // and question.
    for (const Case& c : {Case{"Yes ends the run", 6, 1, true}, Case{"No skips the pair", 7, 2, false}}) {
        SCOPED_TRACE(c.what);
        windows = 0;
        // The second case expects the canceled message to be absent, so the entry that the first
        // case logs must be gone before it runs.
        ResetLogList();
        pxtest::TakeShownTexts();
        HeadlessUiPort().PushAnswer(c.answer);
        HeadlessUiPort().PushAnswer(c.answer);
        const auto result = Run(k0603, ports);
        ASSERT_TRUE(result);
        EXPECT_EQ(windows, c.windows);
        EXPECT_EQ(result->stoppedEarly, c.stopped);
        EXPECT_TRUE(Parts().empty());
        // Only the question is shown; the canceled run is logged, not boxed.
        const auto boxes = pxtest::ShownBoxes();
        // One question follows each refused window: one for Yes, two for No.
        ASSERT_EQ(boxes.size(), static_cast<size_t>(c.windows == 1 ? 1 : 2));
        for (const std::string& b : boxes)
            EXPECT_EQ(b, "Package Identification: Cancel package definition processing?");
        EXPECT_EQ(Logged(kPackageIdCanceled), c.stopped);
        EXPECT_TRUE(Logged("Package Identification : Found no part instances."));
    }
}

TEST_F(PackageSearchTest, PromptCountsOnlyTheDefinitionsSearched)
{
    std::string defs;
    // Three pair definitions with pitches of 20, 30 and 40 mils, followed by seven single rows of
    // 3 to 9 pins. No pads are flashed, since only the counting matters.
    for (int i = 0; i < 3; ++i)
        defs += "P" + std::to_string(i) + ",1,2,,," + std::to_string(20 + 10 * i) + ",10,10\n";
    for (int i = 0; i < 7; ++i)
        defs += "S" + std::to_string(i) + ",6,," + std::to_string(3 + i) + ",,50,20,60\n";
    for (bool twoPin : {false, true}) {
        SCOPED_TRACE(twoPin);
        LastPartIdSettings().twoPinCheck = twoPin;
        // The history of prompts runs on from one run to the next, so it is cleared to keep the
        // texts of the first case out of the second.
        HeadlessUiPort().Clear();
        const auto result = Run(defs);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->definitions, 10);
        // With the two-pin check the three pair definitions are left out of the search, so 10 - 3
        // = 7 are searched. All 10 still count as definitions, and the prompt gives both numbers.
        EXPECT_EQ(result->searched, twoPin ? 7 : 10);
        std::string last;
        // The prompt is renewed as the run goes on. The loop keeps the last text that speaks of
        // processing, which holds the final count.
        for (const std::string& p : HeadlessUiPort().PromptHistory())
            if (p.find("processing") != std::string::npos)
                last = p;
        EXPECT_NE(last.find(twoPin ? "processing 7 of 10 packages" : "processing 10 of 10 packages"),
                  std::string::npos)
            << last;
    }
}

TEST_F(PackageSearchTest, EscapeConfirmedEndsTheRunAfterTheDefinition)
{
    // Two sizes of pair; Escape while the first definition makes its part is taken after it.
    struct Case {
        const char* what;
        bool confirm;
        size_t parts;
        bool stopped;
    };
    for (const Case& c : {Case{"Abort? answered Yes", true, 1, true}, Case{"Abort? answered No", false, 2, false}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const int small = Rect(35 * kMil, 32 * kMil), large = Rect(60 * kMil, 50 * kMil);
        Flash(kTop, {0, 0}, small);
        Flash(kTop, {0, 62 * kMil}, small);
        Flash(kTop, {1000000, 0}, large);
        Flash(kTop, {1000000, 120 * kMil}, large);
        // This sets in advance how the "Abort?" question is answered. The value lives outside the
        // fixture, so it is put back after the run.
        SetBatchConfirmsAbort(c.confirm);
        LastPartIdSettings().doNotPrompt = false;
        PackageIdPorts ports;
        int shown = 0;
        ports.footprintInfo = [&](CFootPrint&) {
            // Escape is pressed only in the first footprint window, and the window still accepts.
            // The pair in hand is therefore finished: Yes leaves that one part, and No lets the
            // larger pair follow.
            if (++shown == 1)
                PressEscape(), AbortPollOnce();
            return true;
        };
        const auto result = Run(std::string(k0603) + "BIG,1,2,,,120,50,60\n", ports);
        SetBatchConfirmsAbort(false);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->stoppedEarly, c.stopped);
        EXPECT_EQ(Parts().size(), c.parts);
    }
}

TEST_F(PackageSearchTest, NothingToReadOrCancelledEndsWithoutAResult)
{
    // Texts shown earlier are taken away first, so that the single text counted below comes from
    // the missing file.
    pxtest::TakeShownTexts();
    EXPECT_FALSE(IdentifyPartsByPackageDefinitions(*m_table, {}, m_folder.Path() + "/missing.csv"));
    EXPECT_EQ(pxtest::TakeShownTexts().size(), 1u);
    // A file that holds only a remark has no line to work with, so the run ends without a result.
    EXPECT_FALSE(Run("# nothing\n"));
    PackageIdPorts ports;
    int shown = 0;
    // The settings window is asked for even though SetUp has set doNotPrompt, which covers the
    // questions of the run but not this window. Returning false cancels the run.
    ports.dialog = [&](PackageDefinitionSet& set, CPartIdDlg&) {
        ++shown;
        EXPECT_EQ(set.lines.size(), 1u);
        return false;
    };
    EXPECT_FALSE(Run(k0603, ports));
    EXPECT_EQ(shown, 1);
    // A macro run takes the settings as they stand without the window.
    GetDesignEnv().MacroRunning = 1;
    // The same refusing dialog is passed again. The run now has a result and the counter stays at
    // 1, so the window was never opened. The macro flag is shared state and goes back to 0
    // afterwards.
    EXPECT_TRUE(Run(k0603, ports));
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(shown, 1);
}

TEST_F(PackageSearchTest, NoDefinitionBuiltStillFinishes)
{
    ResetLogList();
    // The pitch field is blank, so the only line is rejected and logged. Unlike a file without any
    // line, this still gives a result, with no definitions, and the usual summary.
    const auto result = Run("A,1,,,,,10\n");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->definitions, 0);
    EXPECT_TRUE(Logged("Invalid pitch line 1"));
    EXPECT_TRUE(Logged("Package Identification : Found no part instances."));
}

TEST_F(PackageSearchTest, TwoPinCheckPlacesPairsThroughTheFootprints)
{
    const int pad = Rect(35 * kMil, 32 * kMil);
    for (int k = 0; k < 3; ++k) {
        Flash(kTop, {1000000 * k, 0}, pad);
        Flash(kTop, {1000000 * k, 62 * kMil}, pad);
    }
    LastPartIdSettings().twoPinCheck = true;
    const auto result = Run(k0603);
    ASSERT_TRUE(result);
    // With the check on, the pair definition is not searched like the others. It gives a
    // footprint, and that one footprint is placed on all three pairs.
    EXPECT_EQ(result->searched, 0);
    EXPECT_EQ(Parts().size(), 3u);
    EXPECT_EQ(GetFootPrintLibrary(*m_table).footprints.size(), 1u);
}

// Three pads in a column at the 0603 pitch are two pairs sharing the middle pad: with the two-pin
// check they wait for the end of the run, and the question settles them; a lone pair needs none.
TEST_F(PackageSearchTest, TwoPinPairsSharingAPadAreSettledByTheQuestion)
{
    const int pad = Rect(35 * kMil, 32 * kMil);
    struct Case {
        const char* what;
        std::vector<int> answers;  // to "Ambiguous Part Orientation", in turn
        size_t asked;
        size_t parts;  // the lone pair included
        int firstPadY;  // the lower pad of the shared column's part, -1 none
    } cases[] = {
        {"Yes takes the first pair", {IdYes}, 1, 2, 0},
        {"No drops it, the other pair is then alone", {IdNo}, 1, 2, 62 * kMil},
        // The lone pair comes after the column's first pair in the list: Cancel drops it with the rest.
        {"Cancel drops every pair left", {IdCancel}, 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& fp : GetFootPrintLibrary(*m_table).footprints)
            m_table->DeletePartBlocksOfFootprint(fp->number);
        GetFootPrintLibrary(*m_table).footprints.clear();
        m_table->GetLayer(kTop)->Clear(false);
        std::vector<CDbFlash*> column;
        // The pads are at y = 0, 157480 and 314960. Yes takes the lower two and leaves the top pad
        // alone. No drops that pair, so the middle and top pads have no rival left and become a
        // part without a second question.
        for (int y : {0, 62 * kMil, 124 * kMil})
            column.push_back(Flash(kTop, {0, y}, pad));
        Flash(kTop, {1000000, 0}, pad);
        Flash(kTop, {1000000, 62 * kMil}, pad);
        LastPartIdSettings() = CPartIdDlg();
        LastPartIdSettings().doNotPrompt = true;
        LastPartIdSettings().twoPinCheck = true;
        HeadlessUiPort().Clear();
        for (int answer : c.answers)
            HeadlessUiPort().PushAnswer(answer);
        const auto result = Run(k0603);
        ASSERT_TRUE(result);
        size_t asked = 0;
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            asked += m.request.caption == "Ambiguous Part Orientation";
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(Parts().size(), c.parts);
        // Finds the lowest pad of the column that belongs to a part. A negative part id means a
        // free pad. No pad has a negative y here, so -1 can stand for none.
        int lowest = -1;
        for (const CDbFlash* f : column)
            if (f->GetPartId() >= 0 && (lowest < 0 || f->GetLocation().y < lowest))
                lowest = f->GetLocation().y;
        EXPECT_EQ(lowest, c.firstPadY);
    }
}

// Two columns of three pads, the upper one flashed first or last: the lower column's pairs are
// asked about first either way, so Yes settles the lower column and No the upper one.
TEST_F(PackageSearchTest, TheAmbiguousPairsAreAskedAboutInTheSortedOrder)
{
    const int pad = Rect(35 * kMil, 32 * kMil);
    const int upper = 1000000;
    for (bool upperFirst : {true, false}) {
        SCOPED_TRACE(upperFirst ? "upper column flashed first" : "lower column flashed first");
        for (const auto& fp : GetFootPrintLibrary(*m_table).footprints)
            m_table->DeletePartBlocksOfFootprint(fp->number);
        GetFootPrintLibrary(*m_table).footprints.clear();
        m_table->GetLayer(kTop)->Clear(false);
        std::vector<CDbFlash*> columns[2];  // lower, upper
        // Only the order of flashing changes. The vectors are filled by column, so the checks
        // below read the same in both cases.
        for (int column : upperFirst ? std::vector<int>{1, 0} : std::vector<int>{0, 1})
            for (int y : {0, 62 * kMil, 124 * kMil})
                columns[column].push_back(Flash(kTop, {column * 500000, column * upper + y}, pad));
        LastPartIdSettings() = CPartIdDlg();
        LastPartIdSettings().doNotPrompt = true;
        LastPartIdSettings().twoPinCheck = true;
        HeadlessUiPort().Clear();
        // Two different answers make the order visible. If the questions came in the order of
        // flashing, Yes would go to the upper column in the first case and the expected pads would
        // be exchanged.
        HeadlessUiPort().PushAnswer(IdYes);
        HeadlessUiPort().PushAnswer(IdNo);
        const auto result = Run(k0603);
        ASSERT_TRUE(result);
        size_t asked = 0;
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            asked += m.request.caption == "Ambiguous Part Orientation";
        EXPECT_EQ(asked, 2u);
        EXPECT_EQ(Parts().size(), 2u);
        // Yes: the lower column's part is on its first two pads; No: the upper one's on its last two.
        const bool expected[2][3] = {{true, true, false}, {false, true, true}};
        for (int column = 0; column < 2; ++column)
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(columns[column][i]->GetPartId() >= 0, expected[column][i]) << column << " " << i;
    }
}

TEST_F(PackageSearchTest, TwoPinFootprintsNoPartUsesAreRemoved)
{
    const int pad = Rect(35 * kMil, 32 * kMil);
    Flash(kTop, {0, 0}, pad);
    Flash(kTop, {0, 62 * kMil}, pad);
    // A footprint of the library stays even though no part uses it.
    CFootPrint* kept = GetFootPrintLibrary(*m_table).NewFootPrint();
    kept->name = "KEPT";
    LastPartIdSettings().twoPinCheck = true;
    LastPartIdSettings().doNotPrompt = false;
    PackageIdPorts ports;
    int asked = 0;
    ports.footprintInfo = [](CFootPrint&) { return true; };
    // The footprint window accepts, but the question about the part is answered with Cancel. The
    // footprint made from the definition is then left without a part, which is the state the
    // clean-up has to deal with.
    ports.ask = [&](const std::vector<CDbFlash*>&, int&, CDevice*&, std::string&) {
        ++asked;
        return PartAnswer::Cancel;
    };
    const auto result = Run(k0603, ports);
    ASSERT_TRUE(result);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Parts().empty());
    const auto& footprints = GetFootPrintLibrary(*m_table).footprints;
    ASSERT_EQ(footprints.size(), 1u);
    EXPECT_EQ(footprints.front()->name, "KEPT");
}

TEST_F(PackageSearchTest, DefinitionsStencilShapeGoesIntoTheRunsShapeSet)
{
    CStencilShape oblong;
    oblong.kind = kShapeOblong;
    // The last field holds the name of the shape, a blank and its record. The name "Paste" is what
    // the pins refer to later.
    const std::string defs = std::string("C0603,1,2,,,62,32,35,,,,Paste ") + FormatShapeRecord(oblong) + "\n";
    struct Case {
        const char* what;
        const char* stored;  // "Stencil Shape Set:" before the run
        const char* set;  // the set that takes the shape
        const char* after;  // "Stencil Shape Set:" after the run
    };
    const Case cases[] = {{"nothing stored: a set of its own", "", "PkgDefShapeSet", "PkgDefShapeSet"},
                          {"a stored name and no set: made under it", "Mine", "Mine", "Mine"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The run reads this setting to choose its shape set, so it has to be stored before the
        // run.
        if (*c.stored)
            AppSettings().PutString("Settings", "Stencil Shape Set:", c.stored);
        const int pad = Rect(35 * kMil, 32 * kMil);
        Flash(kTop, {0, 0}, pad);
        Flash(kTop, {0, 62 * kMil}, pad);
        Run(defs);
        ASSERT_EQ(Parts().size(), 1u);
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        CStencilShapeSet* set = FindShapeSet(library.shapeSets, StringId(c.set));
        ASSERT_NE(set, nullptr);
        const CStencilShape* shape = set->FindShape(StringId("Paste"));
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->kind, kShapeOblong);
        // The shape has to be in the set and also assigned to each pin under that set's name;
        // either one alone would leave the pads without it.
        const CFootPrint& fp = *library.footprints.front();
        for (int pin = 0; pin < fp.GetPinCount(); ++pin)
            EXPECT_EQ(fp.pasteShapes.GetShape(pin, StringId(c.set)), StringId("Paste"));
        EXPECT_EQ(AppSettings().GetString("Settings", "Stencil Shape Set:"), c.after);
    }
}

}  // namespace pkgsearch_test
