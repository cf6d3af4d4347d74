// The HP-GL plot of the visible layers: the "hpgl.ini" preamble, a header with pen, speed, an
// optional border frame and title, every visible layer with its own pens, the "hpgl.dei" trailer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/TPt.h"
#include "core/TRct.h"
#include "io/FormatOptions.h"

class CLayer;
class CLayerTable;
class CAperture;
class CHpglWriter;
class CDbItem;
class IFormatWriter;
struct WriteRequest;
class IPlotSink;
struct tagPLOT;

// Bits of the plot settings' flag word.
constexpr unsigned kPlotModeMask = 0x3;
constexpr unsigned kPlotLargeMedia = 0x4;  // "C / D / E": the plotter origin is the media centre
constexpr unsigned kPlotGreyScale = 0x10;
constexpr unsigned kPlotSpread = 0x20;

// The pens of a layer: the stored pair is {flash pen, draw pen}.
int PlotFlashPen(const tagPLOT& plot, int layer);
int PlotDrawPen(const tagPLOT& plot, int layer);

// The union of the extents of the non-empty visible layers (empty when there is none), with each
// layer's step-and-repeat images when asked (a plot that draws them); of that one layer alone,
// shown or not, when one is given.
TRct<int> GetVisibleExtents(const CLayerTable& design, bool withRepeats = false, int onlyLayer = -1);

// Plotter units to database units.
int PlotUnitsToDb(int value);

// Writes "SP%d;\r\n" with the pen's absolute value.
void HpglSelectPen(CHpglWriter& writer, int pen);

// Copies a settings file whole, line by line with CR LF ends; a missing file copies nothing and
// counts as success. False when the file could not be read or a write failed.
bool CopyFileToPlot(const std::string& path, CHpglWriter& writer);

// One HP-GL plot run over a design and its settings.
class CHpglPlot {
public:
    CHpglPlot(const CLayerTable& design, tagPLOT& settings);

    // The whole plot into the sink; throws the abort exception (too big and No, a write failure).
    void Write(IPlotSink& sink, const std::string& path);
    // The header; the lower-left corner of the border frame when one was drawn.
    bool HpglWriteHeader(CHpglWriter& writer, TPt<int>& frameCorner);
    bool HpglPlotLayer(CHpglWriter& writer, CLayer& layer);
    // The layer once for every step-and-repeat image it was read with, X varying fastest.
    void PlotLayerRepeated(CHpglWriter& writer, CLayer& layer);
    void HpglFlash(CHpglWriter& writer, int x, int y, int halfWidth, int halfHeight, int shape, CAperture* aperture);

    bool padsPass = true;
    bool tracesPass = true;
    // The one layer to plot, shown or not (-1: every visible layer).
    int onlyLayer = -1;
    // The status-bar progress whose caption names the layer being plotted.
    std::intptr_t progressBar = 1;

private:
    void PlotItem(CHpglWriter& writer, CDbItem& item);

    const CLayerTable& m_design;
    // The design of the layer being written, whose apertures stroke its texts.
    const CLayerTable* m_textTable = nullptr;
    tagPLOT& m_settings;
    int m_mode = 0;
    int m_progress = 0;
};

// Export HPGL: writes the file of the settings atomically (an old file survives a failure) and
// reports its own failures. True when the file was written.
bool HpglPlot(const CLayerTable& design, tagPLOT& settings);
// The same into the file at the path, of the one layer when given (-1: the visible layers).
bool HpglPlotFile(const CLayerTable& design, tagPLOT& settings, const std::string& path, int onlyLayer = -1);

// The per-layer form of the HPGL (format 1) and PostScript (format 2) exports: each shown layer
// with items alone into a file of its own, named the output path's base and the layer number plus
// one as "%03d" (without a base: the layer's file name with the format's first extension). An
// existing file is replaced only after asking; a refusal ends the run. The number of files written.
int PlotEachLayerToFile(const CLayerTable& design, int format);
// The same with the output path given (empty: no base).
int PlotLayersToFiles(const CLayerTable& design, int format, const std::string& outFile);

// What a write through the writers "HPGL" and "PostScript" asks beyond the request: each shown
// layer into a file of its own (PlotLayersToFiles, the request's path the base; "." for none), and
// how many files that wrote. Without options the visible layers go into the one file at the path.
// The plot settings are the design's.
class CPlotWriteOptions final : public CFormatOptions {
public:
    static constexpr const char* kNoBase = ".";
    bool eachLayer = false;
    mutable int files = 0;
};

// What the writers "HPGL" and "PostScript" (PsPlot.h) write for a request, with the design's plot
// settings of the kind. True when a file was written.
bool WritePlotFiles(const CLayerTable& design, bool postScript, const WriteRequest& request);
std::unique_ptr<IFormatWriter> MakeHpglPlotFormatWriter();
