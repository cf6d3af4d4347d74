// Fakes of the subsystems above the layer table that the layer tests watch: undo, the NC item
// kinds (working on the test NC items), parts and blocks, and the tool-map dialog. Each answers
// through a function the test sets; unset, it answers as nothing installed would.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "NCTestItems.h"
#include "layers/ToolMapDialog.h"
#include "support/FakeImageDesigns.h"
#include "model/NcItems.h"
#include "model/PartLinks.h"
#include "model/UndoRecorder.h"

class CFakeUndo : public CNullUndoRecorder {
public:
    void EndUndoFrame(const char* label) override { frames.emplace_back(label ? label : ""); }
    void AddUndoRecord(int kind, CLayer* layer, CItemSlot* slot, std::unique_ptr<tagITEMCOPYRECORD>) override
    {
        kinds.push_back(kind);
        if (onRecord)
            onRecord(kind, layer, slot);
    }

    std::vector<std::string> frames;
    std::vector<int> kinds;
    std::function<void(int kind, CLayer* layer, CItemSlot* slot)> onRecord;
};

// Tool, plating and compensation index are the test NC item's own fields.
class CFakeNcItems : public CNullNcItems {
public:
    void SetItemTool(CDbItem* item, int tool) override { static_cast<CTestNC*>(item)->SetToolNumber(tool); }
    int GetItemPlating(CDbItem* item) override { return static_cast<CTestNC*>(item)->plating; }
    void SetItemPlating(CDbItem* item, int plating) override { static_cast<CTestNC*>(item)->plating = plating; }
    void SetCompensationIndex(CDbItem* item, int index) override
    {
        static_cast<CTestNC*>(item)->compensationIndex = index;
    }
    bool MillPathUsesTab(const CDbItem* path, STRID tab) override { return usesTab && usesTab(path, tab); }
    void RelinkTabItems(CLayer* layer, const std::vector<CDbItem*>& tabs, const std::vector<CDbItem*>& paths) override
    {
        if (onRelink)
            onRelink(layer, tabs, paths);
    }

    std::function<bool(const CDbItem*, STRID)> usesTab;
    std::function<void(CLayer*, const std::vector<CDbItem*>&, const std::vector<CDbItem*>&)> onRelink;
};

class CFakePartLinks : public CNullPartLinks {
public:
    bool BlockHasItemsOnLayers(CDbItem* instance, const std::vector<int>& layers) override
    {
        return blockLayers ? blockLayers(layers) : CNullPartLinks::BlockHasItemsOnLayers(instance, layers);
    }
    bool PartAffected(CLayerTable*, CDbItem*) override { return partAffected; }
    int ReleasePartBlocks(CLayerTable*, const char*) override { return releaseAnswer; }

    std::function<bool(const std::vector<int>&)> blockLayers;
    bool partAffected = false;
    int releaseAnswer = 0;
};

class CFakeToolMap : public IToolMapDialog {
public:
    bool MapTools(CNCToolTable* newTable, CNCToolTable* oldTable) override
    {
        ++shown;
        lastNew = newTable;
        lastOld = oldTable;
        return answer;
    }

    bool answer = true;
    int shown = 0;
    CNCToolTable* lastNew = nullptr;
    CNCToolTable* lastOld = nullptr;
};

