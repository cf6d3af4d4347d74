/*
 * Keeps the installed highlight table behind a port, which answers with a do-nothing table while
 * none is installed, and holds the three colours as one session value. The first read of a colour
 * fills all three from the display options; LoadHighlightColors fills them again in place.
 */
#include "model/Highlights.h"

#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "core/Port.h"
#include "core/Session.h"

IHighlights::~IHighlights() = default;

namespace {

constinit TPort<IHighlights, CNullHighlights> highlightsPort;

struct tagHIGHLIGHTCOLORS {
    bool loaded = false;
    int query = 0;
    int select = 0;
    int drc = 0;
};

tagHIGHLIGHTCOLORS& Stored()
{
    static CSessionValue<tagHIGHLIGHTCOLORS> colors(SessionTier::Model, "model.highlightColors");
    return *colors;
}

// Field by field: registrants hold pointers to them.
void Fill(tagHIGHLIGHTCOLORS& c)
{
    c.loaded = true;
    c.query = ColorIndexFromName(Options().display.Text("Highlight Normal"));
    c.select = ColorIndexFromName(Options().display.Text("Highlight Select"));
    c.drc = ColorIndexFromName(Options().display.Text("Highlight DRC"));
}

tagHIGHLIGHTCOLORS& Colors()
{
    tagHIGHLIGHTCOLORS& c = Stored();
    if (!c.loaded)
        Fill(c);
    return c;
}

}  // namespace

void SetHighlights(IHighlights* highlights) { highlightsPort.Install(highlights); }

IHighlights& Highlights() { return highlightsPort.Get(); }

int& QueryHighlightColor() { return Colors().query; }
int& SelectHighlightColor() { return Colors().select; }
int& DrcHighlightColor() { return Colors().drc; }

// Goes through Stored rather than Colors, which would fill the values twice on a first call.
void LoadHighlightColors() { Fill(Stored()); }
