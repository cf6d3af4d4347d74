/*
 * Promotes mapped image layers onto panel layers and copies single image layers, for a dialog and
 * for two macro records. Images are looked up in a working copy of the panel record, while the
 * data is moved through the design's own panel blocks, matched to the image by file name. The
 * dialog turns clicks into row states, OnOK freezes these into chosen lists, and
 * PromoteChosenImageData runs through them. The macro records are filled first and then passed to
 * their run functions. Image pointers point into the working copy, which must outlive their use.
 */
#include "panel/PromoteImageData.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "appsvc/ColumnTables.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/WindowPlacement.h"
#include "core/AsciiText.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "panel/PanelFlatten.h"

namespace {

// Several blocks can come from one image file, so the result may hold more than one. The callers
// walk this separate list, not the design's own, while they change the design.
std::vector<CPanelBlock*> BlocksOfFile(CLayerTable& design, const std::string& fileName, bool ignoreCase)
{
    std::vector<CPanelBlock*> out;
    for (CBlock* b : design.GetBlocks()) {
        if (!b || b->GetKind() != BLOCK_PANEL)
            continue;
        // The kind test above is what makes this downcast valid.
        auto* block = static_cast<CPanelBlock*>(b);
        const std::string& name = block->GetImage().FileName;
        if (ignoreCase ? SameNoCase(name, fileName) : name == fileName)
            out.push_back(block);
    }
    return out;
}

}  // namespace

CPromoteImageDataDlg::CPromoteImageDataDlg(CPanelData& working, CLayerTable& design)
    : m_working(working), m_design(design)
{
    if (CPanelImageList* list = working.Images())
        for (const std::unique_ptr<CPanelImage>& image : *list)
            m_images.push_back(ImageRow{image.get(), GetImageFileTitle(*image), kRowUnchecked});
    for (int i = 0; i < design.GetCount(); ++i) {
        const CLayer* layer = design.GetLayer(i);
        if (!layer || layer->IsUnused())
            continue;
        // Unused layers get no row, so a row's position is not its layer number. With layers 0 and
        // 2 in use, row 1 holds layer 2 and its text starts with "L3:".
        m_layers.push_back(
            LayerRow{i, "L" + std::to_string(i + 1) + ":" + layer->GetName(), layer->GetTypeName(), kRowUnavailable});
    }
    UpdateLayerStates();
    UpdateSelectAllText();
}

// Images that are not checked do not count, so the answer changes with every image click and the
// layer states must be refreshed afterwards.
bool CPromoteImageDataDlg::IsLayerMapped(int layer) const
{
    for (const ImageRow& row : m_images)
        if (row.state == kRowChecked && row.image && GetImageLayerNumber(row.image->LayerMap, &m_design, layer) >= 0)
            return true;
    return false;
}

void CPromoteImageDataDlg::UpdateLayerStates()
{
    for (LayerRow& row : m_layers) {
        if (!m_design.IsValidLayer(row.layer, false))
            continue;
        // A layer that loses its last checked image also loses its own check. When it is mapped
        // again it comes back unchecked, while a row that stayed mapped keeps its state.
        if (!IsLayerMapped(row.layer))
            row.state = kRowUnavailable;
        else if (row.state == kRowUnavailable)
            row.state = kRowUnchecked;
    }
}

void CPromoteImageDataDlg::UpdateSelectAllText()
{
    const auto unchecked =
        std::count_if(m_images.begin(), m_images.end(), [](const ImageRow& r) { return r.state == kRowUnchecked; });
    const auto others = static_cast<std::ptrdiff_t>(m_images.size()) - unchecked;
    // The button offers what the smaller group lacks, and a tie offers unselecting. With 3 images
    // and 1 checked, 1 < 2 gives "Select All"; with 4 images and 2 checked, 2 < 2 fails and gives
    // "Unselect All".
    m_selectAll = others < unchecked;
}

void CPromoteImageDataDlg::ClickImage(int row)
{
    if (row < 0 || row >= static_cast<int>(m_images.size()))
        return;
    ImageRow& r = m_images[static_cast<std::size_t>(row)];
    r.state = r.state == kRowChecked ? kRowUnchecked : kRowChecked;
    UpdateLayerStates();
    UpdateSelectAllText();
}

void CPromoteImageDataDlg::ClickLayer(int row)
{
    if (row < 0 || row >= static_cast<int>(m_layers.size()))
        return;
    LayerRow& r = m_layers[static_cast<std::size_t>(row)];
    r.state = r.state == kRowUnchecked ? kRowChecked : kRowUnchecked;
}

void CPromoteImageDataDlg::ClickSelectAll()
{
    for (ImageRow& r : m_images)
        r.state = m_selectAll ? kRowChecked : kRowUnchecked;
    // The rows now all share one state, so the flag is simply turned round, and the next click
    // does the opposite.
    m_selectAll = !m_selectAll;
    UpdateLayerStates();
}

void CPromoteImageDataDlg::OnOK()
{
    // Emptying both lists first keeps a repeated OK from adding the same choices twice.
    m_chosenImages.clear();
    m_chosenLayers.clear();
    for (const ImageRow& r : m_images)
        if (r.state == kRowChecked)
            m_chosenImages.push_back(r.image);
    for (const LayerRow& r : m_layers)
        if (r.state == kRowChecked)
            m_chosenLayers.push_back(r.layer);
}

std::optional<std::array<int, 4>> CPromoteImageDataDlg::StoredRect()
{
    return ParseDialogRect(ProfileGetString("Settings", "PromoteImageDataDlgPos"));
}

std::vector<int> CPromoteImageDataDlg::StoredLayerColumnWidths()
{
    // When the stored text does not parse as two widths the caller gets an empty vector, so it
    // must test the size before reading a width.
    return ParseColumnWidths(ProfileGetString("Settings", "PromoteImageDataLayerList Columns"), 2)
        .value_or(std::vector<int>{});
}

void CPromoteImageDataDlg::StorePlacement(const std::array<int, 4>& rect, int width0, int width1)
{
    ProfilePutString("Settings", "PromoteImageDataDlgPos", FormatDialogRect(rect).c_str());
    // Each width is followed by a space, the last one too: 120 and 80 are stored as "120 80 ".
    const std::string widths = std::to_string(width0) + " " + std::to_string(width1) + " ";
    ProfilePutString("Settings", "PromoteImageDataLayerList Columns", widths.c_str());
}

std::unique_ptr<CPanelData> MakePanelWorkingCopy(CLayerTable& design)
{
    const CPanelData* record = GetPanelData(design);
    if (!record)
        return nullptr;
    auto working = std::make_unique<CPanelData>();
    working->LoadFrom(*record, design);
    return working;
}

// The panel keeps ownership of the image, so the pointer is good only while the panel record
// lives. The callers here hold their working copy until they are done.
CPanelImage* FindImageByTitle(CPanelData& panel, const std::string& name)
{
    if (CPanelImageList* list = panel.Images())
        for (const std::unique_ptr<CPanelImage>& image : *list)
            if (SameNoCase(GetImageFileTitle(*image), name))
                return image.get();
    return nullptr;
}

void PromoteImageLayer(CLayerTable& design, const CPanelImage& image, int layer)
{
    // The dialog's choice pairs every chosen image with every chosen layer, so an image can arrive
    // here with a layer that only another image maps.
    if (GetImageLayerNumber(image.LayerMap, &design, layer) < 0)
        return;
    const std::string prompt =
        "Promoting data from image \"" + GetImageFileTitle(image) + "\" to layer " + std::to_string(layer + 1) + "...";
    SetPromptText(prompt.c_str());
    for (CPanelBlock* block : BlocksOfFile(design, image.FileName, false))
        PromoteLayer(*block, design, layer, true);
}

void PromoteChosenImageData(CLayerTable& design, const CPromoteImageDataDlg& dialog)
{
    for (const CPanelImage* image : dialog.ChosenImages())
        if (image)
            for (int layer : dialog.ChosenLayers())
                PromoteImageLayer(design, *image, layer);
}

void tagPROMOTEIMAGELAYERS::Reset()
{
    imageName.clear();
    layers.clear();
}

// Since RunPromoteImageLayers reads an empty list as every layer, -1 with nothing added after it
// selects the whole design.
void tagPROMOTEIMAGELAYERS::AddLayer(int layer)
{
    if (layer == -1)
        layers.clear();
    else
        layers.push_back(layer);
}

void tagPROMOTEIMAGELAYERS::AddLayersOfType(const CLayerTable& design, int type)
{
    for (int i = 0; i < design.GetCount(); ++i)
        if (const CLayer* layer = design.GetLayer(i); layer && layer->Type == type)
            layers.push_back(i);
}

bool RunPromoteImageLayers(CLayerTable& design, const tagPROMOTEIMAGELAYERS& record)
{
    const std::unique_ptr<CPanelData> working = MakePanelWorkingCopy(design);
    if (!working || !working->Images())
        return false;
    const CPanelImage* image = FindImageByTitle(*working, record.imageName);
    if (!image)
        return false;
    // The busy state is set after the early returns, so no failed look-up can leave it switched
    // on.
    SetBusy(true, false);
    SetPrompt("Promote Image Layers", nullptr);
    std::vector<int> layers = record.layers;
    if (layers.empty())
        for (int i = 0; i < design.GetCount(); ++i)
            layers.push_back(i);
    bool promoted = false;
    // PromoteImageLayer returns nothing, so the mapping is tested here too in order to know the
    // result.
    for (int layer : layers)
        if (GetImageLayerNumber(image->LayerMap, &design, layer) >= 0) {
            PromoteImageLayer(design, *image, layer);
            promoted = true;
        }
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return promoted;
}

void tagCOPYINSTANCELAYER::Reset()
{
    imageName.clear();
    error.clear();
    destination = source = spare = -1;
    sourceIsPanel = true;
}

namespace {

// A source of -1 means not yet set, and the first setter wins. After SetPanelLayer(2),
// SetImageLayer(0) fails with "Source layer already set to panel layer 3" and the source stays 2;
// Reset makes it free again.
bool SetSource(tagCOPYINSTANCELAYER& record, int layer, bool panel)
{
    if (record.source != -1) {
        record.error = std::string("Source layer already set to ") + (record.sourceIsPanel ? "panel" : "image") +
            " layer " + std::to_string(record.source + 1);
        return false;
    }
    record.source = layer;
    record.sourceIsPanel = panel;
    return true;
}

}  // namespace

bool tagCOPYINSTANCELAYER::SetPanelLayer(int layer) { return SetSource(*this, layer, true); }

bool tagCOPYINSTANCELAYER::SetImageLayer(int layer) { return SetSource(*this, layer, false); }

bool tagCOPYINSTANCELAYER::Validate(CLayerTable& design)
{
    auto fail = [this](std::string text) {
        error = std::move(text);
        return false;
    };
    const std::unique_ptr<CPanelData> working = MakePanelWorkingCopy(design);
    if (!working)
        return fail("current design is not a panel");
    if (destination == -1)
        return fail("destination layer not set");
    if (!design.IsValidLayer(destination, true))
        return fail("destination layer not valid");
    if (source == -1)
        return fail("source layer not set");
    if (imageName.empty())
        return fail("Image name not set");
    const CPanelImage* image = FindImageByTitle(*working, imageName);
    if (!image)
        return fail("Image \"" + imageName + "\" does not exist");
    // The source number has two meanings. A panel layer must be mapped by the image, while an
    // image layer is checked against the layer table of the image's own design, which needs the
    // image's block.
    if (sourceIsPanel) {
        if (GetImageLayerNumber(image->LayerMap, &design, source) < 0)
            return fail("Panel layer " + std::to_string(source + 1) + " is not mapped to an image layer");
        return true;
    }
    if (!image->Block)
        return fail("Unable to get the panel block");
    const CLayerTable* imageDesign = image->Block->GetImageDesign();
    if (!imageDesign)
        return fail("Unable to get the block layer table");
    if (!imageDesign->IsValidLayer(source, false))
        return fail("Image layer " + std::to_string(source + 1) + " is not valid");
    return true;
}

bool CopyImageLayerData(CLayerTable& design, const CPanelImage& image, const tagCOPYINSTANCELAYER& record)
{
    // With source 2 given as a panel layer that is mapped to image layer 0, layer 0 is copied;
    // given as an image layer, 2 is used as it stands.
    const int imageLayer =
        record.sourceIsPanel ? GetImageLayerNumber(image.LayerMap, &design, record.source) : record.source;
    if (imageLayer == -1)
        return false;
    const std::string prompt = "Copying data from image \"" + GetImageFileTitle(image) + "\" layer " +
        std::to_string(imageLayer + 1) + " to layer " + std::to_string(record.destination + 1) + "...";
    SetPromptText(prompt.c_str());
    // The first block that fails ends the copy, unlike promoting, and blocks already done are not
    // undone here.
    for (CPanelBlock* block : BlocksOfFile(design, image.FileName, false))
        if (!CopyImageLayer(*block, design, record.destination, imageLayer))
            return false;
    return true;
}

// Looks up the panel and the image again but does not check the destination, which is Validate's
// part, so Validate belongs before this call.
bool RunCopyInstanceLayer(CLayerTable& design, tagCOPYINSTANCELAYER& record)
{
    const std::unique_ptr<CPanelData> working = MakePanelWorkingCopy(design);
    if (!working) {
        record.error = "current design is not a panel";
        return false;
    }
    const CPanelImage* image = FindImageByTitle(*working, record.imageName);
    if (!image) {
        record.error = "image \"" + record.imageName + "\" not found";
        return false;
    }
    SetBusy(true, false);
    SetPrompt("Copy Image Layer", nullptr);
    const bool copied = CopyImageLayerData(design, *image, record);
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return copied;
}
