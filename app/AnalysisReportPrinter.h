// The analysis report printer: one page per analysis error, a picture of the error's surroundings
// on its layers with a notes box and the layer's thumbnail, and the error's text under it. The
// job goes to the default printer; without a display into a PDF file beside the design's name.
#pragma once

#include <vector>

#include "analysis/AnalysisError.h"

class QPainter;
class QPrinter;
struct tagANALYSISPRINTPAGE;

class CAnalysisReportPrinter final : public IAnalysisPrinter {
public:
    bool PrintErrors(const std::vector<CAnalysisError*>& errors) override;
    // The pages into a printer the caller made (the preview and tests); false when none printed.
    bool PrintInto(QPrinter& printer, const std::vector<CAnalysisError*>& errors);
};

// The program's one analysis printer (installed by the composition root).
CAnalysisReportPrinter& ProgramAnalysisPrinter();
