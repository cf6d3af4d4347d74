// Assembly > Fiducials > Identify (3154) through the dispatcher with picks as view events: the
// dialog over the flash picked, board and part fiducials marked, pins refused, the warning without
// parts, Escape ending the pick; the navigator's one-part pick marking without a dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "assembly/parts/FiducialMarking.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "model/Block.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/FiducialIdentifyCommand.h"
#include "support/ShownTexts.h"
#include "view/ViewWindow.h"

namespace fiducialidcmd {

// The dialog's answers scripted: what it was opened with kept, the type and names set, OK or Cancel.
class CScriptedFiducialView final : public IFiducialIdView {
public:
    // The dialog's opening state is copied before any answer is set, so the tests check what the
    // command proposed and not what the script typed.
    bool Show(CFiducialIdModel& dialog) override
    {
        ++shown;
        refDes = dialog.refDes;
        chosen = dialog.chosen;
        name = dialog.name;
        typeEnabled = dialog.typeEnabled;
        // Cancel leaves the dialog untouched, but the showing is already counted.
        if (!ok)
            return false;
        // 0 chooses a part fiducial and 1 a board fiducial.
        if (board >= 0)
            dialog.part = board == 0;
        if (!typedName.empty())
            dialog.name = typedName;
        return dialog.Ok();
    }
    bool ok = true;
    int board = -1;  // -1 keep the type the dialog opened with
    // Left empty, the name the dialog proposes is accepted as it stands.
    std::string typedName;
    int shown = 0;
    std::vector<std::string> refDes;
    int chosen = -1;
    std::string name;
    bool typeEnabled = true;
};

// Works on the program's own layer table, so SetUp makes a new document and gives the first three
// layers the roles top, bottom and inner. Flash and Part then place pads and parts, and Pick and
// Escape send the events a user's clicks and keys would cause.
class FiducialIdentifyCommandTest : public shelltest::ProgramTest {
protected:
    FiducialIdentifyCommandTest() : shelltest::ProgramTest("fidcmd") {}
    void SetUp() override
    {
        shelltest::ProgramTest::SetUp();
        // A failed assertion in the base SetUp only leaves that function, so it is checked here
        // before the layer table is used.
        if (HasFatalFailure())
            return;
        CLayerTable& design = *GetLayerTable();
        ASSERT_TRUE(NewDocument(design));
        GetDesignEnv().DesignLoaded = 1;
        // The last type chosen is kept in these settings and would carry over into the next test;
        // TearDown deletes them again for the same reason.
        AppSettings().DeleteSection("Fiducial Identification");
        BoardFiducialPrefix() = "BRD_";
        ASSERT_TRUE(design.GetApertureList()->SetShape(11, ApShapeRound, 40000, 40000, ApTypeSMT, 0));
        // Layers that already have a copper side lose it, so that exactly one top and one bottom
        // layer remain after the lines below.
        for (int i = 0; i < design.GetCount(); ++i)
            if (CLayer* l = design.GetLayer(i); l->Type == LT_TOP || l->Type == LT_BOTTOM)
                l->Type = LT_DRAWING;
        m_top = design.GetLayer(0);
        m_top->Type = LT_TOP;
        m_top->Visibility = 1;
        m_bottom = design.GetLayer(1);
        m_bottom->Type = LT_BOTTOM;
        m_bottom->Visibility = 1;
        m_inner = design.GetLayer(2);
        m_inner->Type = LT_INNER;
        m_inner->Visibility = 1;
        HeadlessUiPort().Clear();
        SetFiducialIdView(&m_view);
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        // The view is a member of the fixture, so the command must not keep a pointer to it; any
        // open command has been ended first.
        SetFiducialIdView(nullptr);
        AppSettings().DeleteSection("Fiducial Identification");
        BoardFiducialPrefix() = "BRD_";
        shelltest::ProgramTest::TearDown();
    }
    // The new item is read back from the layer's last slot, where the add has put it. The layer
    // owns it, and callers only look at it.
    CDbFlash* Flash(CLayer& layer, int x, int y)
    {
        layer.AddFlash(TPt<int>(x, y), 11, 0, 0, 0, false);
        CItemSlot* slot = layer.GetSlot(layer.GetSlotCount() - 1);
        return static_cast<CDbFlash*>(slot->item);
    }
    // A part whose one pin is the pad at the point on its side's copper.
    CPartBlock* Part(const char* refDes, int x, int y, bool top = true)
    {
        CLayerTable& design = *GetLayerTable();
        auto p = std::make_unique<CPartBlock>(&design);
        p->Id = TakeNextPartId();
        p->RefDes = refDes;
        p->Top = top;
        p->Location = TPt<int>(x, y);
        // From here the table holds the part, and the raw pointer is kept only to finish it and to
        // return it.
        CPartBlock* part = p.release();
        design.RegisterBlock(part);
        CDbInstance instance(part);
        design.AddInstanceItem(part, instance);
        // Carrying the part's Id is what makes this flash a pin, so the Id must be taken before
        // this point.
        Flash(top ? *m_top : *m_bottom, x, y)->SetPartId(part->Id);
        return part;
    }
    // The event itself carries no position: the command reads the point from the design's absolute
    // coordinates, which therefore have to be set first.
    static void Pick(int x, int y)
    {
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
    }
    static void Escape() { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 27, 0, 0, 0, 1}); }
    CScriptedFiducialView m_view;
    CLayer* m_top = nullptr;
    CLayer* m_bottom = nullptr;
    CLayer* m_inner = nullptr;
};

TEST_F(FiducialIdentifyCommandTest, WithoutPartsTheWarningsCancelStopsAndOkPicksBoardFiducials)
{
    CDbFlash* flash = Flash(*m_top, 0, 0);
    HeadlessUiPort().PushAnswer(IdCancel);
    // The command counts as handled even when the warning is cancelled; only IsCommandActive tells
    // whether the pick has begun.
    EXPECT_EQ(DispatchCommand(kCmdFiducialIdentify), 1);
    EXPECT_EQ(pxtest::TakeShownTexts(),
              (std::vector<std::string>{"No parts are defined, only board fiducials may be created."}));
    EXPECT_FALSE(IsCommandActive());

    HeadlessUiPort().PushAnswer(IdOk);
    EXPECT_EQ(DispatchCommand(kCmdFiducialIdentify), 1);
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), kCmdFiducialIdentify);
    EXPECT_EQ(GetPromptCommand(), "Fiducial Identification");
    EXPECT_EQ(GetPrompt(), "select fiducial...");
    // Removes the second showing of the same warning, which has been checked already.
    pxtest::TakeShownTexts();
    Pick(0, 0);
    EXPECT_EQ(m_view.shown, 1);
    EXPECT_FALSE(m_view.typeEnabled);  // Board only
    EXPECT_EQ(m_view.name, "BRD_1");
    // The part id field doubles as the fiducial mark: a reserved value there says board fiducial,
    // and the name is held separately.
    EXPECT_EQ(flash->GetPartId(), CDbFlash::kBoardFiducial);
    EXPECT_STREQ(flash->GetFiducialName(), "BRD_1");
    EXPECT_TRUE(IsDocumentModified());
    // The next proposal counts the one just made.
    Flash(*m_bottom, 500000, 0);
    // This flash is on the bottom layer, so the numbering runs on across both sides.
    Pick(500000, 0);
    EXPECT_EQ(m_view.name, "BRD_2");
    Escape();
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), -1);
    EXPECT_EQ(GetPrompt(), "");
}

TEST_F(FiducialIdentifyCommandTest, APartFiducialTakesTheNearestPartOfTheFlashsSide)
{
    Part("U10", 1000000, 0);
    Part("U2", 100000, 0);
    Part("U3", 900000, 0);
    Part("R1", 0, 0, false);
    // U3 at 900000 and U10 at 1000000 both lie 50000 away in x and 100000 in y, a tie; U2 is
    // 850000 away in x. R1 is on the bottom and does not come into it.
    CDbFlash* flash = Flash(*m_top, 950000, 100000);
    EXPECT_EQ(DispatchCommand(kCmdFiducialIdentify), 1);
    // These lists of parts by side exist while the command runs; after its end the count is 0.
    EXPECT_EQ(FiducialSideParts(true), 3u);
    EXPECT_EQ(FiducialSideParts(false), 1u);
    EXPECT_TRUE(pxtest::TakeShownTexts().empty());
    Pick(950000, 100000);
    ASSERT_EQ(m_view.shown, 1);
    // Sorted by the number in the name: plain text order would put U10 before U2, and the parts
    // were made in yet another order.
    EXPECT_EQ(m_view.refDes, (std::vector<std::string>{"U2", "U3", "U10"}));
    EXPECT_EQ(m_view.chosen, 1);  // U3 and U10 equally near: the first
    EXPECT_TRUE(m_view.typeEnabled);
    EXPECT_EQ(flash->GetPartId(), CDbFlash::kPartFiducial);
    EXPECT_STREQ(flash->GetFiducialName(), "U3");
    // The accepted type is remembered for the next dialog, 1 for part and 0 for board.
    EXPECT_EQ(AppSettings().GetInt("Fiducial Identification", "Part", -1), 1);
    EndActiveCommand();
    EXPECT_EQ(FiducialSideParts(true), 0u);
}

TEST_F(FiducialIdentifyCommandTest, PinsNoFlashOtherLayersAndCancelChangeNothing)
{
    Part("U1", 0, 0);
    CDbFlash* inner = Flash(*m_inner, 300000, 0);
    CDbFlash* free = Flash(*m_top, 600000, 0);
    EXPECT_EQ(DispatchCommand(kCmdFiducialIdentify), 1);
    Pick(0, 0);
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"Part pins may not be defined as fiducials!"}));
    // A flash on an inner layer and a point with nothing under it open no dialog, and the pick
    // goes on.
    Pick(300000, 0);
    Pick(2000000, 2000000);
    EXPECT_EQ(m_view.shown, 0);
    EXPECT_FALSE(inner->IsFiducial());
    // Cancelling the dialog marks nothing but leaves the command active, so the same flash can be
    // picked again below without a restart.
    m_view.ok = false;
    Pick(600000, 0);
    EXPECT_EQ(m_view.shown, 1);
    EXPECT_FALSE(free->IsFiducial());
    // A board name given in the dialog moves the prefix.
    m_view.ok = true;
    m_view.board = 1;
    m_view.typedName = "FID12";
    Pick(600000, 0);
    EXPECT_STREQ(free->GetFiducialName(), "FID12");
    // The digits at the end of "FID12" are taken as the number, and what stands before them
    // becomes the prefix for later proposals.
    EXPECT_EQ(BoardFiducialPrefix(), "FID");
    EXPECT_EQ(AppSettings().GetInt("Fiducial Identification", "Part", -1), 0);
    EXPECT_TRUE(IsCommandActive());
}

TEST_F(FiducialIdentifyCommandTest, OnePartsPickMarksEachFlashWithoutADialog)
{
    CPartBlock* part = Part("U3", 0, 0);
    ASSERT_NE(part, nullptr);
    CDbFlash* a = Flash(*m_top, 500000, 0);
    CDbFlash* b = Flash(*m_bottom, 700000, 0);
    // The command number is the menu command's, but the part is fixed beforehand, so each pick
    // marks its flash at once.
    EXPECT_EQ(IdentifyPartFiducials(*part), 0);
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), kCmdFiducialIdentify);
    EXPECT_EQ(GetPrompt(), "select fiducial for part \"U3\"...");
    EXPECT_EQ(PartFiducialsRefDes(), "U3");
    Pick(500000, 0);
    // The part is on the top side, yet its fiducial may lie on the bottom: this pick does not
    // match sides as the dialog's list does.
    Pick(700000, 0);
    Pick(0, 0);  // its own pin
    EXPECT_EQ(m_view.shown, 0);
    // The refused pin is not counted, so three picks give 2.
    EXPECT_EQ(PartFiducialsMarked(), 2);
    EXPECT_STREQ(a->GetFiducialName(), "U3");
    EXPECT_EQ(b->GetPartId(), CDbFlash::kPartFiducial);
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"Part pins may not be defined as fiducials!"}));
    // The menu's command afterwards is the dialog's pick again.
    HeadlessUiPort().PushAnswer(IdOk);
    EXPECT_EQ(DispatchCommand(kCmdFiducialIdentify), 1);
    // Starting the menu's command while the one-part pick is still active must forget that part,
    // or later picks would go to U3 without a dialog.
    EXPECT_EQ(PartFiducialsRefDes(), "");
    Escape();
    EXPECT_FALSE(IsCommandActive());
}

}  // namespace fiducialidcmd
