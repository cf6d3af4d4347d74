/*
 * Reconciles the NC tool tables of an image layer and a panel layer and records which tool numbers
 * differ between them. A constructor first tries TakeWithoutAsking, which settles empty or equal
 * tables, and otherwise runs AskUntilSpecified, which repeats AskMapping. An accepted mapping
 * leaves cells for the renumbered tools and merges the panel's tools into the image's table, while
 * m_confirmed tells whether the tables were settled.
 */
#include "nc/tools/NCLayerToolMap.h"

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "layers/ToolMapDialog.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

// Tools meet by mappedNumber, so a source tool 5 mapped to 2 is merged into the destination's tool
// 2, or added as 2 when there is none. Only added tools are marked new, and they start without
// hits.
void MergeTools(CNCToolTable& destination, const CNCToolTable& source)
{
    destination.ClearNewFlags();
    for (int i = 0; i < source.GetToolCount(); ++i) {
        const CNCTool* tool = source.GetToolAt(i);
        CNCTool* d = destination.FindTool(tool->mappedNumber);
        if (d) {
            d->MergeFrom(*tool, source.GetCopySettings());
        } else if ((d = destination.AddCopyAs(tool->mappedNumber, *tool)) != nullptr) {
            d->isNew = true;
            d->hitCount = 0;
        }
        if (d && d->type == NC_TOOL_BOTH)
            destination.SetTableType(NC_TOOL_BOTH);
    }
    destination.CompactExportOrder();
}

void CopyToolsInto(CNCToolTable& destination, const CNCToolTable& source)
{
    for (int i = 0; i < source.GetToolCount(); ++i)
        destination.AddCopyAs(source.GetToolAt(i)->number, *source.GetToolAt(i));
}

// When a table is missing or both are empty, this returns true but leaves m_confirmed false:
// nothing is left to ask, yet nothing was settled.
bool CNCLayerToolMap::TakeWithoutAsking(CLayer& image, CLayer& panel)
{
    CNCToolTable* panelTable = panel.GetNCToolTable();
    CNCToolTable* imageTable = image.GetNCToolTable();
    if (!panelTable || !imageTable)
        return true;
    // A panel layer without tools takes the image's as they are.
    if (panelTable->GetToolCount() == 0) {
        if (imageTable->GetToolCount() > 0) {
            CopyToolsInto(*panelTable, *imageTable);
            m_confirmed = true;
        }
        return true;
    }
    if (imageTable->GetToolCount() == 0) {
        CopyToolsInto(*imageTable, *panelTable);
        m_confirmed = true;
        return true;
    }
    if (imageTable->SameTools(*panelTable)) {
        m_confirmed = true;
        return true;
    }
    return false;
}

void CNCLayerToolMap::AskUntilSpecified(CLayer& image, CLayer& panel)
{
    CNCToolTable* panelTable = panel.GetNCToolTable();
    CNCToolTable* imageTable = image.GetNCToolTable();
    if (!panelTable || !imageTable)
        return;
    for (int ask = 0; ask < kMaxAsks; ++ask) {
        if (AskMapping(*imageTable, *panelTable))
            return;
        ShowMessage(48, "Panel Layer Tool Map",
                    "Mapping of NC Tools from image layer " + std::to_string(image.GetNumber() + 1) +
                        " to panel layer " + std::to_string(panel.GetNumber() + 1) + " must be specified!");
    }
    AddLogLine("Panel layer tool map of layer " + std::to_string(image.GetNumber() + 1) + " was not specified.",
               LOG_WARNING);
}

CNCLayerToolMap::CNCLayerToolMap(CLayer& image, CLayer& panel, const std::string& message)
{
    m_imageLayer = image.GetNumber();
    m_panelLayerId = static_cast<int32_t>(panel.ID);
    if (TakeWithoutAsking(image, panel))
        return;
    if (!message.empty())
        ShowMessage(64, "Panel Layer Tool Map", message);
    AskUntilSpecified(image, panel);
}

CNCLayerToolMap::CNCLayerToolMap(CLayer& image, CLayer& panel, bool check)
{
    m_imageLayer = image.GetNumber();
    m_panelLayerId = static_cast<int32_t>(panel.ID);
    if (TakeWithoutAsking(image, panel) && !check)
        return;
    // With check set, the tables may just have been taken over and confirmed; the flag is cleared
    // so that only an accepted dialog sets it again.
    m_confirmed = false;
    AskUntilSpecified(image, panel);
}

bool CNCLayerToolMap::AskMapping(CNCToolTable& image, CNCToolTable& panel)
{
    // Each attempt starts from the identity mapping, so a tool the user leaves alone gives no
    // cell.
    for (int i = 0; i < panel.GetToolCount(); ++i)
        panel.GetToolAt(i)->mappedNumber = panel.GetToolAt(i)->number;
    if (!ToolMapDialog().MapTools(&image, &panel))
        return false;
    m_cells.clear();
    for (int i = 0; i < panel.GetToolCount(); ++i) {
        const CNCTool* t = panel.GetToolAt(i);
        // Panel tool 3 mapped to image tool 7 gives the cell (7, 3).
        if (t->mappedNumber != t->number)
            m_cells.emplace_back(t->mappedNumber, t->number);
    }
    MergeTools(image, panel);
    m_confirmed = true;
    return true;
}

bool CNCLayerToolMap::Write(std::FILE* f, int layerIndex) const
{
    std::string text;
    CNCToolMap::Write(text, layerIndex);
    // A short write counts as failure.
    return std::fwrite(text.data(), 1, text.size(), f) == text.size();
}
