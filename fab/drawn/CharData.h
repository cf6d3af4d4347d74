// One character found on a layer: its reading, the items that draw it and the other readings of
// the same strokes.
#pragma once

#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"
#include "fab/drawn/CharDefs.h"

class CDbItem;

struct CCharData {
    // From a found group: the reading of the definition at the angle, and one alternative per
    // equivalent of the definition turned by the same angle.
    CCharData(const std::vector<CDbItem*>& items, const CCharDef& definition, int angle);
    // One item as the start of a group: a space at angle 0 without alternatives.
    explicit CCharData(CDbItem* item);

    const TRct<int>& GetExtents() const { return extents; }
    TPt<int> GetCentre() const;
    // The top-left corner of the upright (or mirrored) character wherever its angle turns it,
    // moved inwards by the inset.
    TPt<int> GetReferencePoint(bool mirrored, int inset) const;
    // Takes the alternative of smallest angle when it is smaller than the current one, then
    // drops every alternative.
    void ResolveAmbiguity();
    // True when the character reads at the angle, switching to the alternative that does.
    bool ReadAt(int angle);
    // Each item deleted from its layer with an undo step.
    void DeleteItems();
    void AddItem(CDbItem* item);

    char character = ' ';
    int angle = 0;
    std::vector<CDbItem*> items;
    TRct<int> extents;
    std::vector<CCharInfo> alternatives;
};
