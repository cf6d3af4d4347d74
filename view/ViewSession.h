// The view's run-long values, one session value ("view.state"): the view window and scale, the
// target of the drawing, the display settings read once, and the drawing state shared by item,
// flash, NC and layer drawing. A session reset puts all of it back.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/Viewport.h"
#include "view/ViewTabs.h"
#include "view/ViewWindow.h"

class CAperture;
class CApertureList;
class CBlock;

struct tagVIEWINPUT;

struct tagDISPLAYSETTINGS {
    int filmBoxCentered = -1;  // -1: not read yet
    int minChord = 0, maxChord = 0;  // 0: not read yet
    bool driverFixRead = false;
    int driverFixValue = 0;
    int substituteBlack = -1;
};

// Pen and brush of one pair, as last made.
struct tagPENPAIR {
    bool valid = false;
    DrawPen pen;
    DrawBrush brush;
};

struct tagSTROKESTATE {
    tagPENPAIR flash, draw;
    int selected = 0;  // 1 flash, 2 draw, 0 none
    CDrawPort* selectedOn = nullptr;
    CPoint strokeStart;
    int halfWidth = 0, halfHeight = 0;
    double exactHalfWidth = -1;  // the half width in pixels with its fraction (-1: not known)
    double exactHalfHeight = -1;  // the same across a square or rectangle aperture's height
    int shape = 0;
    bool stick = false;
    bool clearPolarity = false;  // the layer's polarity for composites
    bool roundEnds = true;  // off while aperture primitives draw
    int capLimit = -1;  // the half width from which ends are round (-1: "End Cap")
    TPt<int> drawOffset;
    TPt<int> worldPoint;  // the last flash's position
    bool batch = false;
    CDrawPort* batchTarget = nullptr;
    const void* batchLayer = nullptr;
    bool immediate = true;  // items drawn on their own go to the window at once
};

// One aperture rendered at one scale into a monochrome surface: shape black on white.
struct tagFLASHBITMAP {
    std::shared_ptr<CDrawPort> surface;
    int width = 0, height = 0;
    int originX = 0, originY = 0;  // the aperture origin's pixel in the surface
    double scale = 0;
    bool backside = false;
};

struct tagFLASHCACHE {
    int useCount = 0;
    bool valid = false;
    CDrawPort* owner = nullptr;  // the target the surfaces were made for
    // By aperture and the quarter-pixel phase of the flash's centre (0 for large apertures).
    std::map<std::pair<const CAperture*, int>, tagFLASHBITMAP> bitmaps;
    int made = 0;
    bool overlay = false;  // OR the colour in (no cut first)
};

struct tagDEFERREDPART {
    CBlock* block = nullptr;
    TPt<int> offset;
    CTransform transform;
    int colour = -1;
};

struct tagLAYERDRAWSTATE {
    bool inProgress = false;
    TRct<int> cull;
    std::vector<tagDEFERREDPART> deferred;
    std::vector<int> tempDcodes;
    bool flaggedSegmentsOnly = false;
    bool highlighting = false;  // a highlight procedure draws
    bool crossHairsOff = false;
    int backgroundOverride = -1;  // the background index used while drawing (-1: the environment's)
};

// The drawing window's input: the cross-hair, auto-pan, the window zoom command, the paint focus.
struct tagVIEWINPUTSTATE {
    CPoint cursor{-1, -1};
    bool snapWhenDrawn = false;
    bool panned = false;
    long long lastPanMs = 0;
    int corners = 0;
    TPt<int> firstCorner;
    CPoint firstPixel;
    long long firstMs = 0;
    bool mouseStart = false;
    bool windowCommand = false;
    int clickCommand = 0;  // the running Zoom In (1), Zoom Out (2) or Pan (3) command
    int currentCommand = -1;
    int paintFocus = 1;
    int (*commandProc)(const tagVIEWINPUT&) = nullptr;
    void (*commandEnd)() = nullptr;
};

struct tagVIEWSESSION {
    tagVIEWSTATE view;
    tagPRINTSTATE print;
    tagDISPLAYSETTINGS display;
    tagSTROKESTATE stroke;
    tagFLASHCACHE flashCache;
    tagLAYERDRAWSTATE layerDraw;
    tagVIEWINPUTSTATE input;
    void* mainWindow = nullptr;
    // The round apertures NC items are drawn with, by size, in a list of the view's own.
    std::shared_ptr<CApertureList> toolApertureList;
    std::map<int, std::shared_ptr<CAperture>> toolApertures;
    std::vector<tagTABVIEWINFO> tabs;
    int nextTabId = 1;
};

tagVIEWSESSION& ViewSession();
