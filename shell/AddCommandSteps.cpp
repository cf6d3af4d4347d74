/*
 * Sorts view events into cancels, presses and points, prepares the band drawn at the cursor, and
 * holds the common start and end of the add commands. A command starts through BeginAddCommand,
 * which installs its end callback and view handler. A command with bands ends by calling
 * EraseAddFeedback, popping its own bands and then calling CloseAddCommand. CloseAddCommand and
 * ClosePickCommand both undo the view handler and typed entry, so an end callback needs just one
 * of the two.
 */
#include "shell/AddCommandSteps.h"

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ViewCoords.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "shell/CommandKeys.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

bool IsCancelEvent(const tagVIEWEVENT& event)
{
    return IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0);
}

bool IsPressEvent(const tagVIEWEVENT& event)
{
    return event.message == kMsgTypedPoint || event.message == kMsgLButtonDown;
}

bool IsPlainUKey(const tagVIEWEVENT& event)
{
    return event.message == kMsgKeyDown && (event.key == 'U' || event.key == 'u') &&
        (event.modifiers & (kModShift | kModCtrl | kModAlt)) == 0;
}

TPt<int> AddEventPoint(const tagVIEWEVENT& event)
{
    // A typed point has its position in AbsCoords of the design environment, so the event's x and
    // y are not read for it.
    if (event.message == kMsgTypedPoint)
        return TPt<int>(GetDesignEnv().AbsCoords.x, GetDesignEnv().AbsCoords.y);
    return PixelToWorld(event.x, event.y, true);
}

void SetCursorFeedback(tagRUBBERBAND& band, CLayer& layer, bool nc, int dcode, int tool)
{
    band = tagRUBBERBAND();
    band.parameter = dcode;
    band.shape = &layer;
    if (nc) {
        // The halving is an integer one: a tool size of 25 gives a radius of 12.
        band.first.x = layer.GetNCToolSize(tool) / 2;
        AnchorToolCircle(band);
    }
}

void AnchorToolCircle(tagRUBBERBAND& band) { ReanchorRubberBand(DrawRubberFixedCircle, &band, CurrentViewCoords()); }

void BeginAddCommand(CommandEndCallback end, ViewInputHandler handler, const char* title, const char* prompt,
                     int command)
{
    SetActiveCommand(end, 0, nullptr, 0);
    SetDrawingWndProc(handler);
    EnablePointEntry();
    SetPrompt(title, prompt);
    SetCurrentCommand(command);
}

void EraseAddFeedback()
{
    EraseCrossHair();
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
}

void CloseAddCommand()
{
    RemoveCommandKeys();
    RestoreDrawingWndProc();
    DisablePointEntry();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

void ClosePickCommand(std::intptr_t argument)
{
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    if (argument != kEndStepFinished) {
        SetPrompt(nullptr, nullptr);
        SetCurrentCommand(-1);
    }
}

void RegisterAddStarter(int command, bool (*start)())
{
    // The starter's bool is dropped here, so a starter has to report its own refusal.
    RegisterCommandOperation(command, [start](int) {
        if (GetLayerTable() && IsDesignOpen())
            start();
    });
}
