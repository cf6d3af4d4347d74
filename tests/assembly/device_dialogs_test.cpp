// The device dialogs without a window: Device Information's colours and its prefix form, the
// refusal box, "Select Device" with its list, OK and "New...", and "Device Replacement" with the
// devices it offers.
#include <gtest/gtest.h>

#include "AssemblyFixture.h"

#include <string>
#include <vector>

#include "appsvc/Color.h"
#include "assembly/devices/DeviceCreation.h"
#include "assembly/devices/DeviceDialogs.h"
#include "assembly/devices/DeviceInfoDlg.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "platform/UiPort.h"

namespace {

class DeviceDialogsTest : public assemblytest::DesignAperturesTest {
protected:
    DeviceDialogsTest() : DesignAperturesTest("device-dialogs") {}
    void SetUp() override
    {
        DesignAperturesTest::SetUp();
        HeadlessUiPort().Clear();
        m_fp = m_library.NewFootPrint();
        m_fp->name = "SOIC8";
        m_library.Resort(m_fp);
    }
    void TearDown() override
    {
        SetDeviceInfoWindow(nullptr);
        HeadlessUiPort().Clear();
        DesignAperturesTest::TearDown();
    }

    CFootPrintLibrary m_library;
    CFootPrint* m_fp = nullptr;
};

TEST_F(DeviceDialogsTest, DeviceInformationTwiceProposesConsecutivePaletteColoursWrappingAfter32)
{
    const int first = HighestDeviceNumber() + 1;
    const CDeviceInfoDlg one(&m_library);
    const CDeviceInfoDlg two(&m_library);
    EXPECT_EQ(one.colour, GetPaletteColor(first % 32, true));
    EXPECT_EQ(two.colour, GetPaletteColor((first + 1) % 32, true));
    // Thirty-two later the slots come round again.
    int last = 0;
    for (int i = 0; i < 31; ++i)
        last = CDeviceInfoDlg(&m_library).colour;
    EXPECT_EQ(last, GetPaletteColor((first + 32) % 32, true));
    EXPECT_EQ(last, one.colour);
}

TEST_F(DeviceDialogsTest, ThePrefixFormTakesRdForAnEmptyPrefixAndARefusalIsAWarning)
{
    EXPECT_EQ(DeviceInfoWithPrefix(&m_library, "").prefix, "RD");
    const CDeviceInfoDlg c = DeviceInfoWithPrefix(&m_library, "C");
    EXPECT_EQ(c.prefix, "C");
    EXPECT_EQ(c.name, "Device_1");
    EXPECT_TRUE(c.partNumber.empty());

    CDeviceInfoDlg empty(&m_library, "", "", "R");
    EXPECT_FALSE(empty.OnOK());
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Warning");
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Device name or number must be specified.");
    // Headless the loop ends: a refused dialog is not taken.
    EXPECT_FALSE(RunDeviceInfoDialog(empty));
}

TEST_F(DeviceDialogsTest, SelectDeviceListsTheFootprintsDevicesAndHandsBackTheSelectedOne)
{
    CDeviceSelectDlg none(m_fp, false);
    EXPECT_TRUE(none.Names().empty());
    EXPECT_EQ(none.selected, -1);
    none.OnOK();
    EXPECT_EQ(none.Chosen(), nullptr) << "no devices: no device";

    CDevice* a = m_fp->NewDevice("A_DEV");
    CDevice* b = m_fp->NewDevice("B_DEV");
    CDeviceSelectDlg dialog(m_fp, true);
    EXPECT_EQ(dialog.Names(), (std::vector<std::string>{"A_DEV", "B_DEV"}));
    EXPECT_EQ(dialog.selected, 0);
    dialog.Fill(b->number);
    EXPECT_EQ(dialog.selected, 1);
    dialog.OnOK();
    EXPECT_EQ(dialog.Chosen(), b);
    EXPECT_TRUE(dialog.shiftOnly);
    dialog.selected = 0;
    dialog.OnOK();
    EXPECT_EQ(dialog.Chosen(), a);
    // The choice is held by number: a device that goes is no longer handed back.
    m_fp->RemoveDevice(a);
    EXPECT_EQ(dialog.Chosen(), nullptr);
}

TEST_F(DeviceDialogsTest, SelectDevicesNewAsksUnlessItsKeptBoxIsTickedAndShiftIsUp)
{
    CDeviceSelectDlg dialog(m_fp, false);
    // Headless Device Information closes with OK; its box is kept for the next "New...".
    struct Window final : IDeviceInfoWindow {
        bool ShowDeviceInfo(CDeviceInfoDlg& d) override
        {
            ++shown;
            d.shiftOnly = true;
            return answer;
        }
        int shown = 0;
        bool answer = true;
    } window;
    SetDeviceInfoWindow(&window);
    window.answer = false;
    EXPECT_FALSE(dialog.New(false));
    EXPECT_TRUE(m_fp->devices.empty()) << "Cancel adds nothing";
    EXPECT_FALSE(SelectDeviceNewShiftOnly());
    window.answer = true;
    ASSERT_TRUE(dialog.New(false));
    EXPECT_EQ(window.shown, 2);
    EXPECT_TRUE(SelectDeviceNewShiftOnly());
    ASSERT_EQ(dialog.Names().size(), 1u);
    EXPECT_EQ(dialog.selected, 0);
    // Ticked and Shift up: a default device at once.
    ASSERT_TRUE(dialog.New(false));
    EXPECT_EQ(window.shown, 2);
    EXPECT_EQ(dialog.Names().size(), 2u);
    // Shift held: the dialog again.
    ASSERT_TRUE(dialog.New(true));
    EXPECT_EQ(window.shown, 3);
    EXPECT_EQ(dialog.Names().size(), 3u);
}

TEST_F(DeviceDialogsTest, DeviceReplacementOffersNoneAndTheOtherDevicesNotBeingDeleted)
{
    CDevice* old = m_fp->NewDevice("OLD");
    CDevice* gone = m_fp->NewDevice("GONE");
    CDevice* kept = m_fp->NewDevice("KEPT");
    gone->deleted = 1;
    CDeviceReplacementDlg dialog(old, false);
    EXPECT_EQ(dialog.CurrentName(), "OLD");
    EXPECT_EQ(dialog.Names(), (std::vector<std::string>{"None", "KEPT"}));
    EXPECT_EQ(dialog.selected, 0);
    dialog.OnOK();
    EXPECT_EQ(dialog.ChosenId(), -1);
    dialog.selected = 1;
    dialog.OnOK();
    EXPECT_EQ(dialog.ChosenId(), kept->number);
    // Without a window both choices count as cancelled.
    EXPECT_FALSE(RunDeviceReplacement(dialog));
    CDeviceSelectDlg select(m_fp, false);
    EXPECT_FALSE(RunSelectDevice(select));
}

}  // namespace
