// Add Slot: an open notch of a set width and depth cut into one edge of a polygon, a polyline or
// a mill path, its sides square to the edge (on an arc edge parallel to the radius through the
// picked point), its bottom corners square or rounded. The settings and their dialog model, the
// mouth on the edge, the slot's polyline and its mirror to the cursor's side, and the insertion.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/TPt.h"
#include "geom/Polygon.h"

class CDbItem;
class CLayer;

constexpr int kCmdEditAddSlot = 1657;
constexpr const char* kSlotDialogPosKey = "EditPolylineSlotDialogPos";

struct tagSLOTSETTINGS {
    int width = 1270000;
    int depth = 1905000;
    int radius = 25400;
    bool round = false;
    // Rounded corners of radius 0 are square corners.
    bool Rounded() const { return round && radius > 0; }
};
// "Slot Width", "Slot Depth", "Slot Corner Radius", "Slot Flat" of "Settings"; a stored size of
// 0 or less (a radius below 0) takes the default.
tagSLOTSETTINGS ReadSlotSettings();
void WriteSlotSettings(const tagSLOTSETTINGS& s);
tagSLOTSETTINGS& SlotSettings();

// "Edit Polyline Add Slot".
class CEditPolyLineAddSlotDlg {
public:
    // The stored settings as texts in the display units, and the stored place.
    void Open();
    // The checks in order, each a warning that keeps the dialog open; then the settings and the
    // place are stored.
    bool Accept(const std::array<int, 4>& rect);
    bool RadiusEnabled() const { return round; }

    tagSLOTSETTINGS settings;
    std::string widthText, depthText, radiusText;
    bool round = false;
    std::optional<std::array<int, 4>> place;
};

struct tagSLOTMOUTH {
    TPt<int> m1, m2;
    TPt<int> axisFrom, axisTo;
};
bool SlotMouthOnLine(const TPt<int>& s, const TPt<int>& e, const TPt<int>& p, int width, tagSLOTMOUTH& out);
bool SlotMouthOnArc(const TPt<int>& s, const TPt<int>& c, const TPt<int>& e, bool cw, const TPt<int>& p, int width,
                    tagSLOTMOUTH& out);
// The edge of the item nearest the click: the picked point on it and the mouth; false when the
// edge cannot take the slot.
bool SlotMouthOnItem(const CDbItem& item, const TPt<int>& click, const tagSLOTSETTINGS& s, TPt<int>& picked,
                     tagSLOTMOUTH& mouth);

// The open slot polyline for a mouth: 4, 5 or 8 corners.
CPolygon BuildSlotPolyline(const tagSLOTMOUTH& mouth, const tagSLOTSETTINGS& s);
// Mirrored across the edge when its first side point and the cursor lie on different sides.
bool FlipSlotToCursor(CPolygon& slot, const TPt<int>& cursor, int radius);
// The template drawn at the cursor (x across the edge, y along it, origin at the cursor).
CPolygon BuildSlotTemplate(const tagSLOTSETTINGS& s);

// The item replaced by a copy with the slot's corners in its edge at the picked point, in one
// frame "Add Polygon Slot", "Add Polyline Slot" or "Add Mill Path Slot"; false changes nothing.
bool ApplySlot(CLayer& layer, CDbItem& item, const TPt<int>& picked, const CPolygon& slot, const tagSLOTSETTINGS& s);

constexpr const char* kSlotMissWarning =
    "Click on a polyline, polygon, or mill path on the edge where you want the slot added, the edge must be long "
    "enough to contain the slot.";
