// PostScript drawing lines: each calls a short procedure of the "ps.ini" prolog (mv, ci, dn, rt,
// ltd, ac, pl, rps/rpe, ob) with integers in 1/100,000 inch; every line ends with byte 13 alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"
#include "io/export/plot/HpglWriter.h"

class CAperture;
struct tagADPRIM;

class CPsWriter {
public:
    CPsWriter(IPlotSink& sink, std::string path);

    // --- state of one run
    TPt<int> current;  // plot units
    double lastGrey = -1;
    TPt<int> translation;  // design units
    TPt<int> offset;  // plot units
    double scale = 1.0;
    bool fill = true;
    bool greyScale = false;
    bool layerPositive = true;
    int layerColor = 0;  // colour index of the layer being plotted
    int backgroundColor = 0;

    int PsToUnits(int value) const;
    int PsToPlotUnits(int value) const;
    TPt<int> Map(const TPt<int>& point) const;
    int FillFlag() const { return fill ? 1 : 0; }

    void PsWriteLine(std::string_view text);
    void PsMoveTo(int x, int y);
    void PsCircle(int radius, int fillFlag);
    void PsDonut(int outerRadius, int innerRadius);
    void PsRect(int x1, int y1, int x2, int y2, int fillFlag);
    void PsLine(int x2, int y2, int shape, int width);
    // Start and sweep in tenths of a degree, sweep negative clockwise.
    void PsArc(int x, int y, int radius, int start, int sweep, int width);
    // A closed list (first point repeated last).
    void PsPolygon(const std::vector<TPt<int>>& points, int fillFlag);
    void PsRegion(const std::vector<TPt<int>>& points, int fillFlag);
    void PsRoundLine(int x1, int y1, int x2, int y2, int width, int fillFlag);
    void PsSetGrey(int colorIndex);
    void PsWriteGrey(double grey);
    void PsFlash(int x, int y, int halfWidth, int halfHeight, CAperture* aperture);
    void PsDrawGraphic(const tagADPRIM* primitives, int x, int y);
    // Design-unit points.
    void PsArcThrough(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool clockwise, int width);

    static double GreyOf(int colorIndex);

private:
    void Line(const char* format, ...);

    IPlotSink& m_sink;
    std::string m_path;
    std::string m_line;
};

// The text with a backslash before every "\", "(" and ")".
std::string PsEscapeString(std::string_view text);
