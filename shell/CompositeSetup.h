// Setup > Composites: the composites as a list of groups of member layers and the free layers
// beside them. Layers move between the list and the composites (a layer with clear items is
// refused), members take a polarity, composites are added and deleted; OK hands the groups to
// the layer table, Cancel changes nothing.
#pragma once

#include <string>
#include <vector>

#include "layers/CompositeGroups.h"

class CLayerTable;

class CCompositeSetupModel {
public:
    // Polarity entries.
    enum : int { kClear = 0, kDark = 1, kMixed = 2 };
    struct Composite {
        int number = 1;  // the n of "Composite_n"
        std::vector<int> members;  // 0-based layer indexes, in application order
    };

    explicit CCompositeSetupModel(const CLayerTable& design);

    const CLayerTable& Design() const { return m_design; }
    const std::vector<Composite>& Composites() const { return m_composites; }
    // The free layers (no composite, no NC layer), in layer order.
    const std::vector<int>& FreeLayers() const { return m_free; }
    int Polarity(int layer) const;
    static const char* PolarityText(int polarity);

    // "Composite_%d", "%d %s (%s)", "%d %s".
    std::string CompositeText(int composite) const;
    std::string MemberText(int layer) const;
    std::string FreeText(int layer) const;

    // A free layer onto a composite, before the member at `before` (-1: as the last); a layer with
    // clear items is refused with the warning. False when nothing moved.
    bool AddToComposite(int layer, int composite, int before = -1);
    // A member back to the free layers, at its layer-number place.
    bool ReturnToList(int composite, int member);
    // A member before another member (of any composite) or to the end of a composite.
    bool MoveMember(int composite, int member, int toComposite, int before = -1);
    bool SetPolarity(int layer, bool dark);
    // Appends "Composite_n" with the lowest free n; its index.
    int NewComposite();
    // Every member returns to the list.
    bool DeleteComposite(int composite);
    // The groups of OK: composite n as group n - 1, members with dark = polarity not clear.
    CCompositeGroups Collect() const;

private:
    int NameOf(int layer) const;
    const CLayerTable& m_design;
    std::vector<int> m_polarity;
    std::vector<Composite> m_composites;
    std::vector<int> m_free;
};

// Command 2210: the dialog through the window; on OK the groups reorder and retype the layers.
// True when OK was chosen.
bool RunCompositeSetup(CLayerTable& design);
