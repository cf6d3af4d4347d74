#pragma once
// The pick mode of commands that build parts from pads chosen one by one (parts from a centroid
// list, parts from silkscreen designators): the drawing window's input handed to the command and
// given back, the pads held by layer and store index (never pointers that a deletion can leave
// dangling), a click or a typed point toggling the pad under it, End completing the part and
// Escape dropping the last pad or, with none left, ending the command.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/TPt.h"
#include "shell/CommandState.h"

class CDbFlash;
class CLayer;
struct tagVIEWEVENT;

struct PickedPad {
    int layer = -1;
    int32_t index = -1;
    bool operator==(const PickedPad&) const = default;
};

// The pad's flash in the current design; null when its layer, slot or flash is gone.
CDbFlash* ResolvePickedPad(const PickedPad& pad);

// Typed points and the pick box on, the command in the slot, its handler on the drawing window.
void StartPadPickMode(CommandEndCallback end, CommandRestartCallback restart, ViewInputHandler input);
// The default handler back, typed points and the pick box off, the prompt cleared, no current
// command, the view redrawn.
void EndPadPickMode();

// The flash under the point on the layer added to the pads, or taken out when it was there;
// false when no flash lies there.
bool TogglePickedPad(CLayer& layer, const TPt<int>& at, std::vector<PickedPad>& pads);

struct PadPickHandlers {
    std::vector<PickedPad>* pads = nullptr;
    int endKey = 0;
    std::function<void(const TPt<int>&)> pick;
    std::function<void()> complete;
    std::function<void()> prompt;
};
// The pick mode's answer to a view event; other events go to the program's own handler.
int PadPickInput(const tagVIEWEVENT& event, const PadPickHandlers& handlers);

// After a part was completed (made: a part was built): the pads emptied; a made part marks the
// design changed and refreshes the navigator and the view, then the next one is set up, ending
// the command when there is none; the prompt asks again.
void AdvancePadPick(bool made, std::vector<PickedPad>& pads, const std::function<bool()>& next,
                    const std::function<void()>& prompt);
