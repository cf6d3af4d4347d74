// HP-GL pen-plotter output of single items: flashes of every aperture shape, traces, arc bands,
// polygon outlines. Outlines are inset by half a pen so that the inked edge lies on the item's
// true outline; areas fill with concentric passes one pen width apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"

struct tagADPRIM;

// Where plot text goes: false when fewer bytes were stored than asked for.
class IPlotSink {
public:
    virtual ~IPlotSink() = default;
    virtual bool Put(std::string_view text) = 0;
};

// A sink that keeps the text (tests, and plots assembled before they are written).
class CStringPlotSink : public IPlotSink {
public:
    bool Put(std::string_view text) override
    {
        m_text.append(text);
        return true;
    }
    const std::string& Text() const { return m_text; }
    void Clear() { m_text.clear(); }

private:
    std::string m_text;
};

// The fill mode of the plot settings.
enum PlotFillMode : int { kPlotSketch = 0, kPlotOutline = 1, kPlotFill = 2 };

// 1,016 plotter units to the inch.
constexpr int kPlotterUnitsPerInch = 1016;

// The chord angle (degrees) of an arc or circle of that diameter in plotter units: 25 below 150,
// two less for each further 150, 1 from 1800 on.
int ChordAngleForDiameter(int diameter);

// The concentric fill: v shrinks by s, which starts at the pen width p; an overshoot puts the last
// pass half a pen inside the previous one. False when filling is done (or cannot go on).
bool NextFillPass(int& v, int& s, int p);

// Inches to plotter units, rounded to the nearest (halves away from zero).
int InchesToPlotUnits(double inches);

class CHpglWriter {
public:
    // The path names the file in the failure message.
    CHpglWriter(IPlotSink& sink, std::string path);

    // --- plot state of one run
    int penWidth = 0;  // plotter units
    int chordAngle = 25;  // degrees
    TPt<int> current;  // plotter units
    TPt<int> originOffset;  // database units
    TPt<int> plotOffset;  // plotter units
    double scale = 1.0;

    // --- output and units
    // One command; the seventh on the first line and every sixth after carries CR LF at its end.
    int HpglWriteCommand(std::string_view text);
    void HpglEndLine();
    // Text straight to the file (settings files): the command counter is not touched.
    void WriteRaw(std::string_view text);
    int HpglToPlotUnits(int value) const;
    // A design point: origin offset, conversion, plot offset.
    TPt<int> ToPlot(const TPt<int>& point) const;
    void SetChordAngle(int diameter) { chordAngle = ChordAngleForDiameter(diameter); }

    // --- pen moves
    void HpglPenUpAbs(int x, int y);
    void HpglPenDownAbs(int x, int y);
    void HpglPenUpRel(int dx, int dy);
    void HpglPenDownRel(int dx, int dy);
    void HpglRelativeMode();
    void HpglMoveTo(int x, int y);
    void HpglArcAbs(int cx, int cy, int sweep, int chord);
    void HpglArcRel(int dx, int dy, int sweep, int chord);
    void HpglCircle(int radius);
    void HpglEdgeRect(int halfX, int halfY);

    // --- point lists: count points, then the return point (points[count])
    void HpglPolyAbs(int count, const TPt<int>* points);
    void HpglPolyRel(int count, const TPt<int>* offsets);
    // A closed contour of plotter points: the closing pen-up goes to its last point.
    void HpglContour(const std::vector<TPt<int>>& points);

    // --- shapes about the pen position (plotter units)
    void HpglRoundFlash(int halfSize, int mode);
    void HpglRectFlash(int halfX, int halfY, int mode);
    void HpglOblongFlash(int halfX, int halfY, int mode);
    void HpglDiamondFlash(int halfX, int halfY, int mode);
    void HpglDonutFlash(int outerRadius, int innerRadius, int mode);
    // An aperture's primitives (database units about the aperture origin) about the current point.
    void HpglGraphicFlash(const tagADPRIM* primitives, int mode);
    // An arc band about a plotter centre; angles in whole degrees, sweep negative clockwise.
    void HpglArc(int cx, int cy, int radius, int start, int sweep, int width, int mode);
    // shape: the aperture shape code; Square gives square ends, any other round ends.
    void HpglTrace(int x1, int y1, int x2, int y2, int shape, int width, int mode);
    void HpglTraceFromCurrent(int x2, int y2, int shape, int width, int mode)
    {
        HpglTrace(current.x, current.y, x2, y2, shape, width, mode);
    }
    // One straight edge between design points.
    void HpglEdgeLine(const TPt<int>& start, const TPt<int>& end);

    const std::string& Path() const { return m_path; }

private:
    void Command(const char* format, ...);
    void Put(std::string_view text);
    void OblongPass(int a, int b);
    void DiamondPass(int a, int b);
    void ArcBand(int radius, int start, int sweep, int width, int mode);
    void TraceOutline(const TPt<int>& a, const TPt<int>& b, double angle, int band, bool squareEnds);

    IPlotSink& m_sink;
    std::string m_path;
    int m_counter = 0;
    char m_buffer[160];
};

class CAperture;
// A rectangle aperture with plain square corners (no corner treatment): plotted as a box.
bool IsPlainRectangle(const CAperture& aperture);
