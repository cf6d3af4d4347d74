// The report printer's layout rules that need no printer: label texts, the title size that fits
// the title bar, and table fonts and columns fitted to the printable width. Text is measured
// through the caller's measure (the printer's fonts, or a fixed one in tests).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/CommandSettings.h"
#include "core/TRct.h"

class CDbItem;
class CLayer;
class CLayerTable;
class CPartBlock;

class ITextMeasure {
public:
    virtual ~ITextMeasure() = default;
    // Width and height in device pixels of the text in the report face at that size.
    virtual int TextWidth(std::string_view text, int points, bool bold) const = 0;
    virtual int TextHeight(int points, bool bold) const = 0;
};

// Trimmed, with ":" after a last letter or digit.
std::string LabelWithColon(std::string_view label);

// The first of 28, 26, ... 12 points at which the bold title fits the room; 12 when none does.
int TitleFontSize(const ITextMeasure& measure, std::string_view title, int roomHeight, int roomWidth);

// A printed report table column (named apart from the list dialogs' proportional column).
struct tagREPORTPRINTCOLUMN {
    std::string heading;
    std::string shortHeading;
    bool hidden = false;
    int width = 0;  // pixels, set by the fitting
    int left = 0, right = 0;
};

// The table font size: from the report size down to 6 the first at which the headings fit the
// printable width; then again with the short headings; 6 when none fits. The widths are left in
// the columns.
int FitTableFont(const ITextMeasure& measure, std::vector<tagREPORTPRINTCOLUMN>& columns, int reportPoints,
                 int printableWidth, int cellMargin);
// Spreads the spare width over the measured columns and places them from the printable left;
// the last one ends at the printable right.
void LayoutTableColumns(std::vector<tagREPORTPRINTCOLUMN>& columns, int printableLeft, int printableRight);

// The page metrics of a report printer from the page size and resolution (pixels): the printable
// area half an inch in from every edge, and the spacings.
struct tagREPORTMETRICS {
    int pageWidth = 0, pageHeight = 0;
    double ppx = 0, ppy = 0;
    int left = 0, top = 0, right = 0, bottom = 0;  // the printable area
    int gap = 0;  // 1/16 inch
    int paragraph = 0;  // 1/4 inch
    int barHeight = 0;  // 3/8 inch
    int indent = 0;  // 1/8 inch
    int cellMargin = 0;  // 1/32 inch
    int points = 1;  // pixels per point
    int penWidth = 1;  // 1/64 inch
};
tagREPORTMETRICS ReportMetrics(int pageWidth, int pageHeight, double ppx, double ppy);

// Where a report's pages begin and end (the printer).
class IReportPages {
public:
    virtual ~IReportPages() = default;
    virtual void StartPage() = 0;
    virtual void EndPage() = 0;
};

// A rectangle of the page in pixels.
struct tagREPORTRECT {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The page flow: the next free line of the page and the questions whether a block still fits.
class CReportPageFlow {
public:
    CReportPageFlow(const tagREPORTMETRICS& metrics, IReportPages& pages) : m_m(metrics), m_pages(pages) {}

    // The first page; current y at the printable top.
    void Begin();
    // Ends the page and starts the next; current y at the printable top.
    void NewPage();
    // A new page when height from current y passes the printable bottom; true when one was started.
    bool NeedSpace(int height);
    // The rectangle of the height a gap below current y (from the top of a new page when it does
    // not fit); current y stays. True when a page was started.
    bool EnsureSpace(int height, tagREPORTRECT& r);
    // The rectangle of the height offset below current y (from the top of a new page when it does
    // not fit); current y moves to its bottom; each further rectangle takes the same top and bottom.
    bool ReserveRow(int height, int offset, tagREPORTRECT& r, const std::vector<tagREPORTRECT*>& further = {});
    // A quarter inch more, unless current y is at the top of the page.
    void NextParagraph();

    int CurrentY() const { return m_y; }
    void SetCurrentY(int y) { m_y = y; }
    int Pages() const { return m_started; }
    const tagREPORTMETRICS& Metrics() const { return m_m; }

private:
    tagREPORTMETRICS m_m;
    IReportPages& m_pages;
    int m_y = 0;
    int m_started = 0;
};

// Where a report page's drawing goes in its area by the print flags in force: the design window
// drawn and the picture's rectangle (pixels from the area's top-left). The window is fitted into
// the area with its proportions; with Center the picture is centred, else it starts at the top
// left; with Fit to page and Center the window takes the area's proportions (the spare split on
// both sides), so the picture fills the area. Nothing (zero size) for an empty area.
struct tagREPORTPLACEMENT {
    TRct<int> window{0, 0, 0, 0};
    int x = 0, y = 0, width = 0, height = 0;
};
tagREPORTPLACEMENT PlaceReportDrawing(const TRct<int>& extents, int areaWidth, int areaHeight,
                                      std::uint32_t printFlags);

// The print flags in force set for a report's pages while it lives; put back when it goes.
class CReportPrintFlags {
public:
    explicit CReportPrintFlags(std::uint32_t flags);
    ~CReportPrintFlags();
    CReportPrintFlags(const CReportPrintFlags&) = delete;
    CReportPrintFlags& operator=(const CReportPrintFlags&) = delete;

private:
    const std::uint32_t m_saved;
};

// What the report's layer and assembly pages ask of the design.

// The union of the extents of the shown layers that have items, of what the panel images place on
// them and, while shadow layers are shown, of their non-empty shadow layers; empty when none.
TRct<int> GetVisibleDrawingExtents(CLayerTable& design);

// The sides on which the design (and the designs of its panel images) places parts.
struct tagASSEMBLYSIDES {
    bool top = false;
    bool bottom = false;
};
// Stops as soon as both sides are found.
tagASSEMBLYSIDES FindAssemblySides(const CLayerTable& design);

// The design has a layer of that side's outer copper, paste or mask type.
bool HasAssemblySideLayer(const CLayerTable& design, bool top);
// The extents of the part blocks of that side (parts that know theirs).
TRct<int> SidePartExtents(const CLayerTable& design, bool top);

// A Paste Top or Paste Bot layer holding an item of a stencil step area.
bool IsSteppedPasteLayer(CLayer& layer);

// The pads of a part: the flashes of the design that belong to it.
std::vector<CDbItem*> PartPins(CLayerTable& design, const CPartBlock& part);

// The part display for a printed page: while it lives, every element shown in a custom colour
// whose red is above 190 is printed in grey 190, 190, 190 (light colours vanish on paper); the
// settings are put back when it goes.
class CPrintPartColours {
public:
    explicit CPrintPartColours(tagPARTSETTINGS& parts);
    ~CPrintPartColours();
    CPrintPartColours(const CPrintPartColours&) = delete;
    CPrintPartColours& operator=(const CPrintPartColours&) = delete;

private:
    tagPARTSETTINGS& m_parts;
    std::array<tagPARTELEMENT, kPartElements> m_saved;
};

// The part display of a parts view: Outline and Pin Num shown; Pin 1, Centroid, Insertion Pt and
// the assembly and silkscreen outlines and markers not; the pads and Ref Des as they are. Put back
// when it goes.
class CPartsViewDisplay {
public:
    explicit CPartsViewDisplay(tagPARTSETTINGS& parts);
    ~CPartsViewDisplay();
    CPartsViewDisplay(const CPartsViewDisplay&) = delete;
    CPartsViewDisplay& operator=(const CPartsViewDisplay&) = delete;

private:
    tagPARTSETTINGS& m_parts;
    std::array<tagPARTELEMENT, kPartElements> m_saved;
};
