// Which image layer goes onto which panel layer: the automatic mapping by layer type, the
// panel's working layer types, the flipped mapping of an image mounted bottom side up and the
// panel's through-hole drill layer.
#pragma once

#include <memory>
#include <vector>

#include "model/PanelBlock.h"

class CLayerTable;

// The panel layers' types as the mapping wants them, beside the types they had when loaded or
// last committed. One per run (a session value), loaded before each mapping.
class CPanelLyrTypeTable {
public:
    // Without force and with a table already loaded: nothing. Otherwise the design's layer
    // types, the all-free flag computed again and the through-hole drill layer forgotten.
    void Init(CLayerTable* design, bool force);
    void UpdateAllFree();
    // The working types given to the layers (counts must still agree); true when one changed.
    bool Commit(CLayerTable* design);
    void Reset();

    CLayerTable* GetDesign() const { return m_design; }
    int GetCount() const { return static_cast<int>(m_working.size()); }
    bool IsAllFree() const { return m_allFree; }
    int GetWorkingType(int layer) const;
    void SetWorkingType(int layer, int type);
    // Empty, unnamed, of working type Other and used by no placed block; allow (or an all-free
    // panel) lets any such layer be claimed.
    bool IsFreeLayer(int layer, bool allow) const;
    static bool IsInnerType(int type);

    int FindFirstOfType(int type) const;
    int CountOfType(int type) const;
    // The n-th (from 1) layer of the type in layer order, skip not counted; -1 when none.
    int FindNthOfType(int type, int n, int skip) const;
    // 1 + the earlier layers of the layer's type, skip not counted.
    int OrdinalOfType(int layer, int skip) const;

    // The layer an image layer on this one goes to when the image is flipped; -1 none.
    int GetFlipLayer(int layer);
    bool CanFlip();
    // Drill layer sets decide, else the design's drill layer, else the one NC layer with drill
    // hits of its own; else the user is asked (0 for none). Cached until the next Init.
    int GetThruHoleDrillLayer();

private:
    int NcFlipLayer(int layer);
    bool LayerHasOwnDrills(int layer) const;

    CLayerTable* m_design = nullptr;
    std::vector<int> m_recorded;
    std::vector<int> m_working;
    bool m_loaded = false;
    bool m_allFree = false;
    int m_thruHole = -1;
    bool m_thruHoleKnown = false;
};

CPanelLyrTypeTable& PanelLyrTypeTable();

// The mapping of one image layer by its type; it joins the mapped or the unmapped list.
// macroRunning is the environment's flag (a running macro may claim free layers).
void AutoMapImageLayer(CImageLyrMap& map, CImageLyr* layer, CPanelLyrTypeTable& types, bool macroRunning);
// Every unmapped image layer mapped again in order; false when none was unmapped, else true
// when the unmapped list became shorter.
bool AutoMapUnmapped(CImageLyrMap& map, CPanelLyrTypeTable& types, bool macroRunning);
// The map of a new image from the image design's layers (empty layers of type Other left out),
// mapped automatically with the types applied; true while image layers stay unmapped.
bool BuildImageLyrMap(CImageLyrMap& map, CLayerTable* image, CPanelLyrTypeTable& types, bool macroRunning);
// Panel layers of type Other under a mapped image layer of another type take its type (and its
// name when they have none); true when a layer changed.
bool ApplyImageLayerTypes(const CImageLyrMap& map, CPanelLyrTypeTable& types);
// Every panel layer with a mapped image layer takes its name.
void CopyMappedLayerNames(const CImageLyrMap& map, CLayerTable* panel);
// Top for bottom, the inner stack and the NC layers reversed; false (nothing changed) when the
// panel cannot be flipped. The flipped flag toggles.
bool FlipImageLyrMap(CImageLyrMap& map, CPanelLyrTypeTable& types);
// The map brought up to the image design's layers; false when its layer structure changed.
bool RefreshImageLyrMap(CImageLyrMap& map, CLayerTable* image, CPanelLyrTypeTable& types, bool macroRunning);
// An image layer takes the design layer's name (when it differs other than in case) and type;
// false when the type changed.
bool UpdateImageLayer(CImageLyr& layer, const CLayer& from);
CImageLyr ImageLayerFromLayer(const CLayer& layer);

// The dialog's type rule: false without that image layer; else the panel layer's working type
// and the image layer's type, true when equal or the panel layer is free to claim.
bool CanMapTypes(const CImageLyrMap& map, CPanelLyrTypeTable& types, int panelLayer, int imageLayer, int& panelType,
                 int& imageType);
// The union of the image layers' extents (empty for none).
TRct<int> GetImageLyrListExtents(const std::vector<CImageLyr*>& list);
// Image layers that are layers of the image design (the work layer counts) take its extents.
void UpdateImageLyrExtents(CImageLyrMap& map, CLayerTable* image);
// The map of the block's image copied; false without a block.
bool CopyImageLyrMapFromBlock(CImageLyrMap& map, const CPanelBlock* block);
// Turns the image over: the panel's types loaded, the map flipped, the copies laid out again
// mirrored or not (in the panel rectangle when the design has an advanced panel, else only
// their flags). False when the panel cannot be flipped.
bool FlipPanelImage(CPanelImage& image, CLayerTable* panel);

// The block's instances replaced by one per computed location of the image (its settings copied
// into the block's own image unless it is that one); without locations the block is only listed.
void PlaceImageInstances(CPanelBlock& block, const CPanelImage& image, CLayerTable* owner);
// The set-up's images handed back: a hidden image's block is deleted, any other block takes the
// image's settings and instances. The list is emptied.
void ApplyPanelImages(std::vector<std::unique_ptr<CPanelImage>>& list, CLayerTable* owner);
