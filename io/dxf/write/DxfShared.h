// What every writer of a DXF export shares: the names of DXF layers and blocks, and arcs turned
// into polyline vertices (bulges, or chords with the design's chord angle).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The DXF layer of a design layer (0-based number): "<n + 1>_<name>", the name upper-cased, cut
// before its 27th character or its first character that is not a letter, digit, blank, '-', '.'
// or '_', with blanks and dots made '_'. "Top Copper" on layer 0 gives "1_TOP_COPPER".
std::string LayerExportName(int layer, std::string_view layerName);

// An aperture's block: "D<dcode><SHAPE><x>X<y>" (sizes "%g" in export units), cut to 29
// characters, dots made '_'. Round D10 of 0.01 inch: "D10ROUND0_01X0_01".
std::string ApertureBlockName(int dcode, std::string_view shapeName, double x, double y);

// A drill tool's block: "<table>_T<tool>", the table's name cut to 27 characters (fewer when the
// whole would pass 31), dots made '_'.
std::string ToolBlockName(std::string_view tableName, int tool);

// One polyline vertex of an arc: its point and the bulge of the segment that starts there.
struct tagDXFARCVERTEX {
    double x = 0, y = 0;
    double bulge = 0;
};

struct tagDXFARCSPAN {
    double sx = 0, sy = 0;  // start point
    double ex = 0, ey = 0;  // end point
    double cx = 0, cy = 0;  // centre
    double startAngle = 0, endAngle = 0;  // radians, from the centre to start and end
    double radius = 0;
    bool clockwise = false;
};

// The arc as vertices from its start to its end. Bulges: one segment under half a turn, else
// split in halves at the middle until each is (so a full circle is four quarters); the end vertex
// has bulge 0. Chords (chordDegrees > 0, limited to 1 ... 90): the start, a point every chord
// angle and the end, the last chord taking the rest (between one and two steps).
std::vector<tagDXFARCVERTEX> DxfArcBulgeVertices(const tagDXFARCSPAN& arc);
std::vector<tagDXFARCVERTEX> DxfArcChordVertices(const tagDXFARCSPAN& arc, int chordDegrees);
