// Pad rows: straight lines of flashed pads of one D-code whose neighbours lie within a spacing of
// each other (the fine-pitch pads of a part). The mask and stencil tools treat a row as one unit:
// one opening over the whole row, an aperture measured against it, pads undersized along it.
#pragma once

#include <memory>
#include <vector>

#include "core/StringTable.h"
#include "core/TPt.h"

class CAperture;
class CDbFlash;
class CDbItem;
class CLayer;
class CZandroPolyList;
struct PasteRoundingOptions;

class CFPRow {
public:
    CFPRow() = default;
    // The row that holds the seed, found on the seed's layer; spacing centre to centre, or between
    // the pads' edges with edgeToEdge.
    CFPRow(CDbFlash* seed, int spacing, bool edgeToEdge);
    ~CFPRow() { pads.clear(); }
    CFPRow(const CFPRow&) = delete;
    CFPRow& operator=(const CFPRow&) = delete;

    // An empty row takes the pad's D-code; a pad of another D-code is ignored.
    void AddPad(CDbFlash* pad);
    // The two pads farthest apart become the ends, angle from the second to the first in
    // [0, 180000); false (nothing changed) below 3 pads.
    bool FindEnds();
    TPt<int> GetCentre() const;
    CDbFlash* GetCentrePad() const;
    void SetCentrePad() { centrePad = GetCentrePad(); }
    CAperture* GetPadAperture() const;
    bool HoldsUserData(STRID data) const;
    // The pad shape swept from one end to the other, relative to origin (caller owns); null
    // without an aperture of one polygon.
    CZandroPolyList* BuildOutline(const TPt<int>& origin) const;
    // Twice the edge-to-edge distance of the row's outline about its centre and the aperture's
    // polygons; 0 without an outline.
    int GetEdgeGap(CAperture& aperture) const;
    // The outline shrunk by half the reduction on every side as an aperture "SMFPPadRow" (caller
    // owns); masks pass a negative reduction to grow it.
    std::unique_ptr<CAperture> MakeRowAperture(int reduction) const;
    // Once per row: a flash of the row aperture at the row centre.
    void AddRowFlash(CLayer& layer, int reduction);
    std::unique_ptr<CAperture> UndersizePadAperture(int first, int second, const PasteRoundingOptions* corners) const;

    TPt<int> firstEnd{0, 0};
    TPt<int> secondEnd{0, 0};
    int angle = 0;
    int dcode = -1;
    CDbItem* rowFlash = nullptr;
    CDbFlash* centrePad = nullptr;
    std::vector<CDbFlash*> pads;  // not owned
};

class CFPRowFinder {
public:
    CFPRowFinder(int spacingValue = 0, bool edgeToEdgeValue = false)
        : spacing(spacingValue), edgeToEdge(edgeToEdgeValue)
    {
    }
    ~CFPRowFinder() { DeleteRows(); }
    CFPRowFinder(const CFPRowFinder&) = delete;
    CFPRowFinder& operator=(const CFPRowFinder&) = delete;

    // Appends the rows of the layer's flashes of square, rectangular, oblong, bullet, elliptic and
    // custom apertures; the number of rows now held.
    int FindRows(CLayer& layer);
    CFPRow* GetRow(const CDbFlash* pad) const;
    void DeleteRows() { rows.clear(); }

    int spacing = 0;
    int edgeToEdge = 0;
    std::vector<std::unique_ptr<CFPRow>> rows;
};

// Centre-to-centre distance, truncated toward zero.
int PadRowDistance(const TPt<int>& a, const TPt<int>& b);
