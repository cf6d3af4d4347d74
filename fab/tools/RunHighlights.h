// What the copper tools' runs do with the view's highlights before they start.
#pragma once

#include "appsvc/Env.h"
#include "model/Highlights.h"

// The highlight display (the state the highlight key toggles) on, so that the failed pads the
// run highlights show.
inline void SwitchHighlightDisplayOn()
{
    if (!GetDesignEnv().Highlights)
        Highlights().ToggleHighlights();
}
