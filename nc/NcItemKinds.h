// The NC library's answers to what layers and items ask of the NC item kinds: tool and plating
// fields, the cached offset paths of mill paths and their tab definitions, pilot drills, the
// link of saved perforation holes to the tab uses of the cut paths, and the conversion of
// artwork to NC items.
#pragma once

#include "model/NcItems.h"

class CNcItemKinds : public INcItems {
public:
    bool ConvertToNC(CDbItem* item, CLayer* layer, const TPt<int>& offset) override;
    void SetItemTool(CDbItem* item, int tool) override;
    int GetItemPlating(CDbItem* item) override;
    void SetItemPlating(CDbItem* item, int plating) override;
    void SetCompensationIndex(CDbItem* millPath, int index) override;
    void MakeAutoDrills(CLayer* layer, CDbItem* item) override;
    void RemoveAutoDrills(CLayer* layer, CDbItem* item) override;
    void DropCompensatedPath(CDbItem* millPath) override;
    void RebuildCompensatedPath(CDbItem* millPath) override;
    void AttachMillPath(CDbItem* millPath, CLayerTable* table) override;
    bool MillPathUsesTab(const CDbItem* millPath, STRID tabId) override;
    void RelinkTabItems(CLayer* layer, const std::vector<CDbItem*>& tabs, const std::vector<CDbItem*>& paths) override;
    bool ConvertFromNC(CDbItem* item, CLayer* layer, const TPt<int>& offset) override;
    double ToolArea(const CDbItem& item) override;
    const CGraphic* ToolPattern(const CDbItem& item) override;
    int EquivalentTool(CLayer& source, int tool, CLayer& destination) override;
};

// The one the program installs.
CNcItemKinds& ProgramNcItemKinds();
