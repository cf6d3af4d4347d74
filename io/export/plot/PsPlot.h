// The PostScript plot of the visible layers: the "ps.ini" prolog, the page set-up, every visible
// layer through the PostScript writer, an optional border with its title line, "showpage".
#pragma once

#include <memory>
#include <string>

#include "core/TRct.h"

class CLayer;
class CLayerTable;
class CDbItem;
class CPsWriter;
class IFormatWriter;
class IPlotSink;
struct tagPLOT;

// The scale that fits the extents with a quarter inch on each side onto the media.
double PsFitScale(const TRct<int>& extents, int mediaX, int mediaY, bool rotated);

class CPsPlot {
public:
    CPsPlot(const CLayerTable& design, tagPLOT& settings);

    // The whole page into the sink; throws the abort exception (too big and No, a write failure).
    void Write(IPlotSink& sink, const std::string& path);

    std::intptr_t progressBar = 1;
    // The one layer to plot, shown or not (-1: every visible layer).
    int onlyLayer = -1;

private:
    void PlotLayer(CPsWriter& writer, CLayer& layer);
    void PlotLayerRepeated(CPsWriter& writer, CLayer& layer);
    void PlotItem(CPsWriter& writer, CDbItem& item);
    void Region(CPsWriter& writer, const CDbItem& item, bool voids);

    const CLayerTable& m_design;
    // The design of the layer being written, whose apertures stroke its texts.
    const CLayerTable* m_textTable = nullptr;
    tagPLOT& m_settings;
};

// Export PostScript: writes the file of the settings atomically (an old file survives a failure)
// and reports its own failures. True when the file was written.
bool PlotPostScript(const CLayerTable& design, tagPLOT& settings);
// The same into the file at the path, of the one layer when given (-1: the visible layers).
bool PsPlotFile(const CLayerTable& design, tagPLOT& settings, const std::string& path, int onlyLayer = -1);

// The writer "PostScript" of the plot files (its options: CPlotWriteOptions, HpglPlot.h).
std::unique_ptr<IFormatWriter> MakePostScriptFormatWriter();
