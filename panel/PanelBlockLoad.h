// Panel blocks made from image files, the image's file-bound set-up, and what a panel block does
// with its loaded design once the panel design is read: the pending flip of a CAD import and the
// layer structure check.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/PanelBlock.h"

class CLayerTable;

// The layer mapping dialog on an image's map (the "Image Layer Map" window): true for OK; a Cancel,
// or no window to show it, is said in the log.
bool AskImageLayerMapping(CPanelImage& image);

// The image's file name stored and its layer map built from its block's design; when image layers
// stay unmapped the layer mapping dialog runs (on OK: types applied, NC tool maps updated, the
// locations marked, the outline rebuilt, the anchor applied again). Ends with the extents.
void SetPanelImageFileName(CPanelImage& image, const std::string& file);
// The set-up of an image inside a new block: file name, created text and border choice from the
// block, the layer map built, the extents.
void InitPanelImageFromBlock(CPanelImage& image, const std::string& file);

// A block of the design file at the path for the owner; null (the user told) when it cannot be
// read. The caller registers it with the owner.
std::unique_ptr<CPanelBlock> NewPanelBlockFromFile(const std::string& path, CLayerTable* owner);
// The same with a template image's settings, its computed locations kept as manual ones.
std::unique_ptr<CPanelBlock> NewPanelBlockFromTemplate(const std::string& path, const CPanelImage& templ,
                                                       CLayerTable* owner);
// A block placed at the points with the angles (count of each), its instances in the owner: a
// placed image anchored at its origin, or an imported one (rectangle outline, import anchor).
CPanelBlock* NewPlacedPanelBlock(const std::string& path, CLayerTable* owner, const TPt<int>* points,
                                 const int32_t* angles, int count, bool imported);
// The block of an imported CAM350 step-and-repeat panel: the rectangle outline, the image laid
// out from the panel record in the panel rectangle, its instances in the owner (the import's
// panel design). Null (the user told) when the file does not read.
CPanelBlock* NewCam350PanelBlock(const tagCam350PanelRecord& record, const std::string& path,
                                 const TRct<int>& panelRect, CLayerTable* owner);
// The image set up from the record: no optimising, ratio 1, the import anchor, and unless the
// layout is Manual its copies laid out in the panel rectangle.
void InitPanelImageFromCAM350(CPanelImage& image, const tagCam350PanelRecord& record, const std::string& file,
                              const TRct<int>& panelRect);

// After a design file has been read: every panel block of the design turns a CAD import's image
// over when it is pending ("Unable to flip image" logged when it cannot), then checks its layer
// structure.
void FinishReadPanelBlocks(CLayerTable& design);
// The layer map against the block's design: a change (not for a CAD import) is logged, and
// unless a macro runs the user is told and the layer mapping dialog opens.
void CheckLayerStructure(CPanelBlock& block);

// Around an export that writes images unflipped: a flipped image is turned back and its
// instances placed again; afterwards turned over once more.
void UnflipForExport(CPanelBlock& block);
void ReflipAfterExport(CPanelBlock& block);

// --- images of the set-up list bound to their files
using PanelImageList = std::vector<std::unique_ptr<CPanelImage>>;

// An image of a block under a name: with a block its border test, created text and layer map
// (copied from the block's image, else built), then the extents; without one "?" and the 2-inch
// square.
std::unique_ptr<CPanelImage> NewPanelImageFromBlock(CPanelBlock* block, const std::string& name);
// A block of the owner reading the file, and an image of it appended to the list, its anchor
// given to the block; null (nothing appended) when the file does not read.
CPanelImage* AddPanelImage(PanelImageList& list, const std::string& file, CLayerTable* owner);
// The same with the template's settings.
CPanelImage* AddPanelImageFromTemplate(PanelImageList& list, const CPanelImage& templ, const std::string& file,
                                       CLayerTable* owner);
void ApplyImageAnchors(PanelImageList& list);
// The image replaced by a new one of the file with its settings; a different layer structure is
// told and the layer mapping dialog opens. The old image becomes hidden. Null when the file does
// not read (the old image stays as it was).
CPanelImage* ReplacePanelImageFile(PanelImageList& list, CPanelImage& image, const std::string& file,
                                   CLayerTable* owner);
// The block reads its design file again, the placements kept; a changed layer structure is told.
// False when the file does not read.
bool ReloadPanelImageFile(CPanelImage& image);
