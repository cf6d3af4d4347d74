/*
 * Runs modal selection windows over D-codes and layers and turns the choice into range text or a
 * layer index. The text is parsed first, so text that does not read returns before a window opens.
 * A model on the stack then carries the choice between window and function, and is read only after
 * exec reports Accepted.
 */
#include "app/ToolFilterPick.h"

#include <vector>

#include "app/LayerSelectWindow.h"
#include "appsvc/Env.h"
#include "commands/edit/ApertureSelect.h"
#include "commands/edit/ui/ApertureSelectWindow.h"
#include "layers/LayerRanges.h"
#include "layers/LayerSelect.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

std::optional<std::string> PickToolFilterDcodes(const std::string& text, const CLayerTable& design, QWidget* parent)
{
    tagTOOLFILTER filter;
    if (!filter.SetDcodesFromText(text))
        return std::nullopt;
    // One int per D-code, indexed by the code itself. The model edits this vector in place, so it
    // must outlive model and window.
    std::vector<int> flags(filter.Dcodes.begin(), filter.Dcodes.end());
    // The model only lists the design's apertures.
    CApSelectModel model(flags, true, const_cast<CLayerTable*>(&design));
    CApSelectWindow window(model, parent);
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    // Every offered D-code chosen keeps "All"; else only the chosen ones of the design count
    // (the window leaves the flags of D-codes it does not offer set).
    std::vector<bool> offered(filter.Dcodes.size(), false);
    // Stays true when no row is offered, so an empty list also gives the "All" text.
    bool every = true;
    for (const tagAPSELECTROW& row : model.Rows())
        if (row.code >= 0 && static_cast<size_t>(row.code) < offered.size()) {
            offered[static_cast<size_t>(row.code)] = true;
            every = every && flags[static_cast<size_t>(row.code)] != 0;
        }
    if (every) {
        filter.SelectAll();
        return filter.DcodesText();
    }
    // With 10, 11 and 12 offered and 11 unticked, only 10 and 12 stay set; a code such as 500 that
    // was not offered is cleared.
    for (size_t d = 0; d < filter.Dcodes.size() && d < flags.size(); ++d)
        filter.Dcodes[d] = offered[d] && flags[d] != 0;
    return filter.DcodesText();
}

std::optional<int> PickOneLayer(int current, const CLayerTable& design, unsigned filterMask, QWidget* parent)
{
    std::vector<int> selection;
    // In a design of 4 layers, 3 is preselected, while -1 or 4 opens the window with nothing
    // chosen.
    if (current >= 0 && current < design.GetCount())
        selection.push_back(current);
    CLayerSelectModel pick(design, selection, filterMask, 1, true);
    CLayerSelectWindow window(pick, parent);
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    const std::vector<int> chosen = pick.Result();
    if (chosen.empty())
        return std::nullopt;
    return chosen.front();
}

std::optional<std::string> PickCopperLayers(const std::string& text, const CLayerTable& design, QWidget* parent)
{
    tagTOOLFILTER filter;
    if (!filter.SetLayersFromText(text, design.GetCount()))
        return std::nullopt;
    CLayerSelectModel pick(design, filter.Layers, LFM_NON_EMPTY | LFM_COPPER, 1, false);
    CLayerSelectWindow window(pick, parent);
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    const std::vector<int> chosen = pick.Result();
    // No tick means no restriction, so "All" opened and confirmed unchanged comes back as "All".
    return chosen.empty() ? std::string("All") : LayerIndexListToText(chosen, design.GetCount());
}
