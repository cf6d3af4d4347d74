// The netlist bitmap of the compare: one layer's copper drawn again, every region coloured by the
// named net of the items and plated drills on it, so that each external-net point takes the
// internal net whose copper lies under it.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/StringTable.h"
#include "netlist/extract/NetJoinTable.h"
#include "netlist/extract/NetlistBitmap.h"

class CExternalNet;
class CExternalNetPt;
class CExternalNets;

// What the compare's bitmap owns before its base takes references to it.
struct tagEXBITMAPPARTS {
    int counter = 0;
    CNetJoinTable joins;
    CApertureRasters rasters;
};

class CExNetlistBitmap : private tagEXBITMAPPARTS, public TNetlistBitmap<uint32_t> {
public:
    CExNetlistBitmap(CLayer& layer, CDrillData* drills);
    ~CExNetlistBitmap() override;

    // Gives every point that the layer's bitmap covers, and its external net, the named net of the
    // copper under it (0 for none or unnamed copper); points outside keep theirs. False for a
    // layer that gives an empty bitmap.
    bool AssignExternalNets(CExternalNets& nets);

    // The colours 1..NetColours() belong to the layer's named nets, in order of first appearance.
    int NetColours() const { return m_netColours; }
    uint32_t ColourOf(STRID net) const;

    // Whether a point of side 0 through, 1 top, 2 inner, 3 bottom is looked for on the layer.
    static bool PointFitsLayer(const CExternalNetPt& pt, const CLayer& layer);

protected:
    void JoinBandEdge() override;
    uint32_t NewLabel() override;
    bool LabelAt(CDbItem& item, int col, int row) override;

private:
    // Fills the region at the pixel with a net's colour, joining the colour it had.
    void Paint(uint32_t colour, int col, int row);
    void SeedNamedItems(int band);
    void TakePoints(CExternalNets& nets);
    STRID NameOfColour(uint32_t colour);
    void GrowTable(uint32_t colour);

    std::unordered_map<STRID, uint32_t> m_colourOfNet;
    // Colour → net name (0 none); grown as fresh colours are given.
    std::vector<STRID> m_table;
    int m_netColours = 0;
    uint32_t m_firstFresh = 1;
    std::unordered_set<const CDbItem*> m_warned;
    std::unordered_set<const CExternalNetPt*> m_takenPoints;
    struct tagTAKEN {
        CExternalNetPt* pt;
        CExternalNet* net;
        uint32_t colour;
    };
    std::vector<tagTAKEN> m_taken;
};
