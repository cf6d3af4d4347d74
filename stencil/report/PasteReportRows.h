// Rows of the paste layer report: one per kind of stencil opening, built from the flashes of
// one paste layer. Pads of parts with a known device make footprint rows (per D-code, device,
// rotation and step, with the pins they sit on); all other pads make D-code rows grouped by
// the pitch at which they repeat. Kept free of the design database: callers hand in the
// flashes as plain records and keep the links the build leaves in them.
#pragma once

#include "stencil/PitchRules.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class PasteReportRow;

struct ReportBox {
    int Left = 0;
    int Bottom = 0;
    int Right = -1;  // Right < Left: empty
    int Top = -1;
    bool Empty() const { return Right < Left || Top < Bottom; }
};

struct ReportPad {
    int DCode = 0;
    int X = 0;  // centre, database units
    int Y = 0;
    int StepId = -1;  // step thickness record the pad lies in, -1 for none
    int Device = -1;  // part's device, -1 when the pad has no part or the part no device
    int Rotation = 0;  // part rotation, thousandths of a degree
    int Pin = -1;  // 0-based pin of the device's footprint, -1 when not found
    int PinCount = 0;  // pins of the device's footprint
    ReportBox Extents;  // the flash's extents
    PasteReportRow* Link = nullptr;  // row the pad was counted in
};

// The closest two pads of a list by centre distance (whole database units, truncated), the
// first such pair in list order; {0, 1, INT_MAX} when no two pads are nearer than that.
struct ClosestPair {
    std::size_t First = 0;
    std::size_t Second = 1;
    int Distance = INT_MAX;
};
ClosestPair FindClosestPair(const std::vector<ReportPad*>& pads);

// Grows a row's group at a pitch (within h either way) from the pads of `pads`, walked in
// order, and gives back the pads left for the next row in their order.
std::vector<ReportPad*> GatherAtPitch(std::vector<ReportPad*> pads, std::vector<ReportPad*>& group, int pitch, int h);

// A footprint pin: centre and half the pad's extent in x and y, footprint coordinates.
struct FootprintPin {
    int X = 0;
    int Y = 0;
    int HalfW = 0;
    int HalfH = 0;
};

// Pitch of a footprint row: at the used pin closest to any other pin, the smaller of the
// spacings along its row (x) and its column (y), and the direction it runs in (100,000 long).
// INT_MAX when no pin shares its row or column; 0 with no used pin.
struct FootprintPitch {
    int Pitch = 0;
    int DirX = 0;
    int DirY = 0;
};
FootprintPitch FindFootprintPitch(const std::vector<FootprintPin>& pins, const std::vector<std::uint8_t>& used);

// Width of the row's first pad's aperture measured towards a point.
using WidthTowardsFn = std::function<int(int x, int y)>;

// Width of pad a's aperture measured towards the centre of pad b; -1 when it has no outline.
using PadWidthFn = std::function<int(const ReportPad& a, const ReportPad& b)>;

// Report statuses of a row against the pitch rules.
enum PitchRuleStatus { RuleFits = 0, RuleMissing = 1, RuleTooWide = 2, RuleTooNarrow = 3, RuleNoPitch = 4 };

class PasteReportRow {
public:
    PasteReportRow(int dcode, int pitch, int width, const ReportPad* first);
    PasteReportRow(int dcode, int device, int rotation, int pinCount, const ReportPad* first);

    int DCode() const { return m_dcode; }
    int Device() const { return m_device; }  // -1 in a D-code row
    bool IsFootprintRow() const { return m_device >= 0; }
    int Rotation() const { return m_rotation; }
    int StepId() const { return m_stepId; }
    // The centre of the pad that made the row; HasFirst false for a row made without one.
    bool HasFirst() const { return m_hasFirst; }
    int FirstX() const { return m_firstX; }
    int FirstY() const { return m_firstY; }
    int Pitch() const { return m_pitch; }
    int Width() const { return m_width; }
    bool SeveralPitches() const { return m_severalPitches; }
    void SetSeveralPitches(bool on) { m_severalPitches = on; }
    // Footprint rows learn theirs from the footprint; 0 and 0 when the part or footprint is gone.
    void SetPitchAndWidth(int pitch, int width) { m_pitch = pitch; m_width = width; }
    // Footprint rows, once: pins null when the part or its footprint is gone.
    void ComputePitchAndWidth(const std::vector<FootprintPin>* pins, const WidthTowardsFn& width);

    void AddUsage(int layer, int count);
    int GetUsage(int layer) const;  // -1: every layer
    void AddUsages(const PasteReportRow& other);
    void MarkPin(int pin);
    const std::vector<std::uint8_t>& PinFlags() const { return m_pins; }
    std::string GetPinsText() const;
    bool IsSameFootprintRow(const PasteReportRow& other) const;
    int CheckPitchRule(const PitchRuleList& rules, int thickness, int tolerance) const;

private:
    int m_dcode;
    int m_device = -1;
    int m_rotation = 0;
    int m_stepId;
    int m_pitch;
    int m_width;
    bool m_hasFirst;
    int m_firstX;
    int m_firstY;
    bool m_severalPitches = false;
    std::vector<std::pair<int, int>> m_usage;  // layer, count
    std::vector<std::uint8_t> m_pins;
};

// Pins as 1-based numbers, runs joined with '-', separated by ", ".
std::string FormatPinRuns(const std::vector<std::uint8_t>& flags);
// A pair distance brought to the pitch grid of half the tolerance, halves away from zero.
int SnapPitch(long long distance, int tolerance);

class PasteReportRows {
public:
    PasteReportRows(int layerCount, int tolerance);

    // Rows of one layer from its flashes in item order; pads already linked are skipped. The
    // pads must outlive the report (their links point into it). Returns the layer's list,
    // ordered; an invalid layer builds nothing.
    const std::vector<PasteReportRow*>& BuildLayer(int layer, std::vector<ReportPad>& pads, int maxPitch,
                                                   const PadWidthFn& width);
    // "All Paste": the owned list in report order.
    const std::vector<PasteReportRow*>& OrderAll(int maxPitch);

    const std::vector<PasteReportRow*>& LayerRows(int layer) const;
    std::size_t RowCount() const { return m_rows.size(); }

private:
    void MergeFootprintRows(int layer);
    void BuildDCodeRows(int layer, std::vector<ReportPad*> loose, int maxPitch, const PadWidthFn& width);
    void Order(std::vector<PasteReportRow*>& list, int maxPitch) const;
    void Destroy(PasteReportRow* row);

    int m_tolerance;
    std::vector<std::unique_ptr<PasteReportRow>> m_rows;
    std::vector<PasteReportRow*> m_all;  // m_rows in report order
    std::vector<std::vector<PasteReportRow*>> m_layers;
    std::vector<std::vector<ReportPad>*> m_layerPads;
};

// Highlighting a row: one marker per pad of the layer linked to the row, its extents grown
// by 1,000 on every side. Returns whether markers were added on a hidden layer, which the
// caller then shows.
bool AddRowMarkers(const PasteReportRow& row, const std::vector<ReportPad>& layerPads, bool layerHidden,
                   std::vector<ReportBox>& markers);
ReportBox MarkerExtents(const std::vector<ReportBox>& markers);
// The view window that brings a highlighted row into view: its markers with 2.54 mm around.
ReportBox RowZoomWindow(const std::vector<ReportBox>& markers);

// The stencil thickness a row's openings print with: its step's, else the report's.
// stepThickness gives -1 when the design has no step record of that id.
int RowThickness(const PasteReportRow& row, int reportThickness, const std::function<int(int stepId)>& stepThickness);

// Paste metrics of a D-code at a thickness; the aperture list's by default.
struct PasteMetrics {
    std::function<double(int dcode, int thickness)> AreaRatio;
    std::function<double(int dcode, int thickness)> AspectRatio;
    std::function<double(int dcode, int thickness)> Volume;
    static PasteMetrics FromApertures();
};

constexpr double kDefaultAreaRatioLimit = 0.66;
constexpr double kDefaultAspectRatioLimit = 1.50;

struct RowFigures {
    int Thickness = 0;
    double AreaRatio = 0;
    double AspectRatio = 0;
    double Volume = 0;  // one opening, display units cubed
    int Quantity = 0;  // over the given layers
    bool Passes = false;  // both ratios at least their limits
};
RowFigures FigureRow(const PasteReportRow& row, const std::vector<int>& layers, int thickness, const PasteMetrics& metrics,
                     double areaLimit = kDefaultAreaRatioLimit, double aspectLimit = kDefaultAspectRatioLimit);

struct ReportTotals {
    long long Quantity = 0;
    double Volume = 0;  // quantity times volume, summed
};
ReportTotals SumRows(const std::vector<RowFigures>& rows);
