// A rubber band of line segments the command works out anew for each cursor position (the
// preview of a whole record: a dimension, a note balloon). Its record keeps what is on the screen
// so that exactly that is taken away again.
#pragma once

#include <functional>
#include <vector>

#include "appsvc/ViewCoords.h"
#include "core/ScreenTypes.h"
#include "core/TPt.h"

class CDrawPort;

struct tagRUBBERSEGMENTS {
    tagVIEWCOORDS view{};
    bool haveView = false;  // set by the first mode-4 call; nothing follows the cursor before
    std::vector<CPoint> drawn;  // pairs of line ends on the screen
    CPoint last{-1, -1};  // the cursor they were drawn for
};

// The pairs of screen points to show with the cursor at the design point, in the band's view.
using RubberSegmentsAt = std::function<std::vector<CPoint>(const tagVIEWCOORDS& view, const TPt<int>& at)>;

// A drawer's steps for the band (see RubberBandMode): erase what is shown, take the view, and
// follow the cursor (the cursor snapped to the design, the segments drawn again only when it has
// moved). Without a port only the record changes and nothing stays counted as shown.
void DrawRubberSegments(CDrawPort* port, int x, int y, int mode, tagRUBBERSEGMENTS& band,
                        const RubberSegmentsAt& segmentsAt);
