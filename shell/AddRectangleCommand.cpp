/*
 * Adds rectangles from two opposite points, as draws or, on an NC layer, as a mill path. The view
 * handler moves between step 0, waiting for the first point, and step 1, waiting for the second,
 * and FinishRectangle returns it to step 0 for another rectangle. A cursor band stays pushed for
 * the whole command, while the stretching box is shown only during step 1. The state keeps the
 * layer, D-code and tool in use, so that a change made during the command can be noticed.
 */
#include "shell/AddRectangleCommand.h"

#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "platform/Clock.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "view/ItemDraw.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr const char* kRectFirstPoint = "enter first point...";
constexpr const char* kRectSecondPoint = "enter second point...";

struct tagADDRECTANGLE {
    int step = 0;
    TPt<int> first{0, 0};
    // The tick count at the first point; IsNextPointTaken uses it with the distance between the
    // points to judge the second.
    std::uint64_t firstMs = 0;
    int layer = -1;
    bool nc = false;
    int dcode = 0;
    int tool = 0;
    bool boxShown = false;
    bool bandPushed = false;
    tagRUBBERBAND flash;
};

tagADDRECTANGLE& Rect()
{
    static CSessionValue<tagADDRECTANGLE> state(SessionTier::Shell, "shell.addRectangle");
    return *state;
}

const char* RectangleTitle(bool nc) { return nc ? "Adding Rectanglular Mill Path" : "Add Rectangle"; }

// Begins or ends the box only when its state really changes, so the calls to the host stay paired
// however often this is called.
void ShowRectangleBox(bool on)
{
    tagADDRECTANGLE& s = Rect();
    if (on && !s.boxShown)
        ViewCommandHost().BeginRubberBox(s.first);
    else if (!on && s.boxShown)
        ViewCommandHost().EndRubberBox();
    s.boxShown = on;
}

// The feedback at the cursor: the D-code's flash, or on an NC layer a circle of the tool's size.
void SetRectangleFeedback(tagADDRECTANGLE& s, CLayer& layer)
{
    SetCursorFeedback(s.flash, layer, s.nc, s.dcode, s.tool);
}

void FinishRectangle(const TPt<int>& second)
{
    tagADDRECTANGLE& s = Rect();
    // The box is taken down before the new item is drawn over the same area.
    ShowRectangleBox(false);
    const TRct<int> r = NormalizedRectangle(s.first, second);
    const int keyword = s.nc ? kMacroKeywordAddRout : kMacroKeywordAddDraw;
    // The macro stores the rectangle as its corner points under the draw or rout keyword, and does
    // so before the add, whatever its result.
    for (const TPt<int>& p : RecordedRectangleCorners(r))
        RecordMacroPoint(keyword, true, p.x, p.y, -1);
    EndMacroRecordCommand();
    // The last entered point is the one the user gave, not a corner of the normalized rectangle.
    SetLastEnteredPoint(second.x, second.y);
    CLayer* layer = ActiveAddLayer();
    if (layer && AddRectangleItems(*layer, r, s.dcode, s.tool))
        if (CDbItem* added = layer->GetLastItem())
            DrawSingleItem(*added, layer, -1, RopCopyPen, nullptr);
    s.step = 0;
    SetPrompt(RectangleTitle(s.nc), kRectFirstPoint);
}

}  // namespace

bool StartAddRectangle()
{
    CLayer* layer = ActiveAddLayer();
    if (!layer)
        return false;
    const tagDESIGNENV& env = GetDesignEnv();
    const bool nc = layer->IsNCLayer();
    // An NC layer needs a tool other than 0, other layers a D-code that can draw. Refusing here
    // leaves the state untouched.
    if (nc ? IsActiveToolZero() : !CheckDrawDcode(env.CurrentDcode))
        return false;
    tagADDRECTANGLE& s = Rect();
    s = tagADDRECTANGLE();
    s.layer = env.ActiveLayer;
    s.nc = nc;
    s.dcode = env.CurrentDcode;
    s.tool = env.CurrentTool;
    SetRectangleFeedback(s, *layer);
    s.bandPushed = PushRubberBand(nc ? DrawRubberFixedCircle : DrawRubberFlash, &s.flash);
    BeginAddCommand(EndAddRectangle, AddRectangleViewInput, RectangleTitle(nc), kRectFirstPoint, kCmdAddRectangle);
    return true;
}

int AddRectangleViewInput(const tagVIEWEVENT& event)
{
    tagADDRECTANGLE& s = Rect();
    if (IsCancelEvent(event)) {
        // During step 1 a cancel gives up only the first point and the command stays; at step 0 it
        // ends the command.
        if (s.step > 0) {
            ShowRectangleBox(false);
            s.step = 0;
            SetPrompt(RectangleTitle(s.nc), kRectFirstPoint);
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    const bool typed = event.message == kMsgTypedPoint;
    if (s.step == 0 && (typed || event.message == kMsgLButtonDown)) {
        // The D-code is tested again because it may have changed since the start; a refused one
        // leaves the step at 0.
        if (!s.nc && !CheckDrawDcode(s.dcode))
            return 0;
        s.first = AddEventPoint(event);
        s.firstMs = TickCount();
        SetLastEnteredPoint(s.first.x, s.first.y);
        s.step = 1;
        SetPrompt(RectangleTitle(s.nc), kRectSecondPoint);
        ShowRectangleBox(true);
        return 0;
    }
    // A release counts here as well, so a rectangle can be dragged. The release of the first click
    // also arrives in step 1, and IsNextPointTaken decides whether it is a second point; if not,
    // the step stays at 1.
    if (s.step == 1 && (typed || event.message == kMsgLButtonDown || event.message == kMsgLButtonUp)) {
        const TPt<int> p = AddEventPoint(event);
        if (IsNextPointTaken(s.firstMs, TickCount(), s.first, p))
            FinishRectangle(p);
        return 0;
    }
    const int result = ProgramDrawingInput(event);
    // The general input may have ended or replaced the command, and its state must then be left
    // alone.
    if (!IsCommandActive() || CurrentViewInputHandler() != AddRectangleViewInput)
        return result;
    // A layer of the other kind turns the command into the other rectangle.
    CLayer* layer = ActiveAddLayer();
    const tagDESIGNENV& env = GetDesignEnv();
    if (!layer) {
        EndActiveCommand();
        return result;
    }
    if (layer->IsNCLayer() != s.nc) {
        // The end resets the state and pops the band, and the new start then sets both up for the
        // other kind of layer.
        EndActiveCommand();
        StartAddRectangle();
        return result;
    }
    // The layer number is compared too, because the band holds a pointer to the layer. The erase
    // comes before the band is refilled, while it still describes the old cursor.
    if (env.CurrentDcode != s.dcode || env.CurrentTool != s.tool || env.ActiveLayer != s.layer) {
        DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
        s.dcode = env.CurrentDcode;
        s.tool = env.CurrentTool;
        s.layer = env.ActiveLayer;
        SetRectangleFeedback(s, *layer);
    }
    return result;
}

void EndAddRectangle(std::intptr_t)
{
    tagADDRECTANGLE& s = Rect();
    EraseAddFeedback();
    if (s.bandPushed)
        PopRubberBand();
    // The box is ended before the reset below, which would clear boxShown and so leave the box
    // standing.
    ShowRectangleBox(false);
    s = tagADDRECTANGLE();
    CloseAddCommand();
    // The corner radius goes back to 0 at every end, including the restart for another kind of
    // layer.
    SetRectangleCornerRadius(0);
}

void RegisterAddRectangleCommand() { RegisterAddStarter(kCmdAddRectangle, StartAddRectangle); }
