// The part every modeless dialog's model shares with its window: the revision and its listener,
// and the closer of the Close button.
#include <gtest/gtest.h>

#include <memory>

#include "appsvc/ModelessDialog.h"

namespace {

class CProbeDialog : public CModelessDialogModel {
public:
    void Touch() { Changed(); }
};

TEST(ModelessDialogTest, EveryChangeMovesTheRevisionAndTellsTheListener)
{
    CProbeDialog dialog;
    dialog.Touch();  // no listener yet: the revision moves all the same
    EXPECT_EQ(dialog.Revision(), 1);
    int told = 0;
    dialog.SetListener([&] { told = dialog.Revision(); });
    dialog.Touch();
    dialog.Touch();
    EXPECT_EQ(dialog.Revision(), 3);
    EXPECT_EQ(told, 3);
}

TEST(ModelessDialogTest, CloseRunsTheCloserEvenWhenItFreesTheDialog)
{
    CProbeDialog unset;
    unset.Close();  // no closer: nothing happens

    auto dialog = std::make_unique<CProbeDialog>();
    int closed = 0;
    dialog->SetCloser([&] {
        dialog.reset();
        ++closed;
    });
    dialog->Close();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(dialog, nullptr);
}

}  // namespace
