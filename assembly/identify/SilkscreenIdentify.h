// Identifying parts from the reference designators printed on the silkscreen, the decisions that
// need no window: which texts are designators and their prefixes, the designators a run collects
// from the silkscreen layers in their order, the groups of equal designators reported instead of
// offered, and the dialog's settings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CAnalysisErrorList;
class CDbText;
class CLayer;
class CLayerTable;

// Letters, then digits, then optional letters, nothing else (ASCII): the number of leading
// letters; 0 when the text has another form.
int RefDesPrefixLength(std::string_view text);

// One silkscreen text as a designator candidate.
struct CSSRefDes {
    CDbText* item = nullptr;
    std::string text;  // the item's text when it has exactly one line, else empty
    std::string prefix;
    bool hasPrefix = false;
};
CSSRefDes MakeSilkRefDes(CDbText& item);

// Every text of the layer that has the designator form; with skipExisting those that already name
// a part of the design are left out. Appended to the list in layer order.
void CollectSilkRefDes(CLayer& layer, const CLayerTable& design, bool skipExisting, std::vector<CSSRefDes>& list);
// Ascending by natural comparison of the texts; equal texts keep their order.
void SortRefDes(std::vector<CSSRefDes>& list);
// Runs of equal texts in the sorted list leave it, each run as one duplicate error in the list;
// single designators stay in order. The number of groups.
int RemoveDuplicateRefDes(std::vector<CSSRefDes>& list, CAnalysisErrorList& errors);

// "Part Identification (SilkScreen Layer)": the settings of section "Silk Screen Part
// Identification" (Tolerance 2540, Top Layer 1, Bottom Layer 0, Find Additional 0); a side is
// offered only where the design has both its copper and its silkscreen layer.
struct SilkscreenIdSettings {
    int tolerance = 2540;
    bool useTop = true;
    bool useBottom = false;
    bool findAdditional = false;
    bool topOffered = false;
    bool bottomOffered = false;
    // Read from the settings for the design: a side not offered is off.
    static SilkscreenIdSettings Load(const CLayerTable& design);
    void Save() const;
};

// The designators of the run: collected from the first silkscreen layer of each side used, sorted
// and rid of duplicates (their errors in the list). Empty: warning says why ("No reference
// designators on silk screen layer(s)!").
struct SilkscreenRunStart {
    std::vector<CSSRefDes> designators;
    std::string warning;
};
SilkscreenRunStart StartSilkscreenRun(const CLayerTable& design, const SilkscreenIdSettings& settings,
                                      bool skipExisting, CAnalysisErrorList& errors);
