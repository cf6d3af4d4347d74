// The PostScript plot of the visible layers: the "ps.ini" prolog, the page set-up, every visible
// layer through the PostScript writer, an optional border with its title line, "showpage".
#pragma once

#include <string>

#include "core/TRct.h"

class CLayer;
class CLayerTable;
class CDbItem;
class CPsWriter;
class IPlotSink;
struct tagPLOT;

// The scale that fits the extents with a quarter inch on each side onto the media.
double PsFitScale(const TRct<int>& extents, int mediaX, int mediaY, bool rotated);

class CPsPlot {
public:
    CPsPlot(CLayerTable& design, tagPLOT& settings);

    // The whole page into the sink; throws the abort exception (too big and No, a write failure).
    void Write(IPlotSink& sink, const std::string& path);

    std::intptr_t progressBar = 1;

private:
    void PlotLayer(CPsWriter& writer, CLayer& layer);
    void PlotLayerRepeated(CPsWriter& writer, CLayer& layer);
    void PlotItem(CPsWriter& writer, CDbItem& item);
    void Region(CPsWriter& writer, const CDbItem& item, bool voids);

    CLayerTable& m_design;
    tagPLOT& m_settings;
};

// Export PostScript: writes the file of the settings atomically (an old file survives a failure)
// and reports its own failures. True when the file was written.
bool PlotPostScript(CLayerTable& design, tagPLOT& settings);
