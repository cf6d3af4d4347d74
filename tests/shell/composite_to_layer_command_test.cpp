// Convert > Composite to Layer... (2316) through the dispatcher with a scripted dialog: the
// dialog's choice is converted, remembered as the last-used settings, and Cancel does nothing;
// the recorded block, and the macro editor's settings-only run.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "fab/DePolarize.h"
#include "fab/DePolarizeDialog.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTypes.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "shell/CompositeToLayerCommand.h"
#include "shell/Dispatcher.h"
#include "shell/WindowDialogs.h"

namespace {

// Plays the user of the conversion dialog: it notes the source offered, sets the method and
// presses a button. OnOK runs only when ok is true, so a cancelled dialog never reaches its own
// acceptance, and a refusal by OnOK also counts as not accepted.
struct CompositeToLayerDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowCompositeToLayer(CDePolarizeDlg& dialog) override
    {
        ++shown;
        source = dialog.sourceLayer;
        dialog.method = method;
        return ok && dialog.OnOK();
    }
    int shown = 0;
    // Starts at -2 because -1 is a real answer, given when the dialog names a composite and not a
    // layer.
    int source = -2;
    int method = 3;
    bool ok = true;
};

class CompositeToLayerCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetWindowDialogs(&dialogs);
        // Layer 2 gets a dark square with a smaller clear round on the same centre, so it has
        // mixed polarity and there is something to convert.
        const int pad = m_apertures->FindOrAddShape(ApShapeSquare, 200000, 0, 0, 0, true);
        const int hole = m_apertures->FindOrAddShape(ApShapeRound, 50000, 0, 0, 0, true);
        CLayer& l = *m_table->GetLayer(2);
        l.AddFlash(TPt<int>(0, 0), pad, 0, 0, 0, false);
        l.AddFlash(TPt<int>(0, 0), hole, IF_CLEAR, 0, 0, false);
    }
    // The two macro switches are program-wide and some tests turn them on. TearDown also runs
    // after a failed check, so they can't leak into the next test.
    void TearDown() override
    {
        SetMacroParametersOnly(false);
        SetMacroRecording(false);
        SetWindowDialogs(nullptr);
        ShellTest::TearDown();
    }
    // Counts the items the browse yields on a layer; 0 means that nothing was converted onto it.
    int Count(int layer)
    {
        CLayer& l = *m_table->GetLayer(layer);
        int n = 0;
        CDbBrowse browse(&l, true);  // the grid brought up to date first
        while (browse.GetNext())
            ++n;
        return n;
    }
    CompositeToLayerDialogs dialogs;
};

}  // namespace

TEST_F(CompositeToLayerCommandTest, DialogChoiceIsConvertedAndRemembered)
{
    DispatchCommand(kCmdCompositeToLayer);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(dialogs.source, 2);
    EXPECT_GT(Count(0), 0);  // the first empty layer
    // Layers are zero-based in the record and one-based in what the user reads: source 2 and
    // destination 0 are logged as layers 3 and 1.
    EXPECT_EQ(GetCompositeToLayerParams().sourceLayer, 2);
    EXPECT_EQ(GetCompositeToLayerParams().destinationLayer, 0);
    EXPECT_EQ(GetCompositeToLayerParams().method, 3);
    EXPECT_EQ(RememberedCompositeMethod(), 3);
    EXPECT_TRUE(LogHas("Composite To Layer removed polarity (Minimal) from layer 3, result on layer 1."));
}

TEST_F(CompositeToLayerCommandTest, CancelConvertsNothing)
{
    dialogs.ok = false;
    DispatchCommand(kCmdCompositeToLayer);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(Count(0), 0);
    // The record still has no source layer; the source the dialog offered is not kept on Cancel.
    EXPECT_EQ(GetCompositeToLayerParams().sourceLayer, -1);
}

TEST_F(CompositeToLayerCommandTest, RecordingWritesTheBlockOfTheChoice)
{
    SetMacroRecording(true);
    DispatchCommand(kCmdCompositeToLayer);
    EXPECT_GT(Count(0), 0);
    // The block uses the user's numbers, so layers 2 and 0 are written as 3 and 1, while the
    // method is written as it is.
    EXPECT_EQ(MacroRecorderState().text,
              "COMPOSITE2LAYER\n\tCompositeLayer\t3\n\tToLayer\t1\n\tMethod\t3\n\tGO\nEND\n");
}

TEST_F(CompositeToLayerCommandTest, ACompositeChosenByItsSetIsRecordedByAMember)
{
    // Two layers form one composite through the shared Key 1. Layer 5 is dark and layer 6 is clear
    // by its layer Polarity, so the flash put on layer 6 below carries no IF_CLEAR.
    for (int n : {5, 6}) {
        CLayer& l = *m_table->GetLayer(n);
        l.Type = LT_COMPOSITE;
        l.Key = 1;
        l.Visibility = 1;
        l.Polarity = n == 5 ? 1 : 0;
    }
    const int pad = m_apertures->FindOrAddShape(ApShapeSquare, 200000, 0, 0, 0, true);
    const int hole = m_apertures->FindOrAddShape(ApShapeRound, 50000, 0, 0, 0, true);
    m_table->GetLayer(5)->AddFlash(TPt<int>(0, 0), pad, 0, 0, 0, false);
    m_table->GetLayer(6)->AddFlash(TPt<int>(0, 0), hole, 0, 0, 0, false);
    CLayerSet* set = m_table->GetLayerSets()->Create(LSK_COMPOSITE, "Composite_2");
    // Must equal the Key of the member layers. It counts from 0, so value 1 is the composite the
    // log calls 2.
    set->value = 1;
    set->members = {5, 6};
    // The mixed layer 2 is the source in the other tests. With it hidden, the dialog comes up with
    // the composite.
    m_table->GetLayer(2)->Visibility = 0;
    SetMacroRecording(true);
    DispatchCommand(kCmdCompositeToLayer);
    EXPECT_EQ(dialogs.source, -1);  // the dialog named the composite, not a layer
    EXPECT_GT(Count(0), 0);
    EXPECT_TRUE(LogHas("Composite To Layer (Minimal) from composite 2, result on layer 1."));
    // The block's CompositeLayer line needs a layer number, which -1 can't give, so the record
    // names the member 5, written as 6.
    EXPECT_EQ(GetCompositeToLayerParams().sourceLayer, 5);
    EXPECT_EQ(MacroRecorderState().text,
              "COMPOSITE2LAYER\n\tCompositeLayer\t6\n\tToLayer\t1\n\tMethod\t3\n\tGO\nEND\n");
}

TEST_F(CompositeToLayerCommandTest, SettingsOnlyKeepsTheChoiceAndConvertsNothing)
{
    SetMacroParametersOnly(true);
    DispatchCommand(kCmdCompositeToLayer);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(Count(0), 0);
    // Both flashes are still on the source layer, so the run touched neither end of the
    // conversion.
    EXPECT_EQ(Count(2), 2);
    EXPECT_EQ(MacroRecorderState().text, "");
    EXPECT_EQ(GetCompositeToLayerParams().sourceLayer, 2);
    EXPECT_EQ(GetCompositeToLayerParams().method, 3);
    // The macro editor then writes the dropped keyword's whole block from the record.
    RecordDroppedCommand(kKeywordComposite2Layer);
    EXPECT_EQ(MacroRecorderState().text,
              "COMPOSITE2LAYER\n\tCompositeLayer\t3\n\tToLayer\t1\n\tMethod\t3\n\tGO\nEND\n");
    // Cancel leaves the record as it was.
    dialogs.ok = false;
    // A method other than the remembered 3, so that a choice wrongly kept after Cancel would show.
    dialogs.method = 2;
    DispatchCommand(kCmdCompositeToLayer);
    EXPECT_EQ(GetCompositeToLayerParams().method, 3);
}
