// Opening real CAD jobs ends with their parts associated with their pads, and Assembly > Associate
// Parts then has nothing left to do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "apertures/Aperture.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "model/DbItem.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"

namespace {

class PartAssociationOpenTest : public shelltest::ProgramTest {
protected:
    PartAssociationOpenTest() : shelltest::ProgramTest("partassocopen") {}
    static bool Logged(const std::string& text)
    {
        for (const tagBXLOG& e : LogEntries())
            if (e.text == text)
                return true;
        return false;
    }
};

TEST_F(PartAssociationOpenTest, RealJobsOpenWithEveryPartAssociated)
{
    const std::string root = PRADELIX_SHARED_TESTDATA;
    struct Job {
        std::string path;
        size_t parts;  // 0: not checked
        bool throughHole;  // has through-hole parts, whose pins must bind a drill and both sides
    };
    const std::vector<Job> jobs = {
        {root + "/odb/allegro-parallella-buddy/buddy_odb_rev1.zip", 231, false},
        {root + "/odb/allegro-parallella-meta-carrier/meta_carrier_odb_rev1.zip", 468, false},
        {root + "/ipc2581/ipc2581-consortium-testcases/testcase3-revc-full.xml", 0, false},
        {root + "/gencad/kicad-via-kibot-tests/gencad-kicad5_1_7.cad", 0, true},
        {root + "/gencad/kicad-via-kibot-tests/gencad-kicad8_0_0.cad", 0, true},
        {root + "/gencad/kicad-via-kibot-tests/gencad-kicad9_0_1.cad", 0, true},
    };
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.path);
        if (!std::filesystem::exists(job.path))
            GTEST_SKIP() << job.path << " is not in the shared test data";
        ResetLogList();
        // Each job replaces the last without the save question.
        SetSavePrompt(false);
        ASSERT_EQ(OpenDocumentFile(job.path, *GetLayerTable()), DocumentOpen::Opened);
        const std::vector<CPartBlock*> parts = GetLayerTable()->GetPartBlocks();
        ASSERT_FALSE(parts.empty());
        if (job.parts) {
            EXPECT_EQ(parts.size(), job.parts);
        }
        std::string left;
        for (const CPartBlock* part : parts)
            if (part->Unassociated)
                left += part->RefDes + " ";
        EXPECT_EQ(left, "");
        if (job.throughHole) {
            int through = 0;
            std::string unbound;
            for (const CPartBlock* part : parts)
                for (const tagPARTPIN& pin : part->GetPins())
                    if (pin.mountType == 1) {
                        ++through;
                        if (!pin.uid[PIN_SLOT_DRILL] || !pin.uid[PIN_SLOT_TOP] || !pin.uid[PIN_SLOT_BOTTOM])
                            unbound += part->RefDes + " ";
                    }
            EXPECT_GT(through, 0);
            EXPECT_EQ(unbound, "");
        }
        EXPECT_TRUE(Logged("All parts successfully associated with layer pads(flashes)."));

        // The command finds nothing to do and says so, in its box and in the log.
        HeadlessUiPort().Clear();
        EXPECT_EQ(DispatchCommand(3175), 1);
        const auto messages = HeadlessUiPort().Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].request.caption, "Associate Parts");
        EXPECT_EQ(messages[0].request.text, "No unassociated parts exist.");
        EXPECT_TRUE(Logged("Associate Parts: No unassociated parts exist."));
    }
}

// The open orders the pins, which moves a footprint's origin onto pin 1, before it associates the
// parts: a part keeps the file's place and turn, and the fit puts its pins back onto its pads by
// offsets in their transforms. A GenCAD capacitor placed at its centre, turned by 90 degrees, keeps
// that centre; its pins lie 97,000 apart from the origin with offsets of -48,500. Every pin of every
// part has its pad and, at its location plus its offset, lands on it.
TEST_F(PartAssociationOpenTest, OrderedPinsOfImportedPartsLandOnTheirPadsByTheirOffsets)
{
    const std::string path = std::string(PRADELIX_SHARED_TESTDATA) + "/gencad/kicad-via-kibot-tests/gencad-kicad5_1_7.cad";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not in the shared test data";
    SetSavePrompt(false);
    ASSERT_EQ(OpenDocumentFile(path, *GetLayerTable()), DocumentOpen::Opened);
    std::string off;
    bool sawC1 = false;
    for (const CPartBlock* part : GetLayerTable()->GetPartBlocks()) {
        const CFootPrint* fp = PartFootprint(*part);
        ASSERT_NE(fp, nullptr) << part->RefDes;
        if (part->RefDes == "C1") {
            sawC1 = true;
            EXPECT_EQ(part->Location, TPt<int>(16477488, -8050505));
            EXPECT_EQ(part->GetAngle(), 90000);
            ASSERT_EQ(fp->GetPinCount(), 2);
            EXPECT_EQ(fp->pins[0].location, TPt<int>(0, 0));
            EXPECT_EQ(fp->pins[1].location, TPt<int>(97000, 0));
            EXPECT_EQ(fp->pins[0].GetLocation(true), TPt<int>(-48500, 0));
            EXPECT_EQ(fp->pins[1].GetLocation(true), TPt<int>(48500, 0));
        }
        for (int i = 0; i < fp->GetPinCount() && i < PartPinCount(*part); ++i) {
            const CDbItem* pad = PartPinItem(*part, i);
            // Pin 1 of the capacitor lies farther from its pad than the reach of the search once
            // the ordering has moved it: it is found where the job placed it.
            if (!pad) {
                off += part->RefDes + "." + std::to_string(i + 1) + " (no pad) ";
                continue;
            }
            const TPt<int> at = PlaceFootprintPoint(*part, fp->pins[static_cast<size_t>(i)].GetLocation(true));
            const TPt<int> want = pad->GetLocation();
            if (std::abs(at.x - want.x) > 2 || std::abs(at.y - want.y) > 2)
                off += part->RefDes + "." + std::to_string(i + 1) + " ";
        }
    }
    EXPECT_TRUE(sawC1);
    EXPECT_EQ(off, "");
}

// An IPC-2581 job whose packages have no land pattern gives each pin a round pad of its lead's
// smaller side; at the open the pins take the pads their parts sit on, and each part's centroid is
// where the job placed the component, also for the copies of a footprint made for turned parts.
TEST_F(PartAssociationOpenTest, Ipc2581PartsTakeTheirPadsAndKeepTheJobsPlaces)
{
    const std::string path =
        std::string(PRADELIX_SHARED_TESTDATA) + "/ipc2581/ipc2581-consortium-testcases/testcase3-revc-full.xml";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not in the shared test data";
    SetSavePrompt(false);
    ASSERT_EQ(OpenDocumentFile(path, *GetLayerTable()), DocumentOpen::Opened);
    // Component locations of the file (inches), 2,540,000 units an inch.
    const struct {
        const char* refDes;
        double x, y;
    } placed[] = {
        {"C3", 0.550, 0.900},  {"C4", 0.550, 0.600},  {"U3", 0.400, 3.350},
        {"U17", 1.050, 3.350}, {"U18", 1.050, 2.700}, {"U10", 1.850, 2.000},
        {"U11", 1.750, 1.350}, {"U14", 1.100, 1.350},
    };
    size_t seen = 0;
    std::string off, round;
    for (const CPartBlock* part : GetLayerTable()->GetPartBlocks()) {
        const CFootPrint* fp = PartFootprint(*part);
        ASSERT_NE(fp, nullptr) << part->RefDes;
        for (const auto& p : placed) {
            if (part->RefDes != p.refDes)
                continue;
            ++seen;
            const TPt<int> c = PartCentroid(*part);
            if (std::abs(c.x - std::lround(p.x * 2540000)) > fp->tolerance ||
                std::abs(c.y - std::lround(p.y * 2540000)) > fp->tolerance)
                off += part->RefDes + " ";
        }
        if (part->RefDes.rfind("C", 0) == 0 || part->RefDes.rfind("U", 0) == 0)
            for (const CPin& pin : fp->pins)
                if (pin.GetApertureShape(fp->GetApertures()) == ApShapeRound) {
                    round += part->RefDes + " ";
                    break;
                }
    }
    EXPECT_EQ(seen, std::size(placed));
    EXPECT_EQ(off, "") << "centroids away from the job's places";
    EXPECT_EQ(round, "") << "pins left with round pads on rectangles";
}

}  // namespace
