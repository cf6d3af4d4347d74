/*
 * Keeps at most one Coupon Setup model, held in a session slot that outlives the command that made
 * it. Opening fills a setup with the board, the layer-count question and the stackup reader, opens
 * the model, stores it, then hands it to the window side. Closing runs the same path backwards:
 * optional cancel, read the outcome, take the window down, empty the slot. A kept result ends in
 * the design's modified flags.
 */
#include "shell/CouponCommands.h"

#include <memory>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "core/Session.h"
#include "io/native/StackupFile.h"
#include "layers/LayerTable.h"
#include "layers/StackupSections.h"
#include "panel/coupons/CouponWindow.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kCmdSetupCreateCoupons = 2549;

std::shared_ptr<CCouponWindow>& WindowSlot()
{
    static CSessionValue<std::shared_ptr<CCouponWindow>> v(SessionTier::Shell, "coupons.setupWindow");
    return *v;
}

bool ReadStackupCopy(std::string_view text, CStackupLoadModel& model) { return ReadStackupText(text, model); }

// The question goes to the window side; without one it counts as Cancel.
class CAskSignalLayers final : public ISignalLayerCountQuestion {
public:
    bool Ask(CSignalLayerCountDlg& dlg) override
    {
        IWindowDialogs* windows = WindowDialogs();
        return windows && windows->AskSignalLayerCount(dlg);
    }
};

}  // namespace

CCouponWindow* CouponSetupWindow() { return WindowSlot().get(); }

void ShowSetupCouponsDialog()
{
    SetPrompt("Setup Coupons", nullptr);
    IWindowDialogs* windows = WindowDialogs();
    // An existing model ends the call here even when there is no window side to raise it, so a
    // second model never replaces one still in use.
    if (CCouponWindow* open = CouponSetupWindow()) {
        if (windows)
            windows->RaiseCouponSetup(*open);
        return;
    }
    CLayerTable* board = GetLayerTable();
    if (!board)
        return;
    CAskSignalLayers question;
    SCouponWindowSetup setup;
    setup.board = board;
    setup.question = &question;
    setup.readStackup = ReadStackupCopy;
    auto window = std::make_shared<CCouponWindow>(setup);
    window->Open();
    // The slot is filled before the window side is called, so CouponSetupWindow() already answers
    // while the view is being set up.
    WindowSlot() = window;
    if (windows)
        windows->OpenCouponSetup(*window);
}

void CloseSetupCouponsDialog(bool cancelFirst)
{
    // This copy shares ownership, so the model outlives the slot's reference until this function
    // returns.
    std::shared_ptr<CCouponWindow> window = WindowSlot();
    if (!window)
        return;
    if (cancelFirst && !window->Closed())
        window->Cancel();
    // Read after the possible Cancel, so that its outcome counts, and remembered because the
    // modified flags are set last.
    const bool kept = window->Kept();
    if (IWindowDialogs* windows = WindowDialogs())
        windows->CloseCouponSetup();
    WindowSlot().reset();
    if (kept) {
        GetDesignEnv().Modified = 1;
        SetDocumentModified(true);
    }
}

void RegisterCouponCommands()
{
    RegisterCommandOperation(kCmdSetupCreateCoupons, [](int) {
        if (IsDesignOpen())
            ShowSetupCouponsDialog();
    });
}
