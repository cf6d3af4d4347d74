// Opening real CAD jobs ends with their parts associated with their pads, and Assembly > Associate
// Parts then has nothing left to do.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "appsvc/LogList.h"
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

}  // namespace
