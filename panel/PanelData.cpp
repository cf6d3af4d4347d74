#include "panel/PanelData.h"

#include <algorithm>
#include <cstdio>

#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "core/Transform.h"
#include "model/Block.h"
#include "model/PanelBlock.h"

namespace {

// Lower-case hexadecimal of the 32-bit two's complement.
std::string PanelHex(int32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<uint32_t>(v));
    return text;
}

bool HasBorderItems(const CLayerTable* design)
{
    if (!design)
        return false;
    for (int n = 0; n < design->GetCount(); ++n)
        if (const CLayer* layer = design->GetLayer(n); layer && layer->Type == LT_BORDER && !layer->IsEmpty(true))
            return true;
    return false;
}

}  // namespace

IPanelImportSource::~IPanelImportSource() = default;

const char* PanelOriginName(int code)
{
    switch (code) {
    case kPanelCenter: return "Center";
    case kPanelLowerRight: return "LowerRight";
    case kPanelUpperLeft: return "UpperLeft";
    case kPanelUpperRight: return "UpperRight";
    default: return "LowerLeft";
    }
}

CPanelData::CPanelData(const CLayerTable* design) : useBorder(HasBorderItems(design)) { createBorder = !useBorder; }

CPanelData::CPanelData(const IPanelImportSource& source, const std::string& name, const CLayerTable* design)
    : CPanelData(design)
{
    const TPt<int> size = source.PanelSize();
    sizeX = size.x;
    sizeY = size.y;
    CPanelDataImage image;
    image.name = name;
    image.places = source.ImagePlaces();
    images.push_back(std::move(image));
}

void CPanelData::AddImportedImage(const IPanelImportSource& importer, const std::string& path, CLayerTable& table,
                                  const std::vector<std::string>& layerNames, const std::vector<int>& layerNumbers,
                                  int count)
{
    CPanelDataImage image;
    image.path = path;
    image.name = path;
    image.places = importer.ImagePlaces();
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(count, 0)), layerNames.size(), layerNumbers.size()});
    image.layerNames.assign(layerNames.begin(), layerNames.begin() + static_cast<std::ptrdiff_t>(n));
    image.layerNumbers.assign(layerNumbers.begin(), layerNumbers.begin() + static_cast<std::ptrdiff_t>(n));
    // The image's block in the panel design: its layers onto the panel layers of their numbers,
    // one instance per place; the block writes itself with the design.
    auto* block = new CPanelBlock(&table);
    table.RegisterBlock(block);
    CPanelImage& record = block->GetImage();
    record.FileName = path;
    record.Layout.Type = LAYOUT_MANUAL;
    for (std::size_t i = 0; i < n; ++i) {
        CImageLyr layer;
        layer.number = image.layerNumbers[i];
        layer.name = image.layerNames[i];
        if (const CLayer* panelLayer = table.GetLayer(layer.number))
            layer.type = panelLayer->Type;
        record.LayerMap.Add(layer);
        record.LayerMap.MapLayer(&table, layer.number, layer.number);
    }
    for (const IPanelImportSource::Place& p : image.places) {
        record.Layout.Locations.push_back(tagImageLoc{p.at.x, p.at.y, p.angle, p.mirror, false});
        CDbInstance instance(block, CTransform(p.at, p.angle, p.mirror), p.at);
        table.AddInstanceItem(block, instance);
    }
    record.Layout.ManualLocations = record.Layout.Locations;
    record.Layout.ManualCopies = static_cast<int32_t>(record.Layout.Locations.size());
    images.push_back(std::move(image));
}

TRct<int> CPanelData::GetPanelRect() const
{
    const int bx = borderOffset.x, by = borderOffset.y, sx = sizeX, sy = sizeY;
    switch (origin) {
    case kPanelCenter: return TRct<int>(bx - sx / 2, by - sy / 2, bx + sx / 2, by + sy / 2);
    case kPanelLowerRight: return TRct<int>(bx - sx, by, bx, by + sy);
    case kPanelUpperLeft: return TRct<int>(bx, by - sy, bx + sx, by);
    case kPanelUpperRight: return TRct<int>(bx - sx, by - sy, bx, by);
    default: return TRct<int>(bx, by, bx + sx, by + sy);
    }
}

std::string CPanelData::SectionText() const
{
    std::string out = "$PanelData\n";
    out += "\tSize\t" + PanelHex(sizeX) + ", " + PanelHex(sizeY) + "\n";
    out += "\tToolingOffset\t" + PanelHex(toolingOffset.x) + ", " + PanelHex(toolingOffset.y) + "\n";
    out += "\tBorderOffset\t" + PanelHex(borderOffset.x) + ", " + PanelHex(borderOffset.y) + "\n";
    out += std::string("\tCreateBorder\t") + (createBorder ? "Yes" : "No") + "\n";
    out += std::string("\tUseBorder\t") + (useBorder ? "Yes" : "No") + "\n";
    out += std::string("\tOrigin\t") + PanelOriginName(origin) + "\n";
    out += "\t$PanelLayerSets\n\t$End\n";
    out += "$End\n";
    return out;
}
