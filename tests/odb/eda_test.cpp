// The EDA data file and the components files: nets, subnets and their feature references,
// packages with pins and outlines, components with their toeprints.
#include "OdbTestSupport.h"
#include "libs/odb/OdbEda.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbMatrix.h"
#include "platform/UiPort.h"

using namespace odbtest;
using namespace quenby;

namespace {

// A step "pcb" with the matrix layers top (row 0, a pad and a line) and bottom (row 1, not
// read), its components files written to the job, and its EDA data read from a text.
struct EdaRead {
    // Members are destroyed in reverse order of declaration, so the parser goes before the step,
    // layers and manager whose addresses it was given. Keep manager and step above eda.
    COdbManager manager;
    pxdb::CPcbDomain domain{StringId("pcb")};
    std::vector<std::unique_ptr<CMatrixLayer>> layers;
    CMatrixStep step;
    std::unique_ptr<COdbEdaParser> eda;
    bool ok = false;

    // The whole read happens in the constructor. Whatever it depends on, such as components files
    // on disk or a queued message box answer, has to be in place before an EdaRead is declared. A
    // failed read does not throw here; it leaves ok false, and the partial result can still be
    // inspected.
    EdaRead(const Job& job, const std::string& text, bool componentFiles = false,
            std::vector<const char*> names = {"top", "bottom"})
        : manager(job.Path(), true, true)
    {
        manager.SetDomain(&domain);
        for (int i = 0; i < (int)names.size(); ++i) {
            auto l = std::make_unique<CMatrixLayer>();
            l->row = i;
            l->name = StringId(names[i]);
            l->type = LT_SIGNAL;
            l->boardContext = true;
            layers.push_back(std::move(l));
        }
        step.name = StringId("pcb");
        // The step keeps the address of this object's own vector, just as the manager was given
        // the address of domain, so an EdaRead has to stay where it was constructed.
        step.layers = &layers;
        // layerFiles runs parallel to layers. Slot 0 alone is filled below, which leaves the other
        // layers known to the matrix but without features.
        step.layerFiles.resize(names.size());
        auto file = std::make_unique<CLayerFeaturesFile>(&manager);
        file->SetLayerName(StringId("top"));
        file->SetLayerType(LT_SIGNAL);
        COdbFeatureParser fp(&manager, file.get());
        // These three records become features 0 (pad at 0,0), 1 (line) and 2 (pad at 1,0). Tests
        // rely on the numbering: a FID may name features 0 to 2 of top, 3 is the first number out
        // of range, and feature 1 is the one that is not a pad.
        fp.LoadBuffer((job.Path() + "/steps/pcb/layers/top/features").c_str(),
                      "$0 r10\nP 0 0 0 P 0 0\nL 0 0 1 0 0 P 0\nP 1 0 0 P 0 0\n");
        fp.ReadFeatures();
        step.layerFiles[0] = std::move(file);
        eda = std::make_unique<COdbEdaParser>(&manager, &step);
        // The data comes from the string; the path is what log messages name as their source.
        // Components files, by contrast, are looked up on disk under the job path passed to
        // ReadEdaData.
        eda->LoadBuffer((job.Path() + "/steps/pcb/eda/data").c_str(), text);
        ok = eda->ReadEdaData(job.Path(), componentFiles);
    }
    std::vector<std::string> Log() { return LogOf(&domain); }
    // at() throws for an index with no net, so a test that expected more nets fails instead of
    // reading past the vector.
    COdbNet* Net(int i) { return eda->nets.at((std::size_t)i).get(); }
};

// FID records number layers by their place on this LYR line: 0 is top, 1 is bottom, 2 is a name
// the matrix lacks, and 3 is past the end. Adding a name here would change which numbers the range
// tests see as invalid.
const char* kHead = "HDR test\nLYR top bottom missing\n";

class EdaTest : public OdbTest {
protected:
    // The message port is reached through a global function, so it is cleared on both sides of a
    // test. Otherwise a recorded box or an unused answer could carry over into the next one.
    void SetUp() override
    {
        OdbTest::SetUp();
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        HeadlessUiPort().Clear();
        OdbTest::TearDown();
    }
    // The components files of step pcb.
    void Comps(const std::string& top, const char* bottom = nullptr)
    {
        job.Write("steps/pcb/layers/comp_+_top/components", top);
        // Null means the bottom file is not written. It does not remove one written by an earlier
        // call in the same test.
        if (bottom)
            job.Write("steps/pcb/layers/comp_+_bot/components", bottom);
    }
    Job job;
};

TEST_F(EdaTest, HeaderUnitsAndLayerMap)
{
    // Without a UNITS line the numbers are inches, at 2540000 units to the inch: a pitch of 0.1
    // becomes 254000. Under UNITS=MM the same text gives 0.1 * 100000 = 10000.
    EdaRead inch(job, std::string(kHead) + "PKG P 0.1 0 0 1 1\n");
    EXPECT_TRUE(inch.ok);
    EXPECT_EQ(inch.eda->layerMap, (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(inch.eda->packages.at(0)->pitch, 254000);
    EdaRead mm(job, "HDR\nUNITS=MM\nLYR TOP\nPKG P 0.1 0 0 1 1\n");
    EXPECT_EQ(mm.eda->layerMap, (std::vector<int>{0}));
    EXPECT_EQ(mm.eda->packages.at(0)->pitch, 10000);
    // Layer names match without regard to case, both here and for the LYR TOP line above, as the
    // matrix layers are named in lower case.
    EXPECT_EQ(mm.eda->FindMatrixLayer(StringId("BOTTOM")), mm.layers[1].get());

    // The first case has LYR where HDR is due. The others lack LYR in three situations: the text
    // ends after HDR, it ends after UNITS, or another record comes first. In the last one NET A
    // must not be made, as references in its subnets would have no layer map to go through.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"LYR top\n", "Expecting file to begin with a HDR statement."},
        {"HDR\n", "Missing expected LYR statement."},
        {"HDR\nUNITS=MM\n", "Missing expected LYR statement."},
        {"HDR\nNET A\n", "Missing expected LYR statement."},
    };
    for (const Case& c : cases) {
        EdaRead r(job, c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_TRUE(Contains(r.Log(), c.message)) << c.text << ::testing::PrintToString(r.Log());
        EXPECT_TRUE(r.eda->nets.empty()) << c.text;
    }
}

// Writers put UNITS ahead of HDR as often as after it; what is missing is named with file and line.
TEST_F(EdaTest, UnitsAheadOfTheHeader)
{
    for (const char* head : {"UNITS=MM\nHDR x\n", "HDR x\nUNITS=MM\n"}) {
        EdaRead r(job, std::string(head) + "LYR top\nPKG P 0.1 0 0 1 1\n");
        EXPECT_TRUE(r.ok) << head << ::testing::PrintToString(r.Log());
        EXPECT_EQ(r.manager.errorCount, 0) << head;
        EXPECT_EQ(r.eda->layerMap, (std::vector<int>{0})) << head;
        ASSERT_EQ(r.eda->packages.size(), 1u) << head;
        // The millimetre pitch proves that a UNITS line ahead of HDR takes effect and is not
        // merely tolerated; if it were ignored, the value would be 254000.
        EXPECT_EQ(r.eda->packages.at(0)->pitch, 10000) << head;
    }
    // A layer name with blanks spans words of the LYR line; a name no layer has stays one word.
    EdaRead blanks(job, "HDR\nLYR top DIMENSIONS BOTTOM x bottom DIMENSIONS\n", false,
                   {"top", "DIMENSIONS BOTTOM", "bottom"});
    // Six words give five entries: top is 0, the pair DIMENSIONS BOTTOM is 1, x is -1, bottom is
    // 2, and the last DIMENSIONS, with no BOTTOM after it, is -1. Taking single words would shift
    // the layer number of each FID that refers to a later name.
    EXPECT_EQ(blanks.eda->layerMap, (std::vector<int>{0, 1, -1, 2, -1}));
    EdaRead missing(job, "HDR\nUNITS=MM\nNET A\n");
    EXPECT_TRUE(Contains(missing.Log(), job / "steps/pcb/eda/data: Error on line 3: Missing expected LYR statement."))
        << ::testing::PrintToString(missing.Log());
}

TEST_F(EdaTest, NetNamesAndRepeats)
{
    // The name ends at the semicolon, blanks around it are dropped, and the last NET, having no
    // name, logs an error and makes no net. That leaves two nets from four NET lines.
    EdaRead r(job,
              std::string(kHead) + "NET GND;3\nSNT TRC\nFID C 0 1\nNET  VCC  \nNET GND\nSNT VIA\nFID C 0 0\nNET\n");
    ASSERT_EQ(r.eda->nets.size(), 2u);
    EXPECT_STREQ(StringPtr(r.Net(0)->name), "GND");
    EXPECT_STREQ(StringPtr(r.Net(1)->name), "VCC");
    // The repeated name adds to the earlier net; the subnet's net index names the latest made.
    ASSERT_EQ(r.Net(0)->subnets.size(), 2u);
    EXPECT_EQ(r.Net(0)->subnets[1]->GetKind(), SK_VIA);
    EXPECT_EQ(r.Net(0)->subnets[1]->netIndex, 1);
    EXPECT_TRUE(Contains(r.Log(), "Expected net name not found."));
}

TEST_F(EdaTest, SubnetRecordsAndTheirErrors)
{
    // The three good subnets each get a FID because an empty one is discarded when the next SNT
    // arrives. No components files are read here, so both component lists are empty and even index
    // 0 in SNT TOP T 0 0 is out of range.
    EdaRead r(job,
              std::string(kHead) +
                  "NET A\nSNT PLN H R 0.01\nFID L 0 0\nSNT TRC\nFID H 0 1\nSNT VIA\nFID C 0 2\n"
                  "SNT PLN X R 0\nSNT PLN S Q 0\nSNT PLN S C -1\nSNT PLN S\nSNT VIA 1\nSNT TRC x\nSNT FOO\nSNT\n"
                  "SNT TOP T 0 0\nSNT TOP X 0 0\nSNT TOP\nSNT TOP T\nSNT TOP T 0\n");
    // Errors in single records are logged and skipped; they do not fail the read unless they pile
    // up to the error limit.
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(r.Net(0)->subnets.size(), 3u);
    auto* pln = static_cast<CPlnSubnet*>(r.Net(0)->subnets[0].get());
    EXPECT_EQ(pln->GetKind(), SK_PLANE);
    EXPECT_EQ(pln->fillType, CPlnSubnet::FILL_HATCHED);
    EXPECT_EQ(pln->cutoutType, CPlnSubnet::CUT_RECTANGLE);
    // The fill size is a length and is scaled like one: 0.01 inch * 2540000 = 25400.
    EXPECT_EQ(pln->fillSize, 25400);
    EXPECT_EQ(pln->fids.at(0)->type, FID_LAMINATE);
    EXPECT_EQ(r.Net(0)->subnets[1]->fids.at(0)->type, FID_HOLE);
    EXPECT_EQ(r.Net(0)->subnets[1]->fids.at(0)->feature, 1);
    EXPECT_EQ(r.Net(0)->subnets[2]->subnetIndex, 2);
    const auto log = r.Log();
    for (const char* m :
         {"Unrecognized plane fill type.", "Unrecognized plane cutout type.", "Plane fill size must be 0 or greater.",
          "Expected plane cutout type.", "Unexpected data after VIA keyword.", "Unexpected data after TRC keyword.",
          "Unrecognized Subnet type.", "Expected net name not found.", "Component index out of range.",
          "Unrecognized toeprint board side.", "Expected toeprint board side (T or B).", "Expected a component index.",
          "Expected a component pin index."})
        EXPECT_TRUE(Contains(log, m)) << m << ::testing::PrintToString(log);
}

TEST_F(EdaTest, FeatureReferences)
{
    // Traced in order: 0 1 is kept; layer 2 is the name missing from the matrix and layer 1 has no
    // features file, so both pass silently; layers 3 and -1 are off the LYR list; feature 3 is
    // past the last of top's features, 2. The remaining four lines are malformed.
    EdaRead r(job,
              std::string(kHead) +
                  "NET A\nSNT TRC\nFID C 0 1\nFID C 2 0\nFID C 1 0\nFID C 3 0\nFID C -1 0\nFID C 0 3\nFID X 0 0\n"
                  "FID\nFID C\nFID C 0\n");
    ASSERT_EQ(r.Net(0)->subnets.size(), 1u);
    // Layers outside the matrix or without a file give nothing and say nothing.
    EXPECT_EQ(r.Net(0)->subnets[0]->fids.size(), 1u);
    const auto log = r.Log();
    EXPECT_EQ(CountOf(log, "FID layer out of range."), 2);
    EXPECT_EQ(CountOf(log, "Feature number out of range."), 1);
    for (const char* m : {"Unrecognized FID type.", "Expected a FID type (C, L, or H).",
                          "Expected a layer number for FID.", "Expected a feature number."})
        EXPECT_TRUE(Contains(log, m)) << m;
    // The range messages are warnings.
    EXPECT_EQ(r.manager.errorCount, 4);
}

TEST_F(EdaTest, EmptySubnetsAndOrphans)
{
    EdaRead r(job,
              std::string(kHead) +
                  "SNT TRC\nNET A\nSNT TRC\nSNT VIA\nFID C 0 0\nSNT TRC\nNET B\nSNT VIA\nFID C 0 0\nSNT TRC\n");
    ASSERT_EQ(r.eda->nets.size(), 2u);
    // Before an SNT the empty subnet goes; before a NET it stays; at the end it goes.
    ASSERT_EQ(r.Net(0)->subnets.size(), 2u);
    EXPECT_EQ(r.Net(0)->subnets[0]->GetKind(), SK_VIA);
    EXPECT_EQ(r.Net(0)->subnets[1]->GetKind(), SK_TRACE);
    EXPECT_TRUE(r.Net(0)->subnets[1]->fids.empty());
    // Indexes are handed out as subnets are made and are not closed up afterwards. The dropped
    // first trace used 0 and the via took 1, so this one keeps 2 although it now stands at
    // position 1.
    EXPECT_EQ(r.Net(0)->subnets[1]->subnetIndex, 2);
    EXPECT_EQ(r.Net(1)->subnets.size(), 1u);
    EXPECT_TRUE(Contains(r.Log(), "Skipping orphan subnet."));
}

TEST_F(EdaTest, ToeprintSubnetSplitsOffTraces)
{
    Comps("CMP 0 0 0 0 N U1 P\nTOP 0 0 0 0 N 0 0 1\nTOP 1 1 0 0 N 0 1 2\n");
    // The first toeprint subnet refers to a pad and a line. The pad stays with it and the line
    // moves to a new trace subnet. The package follows the net on purpose: toeprints have to find
    // their pins even when these are read later.
    EdaRead r(job,
              std::string(kHead) +
                  "NET A\nSNT TOP T 0 0\nFID C 0 0\nFID C 0 1\nSNT TOP T 0 1\nSNT TRC\nFID C 0 2\n"
                  "PKG P 0.1 0 0 1 1\nPIN 1 S 0 0\nPIN 2 S 1 0\nFID C 0 2\n",
              true);
    ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.Log());
    auto& subs = r.Net(0)->subnets;
    ASSERT_EQ(subs.size(), 4u);
    EXPECT_EQ(subs[0]->GetKind(), SK_TOEPRINT);
    ASSERT_EQ(subs[0]->fids.size(), 1u);
    EXPECT_EQ(subs[0]->fids[0]->feature, 0);
    // A toeprint subnet is kept without references.
    EXPECT_EQ(subs[1]->GetKind(), SK_TOEPRINT);
    EXPECT_EQ(subs[2]->GetKind(), SK_TRACE);
    // The line split off comes last, and the FID after the PKG line is not used.
    EXPECT_EQ(subs[3]->GetKind(), SK_TRACE);
    ASSERT_EQ(subs[3]->fids.size(), 1u);
    EXPECT_EQ(subs[3]->fids[0]->feature, 1);
    // One reference, not two: the PKG line ended the net's records, so the same FID after the pins
    // did not land in this trace.
    EXPECT_EQ(subs[2]->fids.size(), 1u);
    COdbComp& u1 = *r.eda->topComps.at(0);
    EXPECT_EQ(u1.toeSubnets.size(), 2u);
    EXPECT_EQ(u1.FindToeSubnetByPin(1), subs[1].get());
    EXPECT_EQ(u1.FindToeSubnet(1, 0, 1), subs[1].get());
    // Differs from the call above in one number. All of them have to match; there is no fallback
    // to the nearest subnet of the component.
    EXPECT_EQ(u1.FindToeSubnet(1, 0, 0), nullptr);
    EXPECT_EQ(u1.toeprints.size(), 2u);
    // Nothing may remain waiting once the read is over: both toeprints were matched to the pins of
    // package 0.
    EXPECT_TRUE(u1.pendingToeprints.empty());
}

TEST_F(EdaTest, ToeprintSideChoosesTheComponentList)
{
    Comps("CMP 0 0 0 0 N U1 P\n", "CMP 0 0 0 0 M U2 P\nCMP 0 0 0 0 M U3 P\n");
    // B 1 selects U3, the second bottom component. B 2 is past the two bottom components and T 1
    // is past the single top one, which gives two messages. If the sides shared one list, T 1
    // would have been accepted.
    EdaRead r(job, std::string(kHead) + "PKG P 0 0 0 1 1\nNET A\nSNT TOP B 1 0\nSNT TOP B 2 0\nSNT TOP T 1 0\n", true);
    ASSERT_EQ(r.Net(0)->subnets.size(), 1u);
    EXPECT_EQ(static_cast<CToeSubnet*>(r.Net(0)->subnets[0].get())->comp, r.eda->bottomComps.at(1).get());
    EXPECT_EQ(CountOf(r.Log(), "Component index out of range."), 2);
}

TEST_F(EdaTest, PackagesPinsAndOutlines)
{
    EdaRead r(job,
              std::string(kHead) +
                  "PKG SOIC,8 0.05 1 1 -1 -1;;ID=3\nRC 0 0 2 1\nCR 0 0 0.5\nPIN 1 E 0 0 0 U U\nSQ 0 0 0.1\n"
                  "PIN 1 T 0 0\nSQ 0 0 0.1\nPIN 2 S 1 0\nPIN 1 T 0 0\nCR 0 0 1\nPKG SOIC,8 0 0 0 1 1\nPIN 9 B 0 0\n"
                  "PKG\nSQ 0 0 0.2\nPKG Q\nPKG Q 1\nPKG Q 1 0 0\nPIN 4 T 0 0\nPKG R 0 0 0 1 1\nPIN\nPIN 3\nPIN 3 T\n"
                  "CR 0 0\nRC 0 0 1\nRC 0 0\n");
    // The two SOIC,8 packages and R. A repeated name is reported but the package is still stored,
    // which keeps the numbers that CMP records use in step with the file. The four incomplete PKG
    // lines store nothing.
    ASSERT_EQ(r.eda->packages.size(), 3u);
    EXPECT_EQ(r.eda->packages[2]->GetPinCount(), 0);
    COdbPackage& a = *r.eda->packages[0];
    EXPECT_STREQ(StringPtr(a.name), "SOIC,8");
    EXPECT_EQ(a.pitch, 127000);
    // The corners were written as 1 1 -1 -1, so this also checks that bounds are put in order, low
    // corner first.
    EXPECT_EQ(a.bounds, TRct<int>(-2540000, -2540000, 2540000, 2540000));
    ASSERT_EQ(a.outlines.size(), 2u);
    EXPECT_EQ(a.outlines[0]->kind, OK_RECTANGLE);
    // For a rectangle size2 is the height, 1 inch here; for the circle below it is the radius, 0.5
    // inch or 1270000.
    EXPECT_EQ(a.outlines[0]->size2, 2540000);
    EXPECT_EQ(a.outlines[1]->kind, OK_CIRCLE);
    EXPECT_EQ(a.outlines[1]->size2, 1270000);
    ASSERT_EQ(a.GetPinCount(), 4);
    EXPECT_EQ(a.pins[0]->type, PIN_THROUGH);
    EXPECT_EQ(a.pins[2]->type, PIN_SURFACE);
    // Equal pins named 1 merge; the fourth's extra outline makes it another pin.
    EXPECT_EQ(a.pinMap, (std::vector<int>{0, 0, 2, 3}));
    // The map holds three different values, 0, 2 and 3, whereas GetPinCount still reports all four
    // records.
    EXPECT_EQ(a.CountDistinctPins(), 3);
    // Lookup goes through pinMap: entry 1 is 0, so the second record yields the first pin object.
    EXPECT_EQ(a.GetPin(1), a.pins[0].get());
    EXPECT_EQ(a.FindPin(StringId("2")), a.pins[2].get());
    EXPECT_EQ(r.eda->packages[1]->pins.at(0)->type, PIN_BLIND);
    // The outlines after the failed PKG lines went to pin 9.
    EXPECT_EQ(r.eda->packages[1]->pins.at(0)->outlines.size(), 1u);
    const auto log = r.Log();
    EXPECT_TRUE(Contains(log, "SOIC,8:1 - Unrecognized pin type: E, defaulting to thru-hole."));
    EXPECT_TRUE(Contains(log, "Package name already defined."));
    for (const char* m :
         {"Expecting package name.", "Expecting package pitch.", "Expecting package bounds.", "Expecting pin name.",
          "Expecting pin type.", "Expecting a pin location.", "Expected a outline size.", "Expected a outline height.",
          "Expected a outline width.", "Skipping orphan pin."})
        EXPECT_TRUE(Contains(log, m)) << m;
}

TEST_F(EdaTest, ContourOutlines)
{
    EdaRead r(job,
              std::string(kHead) +
                  "PKG P 0 0 0 1 1\nCT\nX\nCE\nCT\nOB 0 0 I\nOS 1 0\nOC 0 0 0.5 0 Y\nOE\nOB 0.2 0.2 H\nOS 0.3 0.2\n"
                  "OC 0.2 0.2 0.25 0.2 N\nOX\nOE\nCE\nCT\nOB 0 0\nOS 1\nOC 1 1 0 0 Q\nOE\nCE\n");
    ASSERT_EQ(r.eda->packages.size(), 1u);
    auto& outs = r.eda->packages[0]->outlines;
    // The contour without OB lines gives no outline.
    ASSERT_EQ(outs.size(), 2u);
    ASSERT_EQ(outs[0]->kind, OK_CONTOUR);
    ASSERT_EQ(outs[0]->contour.size(), 2u);
    pxdb::CPolygon* island = outs[0]->contour[0];
    EXPECT_FALSE(island->IsCutout());
    // An OC line adds two corners, the arc itself and then its end point. With one each from OB
    // and OS that makes 4, the arc at index 2 and its end at index 3.
    ASSERT_EQ(island->CornerCount(), 4);
    EXPECT_TRUE(island->GetCrn(2)->IsArc());
    EXPECT_TRUE(island->GetCrn(2)->IsCW());
    EXPECT_EQ(island->GetCrn(3)->GetLoc(), TPt<int>(0, 0));
    EXPECT_TRUE(outs[0]->contour[1]->IsCutout());
    EXPECT_FALSE(outs[0]->contour[1]->GetCrn(2)->IsCW());
    // The OB line named neither H nor I, so the polygon falls back to an island. The bad lines
    // inside it do not cost the package its outline.
    EXPECT_FALSE(outs[1]->contour[0]->IsCutout());
    const auto log = r.Log();
    for (const char* m : {"Unrecognized surface poly data.", "Failed to read poly corner.",
                          "Expected 'H' or 'I' surface poly type is missing. Defaulting to 'I'.",
                          "Expected 'Y' or 'N' for cw/ccw field is missing."})
        EXPECT_TRUE(Contains(log, m)) << m;

    // A contour joins the package only when complete. Here the text stops inside a polygon; in the
    // next read the polygon is closed but CE is absent. Both leave no outline.
    EdaRead eof(job, std::string(kHead) + "PKG P 0 0 0 1 1\nCT\nOB 0 0 I\nOS 1 0\n");
    EXPECT_TRUE(eof.eda->packages.at(0)->outlines.empty());
    EXPECT_TRUE(Contains(eof.Log(), "End-Of-File reached before End-Of-Poly (OE) code."));
    EdaRead noCe(job, std::string(kHead) + "PKG P 0 0 0 1 1\nCT\nOB 0 0 I\nOE\n");
    EXPECT_TRUE(noCe.eda->packages.at(0)->outlines.empty());
    EXPECT_TRUE(Contains(noCe.Log(), "Unexpected EOF. Missing CE."));
}

TEST_F(EdaTest, OtherRecordsAndTheErrorLimit)
{
    EdaRead r(job, std::string(kHead) + "FGR 1\nPRP a 1\nXYZ\n");
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(Contains(r.Log(), "Unrecognized keyword."));
    std::string many = kHead;
    // The count only has to exceed the limit, whose exact value is not checked. The NET after
    // these lines shows that reading stops there and does not merely go on silently.
    for (int i = 0; i < 150; ++i)
        many += "XYZ\n";
    many += "NET LATE\n";
    EdaRead limit(job, many);
    EXPECT_FALSE(limit.ok);
    EXPECT_TRUE(Contains(limit.Log(), "Massive errors. Translation aborted."));
    EXPECT_TRUE(limit.eda->nets.empty());
}

TEST_F(EdaTest, ComponentRecords)
{
    // Attribute references after the semicolon use the numbers from the @ lines: on U1, 0 sets
    // .no_pop and 1=5 gives a height of 5 inches, 12700000 units. PRP is accepted here because it
    // follows a CMP.
    Comps("UNITS=INCH\nID=1\n@0 .no_pop\n@1 .comp_height\n@2 .other\n&0 text\n"
          "CMP 0 1 2 450 m U1 PN;0,1=5,2=x;ID=4\nPRP A 'b'\nTOP 0 1 2 -90 M 0 0 1\nTOP -1 0 0 0 N 0 0 x\n"
          "CPN 1\nIPN 2\nVPL_VND x\nPRIORITY 1\n"
          "CMP 0 0 0 0 N\nCMP 0 0 0 0 N R2;1=0.1\n");
    EdaRead r(job, std::string(kHead) + "PKG P 0 0 0 1 1\nPIN 1 S 0 0\n", true);
    ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.Log());
    ASSERT_EQ(r.eda->topComps.size(), 3u);
    COdbComp& u1 = *r.eda->topComps[0];
    EXPECT_STREQ(StringPtr(u1.refdes), "U1");
    EXPECT_STREQ(StringPtr(u1.partName), "PN");
    EXPECT_EQ(u1.loc, TPt<int>(2540000, 5080000));
    // Rotations are stored in thousandths of a degree, brought into one turn: 450 becomes 90,
    // stored as 90000, and the toeprint's -90 becomes 270000.
    EXPECT_EQ(u1.rotation, 90000u);
    EXPECT_EQ(u1.mirror, 1u);
    EXPECT_EQ(u1.populated, 0);
    EXPECT_EQ(u1.height, 12700000);
    // Two TOP lines but one toeprint: the one with pin number -1 is dropped with the warning
    // checked below.
    ASSERT_EQ(u1.toeprints.size(), 1u);
    EXPECT_EQ(u1.toeprints[0]->rotation, 270000u);
    EXPECT_EQ(u1.toeprints[0]->mirror, 1u);
    EXPECT_STREQ(StringPtr(u1.toeprints[0]->pinName), "1");
    COdbComp& none = *r.eda->topComps[1];
    EXPECT_STREQ(StringPtr(none.refdes), "<missing_refdes>");
    EXPECT_STREQ(StringPtr(none.partName), "<missing_part_name>");
    EXPECT_EQ(none.mirror, 0u);
    // Components count as populated unless .no_pop is given.
    EXPECT_EQ(none.populated, 1);
    EXPECT_EQ(r.eda->topComps[2]->height, 254000);
    EXPECT_STREQ(StringPtr(r.eda->topComps[2]->partName), "<missing_part_name>");
    const auto log = r.Log();
    EXPECT_TRUE(Contains(log, "Warning: Ignoring repeated pin number -1 in component U1 at 1.00000,2.00000"));
    EXPECT_TRUE(Contains(log, "Expected a component reference designator."));
    // Only warnings: the step's records were read.
    EXPECT_EQ(r.manager.errorCount, 0);
}

TEST_F(EdaTest, ComponentFileErrorsLeaveNoNets)
{
    // Unlike a bad record in the EDA data, each of these errors ends the whole read. PRP fails
    // because no CMP comes before it to own the property.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"CMP x\n", "Expected a component package number."},
        {"CMP 0 1\n", "Expected a component location."},
        {"CMP 0 1 1\n", "Expected a component rotation."},
        {"CMP 0 1 1 0\n", "Expected a component mirror designator."},
        {"PRP A 1\n", "Unexpected data."},
        {"WHAT 1\n", "Unexpected data."},
        {"@x .no_pop\n", "Invalid attribute number."},
        {"CMP 0 0 0 0 N U1 P\nTOP 0 0 0 0 N 0 0\n", "Expected toeprint pin name."},
        {"CMP 0 0 0 0 N U1 P\nTOP 0 0 0\n", "Expected toeprint rotation."},
    };
    for (const Case& c : cases) {
        Comps(c.text);
        // This text is valid by itself, so the absent net can only come from the components file,
        // which is therefore read before the nets.
        EdaRead r(job, std::string(kHead) + "NET A\nSNT VIA\nFID C 0 0\n", true);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_TRUE(r.eda->nets.empty()) << c.text;
        const auto log = r.Log();
        EXPECT_TRUE(Contains(log, c.message)) << c.text << ::testing::PrintToString(log);
    }
}

TEST_F(EdaTest, MissingTopFileAsks)
{
    EdaRead yes(job, std::string(kHead) + "NET A\n", true);
    EXPECT_TRUE(yes.ok);
    const auto boxes = HeadlessUiPort().Messages();
    // Both files are absent, yet there is one box, the top file's. With no answer queued the
    // port's reply lets the read go on.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].request.text.find("Failed to open file: "), std::string::npos);
    EXPECT_NE(boxes[0].request.text.find("\nDo you want to continue?"), std::string::npos);
    // Must be queued before the next EdaRead, since the question is asked inside its constructor.
    HeadlessUiPort().PushAnswer(IdNo);
    EdaRead no(job, std::string(kHead) + "NET A\n", true);
    EXPECT_FALSE(no.ok);
    EXPECT_TRUE(Contains(no.Log(), "Matrix failed to read component file(s)."));
    // The bottom file alone is silent when missing, and read when there.
    Comps("CMP 0 0 0 0 N U1 P\n");
    EdaRead top(job, std::string(kHead) + "PKG P 0 0 0 1 1\n", true);
    EXPECT_TRUE(top.ok);
    EXPECT_EQ(top.eda->topComps.size(), 1u);
    EXPECT_TRUE(top.eda->bottomComps.empty());
}

TEST_F(EdaTest, ComponentOfNoPackageIsLeftOut)
{
    Comps("CMP 3 0 0 0 N U9 P\nTOP 0 0 0 0 N 0 0 1\nCMP 0 0 0 0 N U1 P\nTOP 0 0 0 0 N 0 0 1\n");
    EdaRead r(job, std::string(kHead) + "PKG P 0 0 0 1 1\nPIN 1 S 0 0\n", true);
    EXPECT_TRUE(r.ok);
    // U9 asks for package 3 when only package 0 exists. It stays in the list, marked and without
    // toeprints, so that U1 keeps index 1 and component numbers in SNT TOP records still point to
    // the right entry.
    EXPECT_EQ(r.eda->topComps.at(0)->badPackage, 1u);
    EXPECT_TRUE(r.eda->topComps.at(0)->toeprints.empty());
    EXPECT_EQ(r.eda->topComps.at(1)->badPackage, 0u);
    EXPECT_EQ(r.eda->topComps.at(1)->toeprints.size(), 1u);
    EXPECT_TRUE(Contains(r.Log(), "Component U9: package number 3 out of range. Component skipped."));
}

}  // namespace
