// Parts read beside the design's footprint library: footprint numbers resolved through devices,
// shared device numbers made unique, pin lines bounded, and a save that reads back the same.
#include <gtest/gtest.h>

#include <string>

#include "DesignTableFixture.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"

namespace {

// A small design with a footprint library of two footprints whose devices share number 5, a part
// naming no footprint, one with an extra pin line, and one of the older pin form.
std::string PartsSeed()
{
    // The text opens straight after the raw string delimiter, so $Header is the first thing the
    // reader meets. The test leans on several details here: both devices carry Id 5, the first
    // part's FootPrintId is 4294967295 (all 32 bits set), and that part announces two pin pads but
    // lists three. Changing one of them changes an expectation below.
    return R"seed($Header
$Program	Pradelix
	Version	16.9
	Created	Fri Jan  2 03:04:05 2026
$End
$Layer	1
	LyrName	Top
	Type		Top
$End
$Plot
	Pen	1
$End
$EndHeader
$NCToolTables
$End
$CustomApertureData
$End
$ApertureData
10
#
D10 	Round	3e8	3e8	Standard	0	N	Transparent	
$End
$StringTable
9
"$$UID"
"$$UD"
"$$EXNET_PADSIZE"
"$$EXNET_LAYER"
"$$HCHID"
"$$HCUID"
"$$HCTOOLNUMBER"
"$$EXNET_UNIQID"
"GND"
$End
$FootPrintLibrary
	$FootPrint
		Id	3
		Name	"R2"
		Centroid	0 0
		$Pin	"1"
			Location	ffffe890 0
			DrillSize	0
			Aperture	Rectangle	fa0 fa0	SMT	0	fa0 fa0
			MountType	SURFACE
		$End
		$Pin	"2"
			Location	1770 0
			DrillSize	0
			Aperture	Rectangle	fa0 fa0	SMT	0	fa0 fa0
			MountType	SURFACE
		$End
		$Device
			Id	5
			Name	"R2_Device"
		$End
	$End
	$FootPrint
		Id	8
		Name	"R2B"
		Centroid	0 0
		$Device
			Id	5
			Name	"Shared"
		$End
	$End
$End
$Blocks
$PartBlock
	Id	1
	DeviceId	5
	FootPrintId	4294967295
	Top	N
	RefDes	"R\"1"
	Location	3e8 7d0
	IPC2581Part	PN-1
	P S "Value" "10\"k"
	Future	kept
	NumPinPads	2
	PinPad 1, 0, 0, 0, 0, 0, 0, 3
	PinPad 2, 0, 0, 0, 0, 0, 0, 3
	PinPad 3, 0, 0, 0, 0, 0, 0, 3
$End
$PartBlock
	Id	1
	DeviceId	5
	FootPrintId	8
	RefDes	R2
	MountType	smt
	PinIds	1
1 2 3
$End
$End
$LayerData
L1
I0
N0
F0
A10
N9
D1
3e8 7d0
P S "Note" "x \"y\""
D2
0 0 3e8 ffffff9c
D4
4 1 0
0 0 N
64 0 N
64 64  Y Y
0 0 N
3 1 1
1 1 N
2 1 N
2 2 N
$End
$Dimensions
kept
$End
$CrossProbe
	$LayerMap 1
		"TOP"
	$End
$End
)seed";
}

// Matches a fragment anywhere in an entry's text, so a caller need not know what surrounds the
// message.
bool PartsLogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

// The geometry provider is a member, so it lives as long as one test and is registered by address
// for just that time.
class DesignPartsTest : public DesignTableFixture {
protected:
    DesignPartsTest() : DesignTableFixture("design-parts") {}
    void SetUp() override
    {
        DesignTableFixture::SetUp();
        SetPartGeometry(&m_geometry);
    }
    void TearDown() override
    {
        // Unregistered before the fixture object goes: m_geometry dies with it, and a pointer left
        // behind would dangle in the next test.
        SetPartGeometry(nullptr);
        DesignTableFixture::TearDown();
    }
    CPartGeometryProvider m_geometry;
};

}  // namespace

TEST_F(DesignPartsTest, PartsAreReadBesideTheLibraryAndSavedTheSame)
{
    const std::string text = PartsSeed();
    ASSERT_FALSE(text.empty());
    CLayerTable& t = NewTable();
    // Emptied before the read, so that a message found afterwards was logged by this read and not
    // by the setup.
    ResetLogList();
    ASSERT_EQ(ReadDesignText(NewContext(t), text), 1);
    const auto parts = t.GetPartBlocks();
    ASSERT_EQ(parts.size(), 2u);
    const CPartBlock& first = *parts[0];
    const CPartBlock& second = *parts[1];
    EXPECT_EQ(first.FootPrintId, 3u) << "FootPrintId 4294967295 takes the device's footprint";
    EXPECT_EQ(first.RefDes, "R\"1");
    // NumPinPads 2 sets the number of records, so the last of the three PinPad lines has none to
    // go to; 3 - 2 gives the 1 in the message below.
    ASSERT_EQ(first.GetPinRecordCount(), 2);
    EXPECT_TRUE(PartsLogHas("Part R\"1: 1 pin line(s) without a pin record ignored."));
    ASSERT_NE(first.FindProperty("Value"), nullptr);
    EXPECT_EQ(*first.FindProperty("Value"), "10\"k");
    EXPECT_EQ(PartNumber(first), "PN-1") << "the IPC name fills the device's empty Number";
    // Both footprints' devices were numbered 5: the second part still reaches its own.
    EXPECT_EQ(PartFootprintName(second), "R2B");
    EXPECT_EQ(PartDeviceName(second), "Shared");
    // The first part still resolves to R2_Device, so it is the second footprint's device that
    // moved to another number, and the part naming FootPrintId 8 followed it.
    EXPECT_NE(second.DeviceId, 5u);
    EXPECT_EQ(PartDeviceName(first), "R2_Device");
    EXPECT_EQ(second.MountType, PART_MOUNT_SMT);

    const std::string written = DesignFileText(NewContext(t));
    CLayerTable& again = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(again), written), 1);
    // Comparing written text covers the sections that have no expectation of their own here.
    EXPECT_EQ(DesignFileText(NewContext(again)), written);
    ASSERT_EQ(again.GetPartBlocks().size(), 2u);
    // The new number was saved with the part, so a second read finds nothing shared and leaves it
    // as it is.
    EXPECT_EQ(again.GetPartBlocks()[1]->DeviceId, second.DeviceId);
    // The part's Future line goes back out with its tabs and value unchanged.
    EXPECT_NE(written.find("\tFuture\tkept\n"), std::string::npos);
}
