// What items and layers ask of the dimensions subsystem: dropping the links of an item that goes
// away, updating the dimensions attached to a changed item, and shifting and regenerating every
// dimension of a design with a change of origin. Without it there are no dimensions to keep.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/TPt.h"

class CLayerTable;
class CDbItem;

// A design merged into another: its points move by the offset and its D-codes map to the
// design's (the index is the incoming D-code).
struct tagDIMMERGE {
    TPt<int> offset{0, 0};
    const std::vector<int>* dcodes = nullptr;
};

// An item of a design named by its layer's unique id and its slot index (0 and -1: none).
struct tagITEMREF {
    uint32_t layerId = 0;
    int32_t slot = -1;
};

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
    // Every dimension that measures the old item measures the new one (an item moved to another
    // slot or layer): its points taken again with the same chosen point, regenerated; the change
    // is recorded in the open frame, so that one undo puts the dimensions back on the old item.
    virtual void UpdateItemDimensions(CDbItem* /*oldItem*/, CDbItem* /*newItem*/, bool /*redraw*/) {}

    // --- the design file's "$Dimensions" section
    // False: nothing reads the section, which the design file keeps as it was written.
    virtual bool ReadsDimensions() const { return false; }
    // Before the layer data is written: every dimension's item numbers become -1 and the counter 0.
    virtual void ResetDimensionItemNumbers(CLayerTable* /*owner*/) {}
    // Each item written, in order: the dimensions that measure it take the counter, which grows.
    virtual void NumberDimensionItems(const CDbItem* /*item*/) {}
    // The section body (the count line and two lines per dimension whose items were written).
    virtual std::string WriteDimensionSection(CLayerTable* /*owner*/) { return "0\n"; }
    // One line of the section; next reads the record's second line. The items are those read so
    // far in file order, the graphic one of them. With a merge, the dimension joins the design
    // in the open undo frame. False when the record was dropped (the reason logged).
    virtual bool ReadDimensionRecord(CLayerTable* /*owner*/, const std::string& /*line*/,
                                     const std::function<bool(std::string&)>& /*next*/,
                                     const std::vector<tagITEMREF>& /*items*/, unsigned /*versionMajor*/,
                                     const tagDIMMERGE* /*merge*/ = nullptr)
    {
        return false;
    }
    // After a design is read: flashes of dimension apertures that no dimension owns are logged.
    virtual void ReportOrphanedDimensions(CLayerTable* /*owner*/) {}
    // A layer of the design read takes another id: the dimensions on it follow.
    virtual void LayerIdChanged(CLayerTable* /*owner*/, uint32_t /*oldId*/, uint32_t /*newId*/) {}
    // The design's dimensions go (a new or closed design, or its table freed).
    virtual void ClearDimensions(CLayerTable* /*owner*/) {}
    virtual int CountDimensions(const CLayerTable* /*owner*/) const { return 0; }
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
