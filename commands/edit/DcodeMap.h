// Apertures that turn with their items: the D-code of an aperture turned by an angle (found among
// the defined ones or added), and the map of old D-codes to their replacements that one run of a
// rotate, mirror or D-code scale command keeps so that every item of a D-code gets the same one.
#pragma once

#include <vector>

class CApertureList;
class CAperture;

class CDcodeMap {
public:
    // Allocates the map, every entry -1; false (after a warning box) when there is no memory.
    bool CreateDcodeMap();
    void FreeDcodeMap();
    bool IsCreated() const { return !m_map.empty(); }

    // The replacement of a D-code, -1 when it has none (also outside 0-29999 or before creation).
    int GetMappedDcode(int d) const;
    // Stores a replacement; D-codes outside 0-29999 are not mapped.
    void SetMappedDcode(int d, int mapped);

private:
    std::vector<int> m_map;
};

// True for the shapes that look the same in fewer orientations than their general form: Round,
// Square, Oblong, Moire and undefined apertures always, a Rectangle with untreated corners, a
// regular Octagon, a Diamond of equal sides, a Donut with a round outline.
bool IsPlainShape(const CAperture& ap);

// The D-code of the aperture of d turned by the angle (degrees, positive in the positive sense),
// found or added in the list and remembered in the map. d itself when the switch is off, when the
// turn leaves the aperture as it is, or when the list has no free D-code left (logged once for d).
int RotateDcode(CDcodeMap& map, CApertureList& list, int d, double degrees, bool rotateDcodes);
// The same on the design's list with the "Rotate D-Codes" switch of the design's settings.
int RotateDcode(CDcodeMap& map, int d, double degrees);

// The D-code of a plain aperture with width and height exchanged (or the same one turned by a
// quarter turn), added when none is defined; -1 when d is not plain or no D-code is free.
int FindQuarterTurnDcode(CApertureList& list, int d);

// The D-code a flash of d gets when mirrored about the axis (1 horizontal, 2 vertical): d itself
// while the switch is off or when the mirrored aperture equals the unmirrored one; else the lowest
// user D-code of an equal aperture or a new one, remembered in the map. An added aperture is
// recorded in the open undo frame. With no user D-code free the flash keeps d (logged once for d).
// CMallocException when the aperture cannot be copied.
int MirrorDcode(CDcodeMap& map, CApertureList& list, int d, int axis, bool mirrorDcodes);
