// TP/Component under the program's wiring: the parts subsystem places each part's body for the
// test-point run, and a run over a design holding parts reports the points too near to them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/drc/DftParts.h"
#include "analysis/drc/DftRun.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/StringTable.h"
#include "io/FormatReader.h"
#include "io/odb/read/CadnetNetlist.h"
#include "io/odb/read/OdbImport.h"
#include "io/native/DesignContext.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/PartBlock.h"
#include "netlist/external/ExternalNets.h"
#include "shell/DftPartBodiesPort.h"
#include "shell/Dispatcher.h"

namespace {

// Footprint 3: a 20,000 x 10,000 outline round the origin, device 5. Footprint 4: the same outline
// and two assembly outlines, device 6.
const char* const kBodiesLibrary = "$FootPrintLibrary\n"
                                   "\t$FootPrint\n\t\tId\t3\n\t\tName\t\"R2\"\n"
                                   "\t\tOutline 5\n"
                                   "\t\t\tffffd8f0 ffffec78\n\t\t\t2710 ffffec78\n\t\t\t2710 1388\n"
                                   "\t\t\tffffd8f0 1388\n\t\t\tffffd8f0 ffffec78\n"
                                   "\t\t$AssemblyDrawing\n\t\t$End\n\t\t$SilkScreen\n\t\t$End\n"
                                   "\t\t$Device\n\t\t\tId\t5\n\t\t\tName\t\"R2_Device\"\n\t\t$End\n"
                                   "\t$End\n"
                                   "\t$FootPrint\n\t\tId\t4\n\t\tName\t\"C2\"\n"
                                   "\t\tOutline 5\n"
                                   "\t\t\tffffd8f0 ffffec78\n\t\t\t2710 ffffec78\n\t\t\t2710 1388\n"
                                   "\t\t\tffffd8f0 1388\n\t\t\tffffd8f0 ffffec78\n"
                                   "\t\t$AssemblyDrawing\n"
                                   "\t\t\tOutline 4\n\t\t\t\t0 0\n\t\t\t\t3e8 0\n\t\t\t\t3e8 3e8\n\t\t\t\t0 0\n"
                                   "\t\t\tOutline 4\n\t\t\t\t0 0\n\t\t\t\t0 7d0\n\t\t\t\t7d0 7d0\n\t\t\t\t0 0\n"
                                   "\t\t$End\n\t\t$SilkScreen\n\t\t$End\n"
                                   "\t\t$Device\n\t\t\tId\t6\n\t\t\tName\t\"C2_Device\"\n\t\t$End\n"
                                   "\t$End\n"
                                   "$End\n";

// Fixture with one library of two footprints and a table whose first two layers are the outer
// sides. The tests place parts through AddPart, then ask the bodies port directly or let RunDft
// ask for them.
class DftPartBodiesTest : public shelltest::PortsDesignTest {
protected:
    DftPartBodiesTest() : PortsDesignTest("dftparts") {}
    void SetUp() override
    {
        PortsDesignTest::SetUp();
        // RunDft is later handed the setup and no table, so the table is made the current one
        // here.
        SetCurrentLayerTable(m_table.get());
        // The section reader gets the text from behind the header line: find gives the index of
        // the first newline and + 1 steps past it, so reading starts at the first $FootPrint.
        CApTextFile library(std::string(kBodiesLibrary).substr(std::string(kBodiesLibrary).find('\n') + 1));
        const tagFPREADRESULT read = ReadFootPrintLibrarySection(GetFootPrintLibrary(*m_table), library);
        ASSERT_TRUE(read.ok) << read.line << ": " << read.why;
        // Every type is wiped first, so that layers 0 and 1 are the two with a type, whatever the
        // base fixture set up.
        for (int n = 0; n < m_table->GetCount(); ++n)
            m_table->GetLayer(n)->Type = LT_UNDEFINED;
        // Layers number their sides 1 and 2, while PartBodies and the reported error use 1 for top
        // and 3 for bottom.
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(0)->Side = 1;
        m_table->GetLayer(1)->Type = LT_BOTTOM;
        m_table->GetLayer(1)->Side = 2;
    }
    void TearDown() override
    {
        // The external nets are reached through a free function and not through the fixture, so
        // they would outlast this test if they were not deleted here.
        DeleteExternalNets();
        PortsDesignTest::TearDown();
    }
    // A part of the device read from its section, placed with one instance.
    CPartBlock* AddPart(const char* refDes, int device, int x, int y, bool top)
    {
        auto part = std::make_unique<CPartBlock>(m_table.get());
        // The section holds just an id and the device; for the first part of device 5 it is "Id
        // 1", "DeviceId 5" and "$End". Name, place and side are set on the object after the read.
        const std::string text = std::string("\tId\t") + std::to_string(++m_ids) + "\n\tDeviceId\t" +
                                 std::to_string(device) + "\n$End\n";
        size_t at = 0;
        // EXPECT and not ASSERT, because ASSERT macros return without a value and this helper
        // returns a pointer.
        EXPECT_TRUE(part->Read([&](std::string& line) {
            if (at >= text.size())
                return false;
            // Each line of the text ends in a newline, so find succeeds as long as "at" is inside
            // the text. The first line has five characters: its newline is at index 5 and the next
            // line starts at 6.
            const size_t end = text.find('\n', at);
            line = text.substr(at, end - at);
            at = end + 1;
            return true;
        }));
        part->RefDes = refDes;
        part->Location = {x, y};
        part->Top = top;
        // The unique_ptr gives the part up here; from now on the raw pointer is what the table
        // registers and the test gets back, and no test deletes it.
        CPartBlock* kept = part.release();
        m_table->RegisterBlock(kept);
        CDbInstance instance(kept);
        m_table->AddInstanceItem(kept, instance);
        return kept;
    }

    // The last id given out. GoogleTest builds a new fixture for each test, so the ids start at 1
    // again every time.
    int m_ids = 0;
};

TEST_F(DftPartBodiesTest, ThePartsOfTheSideWithTheirBodiesPlaced)
{
    AddPart("R1", 5, 100000, 50000, true);
    AddPart("C1", 6, 0, 0, true);
    AddPart("R9", 5, 0, 0, false);
    AddPart("X1", 77, 0, 0, true);  // no such device: left out
    std::vector<tagDFTPARTBODY> top = ProgramDftPartBodies().PartBodies(*m_table, 1);
    // Three of the four parts are on top, but X1 has no footprint to take a body from. ASSERT
    // stops the test before the indexing below could run past the end.
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].name, "R1");
    ASSERT_EQ(top[0].outlines.size(), 1u);
    ASSERT_EQ(top[0].outlines[0].size(), 5u);
    // The library writes coordinates as 32-bit hex: ffffd8f0 is -10,000 and ffffec78 is -5,000.
    // Moved by the part's place, this corner is 100,000 - 10,000 and 50,000 - 5,000.
    EXPECT_EQ(top[0].outlines[0][0], TPt<int>(90000, 45000));
    EXPECT_EQ(top[0].outlines[0][2], TPt<int>(110000, 55000));
    // The assembly outlines stand for the body when the footprint has them.
    EXPECT_EQ(top[1].name, "C1");
    // Two and not three: the five-point outline of footprint 4 is left out once assembly outlines
    // exist.
    ASSERT_EQ(top[1].outlines.size(), 2u);
    // The third point of the second assembly outline is 7d0 7d0, or 2,000 and 2,000, and C1 stands
    // at the origin, so it stays as it is.
    EXPECT_EQ(top[1].outlines[1][2], TPt<int>(2000, 2000));
    std::vector<tagDFTPARTBODY> bottom = ProgramDftPartBodies().PartBodies(*m_table, 3);
    ASSERT_EQ(bottom.size(), 1u);
    EXPECT_EQ(bottom[0].name, "R9");
    EXPECT_TRUE(ProgramDftPartBodies().PartBodies(*m_table, 0).empty());
}

TEST_F(DftPartBodiesTest, ARunReportsThePointsNearAPartOfTheirSide)
{
    AddPart("U7", 5, 0, 0, false);
    CExternalNets* nets = CreateExternalNets();
    // Adds a round pad 1,000 wide on the x axis. Its radius of 500 has to be added to the wanted
    // gap: 10,000 + 300 + 500 puts the centre at 10,800 and the pad's near edge at 10,300.
    auto point = [&](const char* net, int x, int side) {
        auto p = std::make_unique<CExternalNetPt>();
        p->location = {x, 0};
        p->side = side;
        p->padShape = ApShapeRound;
        p->padWidth = 1000;
        p->numberA = 1;
        p->accessFlag1 = true;
        return nets->AddPt(std::move(p), StringId(net));
    };
    // The body reaches x 10,000: 300 from the first pad, 5,000 from the second; the top point
    // stands on the body's place but is of the other side.
    point("A", 10000 + 300 + 500, ExNetBottom);
    point("B", 10000 + 5000 + 500, ExNetBottom);
    point("C", 0, ExNetTop);
    CAnalysisSetup setup;
    setup.AddPass("P");
    setup.currentPass = 0;
    // A reference into the setup: the run writes its errors to this same pass, where they are read
    // afterwards.
    CAnalysisPass& pass = *setup.GetPass(0);
    pass.layers = {0, 1};
    auto* check = dynamic_cast<CDrcCheck*>(pass.FindCheck(99));
    ASSERT_NE(check, nullptr);
    check->selected = 1;
    check->spacing = 1000;
    // A command is made current so that the last expectation, that none is left, has something to
    // prove.
    SetCurrentCommand(3196);
    ASSERT_TRUE(RunDft(setup));
    ASSERT_EQ(pass.Errors().GetCount(), 1);
    auto* e = dynamic_cast<CDftTp2ComponentError*>(pass.Errors().GetAt(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->componentName, "U7");
    EXPECT_EQ(e->side, 3);
    EXPECT_EQ(e->actual, 300);
    // The distance reported as required is 10 below the spacing of 1,000 set on the check. The 300
    // of point A is under it, the 5,000 of point B is not.
    EXPECT_EQ(e->required, 990);
    EXPECT_TRUE(e->IsValid());
    EXPECT_NE(e->GetItemsText().find("Item 2\nU7\nX: "), std::string::npos);
    // "U7, Bottom" has ten characters, hence the 10. A text shorter than that would make substr
    // throw, since the unsigned start would wrap round.
    EXPECT_EQ(e->FormatData(true).substr(e->FormatData(true).size() - 10), "U7, Bottom");
    // The run leaves no command current.
    EXPECT_EQ(CurrentCommand(), -1);
}

// The buddy board's ODB++ job with its CADnet netlist as the external nets: every reported point
// is of the side of its part and within reach of the part's box.
TEST_F(DftPartBodiesTest, AnOdbJobsPartsAgainstItsTestPoints)
{
    // A variable that is set but empty counts as not set, and the path compiled into the test is
    // used.
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::filesystem::path root = env && *env ? env : PRADELIX_SHARED_TESTDATA;
    const std::string path = (root / "odb" / "allegro-parallella-buddy" / "buddy_odb_rev1.zip").string();
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no " << path;
    std::unique_ptr<IFormatReader> reader = MakeOdbFormatReader();
    FileProbe probe;
    probe.path = path;
    ASSERT_TRUE(reader->Read(probe, *m_table));
    ASSERT_EQ(m_table->GetPartBlocks().size(), 231u);
    ASSERT_TRUE(ImportODBCadnetNetlist(*m_table, path, "stp"));
    const CExternalNets* nets = GetExternalNets();
    ASSERT_TRUE(nets);
    const size_t topBodies = ProgramDftPartBodies().PartBodies(*m_table, 1).size();
    const size_t bottomBodies = ProgramDftPartBodies().PartBodies(*m_table, 3).size();
    EXPECT_GT(topBodies + bottomBodies, 0u);
    // The netlist marks every point exposed and gives each pad its shape: the run probes them as
    // imported.
    int probed = 0;
    // The test's own count of the points fit for probing. It guards against an import without
    // usable pads, which would leave nothing to check.
    for (const auto& net : nets->Nets())
        for (const auto& p : net->points)
            if (p->GetExposure() == 1 && p->padShape >= 0 && p->padWidth > 0 &&
                (p->side == ExNetTop || p->side == ExNetBottom))
                ++probed;
    ASSERT_GT(probed, 0);
    CAnalysisSetup setup;
    setup.AddPass("P");
    setup.currentPass = 0;
    setup.maxErrors = 100000;
    CAnalysisPass& pass = *setup.GetPass(0);
    for (int n = 0; n < m_table->GetCount(); ++n)
        pass.layers.push_back(n);
    auto* check = dynamic_cast<CDrcCheck*>(pass.FindCheck(99));
    ASSERT_NE(check, nullptr);
    check->selected = 1;
    // One twentieth of an inch of 2,540,000 units, which makes 127,000.
    check->spacing = 2540000 / 20;  // 50 mil
    ASSERT_TRUE(RunDft(setup));
    const int errors = pass.Errors().GetCount();
    std::set<int> points;
    for (int i = 0; i < errors; ++i) {
        auto* e = dynamic_cast<CDftTp2ComponentError*>(pass.Errors().GetAt(i));
        ASSERT_NE(e, nullptr);
        // insert gives false for an id already in the set, so a point reported against two parts
        // fails here.
        EXPECT_TRUE(points.insert(e->testPointId).second) << "one part per point";
        const CPartBlock* part = m_table->FindPartBlockByName(e->componentName);
        ASSERT_NE(part, nullptr) << e->componentName;
        EXPECT_EQ(part->Top, e->side == 1) << e->componentName;
        TRct<int> box;
        ASSERT_TRUE(part->GetExtents(box));
        const TRct<int> pad = e->GetExtents();
        // The part's box is widened by the required distance on all four sides. A pad nearer than
        // that to a body inside the box must overlap the widened one.
        const TRct<int> reach(box.x1 - e->required, box.y1 - e->required, box.x2 + e->required, box.y2 + e->required);
        EXPECT_TRUE(reach.Intersect(pad)) << e->componentName;
    }
    // Without any error the loop above would check nothing and still pass.
    EXPECT_GT(errors, 0);
    std::printf("buddy: %zu top and %zu bottom part bodies, %d points probed, %d TP/Component errors\n", topBodies,
                bottomBodies, probed, errors);
}

}  // namespace
