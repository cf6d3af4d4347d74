// What items and layers ask of the NC item kinds (drills and mill paths): converting artwork to
// NC, the tool and plating fields, automatic drills, compensated paths and tabs of mill paths.
// Without them nothing converts and an NC item keeps its fields.
#pragma once

#include <vector>

#include "core/StringTable.h"
#include "core/TLine.h"
#include "core/TPt.h"

class CGraphic;
class CLayer;
class CLayerTable;
class CDbItem;

class INcItems {
public:
    virtual ~INcItems();
    // Copies an artwork item onto an NC layer as a drill or mill path.
    virtual bool ConvertToNC(CDbItem* item, CLayer* layer, const TPt<int>& offset) = 0;
    virtual void SetItemTool(CDbItem* item, int tool) = 0;
    // 1 plated, 2 not plated, 0 none.
    virtual int GetItemPlating(CDbItem* item) = 0;
    virtual void SetItemPlating(CDbItem* item, int plating) = 0;
    // A mill path's index into the compensation index table of its tool table (-1 none).
    virtual void SetCompensationIndex(CDbItem* millPath, int index) = 0;
    // The automatic drills of an NC item, made again or removed.
    virtual void MakeAutoDrills(CLayer* layer, CDbItem* item) = 0;
    virtual void RemoveAutoDrills(CLayer* layer, CDbItem* item) = 0;
    // A mill path's compensated path: dropped, made again, its tabs bound to a table.
    virtual void DropCompensatedPath(CDbItem* millPath) = 0;
    virtual void RebuildCompensatedPath(CDbItem* millPath) = 0;
    virtual void AttachMillPath(CDbItem* millPath, CLayerTable* table) = 0;
    virtual bool MillPathUsesTab(const CDbItem* millPath, STRID tabId) = 0;
    // Hands a layer's tab items back to its mill paths.
    virtual void RelinkTabItems(CLayer* layer, const std::vector<CDbItem*>& tabs,
                                const std::vector<CDbItem*>& paths) = 0;
    // Draws an NC item (drill or mill) on a Gerber layer with its tool's D-code.
    virtual bool ConvertFromNC(CDbItem* item, CLayer* layer, const TPt<int>& offset);
    // The area of one hit of an NC item's tool (its pattern's area for a pattern tool).
    virtual double ToolArea(const CDbItem& item);
    // The number of the tool of the destination layer's table equivalent to the source layer's
    // tool (within the size tolerance), added as a copy when there is none; -1 when it cannot be.
    virtual int EquivalentTool(CLayer& source, int tool, CLayer& destination);
    // The straight segments a V-score layer takes of an NC item: a slot's line, a mill path's
    // straight compensated segments; none for other items.
    virtual std::vector<TLine<int>> VCutSegments(const CDbItem& item);
    // The custom shape of an NC item's tool (drawn about the origin); null for a plain round tool.
    virtual const CGraphic* ToolPattern(const CDbItem& item);
};

class CNullNcItems : public INcItems {
public:
    bool ConvertToNC(CDbItem*, CLayer*, const TPt<int>&) override { return false; }
    void SetItemTool(CDbItem*, int) override {}
    int GetItemPlating(CDbItem*) override { return 0; }
    void SetItemPlating(CDbItem*, int) override {}
    void SetCompensationIndex(CDbItem*, int) override {}
    void MakeAutoDrills(CLayer*, CDbItem*) override {}
    void RemoveAutoDrills(CLayer*, CDbItem*) override {}
    void DropCompensatedPath(CDbItem*) override {}
    void RebuildCompensatedPath(CDbItem*) override {}
    void AttachMillPath(CDbItem*, CLayerTable*) override {}
    bool MillPathUsesTab(const CDbItem*, STRID) override { return false; }
    void RelinkTabItems(CLayer*, const std::vector<CDbItem*>&, const std::vector<CDbItem*>&) override {}
};

// The installed NC item kinds (never null).
INcItems& NcItems();
// Installs them; null uninstalls. The caller keeps ownership.
void SetNcItems(INcItems* items);
