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
};

class CNullDimensions : public IDimensions {
public:
    void DropDimensionLinks(CDbItem*) override {}
    void UpdateDimensions(CDbItem*) override {}
    void RegenerateDimensions(CLayerTable*) override {}
};

// The installed dimensions (never null).
IDimensions& Dimensions();
// Installs them; null uninstalls. The caller keeps ownership.
void SetDimensions(IDimensions* dimensions);
