// The device windows offscreen: "Device Information" shows the model's fields and colour, OK hands
// the typed fields back and a refusal keeps it open; "Select Device" lists the footprint's devices
// and hands back the chosen one; "Device Replacement" offers "None" first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "AssemblyUiApp.h"
#include "assembly/devices/DeviceDialogs.h"
#include "assembly/devices/DeviceInfoDlg.h"
#include "assembly/devices/ui/DeviceInfoWindow.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Runs three device windows against their models on the offscreen platform. The application base
// comes first in the base list, so a QApplication exists before a test makes its first widget.
// Each test fills the shared footprint m_fp with devices, builds the model, then the window over
// it, and acts through the window's widgets. The model receives the answers at OK, so the results
// are read from it afterwards, and refusals are read from the headless port.
class DeviceInfoWindowTest : public assemblyuitest::AssemblyUiApp, public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
        m_fp = m_library.NewFootPrint();
        // The name is written straight into the footprint, which the library cannot notice, so
        // Resort has to follow to put it in its place.
        m_fp->name = "SOIC8";
        m_library.Resort(m_fp);
    }
    void TearDown() override
    {
        HeadlessUiPort().Clear();
        ResetSession();
    }
    pxtest::TempFolder m_folder{"device-info-window"};
    CFootPrintLibrary m_library;
    CFootPrint* m_fp = nullptr;
};

TEST_F(DeviceInfoWindowTest, OkHandsTheTypedFieldsBackAndARefusalKeepsTheWindowOpen)
{
    // The model is given the library and not this footprint, so the used name is found by
    // searching the library's devices.
    m_fp->NewDevice("TAKEN");
    CDeviceInfoDlg model(&m_library, "N1", "", "U");
    CDeviceInfoWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Device Information"));
    EXPECT_EQ(window.Name().text(), QStringLiteral("N1"));
    EXPECT_EQ(window.Prefix().text(), QStringLiteral("U"));
    EXPECT_EQ(window.Colour().ColourIndex(), model.colour);
    // The window must be shown first, or the visibility check after the refused OK would fail for
    // the wrong reason.
    window.show();
    window.Name().setText(QStringLiteral("TAKEN"));
    // click() runs the OK handler before it returns, so the window and the message can be tested
    // on the next lines without an event loop.
    window.Ok().click();
    EXPECT_TRUE(window.isVisible()) << "the name is refused";
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Device name already exists, the name must be unique.");
    // The same window takes a second try after the refusal; the other fields are typed now and go
    // over together with the new name.
    window.Name().setText(QStringLiteral("FRESH"));
    window.PartNumber().setText(QStringLiteral("1234"));
    window.Value().setText(QStringLiteral("10k"));
    window.ShiftOnly().setChecked(true);
    window.Ok().click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(model.name, "FRESH");
    EXPECT_EQ(model.partNumber, "1234");
    EXPECT_EQ(model.value, "10k");
    EXPECT_TRUE(model.shiftOnly);
}

TEST_F(DeviceInfoWindowTest, SelectDeviceListsTheDevicesAndHandsBackTheChosenOne)
{
    m_fp->NewDevice("A_DEV");
    CDevice* b = m_fp->NewDevice("B_DEV");
    CDeviceSelectDlg model(m_fp, false);
    CSelectDeviceWindow window(model, nullptr);
    ASSERT_EQ(window.Devices().count(), 2);
    EXPECT_EQ(window.Devices().itemText(1), QStringLiteral("B_DEV"));
    EXPECT_EQ(window.Devices().currentIndex(), 0);
    window.Devices().setCurrentIndex(1);
    window.OnOK();
    // The model hands back the footprint's own CDevice pointer, not a copy.
    EXPECT_EQ(model.Chosen(), b);
}

TEST_F(DeviceInfoWindowTest, DeviceReplacementShowsTheCurrentDeviceAndOffersNoneFirst)
{
    CDevice* old = m_fp->NewDevice("OLD");
    CDevice* other = m_fp->NewDevice("OTHER");
    CDeviceReplacementDlg model(old, true);
    CDeviceReplacementWindow window(model, nullptr);
    EXPECT_EQ(window.Current().text(), QStringLiteral("OLD"));
    EXPECT_TRUE(window.Current().isReadOnly());
    // The footprint has two devices, but the one being replaced is left out: the rows are "None"
    // and "OTHER".
    ASSERT_EQ(window.Devices().count(), 2);
    EXPECT_EQ(window.Devices().itemText(0), QStringLiteral("None"));
    EXPECT_TRUE(window.ShiftOnly().isChecked());
    window.OnOK();
    // "None" is reported as -1, so callers must test for it before using the result as a device
    // number.
    EXPECT_EQ(model.ChosenId(), -1);
    // The choice is read anew at OK, so a second OnOK replaces the first answer. Row 1 yields the
    // number of the device, not the row.
    window.Devices().setCurrentIndex(1);
    window.OnOK();
    EXPECT_EQ(model.ChosenId(), other->number);
}

}  // namespace
