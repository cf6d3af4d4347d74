// The analysis report printer: one page per analysis error, a picture of the error's surroundings
// on its layers with a notes box and the layer's thumbnail, and the error's text under it. The
// job goes to the default printer; without a display into a PDF file beside the design's name.
#pragma once

#include <vector>

#include "analysis/AnalysisError.h"

class CLayerTable;
class QImage;
class QPainter;
class QPrinter;
struct tagANALYSISPRINTPAGE;

class CAnalysisReportPrinter final : public IAnalysisPrinter {
public:
    bool PrintErrors(const std::vector<CAnalysisError*>& errors) override;
    // The pages into a printer the caller made (the preview and tests); false when none printed.
    bool PrintInto(QPrinter& printer, const std::vector<CAnalysisError*>& errors);
};

// The picture of an error's page: its layers black, or with two layers each in its print colour
// (settings "Print Layer 1 Color" and "Print Layer 2 Color", red and green), and the error's
// highlight over them in palette colour 8; the only highlight drawn. Null without a first layer.
QImage AnalysisErrorPicture(CLayerTable& design, CAnalysisError& error, const tagANALYSISPRINTPAGE& page, int width,
                            int height);
// The two print colours picked in the swatch pop-up at the cursor; a changed one is stored.
void ChooseAnalysisPrintColors();

// The program's one analysis printer (installed by the composition root).
CAnalysisReportPrinter& ProgramAnalysisPrinter();
