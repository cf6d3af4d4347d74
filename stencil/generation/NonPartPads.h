// The non-part pad search: flashes of the outer copper layers that belong to no part and lie under
// no pin of a part, each reported in the error list "Paste Non-part Pads".
#pragma once

#include <memory>
#include <string>

class CAnalysisErrorList;
class CLayer;
class CLayerTable;

inline constexpr const char* kNonPartPadListName = "Paste Non-part Pads";

// Every earlier list of that name is taken out of the analysis results (its errors unhighlighted
// first); a new empty list with the current time as its start.
std::unique_ptr<CAnalysisErrorList> NewNonPartPadList();
// Appends an error for each flash of the layer whose part mark is -1 and that no pin of a part
// (associated, on the layer's side or through-hole) lies within the part's match distance of:
// the footprint's tolerance, 2540 without footprint. Null does nothing. The number appended.
int FindNonPartPads(CLayerTable& design, CLayer* copper, CAnalysisErrorList& list);
// The list joins the results when it has errors ("%d non-part pads were found."), else it is
// deleted ("No non-part pads were found."); the holder is left null. The text is logged and, unless
// a macro runs or the user chose not to see it again this run (Shift held shows it anyway), shown.
// Returns the text.
std::string FinishNonPartPads(std::unique_ptr<CAnalysisErrorList>& list);
// The whole search over the first Top and first Bottom layers.
std::string RunNonPartPadSearch(CLayerTable& design);
// The report a part identification run ends with: each side asked for is searched on its first
// copper layer, else its first paste layer, else its first mask layer. Returns the text.
std::string ReportUnidentifiedPads(CLayerTable& design, bool top, bool bottom);

// The "don't show again" choice of the result box: a session value.
bool NonPartPadBoxSuppressed();
void SetNonPartPadBoxSuppressed(bool on);
