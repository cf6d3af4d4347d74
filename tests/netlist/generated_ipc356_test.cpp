// KiCad 6's IPC-D-356 of a demo board (tests/data/cadset/README.md) read by the import: every net
// with the file's points; the not-connected pads of its mounting holes on no net.
#include <gtest/gtest.h>

#include <string>

#include "ExternalNetFixture.h"
#include "core/StringTable.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/ipc356/IpcImport.h"

namespace {

const std::string kKiCadNetlist = std::string(PRADELIX_TEST_DATA) + "/cadset/kicad6-ecc83-pp.d356";

class GeneratedIpc356 : public ExternalNetTest {
protected:
    void SetUp() override
    {
        ExternalNetTest::SetUp();
        MakeDesign(2);
        ImportIPC356(*m_design, kKiCadNetlist, false);
        ASSERT_NE(GetExternalNets(), nullptr);
    }
    const CExternalNet* Net(const char* name) const { return GetExternalNets()->FindNet(StringId(name)); }
};

}  // namespace

TEST_F(GeneratedIpc356, KiCadNetsArriveWithEachRecordsPoint)
{
    // net, its 317 records (one per pad; the file has no vias)
    const struct {
        const char* net;
        std::size_t points;
    } cases[] = {{"GND", 7},           {"NET-(R1-PAD1)", 3}, {"NET-(P4-PAD2)", 3},
                 {"NET-(P1-PAD2)", 3}, {"NET-(C2-PAD2)", 3}, {"NET-(C2-PAD1)", 3},
                 {"NET-(C1-PAD1)", 3}, {"NET-(R2-PAD1)", 2}, {"NET-(P4-PAD1)", 2}};
    for (const auto& c : cases) {
        const CExternalNet* net = Net(c.net);
        ASSERT_NE(net, nullptr) << c.net;
        EXPECT_EQ(net->points.size(), c.points) << c.net;
    }
}

// KiCad writes each pad without a net as "317N/C" (here the four mounting holes P5-P8): those pads
// belong to no net, and no net "N/C" ties them together. Fails before the import is mended
// (issue 93, fault 8): enable it with the mend.
TEST_F(GeneratedIpc356, KiCadNotConnectedPadsFormNoNet)
{
    EXPECT_EQ(Net("N/C"), nullptr);
    for (const auto& net : GetExternalNets()->Nets()) {
        int holes = 0;
        for (const auto& pt : net->points)
            for (const char* ref : {"P5", "P6", "P7", "P8"})
                holes += pt->reference == StringId(ref);
        EXPECT_LE(holes, 1) << StringPtr(net->name);
    }
}
