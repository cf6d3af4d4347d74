// The column layouts of the report lists and property pages of many subsystems, the fixed-column
// text form of the fiducial and part reports, the saved column widths of two dialogs, and the
// small field tables of the step page and the part identification dialog. Each table belongs to
// one dialog or page, which inserts its columns in table order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Column alignment codes (the list control's column formats).
constexpr int kColumnLeft = 0;
constexpr int kColumnRight = 1;
constexpr int kColumnCenter = 2;

// A column of fixed pixel width.
struct tagLISTCOLUMN {
    int width;
    int align;
    const char* caption;
};

// A column whose width is a fraction of the list's client width; textWidth is its field width
// when the report is written as text.
struct tagREPORTCOLUMN {
    double fraction;
    int textWidth;
    int align;
    const char* caption;
};

// The fiducial report's columns also fix where each field starts in its text lines.
struct tagFIDUCIALCOLUMN {
    const char* caption;
    double fraction;
    int start;
    int textWidth;
    int align;
};

// A column of the part report: a location column holds "x:y".
struct tagPARTREPORTCOLUMN {
    int textWidth;
    int align;
    bool location;
    const char* caption;
};

// A caption with its alignment; the dialog chooses the widths.
struct tagCAPTIONCOLUMN {
    int align;
    const char* caption;
};

enum class ListTable {
    CouponCitcLayers,
    CouponDLayers,
    CouponPropagatedDNets,
    CouponPropagatedDElements,
    CouponZStructures,
    ImpedanceDefinitions,
    FootprintMerge,
};
enum class ReportTable {
    PasteFootprints,
    StepFootprints,
    PasteLayerReport,
    PastePitchRules,
    PasteSetByPitch,
    StencilPartReport,
    StackupCompliance,
    ImpedanceAssignment,
    ImpedanceList,
    NotesCompliance,
    NotesNotes1,
    NotesNotes2,
    StackupLayers,
    StandardNotes,
};

std::span<const tagLISTCOLUMN> ListColumns(ListTable table);
std::span<const tagREPORTCOLUMN> ReportColumns(ReportTable table);
std::span<const tagFIDUCIALCOLUMN> FiducialReportColumns();
std::span<const tagPARTREPORTCOLUMN> PartReportColumns();
std::span<const tagCAPTIONCOLUMN> NcToolReportColumns();
std::span<const char* const> PanelReportCaptions();

// The Z coupon page's captions with their placeholders filled: the line width's unit, and the
// diff pair's unit and spacing basis ("Ctr-Ctr" or "Edge-Edge").
std::string ZCouponLineWidthCaption(std::string_view unit);
std::string ZCouponDiffPairCaption(std::string_view unit, std::string_view basis);

// ---- Fixed-column text reports -----------------------------------------------------------------

// Line lengths of the text forms.
constexpr std::size_t kFiducialLineLength = 256;
constexpr std::size_t kPartReportLineLength = 512;

// One line: each cell in its field (at most textWidth characters, right-aligned columns flush
// right), trailing blanks removed. Missing cells are blank; cells beyond the line are cut.
std::string FiducialReportLine(const std::vector<std::string>& cells);
// The part report's fields follow one another in the given column order (the order on screen):
// the first at 0, each next one at the previous start plus its width plus 1.
std::string PartReportLine(const std::vector<std::string>& cells, const std::vector<int>& columnOrder);
// The header line (captions) and the separator line ("=" as long as the widest column, in each).
std::string FiducialReportHeader();
std::string FiducialReportSeparator();
std::string PartReportHeader(const std::vector<int>& columnOrder);
std::string PartReportSeparator(const std::vector<int>& columnOrder);
// Reads a fiducial report line back: each column's characters from its start over its width,
// blanks and tabs trimmed; nothing when the first column comes out empty (no data line).
std::optional<std::array<std::string, 4>> ReadFiducialReportLine(std::string_view line);
// A location cell "x:y" as two fields, x with "-" in front when the report is mirrored.
std::pair<std::string, std::string> SplitLocation(std::string_view cell, bool mirrored);

// ---- Saved column widths ---------------------------------------------------------------------

// Numbers separated by blanks or commas, at most `count` of them, each 0..10000; nothing when the
// text holds no number or anything else.
std::optional<std::vector<int>> ParseColumnWidths(std::string_view text, std::size_t count);
// The NC tool report's eight widths: "NCToolReportDialogColWidths" of section "Settings" when it
// holds eight numbers, else (client width / 8) - 2 each.
std::vector<int> NcToolReportWidths(int clientWidth);
// The footprint merge list's widths: "FPLM Col Info" of section "Settings" over the table's.
std::vector<int> FootprintMergeWidths();

// ---- Dialog field tables ---------------------------------------------------------------------

struct tagSTEPCHECKROW {
    int checkBox;
    int edit;
    const char* label;
};
std::span<const tagSTEPCHECKROW> StepCheckRows();

struct tagPARTIDLAYERROW {
    const char* side;  // "top", "bottom" or "" for the drill layer
    const char* label;
    int layerType;  // offered by the picker
    int edit;
    int button;
};
std::span<const tagPARTIDLAYERROW> PartIdLayerRows();
// A row's text as a layer index: "New" and "None" -1; a number n gives n - 1, or -1 when n is 0,
// names no layer below layerCount or is no number.
int PartIdLayerIndex(std::string_view text, int layerCount);
