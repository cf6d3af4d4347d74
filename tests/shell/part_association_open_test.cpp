// Opening real CAD jobs ends with their parts associated with their pads, and Assembly > Associate
// Parts then has nothing left to do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramFixture.h"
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

}  // namespace
