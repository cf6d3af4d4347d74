// What items and layers ask of the dimensions subsystem: dropping the links of an item that goes
// away, updating the dimensions attached to a changed item, and regenerating every dimension of a
// design after a change of origin. Without it there are no dimensions to keep.
#pragma once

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
};

class CNullDimensions : public IDimensions {
public:
    void DropDimensionLinks(CDbItem*) override {}
    void UpdateDimensions(CDbItem*) override {}
    void RegenerateDimensions(CLayerTable*) override {}
    void MoveItemDimensions(CDbItem*, CDbItem*) override {}
};

// The installed dimensions (never null).
IDimensions& Dimensions();
// Installs them; null uninstalls. The caller keeps ownership.
void SetDimensions(IDimensions* dimensions);
