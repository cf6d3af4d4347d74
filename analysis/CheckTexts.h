// The texts that tell, for a check of a pass, which layers it works on (given the pass's layers,
// its drill layer and the layers of the design), and the digit masks in which check values are
// shown and edited.
#pragma once

#include <string>

class CAnalysisPass;
class CLayerTable;

// The pieces of the layer texts, on a pass and a design's table. "In the pass": the layer's number
// is in the pass's layer list; copper: Top, Inner, Bottom, Plane Neg or Plane Pos.
struct CCheckLayerTexts {
    CCheckLayerTexts(const CAnalysisPass& pass, const CLayerTable* table) : pass(pass), table(table) {}

    std::string TypeLayerText(int layerType) const;
    std::string TopText() const;
    std::string BottomText() const;
    std::string ConductiveText() const;
    std::string DrillText() const;
    std::string AllDrillText() const;
    std::string PassDrillText() const;
    std::string MillText() const;
    std::string PassiveText() const;
    std::string PlaneText() const;
    std::string TopBottomText() const;
    // The layer text of a check type.
    std::string ForCheck(int checkType, bool againstMask) const;

    const CAnalysisPass& pass;
    const CLayerTable* table;

private:
    bool InPass(int n) const;
    int FirstOfType(int type) const;
    bool HasType(int type) const;
    std::string Label(int n) const;
    std::string MaskText() const;
    std::string TopBottomMaskText() const;
    std::string NetlistText() const;
};

// The mask of an integer-digit code (0 "0.", 1 "###.", 2 "#.", 3 "##.", 4 "#####.", any other
// none) followed by one '#' per decimal place.
std::string DigitMaskOf(int integerCode, int decimals);
// The design's: its display unit's code and its decimals.
std::string DigitMask();
// The value (database units) as a coordinate text aligned on its point with the mask, reduced to
// the characters under the mask's '#' positions (implied decimals); "0" past the end of the text.
std::string ValueToMaskText(int value, const std::string& mask);
// The number mask of the masked editor of a length, and the data that fills it.
std::string NumberEditMask();
std::string NumberEditData(int value);
