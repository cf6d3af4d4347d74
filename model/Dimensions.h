// What items and layers ask of the dimensions subsystem: dropping the links of an item that goes
// away, updating the dimensions attached to a changed item, and shifting and regenerating every
// dimension of a design with a change of origin. Without it there are no dimensions to keep.
#pragma once

#include "core/TPt.h"

class CLayerTable;
class CDbItem;

class IDimensions {
public:
    virtual ~IDimensions();
    virtual void DropDimensionLinks(CDbItem* item) = 0;
    virtual void UpdateDimensions(CDbItem* item) = 0;
    virtual void RegenerateDimensions(CLayerTable* owner) = 0;
    // The dimensions attached to an item now attach to its copy.
    virtual void MoveItemDimensions(CDbItem* from, CDbItem* to) = 0;
    // A change of the design origin: every dimension's base points move by the offset; with undo
    // (and any dimension there) the move is recorded in the open frame.
    virtual void ShiftDimensions(CLayerTable* owner, const TPt<int>& offset, bool undo) = 0;
    // Before an item measured by dimensions is deleted: its dimensions go, in the open frame.
    virtual void DeleteItemDimensions(CDbItem* /*item*/) {}
};

class CNullDimensions : public IDimensions {
public:
    void DropDimensionLinks(CDbItem*) override {}
    void UpdateDimensions(CDbItem*) override {}
    void RegenerateDimensions(CLayerTable*) override {}
    void MoveItemDimensions(CDbItem*, CDbItem*) override {}
    void ShiftDimensions(CLayerTable*, const TPt<int>&, bool) override {}
};

// The installed dimensions (never null).
IDimensions& Dimensions();
// Installs them; null uninstalls. The caller keeps ownership.
void SetDimensions(IDimensions* dimensions);
