/*
 * Turns design files into panel blocks with a set-up image, starting from a plain file, a
 * template, a list of points or a CAM350 record, and keeps the images' layer maps in step when a
 * design is read, replaced or reloaded. A block stays in a unique_ptr until its design has loaded
 * and is released when it is handed to the owning design. An image in the set-up list is a
 * separate object from the image inside its block, so settings that both need are written to both.
 * The mapping dialog may be cancelled, and the map then stays as the build or refresh left it.
 */
#include "panel/PanelBlockLoad.h"

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "panel/ImageLayerMap.h"
#include "panel/ImageNcToolMaps.h"
#include "panel/PanelLyrMapDlg.h"

namespace {

bool MacroRuns() { return GetDesignEnv().MacroRunning != 0; }

// Brings what hangs on the layer map into line after an OK for a newly named file. The later
// checks in CheckLayerStructure and CheckMapAgainst apply just the types and tool maps and leave
// locations, outline and anchor alone.
void AfterMappingAccepted(CPanelImage& image)
{
    ApplyImageLayerTypes(image.LayerMap, PanelLyrTypeTable());
    UpdateNCToolMaps(image);
    image.ApplyFlipToLocations();
    image.UpdateOutline();
    image.ApplyAnchor();
}

}  // namespace

bool AskImageLayerMapping(CPanelImage& image)
{
    CLayerTable* panel = image.Block ? image.Block->GetOwner() : nullptr;
    if (RunImageLayerMapDialog(image.LayerMap, panel))
        return true;
    AddLogLine("The layer mapping of image file \"" + GetImageFileTitle(image) + "\" was left as it is.", LOG_WARNING);
    return false;
}

void SetPanelImageFileName(CPanelImage& image, const std::string& file)
{
    image.FileName = file;
    CLayerTable* design = image.Block ? image.Block->GetImageDesign() : nullptr;
    if (design) {
        CPanelLyrTypeTable& types = PanelLyrTypeTable();
        types.Init(image.Block->GetOwner(), false);
        // The dialog opens only when the build returns true. A Cancel skips the follow-up but
        // keeps the map that was built and the file name.
        if (BuildImageLyrMap(image.LayerMap, design, types, MacroRuns()) && AskImageLayerMapping(image))
            AfterMappingAccepted(image);
    }
    image.UpdateExtents();
}

// Unlike SetPanelImageFileName this opens no mapping dialog: the result of the map build is
// dropped, which suits the import and placement paths that call it.
void InitPanelImageFromBlock(CPanelImage& image, const std::string& file)
{
    image.FileName = file;
    CPanelBlock* block = image.Block;
    if (block && block->HasDesign()) {
        image.Created = block->DesignCreated();
        image.BorderAvailable = block->HasBorder();
        // A block with a border switches the image to it. Without one, UseBorder keeps the value
        // it had.
        if (image.BorderAvailable) {
            image.UseBorder = true;
            image.BorderEdge = false;
        }
        CPanelLyrTypeTable& types = PanelLyrTypeTable();
        types.Init(block->GetOwner(), true);
        BuildImageLyrMap(image.LayerMap, block->GetImageDesign(), types, MacroRuns());
    } else {
        image.BorderAvailable = false;
        image.Created = "?";
    }
    image.UpdateExtents();
}

namespace {

// A new block with its design loaded; null, with the message, when the file does not read.
std::unique_ptr<CPanelBlock> LoadedBlock(const std::string& path, CLayerTable* owner)
{
    auto block = std::make_unique<CPanelBlock>(owner);
    // On failure the unique_ptr frees the half-made block, so callers need only test for null; the
    // user has been told by then.
    if (!block->LoadDesign(path)) {
        const std::string text = "Can't open " + path + "!";
        ShowMessage(48, "Warning", text);
        AddLogLine(text, LOG_ERROR);
        return nullptr;
    }
    return block;
}

}  // namespace

std::unique_ptr<CPanelBlock> NewPanelBlockFromFile(const std::string& path, CLayerTable* owner)
{
    std::unique_ptr<CPanelBlock> block = LoadedBlock(path, owner);
    if (block)
        SetPanelImageFileName(block->GetImage(), path);
    return block;
}

std::unique_ptr<CPanelBlock> NewPanelBlockFromTemplate(const std::string& path, const CPanelImage& templ,
                                                       CLayerTable* owner)
{
    std::unique_ptr<CPanelBlock> block = LoadedBlock(path, owner);
    if (!block)
        return nullptr;
    CPanelImage& image = block->GetImage();
    templ.CopyTo(image);
    // The block pointer, file name and extents are set after CopyTo, so that the template's own
    // values cannot end up in their place.
    image.Block = block.get();
    image.Layout.SetManual();
    image.FileName = path;
    image.UpdateExtents();
    block->SetAnchorOffset(image.Anchor);
    return block;
}

CPanelBlock* NewPlacedPanelBlock(const std::string& path, CLayerTable* owner, const TPt<int>* points,
                                 const int32_t* angles, int count, bool imported)
{
    if (!owner)
        return nullptr;
    std::unique_ptr<CPanelBlock> made = LoadedBlock(path, owner);
    if (!made)
        return nullptr;
    // The border choice and the imported outline come before the image is set up, because
    // InitPanelImageFromBlock ends by computing the extents.
    made->SetBorderChoice(false, true);
    if (imported)
        made->RebuildOutline(nullptr);
    CPanelImage& image = made->GetImage();
    InitPanelImageFromBlock(image, path);
    image.Layout.InitFromPlacements(points, angles, count);
    // The import anchor is read from the layout, so the placements must already be in it.
    image.Anchor = imported ? image.Layout.GetImportAnchor() : ANCHOR_ORIGIN;
    made->SetAnchorOffset(image.Anchor);
    // Ownership leaves the unique_ptr once loading and set-up are done; the caller gets a plain
    // pointer.
    CPanelBlock* block = made.release();
    PlaceImageInstances(*block, block->GetImage(), owner);
    return block;
}

void InitPanelImageFromCAM350(CPanelImage& image, const tagCam350PanelRecord& record, const std::string& file,
                              const TRct<int>& panelRect)
{
    image.Optimize = false;
    image.Ratio = 1;
    InitPanelImageFromBlock(image, file);
    image.Layout.InitFromCAM350(record);
    image.Anchor = image.Layout.GetImportAnchor();
    // A Manual layout keeps what the record put into it; for other types the copies are computed
    // here inside the panel rectangle.
    if (image.Layout.Type != LAYOUT_MANUAL)
        image.LayoutCopies(panelRect, LAYOUT_KEEP_MIRROR);
}

CPanelBlock* NewCam350PanelBlock(const tagCam350PanelRecord& record, const std::string& path,
                                 const TRct<int>& panelRect, CLayerTable* owner)
{
    if (!owner)
        return nullptr;
    std::unique_ptr<CPanelBlock> made = LoadedBlock(path, owner);
    if (!made)
        return nullptr;
    made->SetBorderChoice(false, true);
    made->RebuildOutline(nullptr);
    InitPanelImageFromCAM350(made->GetImage(), record, path, panelRect);
    // The block takes its anchor offset from the image, so this follows the set-up that chooses
    // the anchor and precedes the placing of instances.
    made->SetAnchorOffset(made->GetImage().Anchor);
    CPanelBlock* block = made.release();
    PlaceImageInstances(*block, block->GetImage(), owner);
    return block;
}

void CheckLayerStructure(CPanelBlock& block)
{
    if (!block.HasDesign())
        return;
    CPanelImage& image = block.GetImage();
    CPanelLyrTypeTable& types = PanelLyrTypeTable();
    types.Init(block.GetOwner(), false);
    // The refresh stands first in the condition, so it also runs for an imported design; only the
    // warning and the dialog are left out there.
    if (RefreshImageLyrMap(image.LayerMap, block.GetImageDesign(), types, MacroRuns()) || block.DesignFromImport())
        return;
    const std::string text = "The layer structure in image file \"" + image.FileName + "\" has changed.";
    // Logged before the macro test, so a macro run leaves a trace without being stopped by a box.
    AddLogLine(text, LOG_WARNING);
    if (MacroRuns())
        return;
    ShowMessage(48, "Warning", text + " Verify layer mapping is correct.");
    if (AskImageLayerMapping(image)) {
        ApplyImageLayerTypes(image.LayerMap, types);
        UpdateNCToolMaps(image);
    }
}

void FinishReadPanelBlocks(CLayerTable& design)
{
    for (CBlock* b : design.GetBlocks()) {
        if (b->GetKind() != BLOCK_PANEL)
            continue;
        auto& block = static_cast<CPanelBlock&>(*b);
        CPanelImage& image = block.GetImage();
        // The flip comes before the structure check, so the check works on the layer map as the
        // flip left it.
        if (block.DesignFromImport() && image.FlipPending && !FlipPanelImage(image, &design))
            AddLogLine("Unable to flip image \"" + image.FileName + "\".", LOG_WARNING);
        // The mark serves the load only.
        image.FlipPending = false;
        CheckLayerStructure(block);
    }
}

void UnflipForExport(CPanelBlock& block)
{
    CPanelImage& image = block.GetImage();
    if (!image.LayerMap.IsFlipped() || !block.GetOwner())
        return;
    if (!FlipPanelImage(image, block.GetOwner()))
        return;
    PlaceImageInstances(block, image, block.GetOwner());
    // The mark is set only after the flip has worked. An image that was not flipped, or could not
    // be turned, stays unmarked, and ReflipAfterExport leaves it alone.
    block.SetExportFlipPending(true);
}

void ReflipAfterExport(CPanelBlock& block)
{
    if (!block.GetExportFlipPending())
        return;
    // Cleared before the flip is tried, so a second call does nothing even when this flip fails.
    block.SetExportFlipPending(false);
    CPanelImage& image = block.GetImage();
    if (FlipPanelImage(image, block.GetOwner()))
        PlaceImageInstances(block, image, block.GetOwner());
}

// ---------------------------------------------------------------------------------------
// images bound to their files

namespace {

// The sides are 5080000 units long, centred on the origin: 2540000 units to the inch.
const TRct<int> kBlockFreeSquare(-2540000, -2540000, 2540000, 2540000);

// The layer map checked against the image's (new) block design; on a change the box with the
// text and the mapping dialog on the map.
void CheckMapAgainst(CPanelImage& image, CLayerTable* design, const std::string& text)
{
    // The design is passed apart from the image because ReplacePanelImageFile checks the old
    // image, still bound to its old block, against the new block's design. Nothing is returned, so
    // callers go on in the same way after a Cancel.
    CPanelLyrTypeTable& types = PanelLyrTypeTable();
    types.Init(image.Block ? image.Block->GetOwner() : nullptr, false);
    if (RefreshImageLyrMap(image.LayerMap, design, types, MacroRuns()))
        return;
    ShowMessage(48, "Warning", text);
    if (AskImageLayerMapping(image)) {
        ApplyImageLayerTypes(image.LayerMap, types);
        UpdateNCToolMaps(image);
    }
}

}  // namespace

std::unique_ptr<CPanelImage> NewPanelImageFromBlock(CPanelBlock* block, const std::string& name)
{
    auto image = std::make_unique<CPanelImage>();
    image->Layout.LoadDefaults(true);
    image->Layout.Type = LAYOUT_MANUAL;
    image->FileName = name;
    image->Block = block;
    if (!block) {
        image->Created = "?";
        image->Extents = kBlockFreeSquare;
        return image;
    }
    image->BorderAvailable = block->HasBorder();
    image->Created = block->DesignCreated();
    // The map in the block is preferred, as it may carry mappings the user has made; a new one is
    // built only when the copy fails.
    if (!CopyImageLyrMapFromBlock(image->LayerMap, block)) {
        CPanelLyrTypeTable& types = PanelLyrTypeTable();
        types.Init(block->GetOwner(), false);
        BuildImageLyrMap(image->LayerMap, block->GetImageDesign(), types, MacroRuns());
    }
    image->UpdateExtents();
    return image;
}

CPanelImage* AddPanelImage(PanelImageList& list, const std::string& file, CLayerTable* owner)
{
    if (!owner)
        return nullptr;
    std::unique_ptr<CPanelBlock> made = NewPanelBlockFromFile(file, owner);
    if (!made)
        return nullptr;
    CPanelBlock* block = made.release();
    owner->RegisterBlock(block);
    list.push_back(NewPanelImageFromBlock(block, file));
    // The anchor is applied through the list's image, which is a different object from the image
    // inside the block.
    list.back()->ApplyAnchor();
    return list.back().get();
}

CPanelImage* AddPanelImageFromTemplate(PanelImageList& list, const CPanelImage& templ, const std::string& file,
                                       CLayerTable* owner)
{
    if (!owner)
        return nullptr;
    std::unique_ptr<CPanelBlock> made = NewPanelBlockFromTemplate(file, templ, owner);
    if (!made)
        return nullptr;
    CPanelBlock* block = made.release();
    owner->RegisterBlock(block);
    auto image = std::make_unique<CPanelImage>();
    // Copied from the block's image and not from the template, because that one already has the
    // new path, the manual locations and the new extents.
    block->GetImage().CopyTo(*image);
    image->Block = block;
    list.push_back(std::move(image));
    return list.back().get();
}

void ApplyImageAnchors(PanelImageList& list)
{
    for (const std::unique_ptr<CPanelImage>& image : list)
        image->ApplyAnchor();
}

CPanelImage* ReplacePanelImageFile(PanelImageList& list, CPanelImage& image, const std::string& file,
                                   CLayerTable* owner)
{
    // The new image is added first, so a file that does not read leaves both the list and the old
    // image untouched.
    CPanelImage* added = AddPanelImageFromTemplate(list, image, file, owner);
    if (!added)
        return nullptr;
    CPanelBlock* block = added->Block;
    CheckMapAgainst(image, block->GetImageDesign(),
                    "The layer structure in image file \"" + image.FileName + "\" is different from \"" + file +
                        "\", verify layer mapping is correct.");
    // The old image's map is checked and its extents renewed before it is copied, so the new list
    // image and the block's image both receive the finished map with the user's mappings in it.
    UpdateImageLyrExtents(image.LayerMap, block->GetImageDesign());
    added->LayerMap = image.LayerMap;
    block->GetImage().LayerMap = image.LayerMap;
    added->BorderAvailable = block->HasBorder();
    // UseBorder may have come over from the old image, but the new file has no border to use.
    if (!added->BorderAvailable)
        added->UseBorder = false;
    added->UpdateExtents();
    // The old image is only hidden: the list goes on owning it, and references to it stay valid.
    image.Hidden = true;
    return added;
}

bool ReloadPanelImageFile(CPanelImage& image)
{
    CPanelBlock* block = image.Block;
    if (!block)
        return true;
    // Turning the layout to Manual first fixes the copies at their present places before the
    // design is read again.
    image.Layout.SetManual();
    if (!block->ReloadDesign())
        return false;
    CheckMapAgainst(image, block->GetImageDesign(),
                    "The layer structure in image file \"" + image.FileName +
                        "\" has changed, verify layer mapping is correct.");
    UpdateImageLyrExtents(image.LayerMap, block->GetImageDesign());
    image.UpdateExtents();
    return true;
}
