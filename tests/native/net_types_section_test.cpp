// The power flags of the nets in the design file: read onto the net list, written from it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DesignTableFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "netshared/NetList.h"

namespace {

// Sets the power flag on one of two nets, writes the table as design text and reads that text into
// a second table. The flag is thus checked in the text, on the new net list and in a second
// writing.
class NetTypesSectionTest : public DesignTableFixture {
protected:
    NetTypesSectionTest() : DesignTableFixture("nettypes") {}
};

TEST_F(NetTypesSectionTest, PowerNetsGoRoundThroughTheNetList)
{
    CLayerTable& design = NewTable();
    design.GetApertureList()->SetAperture(10, new CApRound(100));
    CLayer* top = design.GetLayer(0);
    top->Type = LT_TOP;
    ASSERT_TRUE(top->AddFlash(TPt<int>(0, 0), 10, 0, StringId("GND"), 0, false));
    ASSERT_TRUE(top->AddFlash(TPt<int>(100, 0), 10, 0, StringId("SIG"), 0, false));
    // GND is flagged and SIG stays at 0, so both values of the flag make the trip.
    GetNets(design).FindByName("GND")->power = 1;
    const std::string first = DesignFileText(NewContext(design));
    // $End follows directly on the GND line, so SIG, which has no flag, must get no line in the
    // section.
    EXPECT_NE(first.find("$NetList\n\tN \"GND\" P\n$End\n"), std::string::npos) << first;

    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), first), 1);
    const CNetList* nets = FindNets(back);
    ASSERT_NE(nets, nullptr);
    EXPECT_EQ(nets->FindByName("GND")->power, 1);
    EXPECT_EQ(nets->FindByName("SIG")->power, 0);
    EXPECT_EQ(DesignFileText(NewContext(back)), first);
}

}  // namespace
