// Showing the two-pin candidates left for the user: the visibility of the board sides' layers kept
// and restored, every open candidate's outline drawn on a temporary review layer and highlighted,
// and stepping from one group of pad-sharing candidates to the next with the view on it. The view
// is the analysis view port; without one installed nothing is drawn and the view stays.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/TRct.h"
#include "model/Browse.h"

class CLayer;
class CLayerTable;
struct CFP2Pins;
struct CFP2PinsSet;

// The visibility of the first layer of each kind (copper, silk, mask, paste) of both sides, and
// whether either side shows it; the copper entry of the latter is always set.
struct SideLayerVisibility {
    bool top[4] = {}, bottom[4] = {}, either[4] = {};
};
SideLayerVisibility SaveSideLayerVisibility(const CLayerTable& design);
// Sets the layers back where they differ; true when anything changed.
bool RestoreSideLayerVisibility(CLayerTable& design, const SideLayerVisibility& saved);
bool AnyTopSideLayerVisible(const CLayerTable& design);
bool AnyBottomSideLayerVisible(const CLayerTable& design);
// Shows one board side: of each outer pair (copper, silk, mask, paste) with a layer visible, the
// chosen side's layer is shown and the other hidden; when anything changed and only the top parts
// were shown, the part display follows the side. True when anything changed.
bool ShowBoardSide(CLayerTable& design, bool top);
// The side of group n: true for a number outside 1..groups or not found.
bool IsCandidateOnTop(const CFP2PinsSet& set, int group, int groups);

class CTwoPinReview {
public:
    explicit CTwoPinReview(CLayerTable& design);
    ~CTwoPinReview();
    CTwoPinReview(const CTwoPinReview&) = delete;
    CTwoPinReview& operator=(const CTwoPinReview&) = delete;

    // Draws the outline (the pads' box grown by 2540) of every open candidate of the visible sides
    // and highlights them; the view goes to them unless they fill 40 % of it. Nothing when a
    // review is shown already; false when nothing was drawn (and nothing is highlighted).
    bool Begin(const CFP2PinsSet& set);
    // Takes the display away, gives back the review D-code and the side layers' visibility as
    // Begin found them. Safe when nothing is shown.
    void End();
    // The view on the first candidate of group n, else of the next number (forward or back,
    // wrapping); the number shown, n when the set is empty.
    int ShowCandidate(const CFP2PinsSet& set, int n, bool forward);

    // Takes the candidate's outline off the review layer and out of the highlight; false when it
    // has none.
    bool RemoveCandidateHighlight(const CFP2Pins& c);
    // Takes off the outlines of candidates that left the set (made into parts, or dropped as
    // rivals of one); the count taken off.
    int RemoveStaleHighlights(const CFP2PinsSet& set);

    bool Shown() const { return m_layer != nullptr; }
    int OutlineCount() const { return static_cast<int>(m_outlines.size()); }
    const TRct<int>& Rect() const { return m_rect; }
    int DCode() const { return m_dcode; }
    CLayer* Layer() const { return m_layer.get(); }

private:
    CLayerTable& m_design;
    SideLayerVisibility m_saved;
    std::unique_ptr<CLayerTable> m_table;
    std::unique_ptr<CLayer> m_layer;
    CDbSelectedList m_outlines;
    std::vector<CFP2Pins> m_outlined;  // the candidate of each outline, in the same order
    TRct<int> m_rect;
    int m_dcode = -1;
    int m_slot = -1;
    int m_colour = 0;
};
