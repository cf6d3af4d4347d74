/*
 * Runs the drawn text sheet and the two view modes started from it: dragging windows to convert,
 * and identifying characters by hand. The sheet's callbacks lead back here to start a mode, which
 * installs a view procedure, point entry, a command key and an end handler that takes them all
 * down again. Both modes share one pick state and the same helpers for the first corner, the
 * rubber box and the second corner. The sheet itself sits in a single slot, and an empty slot
 * means that none is open.
 */
#include "shell/DrawnTextCommand.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "fab/drawn/CharLearning.h"
#include "fab/drawn/DrawnTextDialogs.h"
#include "fab/drawn/StrDef.h"
#include "layers/LayerTable.h"
#include "shell/CommandState.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "appsvc/Env.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "platform/Clock.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandKeys.h"
#include "shell/Dispatcher.h"
#include "shell/ViewCommands.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kCmdToolsConvertDrawnText = 2307;

std::unique_ptr<CDrawToTextDlg>& SheetSlot()
{
    static std::unique_ptr<CDrawToTextDlg> sheet;
    return sheet;
}

// A new design takes the sheet and its character set with the old one.
class CDrawnTextDesignListener final : public INewDesignListener {
public:
    void DesignDataReset() override { CloseDrawnTextDialog(); }
};

constexpr int kDtVkEscape = 0x1B;
constexpr int kDtVkEnd = 0x23;

// A dragged window: the first corner, its time and the rubber box.
struct tagDRAWNTEXTPICK {
    bool pending = false;
    TPt<int> first{0, 0};
    std::uint64_t firstMs = 0;
    tagRUBBERBAND band;
    bool bandPushed = false;
    // Set only for manual identification; while it is null, ManualIdentifyProc passes all input on
    // to the program.
    std::shared_ptr<CManualCharIdentify> manual;
};

tagDRAWNTEXTPICK& DrawnTextPick()
{
    static CSessionValue<tagDRAWNTEXTPICK> state(SessionTier::Shell, "shell.drawnTextPick");
    return *state;
}

// The erase has to come before the pop, because a band taken off the stack can no longer be erased
// through it. The bandPushed flag makes repeated calls harmless and keeps this from popping a band
// that was not pushed here.
void DtDropBand()
{
    tagDRAWNTEXTPICK& c = DrawnTextPick();
    if (!c.bandPushed)
        return;
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    PopRubberBand();
    c.bandPushed = false;
}

void DtStartBand(const TPt<int>& p)
{
    tagDRAWNTEXTPICK& c = DrawnTextPick();
    c.pending = true;
    c.first = p;
    c.firstMs = TickCount();
    SetLastEnteredPoint(p.x, p.y);
    c.band = tagRUBBERBAND();
    c.band.first = p;
    // The band's address is handed over, so the band lives in the session state and not on this
    // function's stack. If the push is refused, the pick goes on without a visible box.
    c.bandPushed = PushRubberBand(DrawRubberBox, &c.band);
    if (c.bandPushed)
        ReanchorRubberBand(DrawRubberBox, &c.band, CurrentViewCoords());
}

// The second corner of a pending window, or nothing while the point-entry pause runs or the
// point is the first corner.
bool DtSecondCorner(const TPt<int>& p, TRct<int>& window)
{
    tagDRAWNTEXTPICK& c = DrawnTextPick();
    // On false the corner stays pending. Releasing the button where it was pressed therefore does
    // not close the window, and two separate clicks work as well as one drag.
    if (!IsNextPointTaken(c.firstMs, TickCount(), c.first, p))
        return false;
    EraseCrossHair();
    DtDropBand();
    c.pending = false;
    // The corners may come in any order: (500, 100) followed by (200, 400) gives the window 200,
    // 100, 500, 400.
    window = TRct<int>(std::min(c.first.x, p.x), std::min(c.first.y, p.y), std::max(c.first.x, p.x),
                       std::max(c.first.y, p.y));
    return true;
}

// ---- window mode of Convert

void DtWindowPrompt()
{
    SetPrompt("Drawn Text Conversion", DrawnTextPick().pending ? "enter second point..." : "enter first point...");
}

// Counterpart of StartDrawnTextWindow: whatever that installs has to be taken down here, or the
// view would keep sending its input to this mode.
void EndDrawnTextWindow(std::intptr_t)
{
    EraseCrossHair();
    DtDropBand();
    DrawnTextPick().pending = false;
    RestoreDrawingWndProc();
    DisablePointEntry();
    RemoveCommandKeys();
    SetPrompt("Drawn Text Conversion", nullptr);
    SetCurrentCommand(-1);
}

int DrawnTextWindowProc(const tagVIEWEVENT& e)
{
    tagDRAWNTEXTPICK& c = DrawnTextPick();
    // Cancel works in two stages: with a corner pending it drops only the corner, and without one
    // it ends the command.
    if ((e.message == kMsgKeyDown && e.key == kDtVkEscape) || IsCancelEvent(e)) {
        if (c.pending) {
            EraseCrossHair();
            DtDropBand();
            c.pending = false;
            DtWindowPrompt();
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    const bool press = e.message == kMsgLButtonDown || e.message == kMsgTypedPoint;
    const bool up = e.message == kMsgLButtonUp;
    if (!press && !up)
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    // Without a pending corner only a press or a typed point starts a window. A release is
    // swallowed, such as the one that follows a second press that has just closed a window.
    if (!c.pending) {
        if (press) {
            DtStartBand(p);
            DtWindowPrompt();
        }
        return 0;
    }
    TRct<int> window;
    if (!DtSecondCorner(p, window))
        return 0;
    // Layers and flags are read from the sheet for each window, so a change made there between two
    // windows counts for the next one. With no sheet open, nothing is converted.
    if (CDrawToTextDlg* sheet = DrawnTextDialog())
        ConvertDrawnText(sheet->Set(), sheet->sourceLayer, sheet->destinationLayer, sheet->settings.convertRotated != 0,
                         sheet->settings.convertMirrored != 0, window);
    AutoRedraw();
    // The corner is no longer pending here, so the prompt asks for a first point again and the
    // command stays ready for another window.
    DtWindowPrompt();
    return 0;
}

void StartDrawnTextWindow(CDrawToTextDlg&)
{
    SetCurrentCommand(kCmdToolsConvertDrawnText);
    DrawnTextPick().pending = false;
    SetActiveCommand(EndDrawnTextWindow, 0, nullptr, 0);
    SetDrawingWndProc(DrawnTextWindowProc);
    EnablePointEntry();
    AddCommandKey("Drawn Text Convert Window\tEnd", kMsgKeyUp, kDtVkEnd, 0);
    DtWindowPrompt();
}

// ---- manual identification

// Flashes, draws, arcs and polygons of the shown layers inside or crossing the window.
std::vector<CDbItem*> DtItemsIn(const TRct<int>& window)
{
    std::vector<CDbItem*> out;
    CLayerTable* design = GetLayerTable();
    if (!design)
        return out;
    for (int n = 0; n < design->GetCount(); ++n) {
        CLayer* layer = design->GetLayer(n);
        if (!layer || !layer->Visibility)
            continue;
        // Each layer's browser is reset first so that BrowseNext walks the layer from its start.
        layer->ResetBrowser(false);
        for (CDbItem* item = layer->BrowseNext(); item; item = layer->BrowseNext()) {
            const int type = item->GetType();
            if (type < 1 || type > 4)
                continue;
            const TRct<int> r = item->GetExtents();
            // Compares extents, not outlines, and touching edges count. For a window from x 0 to
            // 100, extents starting at x 100 pass and those starting at 101 do not. An arc whose
            // box overlaps the window is taken even if its curve stays outside.
            if (r.x1 <= window.x2 && window.x1 <= r.x2 && r.y1 <= window.y2 && window.y1 <= r.y2)
                out.push_back(item);
        }
    }
    return out;
}

// The identifier words the prompt, so it first gets the current corner state; call this after each
// change of pending. It writes nothing once the identifier is gone.
void DtManualPrompt()
{
    tagDRAWNTEXTPICK& c = DrawnTextPick();
    if (c.manual) {
        c.manual->cornerPending = c.pending;
        SetPrompt("Drawn Text Conversion", c.manual->Prompt(true));
    }
}

void EndManualIdentification(std::intptr_t)
{
    EraseCrossHair();
    DtDropBand();
    DrawnTextPick().pending = false;
    DrawnTextPick().manual.reset();
    RestoreDrawingWndProc();
    DisablePointEntry();
    RemoveCommandKeys();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

// Declared ahead because StartManualIdentification registers it as the restart handler, while its
// body calls StartManualIdentification.
int RestartManualIdentification(std::intptr_t);

int ManualIdentifyProc(const tagVIEWEVENT& e)
{
    tagDRAWNTEXTPICK& c = DrawnTextPick();
    if (!c.manual)
        return ProgramDrawingInput(e);
    // Key releases are consumed here whatever the key, but only End acts. It drops a half-drawn
    // window and asks the identifier to finish: false ends the command, true brings the sheet back
    // up if there is one.
    if (e.message == kMsgKeyUp) {
        if (e.key == kDtVkEnd) {
            c.pending = false;
            DtDropBand();
            if (!c.manual->Finish())
                EndActiveCommand();
            else if (IWindowDialogs* w = WindowDialogs(); w && DrawnTextDialog())
                w->OpenDrawnTextSheet(*DrawnTextDialog());
            DtManualPrompt();
        }
        return 0;
    }
    if ((e.message == kMsgKeyDown && e.key == kDtVkEscape) || IsCancelEvent(e)) {
        // Cancel peels off one level at a time: first a pending corner, then whatever the
        // identifier's own Cancel takes back, and the whole command only when that returns false.
        if (c.pending) {
            EraseCrossHair();
            DtDropBand();
            c.pending = false;
        } else if (!c.manual->Cancel()) {
            EndActiveCommand();
            return 0;
        }
        DtManualPrompt();
        return 0;
    }
    const bool press = e.message == kMsgLButtonDown || e.message == kMsgTypedPoint;
    const bool up = e.message == kMsgLButtonUp;
    if (!press && !up)
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    if (!c.pending) {
        if (press)
            DtStartBand(p);
        DtManualPrompt();
        return 0;
    }
    TRct<int> window;
    // The identifier receives the items found, not the rectangle, and gets an empty list when the
    // window hits nothing.
    if (DtSecondCorner(p, window))
        c.manual->Window(DtItemsIn(window));
    DtManualPrompt();
    return 0;
}

void StartManualIdentification(CCharDefs& set)
{
    SetCurrentCommand(kCmdToolsConvertDrawnText);
    tagDRAWNTEXTPICK& c = DrawnTextPick();
    c.pending = false;
    // Created before the view procedure is installed, which needs it. A new identifier replaces
    // any earlier one, so a restart does not carry on from the old state.
    c.manual = std::make_shared<CManualCharIdentify>(set);
    SetActiveCommand(EndManualIdentification, 0, RestartManualIdentification, 0);
    SetDrawingWndProc(ManualIdentifyProc);
    EnablePointEntry();
    AddCommandKey("Drawn Text Conversion\tEnd", kMsgKeyUp, kDtVkEnd, 0);
    DtManualPrompt();
}

// The character set is fetched anew from the open sheet. Without a sheet nothing starts, yet the
// result is still 1.
int RestartManualIdentification(std::intptr_t)
{
    if (CDrawToTextDlg* sheet = DrawnTextDialog())
        StartManualIdentification(sheet->Set());
    return 1;
}

}  // namespace

CDrawToTextDlg* DrawnTextDialog() { return SheetSlot().get(); }

void OpenDrawnTextDialog()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return;
    IWindowDialogs* windows = WindowDialogs();
    if (CDrawToTextDlg* open = DrawnTextDialog()) {
        if (windows)
            windows->OpenDrawnTextSheet(*open);
        return;
    }
    try {
        // If construction throws, the assignment never happens and the slot stays empty, so a
        // later call can try again.
        SheetSlot() = std::make_unique<CDrawToTextDlg>(*design);
    } catch (const std::bad_alloc&) {
        ReportError("Memory allocation failure.", -3);
        return;
    }
    CDrawToTextDlg& sheet = *SheetSlot();
    // The callbacks are in place before the conversion page opens and the window appears. Those
    // that show a dialog look up the window service at each call and answer false when there is
    // none.
    sheet.endActiveCommand = [] { EndActiveCommand(); };
    sheet.startWindowMode = StartDrawnTextWindow;
    sheet.startManualIdentification = StartManualIdentification;
    sheet.showCharSetDef = [](CD2TCharSetDefDlg& dlg) {
        IWindowDialogs* w = WindowDialogs();
        return w && w->ShowCharSetDefinition(dlg);
    };
    sheet.showFontDef = [](CD2TFontDefDlg& dlg) {
        IWindowDialogs* w = WindowDialogs();
        return w && w->ShowFontDefinition(dlg);
    };
    sheet.OpenConversionPage();
    if (windows)
        windows->OpenDrawnTextSheet(sheet);
}

void CloseDrawnTextDialog()
{
    if (!SheetSlot())
        return;
    // The window was given a reference to the sheet, so it is closed before the sheet is deleted.
    if (IWindowDialogs* windows = WindowDialogs())
        windows->CloseDrawnTextSheet();
    SheetSlot().reset();
}

void CloseDrawnTextDialogByButton()
{
    // OnClose runs while the sheet still exists. CloseDrawnTextDialog then checks the slot again,
    // so it does not matter if the sheet has gone in the meantime.
    if (CDrawToTextDlg* sheet = DrawnTextDialog())
        sheet->OnClose();
    CloseDrawnTextDialog();
}

void RegisterDrawnTextCommand()
{
    static CDrawnTextDesignListener listener;
    // Registering again sets the ports and the command anew but must not add the listener twice.
    // The listener is static because its address is handed over.
    static bool added = false;
    if (!added) {
        AddNewDesignListener(&listener);
        added = true;
    }
    // The confirmations of learning and of string assembly show while no macro runs.
    SetCharConfirmPort([](CD2TCharConfirmDlg& dlg) {
        IWindowDialogs* w = WindowDialogs();
        return w ? w->ShowCharConfirmation(dlg) : 2;
    });
    SetStrConfirmPort([](CD2TStrConfirmDlg& dlg) {
        IWindowDialogs* w = WindowDialogs();
        return w ? w->ShowStringValidation(dlg) : 2;
    });
    RegisterCommandOperation(kCmdToolsConvertDrawnText, [](int) { OpenDrawnTextDialog(); });
}
