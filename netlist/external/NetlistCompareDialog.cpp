/*
 * Moves the netlist compare settings into editable fields and back. The constructor copies the
 * settings and then lets the proposed test-point layers override the stored ones, or turns the
 * test-point options off when there is no proposal. PickLayers changes one layer text through the
 * layer selection. Nothing reaches the settings until Run, which writes every field back and saves
 * them. Layers are 0-based in the settings and 1-based in the texts.
 */
#include "netlist/external/NetlistCompareDialog.h"

#include <vector>

#include "appsvc/CommandSettings.h"
#include "layers/LayerRanges.h"
#include "layers/LayerSelect.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

// Layer 0 shows as "1". An index outside the design, such as the stored -1, or a missing design
// gives empty text.
std::string NlcLayerEditText(const CLayerTable* design, int layer)
{
    if (!design || layer < 0 || layer >= design->GetCount())
        return {};
    return std::to_string(layer + 1);
}

// The number the text begins with, minus 1: empty text (or none) stores -1.
int NlcLayerFromEdit(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    long value = 0;
    bool any = false;
    // The limit on value ends the loop after six significant digits at most, so long input cannot
    // overflow.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000; ++i) {
        value = value * 10 + (text[i] - '0');
        any = true;
    }
    // Only the leading number counts: "3-5" gives 2, while "0" gives -1 just as empty text does.
    return any ? static_cast<int>(value) - 1 : -1;
}

}  // namespace

CNetlistCompareDialog::CNetlistCompareDialog(tagNLCSETTINGS& settings, const CLayerTable* design,
                                             std::optional<std::pair<int, int>> proposal, bool hasAccessData)
    : m_settings(settings), m_design(design), m_hasAccessData(hasAccessData)
{
    shorts = settings.Shorts;
    opens = settings.Opens;
    noCopper = settings.NoCopper;
    noExternalNets = settings.NoExternalNets;
    padSizes = settings.PadSizeDifference;
    assignNetNames = settings.AssignNetNames;
    assignUserData = settings.AssignUserData;
    addTestPoints = settings.AddTestPoints;
    use099 = settings.Use099;
    topLayerText = NlcLayerEditText(design, settings.TopLayer);
    bottomLayerText = NlcLayerEditText(design, settings.BottomLayer);
    if (proposal) {
        m_layersAvailable = true;
        topLayerText = NlcLayerEditText(design, proposal->first);
        bottomLayerText = NlcLayerEditText(design, proposal->second);
        if (!hasAccessData)
            use099 = false;
    } else {
        // Clearing the texts also means that Run stores -1 for both layers.
        addTestPoints = false;
        use099 = false;
        topLayerText.clear();
        bottomLayerText.clear();
    }
}

bool CNetlistCompareDialog::PickLayers(bool top)
{
    if (!m_design || !LayerEditsEnabled())
        return false;
    std::string& text = top ? topLayerText : bottomLayerText;
    // The edit's text becomes the preselection; a cancelled selection leaves the text as it was.
    std::vector<int> layers = LayerListFromText(text, *m_design, true, 0);
    // Every layer is offered, unused ones too.
    if (!SelectLayers(*m_design, layers, LFM_UNUSED, 0, false))
        return false;
    text = layers.empty() ? std::string() : LayerIndexListToText(layers, 0);
    return true;
}

bool CNetlistCompareDialog::Run()
{
    m_settings.Shorts = shorts;
    m_settings.Opens = opens;
    m_settings.NoCopper = noCopper;
    m_settings.NoExternalNets = noExternalNets;
    m_settings.PadSizeDifference = padSizes;
    m_settings.AssignNetNames = assignNetNames;
    m_settings.AssignUserData = assignUserData;
    m_settings.AddTestPoints = addTestPoints;
    m_settings.Use099 = use099;
    m_settings.TopLayer = NlcLayerFromEdit(topLayerText);
    m_settings.BottomLayer = NlcLayerFromEdit(bottomLayerText);
    return SaveNetlistCompareSettings(m_settings);
}
