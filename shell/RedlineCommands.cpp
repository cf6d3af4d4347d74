#include "shell/RedlineCommands.h"

#include <cmath>
#include <memory>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/DimensionDialogs.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/TextFile.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "netshared/Redline.h"
#include "netshared/RedlineProperties.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/EraseCommands.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

bool IsCancelMessage(int message, unsigned long long wParam, long long lParam);

namespace {

constexpr int kRedlineKeyControl = 0x11;
constexpr double kRedlineInch = 2540000.0;

enum class RedlineKind { Arrow, Line, Sketch, Balloon };

struct tagREDCOMMAND {
    RedlineKind kind = RedlineKind::Line;
    bool firstTaken = false;
    TPt<int> first{0, 0};
    std::uint64_t firstMs = 0;
    // The sketch: drawing while the button is down, the previous point, the straight anchor.
    bool drawing = false;
    TPt<int> previous{0, 0};
    bool anchored = false;
    TPt<int> anchor{0, 0};
    std::shared_ptr<CRedlineBalloonTextDlg> dialog;
};

tagREDCOMMAND& RedState()
{
    static CSessionValue<tagREDCOMMAND> state(SessionTier::Shell, "shell.redline");
    return *state;
}

struct tagREDTEXT {
    const char* title;
    const char* first;
    const char* second;
};

tagREDTEXT RedlineTexts(RedlineKind kind)
{
    switch (kind) {
    case RedlineKind::Arrow:
        return {"Add Redlining Arrow", "enter arrow tip point...", "enter arrow tail point..."};
    case RedlineKind::Line:
        return {"Add Redlining Line", "enter first point...", "enter second point..."};
    case RedlineKind::Sketch:
        return {"Redlining Sketch", "", ""};
    case RedlineKind::Balloon:
        return {"Add Redlining Balloon", "enter arrow point...", "enter text box point..."};
    }
    return {"", "", ""};
}

TPt<int> RedlinePoint(const tagVIEWEVENT& e)
{
    if (e.message == kMsgTypedPoint)
        return TPt<int>(GetDesignEnv().AbsCoords.x, GetDesignEnv().AbsCoords.y);
    return PixelToWorld(e.x, e.y, true);
}

CLayer* RedlineCurrentLayer()
{
    CLayerTable* design = GetLayerTable();
    const int n = GetDesignEnv().ActiveLayer;
    return design && design->IsValidLayer(n, false) ? design->GetLayer(n) : nullptr;
}

bool BeginRedlineMode()
{
    CLayer* layer = RedlineCurrentLayer();
    if (!layer || !layer->GetRedlineLayer())
        return false;
    SetRedlineDisplay(true, false);
    GetEnvironment().RedlineMode = true;
    InitShadowLayer(layer->GetRedlineLayer());
    return true;
}

int StartRedlineTwoPoint(RedlineKind kind, int command)
{
    if (!GetLayerTable() || !IsDesignOpen() || !BeginRedlineMode())
        return 0;
    tagREDCOMMAND& r = RedState();
    r.kind = kind;
    r.firstTaken = false;
    r.drawing = false;
    r.anchored = false;
    SetCurrentCommand(command);
    const tagREDTEXT t = RedlineTexts(kind);
    SetPrompt(t.title, t.first);
    SetActiveCommand(EndRedlineCommand, 0, nullptr, 0);
    SetDrawingWndProc(kind == RedlineKind::Sketch ? RedlineSketchHandler : RedlineTwoPointHandler);
    EnablePointEntry();
    return 1;
}

void CompleteRedlineObject(const TPt<int>& p)
{
    tagREDCOMMAND& r = RedState();
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    const int n = GetDesignEnv().ActiveLayer;
    switch (r.kind) {
    case RedlineKind::Arrow:
        AddRedlineArrow(*design, r.first.x, r.first.y, p.x, p.y, n);
        break;
    case RedlineKind::Line:
        AddRedlineLine(*design, r.first.x, r.first.y, p.x, p.y);
        break;
    case RedlineKind::Balloon: {
        // The text hangs from the box point, the box turned about it by the text rotation.
        const tagTEXT& t = GetDesignEnv().Text;
        const double rot = t.Rotate * 3.14159265358979323846 / 180.0;
        const double dx = t.Width / 2.0 * t.CSpace, dy = -t.Height / 2.0 * t.LSpace;
        const TPt<int> at(static_cast<int>(std::lround(p.x + dx * std::cos(rot) - dy * std::sin(rot))),
                          static_cast<int>(std::lround(p.y + dx * std::sin(rot) + dy * std::cos(rot))));
        CLayer* layer = RedlineCurrentLayer();
        CLayer* shadow = layer ? layer->GetRedlineLayer() : nullptr;
        AddRedlineText(at.x, at.y, shadow);
        TPt<int> outline[5];
        const tagBALLOONTEXTEXTENT& e = ComputeBalloonTextExtent(0, outline);
        const double w = e.width, h = e.height;
        const TPt<double> corners[4] = {{0, 0}, {w, 0}, {w, -h}, {0, -h}};
        TPt<double> box[4];
        for (int i = 0; i < 4; ++i)
            box[i] = TPt<double>((p.x + corners[i].x * std::cos(rot) - corners[i].y * std::sin(rot)) / kRedlineInch,
                                 (p.y + corners[i].x * std::sin(rot) + corners[i].y * std::cos(rot)) / kRedlineInch);
        AddRedlineBalloon(*design, TPt<double>(r.first.x / kRedlineInch, r.first.y / kRedlineInch), box, n);
        break;
    }
    case RedlineKind::Sketch:
        break;
    }
}

}  // namespace

void SetRedlineDisplay(bool show, bool force)
{
    const bool now = Options().redlining.Int("Show Redlining") != 0;
    Options().redlining.SetInt("Show Redlining", show ? 1 : 0);
    if (now != show || force)
        AutoRedraw();
}

bool RedlineDisplayed() { return Options().redlining.Int("Show Redlining") != 0; }

int AddRedlineArrowCommand() { return StartRedlineTwoPoint(RedlineKind::Arrow, kCmdRedlineArrow); }
int AddRedlineLineCommand() { return StartRedlineTwoPoint(RedlineKind::Line, kCmdRedlineLine); }
int RedlineSketchCommand() { return StartRedlineTwoPoint(RedlineKind::Sketch, kCmdRedlineSketch); }

int RedlineTwoPointHandler(const tagVIEWEVENT& event)
{
    tagREDCOMMAND& r = RedState();
    const bool typed = event.message == kMsgTypedPoint;
    bool press = event.message == kMsgLButtonDown, release = event.message == kMsgLButtonUp;
    if (typed) {
        press = !r.firstTaken;
        release = r.firstTaken;
    }
    if (!press && !release) {
        if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
            EndActiveCommand();
            return 0;
        }
        return ProgramDrawingInput(event);
    }
    const TPt<int> p = RedlinePoint(event);
    const std::uint64_t now = TickCount();
    if (r.firstTaken) {
        // Within the click delay, or at the first point, the event does not complete the object.
        if (!IsNextPointTaken(r.firstMs, now, r.first, p))
            return 0;
        r.firstTaken = false;
        SetPromptText(RedlineTexts(r.kind).first);
        EraseCrossHair();
        CompleteRedlineObject(p);
        return 0;
    }
    if (press) {
        r.first = p;
        r.firstMs = now;
        r.firstTaken = true;
        SetPromptText(RedlineTexts(r.kind).second);
    }
    return 0;
}

int RedlineSketchHandler(const tagVIEWEVENT& event)
{
    tagREDCOMMAND& r = RedState();
    CLayerTable* design = GetLayerTable();
    int message = event.message;
    if (message == kMsgTypedPoint)
        message = r.drawing ? kMsgLButtonUp : kMsgLButtonDown;
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        EndActiveCommand();
        return 0;
    }
    const TPt<int> p = RedlinePoint(event);
    switch (message) {
    case kMsgLButtonDown:
        r.drawing = true;
        r.previous = p;
        return 0;
    case kMsgMouseMove:
        ProgramDrawingInput(event);
        if (r.drawing && (event.modifiers & kModLButton) && !(event.modifiers & kModCtrl) && design) {
            if (p != r.previous)
                AddRedlineLine(*design, r.previous.x, r.previous.y, p.x, p.y);
            r.previous = p;
        }
        return 0;
    case kMsgKeyDown:
        if (event.key == kRedlineKeyControl && event.repeat <= 1 && !r.anchored) {
            r.anchor = p;
            r.anchored = true;
        }
        return 0;
    case kMsgKeyUp:
        if (event.key == kRedlineKeyControl && r.anchored) {
            r.anchored = false;
            if (r.drawing && design && p != r.anchor) {
                AddRedlineLine(*design, r.anchor.x, r.anchor.y, p.x, p.y);
                r.previous = p;
            }
        }
        return 0;
    case kMsgLButtonUp:
        EraseCrossHair();
        r.drawing = false;
        return 0;
    default:
        return ProgramDrawingInput(event);
    }
}

void EndRedlineCommand(std::intptr_t)
{
    tagREDCOMMAND& r = RedState();
    EraseCrossHair();
    r.firstTaken = r.drawing = r.anchored = false;
    RestoreDrawingWndProc();
    DisablePointEntry();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    if (CLayerTable* design = GetLayerTable())
        EndRedlineStep(*design);
}

// ---- the balloon ----------------------------------------------------------------------------------

CRedlineBalloonTextDlg* RedlineBalloonDialog() { return RedState().dialog.get(); }

int AddRedlineBalloonCommand(std::intptr_t apply)
{
    tagREDCOMMAND& r = RedState();
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return 0;
    tagTEXT& text = GetDesignEnv().Text;
    if (text.TempFilePath.empty())
        text.TempFilePath = TextTempFilePath();
    if (!apply) {
        if (r.dialog)
            CloseRedlineBalloonDialog();
        if (!GetDesignEnv().MacroRunning) {
            auto dialog = std::make_shared<CRedlineBalloonTextDlg>(text);
            dialog->Open();
            dialog->OpenBalloon();
            IWindowDialogs* dialogs = WindowDialogs();
            if (!dialogs || !dialogs->OpenRedlineBalloonDialog(*dialog))
                return 0;
            r.dialog = dialog;
            if (!dialog->Apply())
                return 0;
        }
    } else if (IsCommandActive() && CurrentViewInputHandler() == RedlineTwoPointHandler) {
        EndRedlineBalloon(1);
    }
    SetRedlineDisplay(true, false);
    if (GetEnvironment().GetStrokeFontNames().empty()) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "stroke font not loaded...");
        return 0;
    }
    const auto lines = ReadTextFileLines(text.TempFilePath);
    if (!lines) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Can't open text file '" + text.TempFilePath + "'");
        return 0;
    }
    if (!BeginRedlineMode())
        return 0;
    if (!GetDesignEnv().MacroRunning)
        BalloonStyle() = 1;
    r.kind = RedlineKind::Balloon;
    r.firstTaken = false;
    SetPrompt("Add Redlining Balloon", "enter arrow point...");
    SetActiveCommand(EndRedlineBalloon, 0, nullptr, 0);
    SetDrawingWndProc(RedlineTwoPointHandler);
    EnablePointEntry();
    text.Pending = 1;
    SetCurrentCommand(1360);
    return 1;
}

bool ApplyRedlineBalloonDialog()
{
    tagREDCOMMAND& r = RedState();
    if (!r.dialog || !r.dialog->Apply())
        return false;
    return AddRedlineBalloonCommand(1) == 1;
}

void CloseRedlineBalloonDialog()
{
    tagREDCOMMAND& r = RedState();
    std::shared_ptr<CRedlineBalloonTextDlg> dialog = std::move(r.dialog);
    r.dialog.reset();
    if (!dialog)
        return;
    dialog->CloseAndSave();
    if (IWindowDialogs* dialogs = WindowDialogs())
        dialogs->CloseRedlineBalloonDialogWindow();
    if (IsCommandActive() && CurrentViewInputHandler() == RedlineTwoPointHandler)
        EndActiveCommand();
}

void EndRedlineBalloon(std::intptr_t keepDialog)
{
    tagREDCOMMAND& r = RedState();
    EraseCrossHair();
    r.firstTaken = false;
    RestoreDrawingWndProc();
    DisablePointEntry();
    if (keepDialog != 1) {
        if (r.dialog) {
            std::shared_ptr<CRedlineBalloonTextDlg> dialog = std::move(r.dialog);
            r.dialog.reset();
            dialog->CloseAndSave();
            if (IWindowDialogs* dialogs = WindowDialogs())
                dialogs->CloseRedlineBalloonDialogWindow();
        }
        if (CLayerTable* design = GetLayerTable())
            EndRedlineStep(*design);
    }
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    GetDesignEnv().Text.Pending = 0;
}

// ---- delete ---------------------------------------------------------------------------------------

namespace {

void EndRedlineDeleteStep(std::intptr_t argument)
{
    EndDelete(argument);
    if (argument != kEndStepFinished)
        if (CLayerTable* design = GetLayerTable())
            EndRedlineStep(*design);
}

}  // namespace

int DeleteRedliningCommand(std::intptr_t restart)
{
    if (!GetLayerTable() || !IsDesignOpen() || !BeginRedlineMode())
        return 0;
    SetCurrentCommand(-1);
    const int started = StartDelete(restart);
    if (!started || !IsCommandActive()) {
        EndRedlineStep(*GetLayerTable());
        return started;
    }
    SetPrompt("Delete Redlining", GetPrompt().c_str());
    SetActiveCommand(EndRedlineDeleteStep, 0, DeleteRedliningCommand, 1);
    return 1;
}

void RegisterRedlineCommands()
{
    RegisterCommandOperation(kCmdRedlineArrow, [](int) { AddRedlineArrowCommand(); });
    RegisterCommandOperation(kCmdRedlineLine, [](int) { AddRedlineLineCommand(); });
    RegisterCommandOperation(kCmdRedlineSketch, [](int) { RedlineSketchCommand(); });
    RegisterCommandOperation(kCmdRedlineBalloon, [](int) { AddRedlineBalloonCommand(0); });
    RegisterCommandOperation(kCmdRedlineDelete, [](int) { DeleteRedliningCommand(0); });
    RegisterCommandOperation(kCmdRedlineProperties, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        CRedlinePropertiesDialog dialog(*design, GetDesignEnv().ActiveLayer);
        IWindowDialogs* dialogs = WindowDialogs();
        std::string error;
        if (!dialogs || !dialogs->ShowRedlineProperties(dialog))
            return;
        if (dialog.Ok(error))
            AutoRedraw();
        else
            ShowMessage(MsgOk | MsgIconWarning, "Warning", error);
    });
    // A view command: the running command goes on.
    RegisterCommandOperation(kCmdViewRedlining, [](int) { SetRedlineDisplay(!RedlineDisplayed(), true); });
}
