// "Fiducial Identification" on the offscreen platform: the type and label shown from the model,
// Board only without parts, a missing name refused with the window kept, OK marking the flash,
// and the window reopening where it was closed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <string>
#include <vector>

#include "QtWidgetsApp.h"
#include "app/FiducialIdWindow.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/parts/FiducialMarking.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "platform/Settings.h"
#include "support/CleanSession.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

namespace {

// Builds the real dialog over an in-memory layer table and then checks what reached the flash, the
// settings section and the board prefix. A test adds parts and flashes through the helpers, makes
// a model for one flash and opens a window over that model. The table must outlive the flash
// pointers and the model, which refer into it; it is freed in TearDown, after the test body's
// locals are gone. The settings section and the board prefix are not members of the fixture, so
// they are put back both before and after a test.
class FiducialIdWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        // Whatever types InitAllLayers gave, the loop leaves layer 0 as the one top side and layer
        // 1 as the one bottom side, so a fiducial's side depends on the layer number a test
        // passes.
        for (int i = 0; i < m_table->GetCount(); ++i)
            m_table->GetLayer(i)->Type = LT_DRAWING;
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_BOTTOM;
        // Flash places aperture 10, so its shape has to be defined before a test adds a flash.
        ASSERT_TRUE(m_apertures.SetShape(10, ApShapeRound, 1000, 1000, ApTypeSMT, 0));
        // With the section cleared, the -1 default in the later GetInt checks can only come back
        // if OK stored nothing.
        AppSettings().DeleteSection("Fiducial Identification");
        BoardFiducialPrefix() = "BRD_";
    }
    void TearDown() override
    {
        AppSettings().DeleteSection("Fiducial Identification");
        BoardFiducialPrefix() = "BRD_";
        // The table was built on the address of m_apertures, so it is freed while that list and
        // the session still exist.
        m_table.reset();
        ResetSession();
    }
    // Reads the new item back from the layer's last slot, which relies on AddFlash appending. The
    // cast is unchecked and holds because a flash was just added. The layer keeps the item; the
    // caller gets a borrowed pointer.
    CDbFlash* Flash(int layer, const TPt<int>& at)
    {
        CLayer* l = m_table->GetLayer(layer);
        l->AddFlash(at, 10, 0, 0, 0, false);
        return static_cast<CDbFlash*>(l->GetSlot(l->GetSlotCount() - 1)->item);
    }
    // Fills in a top-side part before the table sees it, then hands the table the raw pointer and
    // places one instance of that same block. After release the unique_ptr no longer frees it.
    void Part(const char* refDes, const TPt<int>& at)
    {
        auto p = std::make_unique<CPartBlock>(m_table.get());
        p->Id = TakeNextPartId();
        p->RefDes = refDes;
        p->Top = true;
        p->Location = at;
        CPartBlock* kept = p.release();
        m_table->RegisterBlock(kept);
        CDbInstance instance(kept);
        m_table->AddInstanceItem(kept, instance);
    }
    pxtest::TempFolder m_folder{"fiducial-id-window"};
    // Declared ahead of m_table, so it is destroyed after the table that points at it.
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
};

TEST_F(FiducialIdWindowTest, APartFiducialShowsTheSidesPartsAndOkMarksTheFlash)
{
    Part("U2", {5000, 0});
    Part("U10", {1000, 0});
    CDbFlash* flash = Flash(0, {4000, 0});
    CFiducialIdModel model(*m_table, *m_table->GetLayer(0), *flash);
    CFiducialIdWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Fiducial Identification"));
    EXPECT_TRUE(window.Part().isChecked());
    EXPECT_TRUE(window.Part().isEnabled());
    EXPECT_EQ(window.Label().text(), QStringLiteral("Reference Designator:"));
    ASSERT_EQ(window.RefDes().count(), 2);
    // U2 is first by creation, by number and by distance from the flash (1000 against 3000). What
    // this rules out is plain text order, which would put U10 ahead of U2.
    EXPECT_EQ(window.RefDes().itemText(0), QStringLiteral("U2"));
    EXPECT_EQ(window.RefDes().currentText(), QStringLiteral("U2"));
    EXPECT_FALSE(window.RefDes().isHidden());
    EXPECT_TRUE(window.Name().isHidden());
    // Choosing the second row makes the stored name differ from the preset one, so a window that
    // ignored the user's choice would fail below.
    window.RefDes().setCurrentIndex(1);
    window.Ok().click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_STREQ(flash->GetFiducialName(), "U10");
    EXPECT_EQ(flash->GetPartId(), CDbFlash::kPartFiducial);
    EXPECT_EQ(AppSettings().GetInt("Fiducial Identification", "Part", -1), 1);
}

TEST_F(FiducialIdWindowTest, BoardOnlyWithoutPartsAndAnEmptyNameKeepsTheWindow)
{
    // The existing BRD_7 lies on the top and the new flash on the bottom. The offered BRD_8
    // therefore shows that the next number takes the other side's names into account.
    Flash(0, {0, 0})->SetBoardFiducial("BRD_7");
    CDbFlash* flash = Flash(1, {4000, 0});
    CFiducialIdModel model(*m_table, *m_table->GetLayer(1), *flash);
    auto window = std::make_unique<CFiducialIdWindow>(model, nullptr);
    EXPECT_TRUE(window->Board().isChecked());
    EXPECT_FALSE(window->Board().isEnabled());
    EXPECT_FALSE(window->Part().isEnabled());
    EXPECT_EQ(window->Label().text(), QStringLiteral("Fiducial Name:"));
    EXPECT_EQ(window->Name().text(), QStringLiteral("BRD_8"));
    // Texts shown so far are dropped, so the comparison after the click sees just the refusal.
    pxtest::TakeShownTexts();
    window->Name().clear();
    window->Ok().click();
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"Board fiducial name must be specified!"}));
    EXPECT_NE(window->result(), QDialog::Accepted);
    EXPECT_FALSE(flash->IsFiducial());
    window->Name().setText(QStringLiteral("FID3"));
    window->move(123, 45);
    window->Ok().click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_STREQ(flash->GetFiducialName(), "FID3");
    // FID3 without its trailing digit gives the new prefix, replacing the BRD_ set at the start.
    EXPECT_EQ(BoardFiducialPrefix(), "FID");
    EXPECT_EQ(AppSettings().GetInt("Fiducial Identification", "Part", -1), 0);
    // The expected place is what the closed window reports and not 123, 45, so the check does not
    // depend on how the platform treated the move. It must be read before reset destroys the
    // window.
    const QPoint closed = window->pos();
    window.reset();
    // The next one opens where this one was closed.
    CFiducialIdWindow again(model, nullptr);
    EXPECT_EQ(again.pos(), closed);
}

}  // namespace
