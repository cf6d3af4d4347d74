// "Part Information" offscreen: the question and lists from the model, a designator in use
// refused as the edit is left, the rotation list turning the candidate, Yes closing with the
// answer, No clearing the pads' marks, and the three buttons spread without Skip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "AssemblyUiApp.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/PartDesignFixture.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PartInfoDialog.h"
#include "assembly/identify/ui/PartInfoWindow.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"

namespace {

// Builds the window on a real dialog model, pushes edits through the window's widgets, and reads
// the outcome back from the widgets, the model and the messages held by the headless port. The
// fixture lays down one two-pad part candidate and one registered part that occupies a designator;
// both tests start from these. In each test the model is declared before the window, so it
// outlives the window that was built on it.
constexpr int kChipPadD = 11;

class PartInfoWindowTest : public assemblyuitest::AssemblyUiApp, public assemblytest::PartDesignTest {
protected:
    PartInfoWindowTest() : PartDesignTest("part-info-window") {}
    void SetUp() override
    {
        PartDesignTest::SetUp();
        ASSERT_TRUE(m_apertures.SetShape(kChipPadD, ApShapeRectangle, 60000, 70000, 0, 0));
        TypeLayers({LT_TOP});
        // The two pins mirror each other about the origin, so a half turn puts one on the other;
        // the rotation list the test expects holds two entries, the second 180.
        m_fp = AddFootprint("CHIP", {{-100000, 0}, {100000, 0}}, {kChipPadD});
        // Pads are flashed exactly at the pin locations, so the candidate matches the footprint
        // without any offset.
        for (const CPin& pin : m_fp->pins)
            m_pads.push_back(Flash(0, pin.location, kChipPadD));
        m_device = m_fp->NewDevice("RES", "", "R");
        // A second part owns "R5"; without it the designator would be free and the refusal could
        // not be provoked.
        auto* other = new CPartBlock(m_table.get());
        other->Id = TakeNextPartId();
        other->RefDes = "R5";
        m_table->RegisterBlock(other);
        // Empties the recorded messages last, so the count of 1 checked later covers the test's
        // own actions.
        HeadlessUiPort().Clear();
    }

    CFootPrint* m_fp = nullptr;
    CDevice* m_device = nullptr;
    std::vector<CDbFlash*> m_pads;
};

TEST_F(PartInfoWindowTest, TheWindowShowsTheModelAndARefusedDesignatorComesBack)
{
    CPartInfoDlg model(*m_table, *m_fp, m_device, m_pads, 0, "R1", true, true, 2540);
    CPartInfoWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Part Information"));
    EXPECT_EQ(window.Question().text(), QStringLiteral("Add selected pins as instance of \"RES\"?"));
    ASSERT_EQ(window.Devices().count(), 2);
    EXPECT_EQ(window.Devices().itemText(0), QStringLiteral("<New>"));
    // Index 0 is the "<New>" entry; the device handed to the model comes after it and is
    // preselected.
    EXPECT_EQ(window.Devices().currentIndex(), 1);
    ASSERT_EQ(window.Rotations().count(), 2);
    EXPECT_EQ(window.Rotations().itemText(1), QStringLiteral("180"));
    EXPECT_EQ(window.RefDes().text(), QStringLiteral("R1"));
    window.RefDes().setText(QStringLiteral("R5"));
    // setText() does not emit editingFinished, so leaving the field is simulated by calling the
    // handler directly.
    window.RefDesLeft();
    EXPECT_EQ(window.RefDes().text(), QStringLiteral("R1"));
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "The reference designator \"R5\" is already used!");
    window.Devices().setCurrentIndex(0);
    EXPECT_EQ(window.Question().text(), QStringLiteral("Add selected pins as instance of a new device?"));
    window.Devices().setCurrentIndex(1);
    window.Rotations().setCurrentIndex(1);
    // The model keeps angles in thousandths of a degree: the entry "180" becomes 180000.
    EXPECT_EQ(model.ExtraRotation(), 180000);
    // RefDesLeft is not called this time: text entered just before Yes still has to arrive in
    // FinalRefDes.
    window.RefDes().setText(QStringLiteral("R9"));
    window.Yes().click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(model.Answer(), PartInfoAnswer::Yes);
    EXPECT_EQ(model.FinalRefDes(), "R9");
}

TEST_F(PartInfoWindowTest, NoClearsThePadMarksAndWithoutSkipThreeButtonsSpread)
{
    CPartInfoDlg model(*m_table, *m_fp, m_device, m_pads, 0, "R1", false, false, 2540);
    CPartInfoWindow window(model, nullptr);
    window.resize(400, 300);
    // A widget of a window not yet shown is never visible, so the Skip check means something only
    // after show(); processing the events also lets the layout place the buttons.
    window.show();
    QApplication::processEvents();
    EXPECT_FALSE(window.Skip().isVisible());
    EXPECT_FALSE(window.Devices().isEnabled());
    // x() is relative to the parent widget, so the expected places are computed from the parent's
    // width, not the window's.
    const int w = window.Yes().parentWidget()->width();
    // Each place is a pair: [0] is the left edge, [1] the width.
    const auto places = CPartInfoDlg::ThreeButtonPlaces(w);
    EXPECT_EQ(window.Yes().x(), places[0][0]);
    EXPECT_EQ(window.No().x(), places[1][0]);
    EXPECT_EQ(window.Cancel().x(), places[2][0]);
    EXPECT_EQ(window.Cancel().width(), places[2][1]);
    window.No().click();
    EXPECT_EQ(model.Answer(), PartInfoAnswer::No);
    for (CDbFlash* pad : m_pads)
        EXPECT_EQ(pad->GetPartId(), -1);
}

}  // namespace
