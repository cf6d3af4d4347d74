// Clip: items cut at a rectangle or a circle, the part inside ("Inside") or outside ("Outside")
// deleted; and the checks of Clip to Polyline's job.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CDbItem;
class CLayerTable;
struct CClipArea;
class CSelectFilter;

// Shape modes.
enum ClipShape : int { kClipRect = 0, kClipCenter = 1, kClipDiameter = 2, kClipSize = 3 };

struct tagCLIPSETTINGS {
    bool inside = true;
    int mode = kClipRect;
    int radius = 254000;  // mode 3, database units
};
// The settings for the run; a mode outside 0-3 is put back to 0 when read through this.
tagCLIPSETTINGS& ClipSettings();

// Macro names "Rectangular", "CenterRadius", "Diameter", "SizeCenter" or the digits 0-3; -1 for
// anything else.
int ParseClipMode(const std::string& text);
const char* ClipModeMacroName(int mode);

// The macro's clip settings: the block first resets Inside and "Rectangular"; SetClipMode takes
// a name or digit (-3, the macro error, for anything else), SetClipSize the diameter.
void ResetClipMacroSettings();
int SetClipMode(const std::string& text);
void SetClipSize(int diameter);
void SetClipInside(bool inside);
int GetClipMode();
int GetClipSize();
bool GetClipInside();

// The boundary rectangle of the two points in the mode (for a circle its bounding square).
TRct<int> ClipBoundary(int mode, const TPt<int>& first, const TPt<int>& second, int radius);
// A circle boundary's centre and radius read back from its square.
TPt<int> ClipCircleCentre(const TRct<int>& boundary);
int ClipCircleRadius(const TRct<int>& boundary);
// The square inside the circle: half width radius x cos 45 degrees, rounded half away from zero.
TRct<int> ClipInscribedSquare(const TRct<int>& boundary);

// Whether the filter's mode takes crossing items: "Window +Xing", and the select group, whose
// items the boundary cuts; "Window" takes only what lies wholly inside.
bool ClipFilterCrossing(uint32_t mode);

// The items the filter takes for the boundary: Inside by the filter's window rule, Outside with
// the rule turned round (never what lies wholly inside); group mode only the select group; for a
// circle the candidates the circle cannot reach (Inside) or that lie wholly within it (Outside)
// are dropped.
std::vector<CDbItem*> ClipCandidates(CLayerTable& design, const CSelectFilter& filter, const TRct<int>& boundary,
                                     bool rectMode, bool inside);

// Cuts or deletes each candidate (undo recorded into the caller's frame); crossing is the filter's
// "Window +Xing", which judges flashes, drills and drill hits by their whole box. The number of
// items changed (cut or deleted).
int ClipItems(CLayerTable& design, const TRct<int>& boundary, bool rectMode, bool inside, bool crossing,
              const std::vector<CDbItem*>& items);

// Clip to Polyline's job; layer numbers zero-based.
struct CClipToLayerJob {
    bool outside = false;
    int size = 0;
    int borderLayer = -1;
    int clipLayer = -1;
    int minSize = 0;
    // Built by BuildClipAreas, freed with the job.
    std::vector<std::shared_ptr<CClipArea>> areas;
    // "" when the job can run, else its message (layer numbers one-based).
    std::string Validate(CLayerTable& design) const;
};

// The areas of the border layer's polygons and polylines, voids dropped, merged and sized by the
// job's size: out for Inside, in for Outside, so that the size takes a margin more away either
// way. False when none is left.
bool BuildClipAreas(CLayerTable& design, CClipToLayerJob& job);
// Cuts the flashes, draws, arcs, polygons and texts of the clip layer at the areas and deletes
// what lies outside them (Outside) or inside them (Inside); one undo step "Clip to Polyline".
// Polygon-library failures are thrown to the caller.
void RunClipToLayer(CLayerTable& design, CClipToLayerJob& job);
// The whole job on the open design: checks, areas, run. False with the message in text when it
// cannot run (layers one-based), or when the polygon library fails (its reason, or "Unknown
// Zandro Exception").
bool ClipToBorderPolygons(bool outside, int size, int borderLayer, int clipLayer, int minSize, std::string& text);
