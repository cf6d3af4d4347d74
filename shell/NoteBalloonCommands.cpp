#include "shell/NoteBalloonCommands.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ViewCoords.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/RubberSegments.h"
#include "core/Session.h"
#include "core/TPt.h"
#include "docgraphics/NoteBalloonDialog.h"
#include "docgraphics/NoteBalloons.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandState.h"
#include "shell/DimensionCommands.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/Highlights.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr const char* kAddBalloonTitle = "Add Note Balloon";
constexpr const char* kArrowPointPrompt = "select arrow point...";
constexpr const char* kBalloonPointPrompt = "select balloon point...";

// The rubber band of Add: the text block's outline centred on the cursor and a line to it from the
// arrow point.
struct tagBALLOONPREVIEW {
    TPt<int> arrow{0, 0};
    TPt<int> outline[5];  // about the block's centre
    tagRUBBERSEGMENTS band;
};

struct tagBALLOONCMD {
    int points = 0;  // 0 or 1: the arrow point given
    std::uint64_t firstMs = 0;
    tagNOTEBALLOON next;  // the settings, shape and text of the next balloon
    tagBALLOONPREVIEW preview;
    bool previewPushed = false;
    std::shared_ptr<CNoteBalloonTextDlg> dialog;
};

tagBALLOONCMD& BalloonCommand()
{
    static CSessionValue<tagBALLOONCMD> state(SessionTier::Shell, "shell.noteBalloonCommand");
    return *state;
}

CLayer* BalloonActiveLayer()
{
    CLayerTable* design = GetLayerTable();
    const int n = GetDesignEnv().ActiveLayer;
    return design && design->IsValidLayer(n, false) ? design->GetLayer(n) : nullptr;
}

// The next balloon as the environment's record keeps it, and back.
void TakeBalloonSettings(tagBALLOONCMD& s)
{
    const NoteBalloonTag& env = GetDesignEnv().NoteBalloons;
    s.next.shape = env.Shape;
    s.next.arrowStyle = env.ArrowStyle;
    s.next.text = env.Text;
}

void KeepBalloonSettings(const tagBALLOONCMD& s)
{
    NoteBalloonTag& env = GetDesignEnv().NoteBalloons;
    env.Shape = s.next.shape;
    env.Text = s.next.text;
    env.TextSettings = s.next.textSettings;
}

void BalloonRubberBand(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& p = *static_cast<tagBALLOONPREVIEW*>(data);
    DrawRubberSegments(port, x, y, mode, p.band, [&p](const tagVIEWCOORDS& view, const TPt<int>& at) {
        const auto screen = [&view](long long qx, long long qy) {
            int sx = 0, sy = 0;
            DbToScreen(view, static_cast<int>(qx), static_cast<int>(qy), sx, sy, true, false);
            return CPoint(sx, sy);
        };
        std::vector<CPoint> out;
        for (int i = 0; i < 4; ++i) {
            out.push_back(
                screen(static_cast<long long>(p.outline[i].x) + at.x, static_cast<long long>(p.outline[i].y) + at.y));
            out.push_back(screen(static_cast<long long>(p.outline[i + 1].x) + at.x,
                                 static_cast<long long>(p.outline[i + 1].y) + at.y));
        }
        out.push_back(screen(p.arrow.x, p.arrow.y));
        out.push_back(screen(at.x, at.y));
        return out;
    });
}

void DropBalloonPreview()
{
    tagBALLOONCMD& s = BalloonCommand();
    if (!s.previewPushed)
        return;
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    PopRubberBand();
    s.previewPushed = false;
}

void PushBalloonPreview()
{
    tagBALLOONCMD& s = BalloonCommand();
    DropBalloonPreview();
    s.preview = tagBALLOONPREVIEW();
    s.preview.arrow = s.next.arrow;
    const tagBALLOONTEXTBOX box = MeasureNoteBalloonText(s.next);
    const long long mx = (static_cast<long long>(box.corners[0].x) + box.corners[2].x) / 2;
    const long long my = (static_cast<long long>(box.corners[0].y) + box.corners[2].y) / 2;
    for (int i = 0; i < 5; ++i)
        s.preview.outline[i] = TPt<int>(static_cast<int>(box.corners[i].x - mx), static_cast<int>(box.corners[i].y - my));
    s.previewPushed = PushRubberBand(BalloonRubberBand, &s.preview);
    if (s.previewPushed)
        ReanchorRubberBand(BalloonRubberBand, &s.preview, CurrentViewCoords());
}

int AddNoteBalloonInput(const tagVIEWEVENT& e);

// The end of Add: with keepDialog 1 (Apply restarting) the dialog stays open.
void EndNoteBalloon(std::intptr_t keepDialog)
{
    tagBALLOONCMD& s = BalloonCommand();
    EraseCrossHair();
    DropBalloonPreview();
    s.points = 0;
    RestoreDrawingWndProc();
    DisablePointEntry();
    if (keepDialog != 1)
        CloseNoteBalloonDialog();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

void AddBalloonAt(const TPt<int>& at)
{
    tagBALLOONCMD& s = BalloonCommand();
    CLayerTable* design = GetLayerTable();
    CLayer* layer = BalloonActiveLayer();
    if (!design || !layer)
        return;
    s.next.balloon = at;
    s.next.textSettings = GetDesignEnv().Text;
    if (!AddNoteBalloonWithUndo(*design, s.next, *layer))
        return;
    KeepBalloonSettings(s);
    GetDesignEnv().Modified = 1;
    AutoRedraw();
}

int AddNoteBalloonInput(const tagVIEWEVENT& e)
{
    tagBALLOONCMD& s = BalloonCommand();
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    const bool down = IsPressEvent(e), up = e.message == kMsgLButtonUp;
    if (!down && !up)
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    const std::uint64_t now = TickCount();
    if (s.points == 0) {
        if (!down)
            return 0;
        EraseCrossHair();
        s.points = 1;
        SetPromptText(kBalloonPointPrompt);
        s.next.arrow = p;
        s.next.textSettings = GetDesignEnv().Text;
        SetLastEnteredPoint(p.x, p.y);
        PushBalloonPreview();
        s.firstMs = now;
        return 0;
    }
    // A release or press soon after the arrow point's press is the same click; a macro's points
    // come at once.
    const std::uint64_t delay = GetDesignEnv().MacroRunning ? 0 : kNoteBalloonPointDelayMs;
    if (now - s.firstMs < delay)
        return 0;
    SetPromptText(kArrowPointPrompt);
    s.points = 0;
    EraseCrossHair();
    DropBalloonPreview();
    AddBalloonAt(p);
    return 0;
}

void EndPickBalloon(std::intptr_t)
{
    EraseCrossHair();
    RestoreDrawingWndProc();
    DisablePointEntry();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

void BeginPickBalloon(int command, ViewInputHandler handler, const char* title)
{
    SetCurrentCommand(command);
    SetActiveCommand(EndPickBalloon, 0, nullptr, 0);
    SetDrawingWndProc(handler);
    EnablePointEntry();
    SetPrompt(title, "select item...");
}

// Delete and Modify: the balloon nearest a pick gets the action; a cancel ends the command.
int PickedBalloonInput(const tagVIEWEVENT& e, void (*action)(CLayerTable& design, std::size_t index))
{
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    CLayerTable* design = GetLayerTable();
    const std::optional<std::size_t> index = design ? FindNearestNoteBalloon(AddEventPoint(e)) : std::nullopt;
    if (!index)
        return 0;
    EraseCrossHair();
    action(*design, *index);
    return 0;
}

void DeletePickedBalloon(CLayerTable& design, std::size_t index)
{
    DeleteNoteBalloonWithUndo(design, index);
    GetDesignEnv().Modified = 1;
    AutoRedraw();
}

int DeleteNoteBalloonInput(const tagVIEWEVENT& e) { return PickedBalloonInput(e, DeletePickedBalloon); }

// The balloon's look made the current text settings (the text file and its name stay).
void TakeBalloonTextSettings(const tagTEXT& from)
{
    tagTEXT& t = GetDesignEnv().Text;
    t.Height = from.Height;
    t.Width = from.Width;
    t.Rotate = from.Rotate;
    t.Slant = from.Slant;
    t.Mirror = from.Mirror;
    t.Pending = from.Pending;
    t.LSpace = from.LSpace;
    t.CSpace = from.CSpace;
    t.FontType = from.FontType;
    t.FontName = from.FontName;
}

void ModifyPickedBalloon(CLayerTable& design, std::size_t index)
{
    tagNOTEBALLOON record = NoteBalloons().list[index];
    TakeBalloonTextSettings(record.textSettings);
    CNoteBalloonTextDlg dialog(GetDesignEnv().Text, record, true);
    dialog.Open();
    dialog.OpenBalloon();
    IWindowDialogs* dialogs = WindowDialogs();
    // The balloon is marked in colour 0 while its dialog is open.
    CDbItem* flash = NoteBalloonFlash(design, record);
    if (flash)
        HighlightItem(flash, 0, 1, kHighlightCopyRop);
    const bool ok = !GetDesignEnv().MacroRunning && dialogs && dialogs->ShowNoteBalloon(dialog);
    if (flash)
        HighlightItem(flash, kHighlightItemColours, 1, kHighlightCopyRop);
    if (!ok)
        return;
    ModifyNoteBalloonWithUndo(design, index, record);
    GetDesignEnv().Modified = 1;
    AutoRedraw();
}

int ModifyNoteBalloonInput(const tagVIEWEVENT& e) { return PickedBalloonInput(e, ModifyPickedBalloon); }

}  // namespace

int NoteBalloonStart(bool restart)
{
    tagBALLOONCMD& s = BalloonCommand();
    if (!GetLayerTable() || !IsDesignOpen())
        return 0;
    tagTEXT& text = GetDesignEnv().Text;
    if (restart) {
        if (IsCommandActive() && CurrentViewInputHandler() == AddNoteBalloonInput)
            EndNoteBalloon(1);
    } else {
        if (s.dialog)
            CloseNoteBalloonDialog();
        TakeBalloonSettings(s);
        if (!GetDesignEnv().MacroRunning) {
            auto dialog = std::make_shared<CNoteBalloonTextDlg>(text, s.next, false);
            dialog->Open();
            dialog->OpenBalloon();
            IWindowDialogs* dialogs = WindowDialogs();
            if (!dialogs || !dialogs->OpenNoteBalloonDialog(*dialog))
                return 0;
            s.dialog = dialog;
            dialog->Apply();
        }
    }
    if (GetEnvironment().GetStrokeFontNames().empty()) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "stroke font not loaded...");
        CloseNoteBalloonDialog();
        SetCurrentCommand(-1);
        return 0;
    }
    KeepBalloonSettings(s);
    s.points = 0;
    SetCurrentCommand(kCmdAddNoteBalloon);
    SetActiveCommand(EndNoteBalloon, 0, nullptr, 0);
    SetDrawingWndProc(AddNoteBalloonInput);
    EnablePointEntry();
    SetPrompt(kAddBalloonTitle, kArrowPointPrompt);
    return 1;
}

int StartAddNoteBalloon()
{
    if (!GetLayerTable() || !IsDesignOpen() || !EnsureDrawingLayer())
        return 0;
    SetCurrentCommand(kCmdAddNoteBalloon);
    return NoteBalloonStart(false);
}

int StartDeleteNoteBalloon()
{
    if (!GetLayerTable() || !IsDesignOpen())
        return 0;
    BeginPickBalloon(kCmdDeleteNoteBalloon, DeleteNoteBalloonInput, "Delete Note Balloon");
    return 1;
}

int StartModifyNoteBalloon()
{
    if (!GetLayerTable() || !IsDesignOpen())
        return 0;
    BeginPickBalloon(kCmdModifyNoteBalloon, ModifyNoteBalloonInput, "Modify Note Balloon");
    return 1;
}

CNoteBalloonTextDlg* NoteBalloonDialog() { return BalloonCommand().dialog.get(); }

bool ApplyNoteBalloonDialog()
{
    tagBALLOONCMD& s = BalloonCommand();
    if (!s.dialog)
        return false;
    s.dialog->Apply();
    return NoteBalloonStart(true) == 1;
}

void CloseNoteBalloonDialog()
{
    tagBALLOONCMD& s = BalloonCommand();
    std::shared_ptr<CNoteBalloonTextDlg> dialog = std::move(s.dialog);
    s.dialog.reset();
    if (!dialog)
        return;
    dialog->CloseAndSave();
    if (IWindowDialogs* dialogs = WindowDialogs())
        dialogs->CloseNoteBalloonDialogWindow();
}

void RegisterNoteBalloonCommands()
{
    RegisterNoteBalloonUndoKind();
    RegisterCommandOperation(kCmdAddNoteBalloon, [](int) { StartAddNoteBalloon(); });
    RegisterCommandOperation(kCmdDeleteNoteBalloon, [](int) { StartDeleteNoteBalloon(); });
    RegisterCommandOperation(kCmdModifyNoteBalloon, [](int) { StartModifyNoteBalloon(); });
}
