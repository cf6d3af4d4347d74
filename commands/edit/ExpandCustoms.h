#pragma once
// Custom apertures exploded into the items they stand for: all of them on the layers and D-codes
// of the current select filter, or one picked flash.

#include <cstddef>
#include <string>
#include <vector>

#include "commands/edit/ApertureSelect.h"
#include "model/Browse.h"

// Edit > D-Code > Explode Customs.
constexpr int kCmdExplodeCustoms = 1410;

class CDbItem;
class CLayer;
class CLayerTable;

// The custom flashes of the current filter's D-codes on its layers (NC layers left alone) made
// plain items, in one undo frame "Expand Customs"; unless a macro runs, the box "%d custom
// apertures expanded.". The number expanded.
int ExpandCustoms(CLayerTable& design);

// The flash of a custom aperture replaced by its primitives' items, in one undo frame "Explode
// Custom". False, with nothing changed, when the item is no custom flash or its items cannot be
// made.
bool ExplodeCustomItem(CLayer& layer, CDbItem& item);

// "Explode Custom D-Codes": the current filter's layers and D-codes as two texts. Opening sets the
// filter's layers to every layer of the explode mask; OK writes both texts back, Cancel leaves the
// filter alone.
class CExplodeCustomsDlg {
public:
    static constexpr const char* kCaption = "Explode Custom D-Codes";
    static constexpr unsigned kLayerMask = 0x67FFC8;
    static constexpr std::size_t kFieldLength = 80;

    explicit CExplodeCustomsDlg(CLayerTable& design);

    std::string layerText;
    std::string dcodeText;

    // The layer button: the field read as a list, the chosen layers shown in "Select Layers"; on OK
    // they become the filter's layers and the field's text.
    bool PickLayers();
    // The D-code button: the field applied to the filter, then the filter's D-codes among the
    // design's customs (shown) written back as text.
    template <class Show>
    bool PickDCodes(Show show);
    void Ok();

    CLayerTable& Design() { return m_design; }

private:
    std::string LayerTextOf(const std::vector<int>& flags) const;
    CLayerTable& m_design;
};

// Only customs are offered.
template <class Show>
bool CExplodeCustomsDlg::PickDCodes(Show show)
{
    CSelectFilter& filter = CurrentSelectFilter();
    filter.SetDCodesFromText(dcodeText.substr(0, kFieldLength));
    std::vector<int> flags = filter.dcodes;
    const std::vector<int> shapes{14};
    CApSelectModel model(flags, true, &m_design, &shapes);
    if (!show(model))
        return false;
    filter.SetDCodesFromText(FilterCodeText(false, flags, &m_design));
    dcodeText = filter.GetDCodeText();
    return true;
}
