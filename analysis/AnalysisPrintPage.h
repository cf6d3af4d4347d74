// The text of a printed analysis error page: which layers the picture shows, the rectangle it
// shows, and the rows of text under it (date, design, units, id, type, layers, rule, description
// and the descriptions of the error's items). The printer lays them out.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "core/TRct.h"

class CAnalysisError;
class CLayerTable;

// One row of text: its row number from 1 and column (1 or 2); headers print in the header font.
struct tagANALYSISPRINTLINE {
    int row = 0;
    int column = 1;
    bool header = false;
    std::string text;
};

struct tagANALYSISPRINTPAGE {
    int errorId = 0;
    int type = 0;
    // Layer numbers; -1 for none. Without a first layer the page is text only.
    int layer1 = -1, layer2 = -1;
    // The error's extents grown by 0.1 inch on every side.
    TRct<int> view;
    std::vector<tagANALYSISPRINTLINE> lines;
};

// Item texts print at most this many lines each; a text is cut at 255 characters.
constexpr int kAnalysisPrintItemLines = 12;
constexpr size_t kAnalysisPrintItemText = 255;

// The printed name of an error type: the report's own names for the DRC types, else the type
// table's entry, "Unknown" when that is empty.
std::string AnalysisPrintTypeText(int type);

// The item headers at the row ("Item Info:", or "Item 1 Info:" and "Item 2 Info:") and the first
// twelve lines of each text in the rows after it, column 1 and 2.
std::vector<tagANALYSISPRINTLINE> AnalysisPrintItemRows(int row, const std::string& item1, const std::string& item2);

// The page of one error of the design; now gives the date line, designFile the design's path.
tagANALYSISPRINTPAGE BuildAnalysisPrintPage(CAnalysisError& error, CLayerTable& design, std::time_t now,
                                            const std::string& designFile);
