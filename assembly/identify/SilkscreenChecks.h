// The silkscreen as a witness of two-pin parts: a closed outline round exactly two pads confirms
// the pair, silk crossing the gap between two pads (touching neither) rejects it. The checks read
// the silk layer only: the outlines are joined from its draws into a private copy, so a run changes
// nothing on the silk layer.
#pragma once

#include <memory>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"
#include "model/QuadTree.h"

class CDbFlash;
class CDbItem;
class CFlashIndex;
class CFootPrint;
class CLayer;
class CLayerTable;
struct CFP2Pins;
struct CFP2PinsSet;

// The closed outlines of a silk layer (closed polygon items and chains of draws that close, ends
// within 100 units) and all its items, each by its box.
class CSilkIndex {
public:
    explicit CSilkIndex(const CLayer& silk);
    CSilkIndex(const CSilkIndex&) = delete;
    CSilkIndex& operator=(const CSilkIndex&) = delete;

    struct Outline {
        std::vector<TPt<int>> corners;  // closed: the last is the first again
        TRct<int> box;
    };
    // Outlines whose boxes meet the window, in order of making.
    std::vector<const Outline*> OutlinesIn(const TRct<int>& window) const;
    // Silk items whose boxes meet the window, in layer order.
    std::vector<const CDbItem*> ItemsIn(const TRct<int>& window) const;
    int OutlineCount() const { return static_cast<int>(m_outlines.size()); }

private:
    std::vector<Outline> m_outlines;
    std::vector<const CDbItem*> m_items;
    std::vector<TRct<int>> m_itemBoxes;
    TQuadTree<int> m_outlineTree, m_itemTree;
};

// Whether the segment from p to q meets the closed box.
bool SegmentMeetsBox(const TPt<int>& p, const TPt<int>& q, const TRct<int>& box);

// The silk layer of a pad layer's side: silk top for top copper, mask and paste, else silk bottom.
CLayer* SilkLayerForPads(const CLayerTable& design, const CLayer& padLayer);

// A closed outline, the smallest whose box holds both pads' boxes, that holds exactly two flashes
// of the pad layer's index (these two) and runs clear of both pads.
bool HasEnclosingSilkOutline(const CFlashIndex& pads, const CSilkIndex& index, const CDbFlash& a, const CDbFlash& b);
// The gap between the pads' facing sides: their boxes' overlap across the gap, widened by half the
// first pad's size when the gap is narrower than the tolerance.
TRct<int> ChannelBetween(const TRct<int>& a, const TRct<int>& b, int tolerance);
// Sets the candidate's silk-outline flag on an enclosing outline (and passes); else fails when a
// silk item touching neither pad reaches into the channel.
bool PassesSilkTest(CFP2Pins& candidate, const CLayerTable& design, const CFlashIndex& pads, const CSilkIndex& index,
                    int tolerance);
// Drops the candidates of both lists that fail the test, each side against its own silk layer; a
// missing or empty silk layer passes them all.
void FilterTwoPinCandidatesBySilk(CFP2PinsSet& set, const CLayerTable& design, int tolerance);

// Groups of more pins than this are not judged by the silkscreen ("SilkScreen Max Pin Count").
int& SilkScreenMaxPinCount();
// A multi-pin placement against the silk index of its side: silk that reaches into the gap between
// two of its pads at the footprint's pitch (within the tolerance) and touches neither of them
// rejects it. Groups of one pin or of more than the maximum pass without a look.
bool PassesMultiPinSilkTest(CFootPrint& fp, const std::vector<CDbFlash*>& group, const CSilkIndex& index,
                            int tolerance);
