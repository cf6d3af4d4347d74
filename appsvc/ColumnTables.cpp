/*
 * Holds the fixed column tables of lists and reports, and builds and reads text lines laid out by
 * them. Lookup functions hand out views of the constant tables. Report lines start as a row of
 * blanks into which Place writes each cell at its column, and header and separator lines take the
 * same path as data lines, so the three line up. The fiducial table also drives the reader that
 * cuts such lines back into cells. The remaining functions parse stored column widths, falling
 * back to defaults, and layer choices.
 */
#include "appsvc/ColumnTables.h"

#include <algorithm>
#include <charconv>

#include "appsvc/Options.h"

namespace {

constexpr int L = kColumnLeft;
constexpr int R = kColumnRight;
constexpr int C = kColumnCenter;

constexpr tagLISTCOLUMN kCitcLayers[] = {{165, L, "Layer"}, {165, L, "Usage"}, {165, C, "Generate Pads"}};
constexpr tagLISTCOLUMN kDLayers[] = {{165, L, "Layer"}, {165, L, "Usage"}, {165, C, "Generate Pads"}};
constexpr tagLISTCOLUMN kPdNets[] = {
    {90, L, "Layer"}, {90, L, "Net 1\nUsage"}, {60, C, "Net 1"}, {90, L, "Net 2\nUsage"}, {60, C, "Net 2"}};
constexpr tagLISTCOLUMN kPdElements[] = {{110, L, "Layer"}, {65, L, "Start"}, {65, L, "End"},  {65, L, "Tool"},
                                         {65, L, "Offset"}, {65, L, "Angle"}, {65, L, "Land"}, {65, L, "Trace"}};
// Rows 7 and 8 are addressed by position in ZCouponLineWidthCaption and ZCouponDiffPairCaption,
// which fill their "%s" marks. Inserting or moving a row above them means changing those
// subscripts. ListColumns returns the captions with the marks still in them.
constexpr tagLISTCOLUMN kZStructures[] = {{65, L, "Signal\nLayer"},
                                          {90, L, "Transmission\nType"},
                                          {70, L, "Structure"},
                                          {80, R, "Impedance\nOhms"},
                                          {55, L, "Top\nRef\nPlane"},
                                          {55, L, "Bottom\nRef\nPlane"},
                                          {55, L, "Ref\nSignal"},
                                          {65, R, "Line\nWidth\n%s"},
                                          {80, R, "Diff Pair\n%s\n%s"},
                                          {55, C, "Radius\nCorners"},
                                          {55, C, "Visible"},
                                          {80, L, "Impedance\nDef"},
                                          {175, L, "SilkScreen Labels\nLbl1, Lbl2, ..."}};
constexpr tagLISTCOLUMN kImpedanceDefinitions[] = {{200, L, "Name"},      {160, L, "Transmission Type"},
                                                   {180, L, "Structure"}, {120, R, "Impedance"},
                                                   {80, R, "Line Width"}, {120, R, "Diff Pair Spacing"}};
// These widths are the defaults of FootprintMergeWidths, and the number of rows is the most stored
// widths it accepts.
constexpr tagLISTCOLUMN kFootprintMerge[] = {{25, L, ""},
                                             {100, L, "Base\nFootprint"},
                                             {100, L, "Base\nDevice"},
                                             {130, L, "Imported\nFootprint"},
                                             {130, L, "Imported\nDevice"},
                                             {50, C, "Number\n of Pins"}};

constexpr tagREPORTCOLUMN kPasteFootprints[] = {{0.2, 29, L, "Footprint"}, {0.2, 29, L, "Device"},
                                                {0.1, 13, R, "Pins"},      {0.2, 18, L, "Created"},
                                                {0.2, 18, L, "Modified"},  {0.1, 10, R, "Pitch"}};
constexpr tagREPORTCOLUMN kStepFootprints[] = {{0.2, 29, L, "Footprint"}, {0.2, 29, L, "Device"},
                                               {0.1, 13, R, "Pins"},      {0.2, 18, L, "Created"},
                                               {0.2, 18, L, "Modified"},  {0.1, 10, R, "Pitch"}};
constexpr tagREPORTCOLUMN kPasteLayerReport[] = {
    {0.04, 5, L, "DCode"},  {0.18, 20, L, "Shape"},  {0.07, 9, R, "Thickness"},      {0.07, 9, R, "X-Size"},
    {0.07, 9, R, "Y-Size"}, {0.07, 9, R, "Radius"},  {0.14, 15, L, "Device"},        {0.07, 11, L, "Pins"},
    {0.07, 9, R, "Pitch"},  {0.07, 10, R, "Volume"}, {0.07, 10, R, "Area Ratio"},    {0.07, 12, R, "Aspect Ratio"},
    {0.04, 5, L, "Pass"},   {0.04, 5, R, "Qty"},     {0.04, 5, L, "Footprint Notes"}};
constexpr tagREPORTCOLUMN kPastePitchRules[] = {{0.1, 15, R, "Rule Number"},
                                                {0.1, 15, R, "Thickness"},
                                                {0.1, 15, R, "Pitch"},
                                                {0.2, 30, R, "Minimum Aperture Width"},
                                                {0.2, 30, R, "Maximum Aperture Width"},
                                                {0.14, 15, R, "Nominal Paste Width"},
                                                {0.14, 30, R, "Maximum Reduction"}};
constexpr tagREPORTCOLUMN kPasteSetByPitch[] = {{0.15, 40, L, "Footprint (Device)"},
                                                {0.08, 20, R, "Pin Count"},
                                                {0.08, 20, L, "Shape"},
                                                {0.08, 20, R, "Pitch"},
                                                {0.08, 20, R, "Width"},
                                                {0.08, 20, R, "Length"},
                                                {0.1, 20, R, "Paste Width"},
                                                {0.1, 20, R, "Rule Number"},
                                                {0.08, 20, R, "Reduction"},
                                                {0.14, 20, L, "Shape Assigned"}};
constexpr tagREPORTCOLUMN kStencilPartReport[] = {
    {0.12, 15, L, "Footprint"}, {0.12, 15, L, "Device"}, {0.12, 15, L, "Pin"},        {0.12, 15, L, "Size"},
    {0.12, 15, L, "Shape"},     {0.08, 10, R, "Volume"}, {0.08, 10, R, "Area Ratio"}, {0.08, 10, R, "Aspect Ratio"},
    {0.04, 5, L, "Pass"},       {0.04, 5, L, "DCodes"},  {0.08, 10, L, "Created"}};
constexpr tagREPORTCOLUMN kStackupCompliance[] = {{0.2, 15, L, "Compliance Type"}, {0.79, 4, L, "Comment"}};
constexpr tagREPORTCOLUMN kImpedanceAssignment[] = {{0.24, 4, L, "Name"},
                                                    {0.24, 10, R, "Reference Plane"},
                                                    {0.24, 10, R, "Reference Plane"},
                                                    {0.24, 10, L, "Comments"}};
// ReportColumns returns these captions unfilled, so whoever shows them has to replace the "%s" in
// the line width, pair spacing and coplanar spacing captions.
constexpr tagREPORTCOLUMN kImpedanceList[] = {{0.12, 9, L, "Name"},
                                              {0.12, 18, L, "Transmission\nType"},
                                              {0.1, 9, L, "Structure"},
                                              {0.1, 14, R, "Impedance\nOhms"},
                                              {0.1, 13, R, "Line\nWidth\n%s"},
                                              {0.1, 28, R, "Differential\nPair Spacing\n%s"},
                                              {0.1, 19, R, "Coplanar\nSpacing\n%s"},
                                              {0.2, 7, L, "Comment"}};
constexpr tagREPORTCOLUMN kNotesCompliance[] = {{0.2, 10, L, "Compliance Type"}, {0.72, 4, L, "Comment"}};
constexpr tagREPORTCOLUMN kNotesNotes1[] = {{0.1, 4, L, "Type"}, {0.83, 4, L, "Note"}};
constexpr tagREPORTCOLUMN kNotesNotes2[] = {{0.1, 4, L, "Type"}, {0.62, 4, L, "Note"}};
constexpr tagREPORTCOLUMN kStackupLayers[] = {
    {0.15, 10, L, "Layer"},  {0.1, 9, R, "Thickness"}, {0.15, 14, L, "Function"},
    {0.1, 8, L, "Material"}, {0.05, 5, L, "Color"},    {0.43, 20, L, "Impedance"},
    {0.1, 9, R, "Df"},       {0.1, 9, R, "Dk"},        {0.1, 9, L, "Drill Span"}};
constexpr tagREPORTCOLUMN kStandardNotes[] = {{0.2, 4, L, "Type"}, {0.77, 4, L, "Property"}};

// The third and fourth values are a column's first character and its text width. Each start is the
// previous start plus its width plus one blank: 0 + 20 + 1 = 21, 21 + 10 + 1 = 32, 32 + 10 + 1 =
// 43. Writing and reading both use these positions, so lines written under one layout do not read
// back correctly under another.
constexpr tagFIDUCIALCOLUMN kFiducial[] = {
    {"Ref Des/Name", 0.3, 0, 20, L}, {"Type", 0.2, 21, 10, L}, {"Side", 0.2, 32, 10, L}, {"Location", 0.3, 43, 20, L}};

// A row's position here is the column index used by the column orders and by the cells of
// PartReportLine, so moving a row changes what existing indexes mean. All 17 columns, each printed
// once, take 304 characters plus 16 gaps, 320 in all; the blank line in PartLine has to be at
// least that long or the last columns are cut.
constexpr tagPARTREPORTCOLUMN kPartReport[] = {
    {20, L, false, "Ref Des"},    {20, L, false, "Device"},       {20, L, false, "Footprint"},
    {10, L, false, "Side"},       {16, R, true, "Pin 1 Loc"},     {9, R, false, "# of Pins"},
    {8, R, false, "Angle"},       {10, L, false, "Part Number"},  {16, R, true, "Centroid Loc"},
    {16, R, true, "Ref Des Loc"}, {16, R, true, "Insertion Loc"}, {16, L, false, "Value"},
    {16, L, false, "Tolerance"},  {12, L, false, "Part Height"},  {12, L, false, "Mount Type"},
    {5, L, false, "Populate"},    {82, L, false, "Description"}};

// NcToolReportWidths expects exactly one stored width per row of this table.
constexpr tagCAPTIONCOLUMN kNcToolReport[] = {{L, "Tool"},   {L, "Size"},     {L, "Type"},      {L, "Usage"},
                                              {R, "Legend"}, {R, "Tol Plus"}, {R, "Tol Minus"}, {R, "Uses"}};

constexpr const char* kPanelReport[] = {
    "Image File Name",     "Size", "Location", "Angle", "Mirror", "Flip", "Count", "Utilization", "Spacing",
    "Panel Edge Clearance"};

constexpr tagSTEPCHECKROW kStepRows[] = {{3866, 3872, "Paste Shapes:"},
                                         {3867, 3873, "Original Pads:"},
                                         {3868, 3874, "Part Outline:"},
                                         {3871, 3875, "Round Corners:"}};

constexpr tagPARTIDLAYERROW kPartIdRows[] = {
    {"top", "Elec/Original", 0, 3290, 3291},       {"top", "Modified", 9, 3292, 3293},
    {"bottom", "Elec/Original", 2, 3294, 3295},    {"bottom", "Modified", 10, 3296, 3297},
    {"top", "SilkScreen", 5, 3298, 3299},          {"bottom", "SilkScreen", 6, 3300, 3301},
    {"", "Thru-hole Drill Layer:", 12, 3420, 3421}};

// Puts the text into its field of the line: at most width characters, flush right or left.
void Place(std::string& line, std::size_t start, int width, int align, std::string_view text)
{
    // The width is tested while still signed; a negative one cast to size_t would become huge. A
    // start beyond the line writes nothing.
    if (width <= 0 || start >= line.size())
        return;
    const std::size_t w = static_cast<std::size_t>(width);
    // Cutting the text first keeps w - text.size() below from wrapping round.
    text = text.substr(0, w);
    // Only kColumnRight shifts the text; centred columns are set flush left here. "16" in a
    // right-aligned field of width 9 starting at 10 goes to 10 + (9 - 2) = 17.
    const std::size_t at = align == kColumnRight ? start + (w - text.size()) : start;
    // The line never grows: characters that would fall past its end are dropped.
    for (std::size_t i = 0; i < text.size() && at + i < line.size(); ++i)
        line[at + i] = text[i];
}

std::string TrimRight(std::string line)
{
    // A line of nothing but blanks has no last character to keep and becomes empty.
    const std::size_t end = line.find_last_not_of(' ');
    line.resize(end == std::string::npos ? 0 : end + 1);
    return line;
}

// Builds one part report line for the columns in the given order, asking cell for the text of each
// table index. The returned view has to stay valid only until Place has copied it. An index listed
// twice is printed twice.
template <class Cell>
std::string PartLine(const std::vector<int>& order, Cell cell)
{
    std::string line(kPartReportLineLength, ' ');
    std::size_t start = 0;
    for (int index : order) {
        // An unknown index is skipped without using up any space, so the next column moves into
        // its place. The callbacks therefore see only indexes that exist in kPartReport.
        if (index < 0 || index >= static_cast<int>(std::size(kPartReport)))
            continue;
        const tagPARTREPORTCOLUMN& c = kPartReport[index];
        Place(line, start, c.textWidth, c.align, cell(index));
        // One blank separates neighbouring columns: after a 20-character column at 0, the next
        // starts at 21.
        start += static_cast<std::size_t>(c.textWidth) + 1;
    }
    return TrimRight(std::move(line));
}

std::string ReplaceFirst(std::string text, std::string_view what, std::string_view with)
{
    // Text without the mark comes back unchanged.
    const std::size_t at = text.find(what);
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

// The spans view constant tables that live as long as the program, so callers may keep them. A
// value that matches no case gives an empty span.
std::span<const tagLISTCOLUMN> ListColumns(ListTable table)
{
    switch (table) {
    case ListTable::CouponCitcLayers:
        return kCitcLayers;
    case ListTable::CouponDLayers:
        return kDLayers;
    case ListTable::CouponPropagatedDNets:
        return kPdNets;
    case ListTable::CouponPropagatedDElements:
        return kPdElements;
    case ListTable::CouponZStructures:
        return kZStructures;
    case ListTable::ImpedanceDefinitions:
        return kImpedanceDefinitions;
    case ListTable::FootprintMerge:
        return kFootprintMerge;
    }
    return {};
}

// Works as ListColumns does. A new ReportTable value needs a case here, or its report gets no
// columns.
std::span<const tagREPORTCOLUMN> ReportColumns(ReportTable table)
{
    switch (table) {
    case ReportTable::PasteFootprints:
        return kPasteFootprints;
    case ReportTable::StepFootprints:
        return kStepFootprints;
    case ReportTable::PasteLayerReport:
        return kPasteLayerReport;
    case ReportTable::PastePitchRules:
        return kPastePitchRules;
    case ReportTable::PasteSetByPitch:
        return kPasteSetByPitch;
    case ReportTable::StencilPartReport:
        return kStencilPartReport;
    case ReportTable::StackupCompliance:
        return kStackupCompliance;
    case ReportTable::ImpedanceAssignment:
        return kImpedanceAssignment;
    case ReportTable::ImpedanceList:
        return kImpedanceList;
    case ReportTable::NotesCompliance:
        return kNotesCompliance;
    case ReportTable::NotesNotes1:
        return kNotesNotes1;
    case ReportTable::NotesNotes2:
        return kNotesNotes2;
    case ReportTable::StackupLayers:
        return kStackupLayers;
    case ReportTable::StandardNotes:
        return kStandardNotes;
    }
    return {};
}

std::span<const tagFIDUCIALCOLUMN> FiducialReportColumns() { return kFiducial; }
std::span<const tagPARTREPORTCOLUMN> PartReportColumns() { return kPartReport; }
std::span<const tagCAPTIONCOLUMN> NcToolReportColumns() { return kNcToolReport; }
std::span<const char* const> PanelReportCaptions() { return kPanelReport; }
std::span<const tagSTEPCHECKROW> StepCheckRows() { return kStepRows; }
std::span<const tagPARTIDLAYERROW> PartIdLayerRows() { return kPartIdRows; }

std::string ZCouponLineWidthCaption(std::string_view unit) { return ReplaceFirst(kZStructures[7].caption, "%s", unit); }

std::string ZCouponDiffPairCaption(std::string_view unit, std::string_view basis)
{
    // The inner call uses up the first "%s", so the outer one finds the second. With "mils" and
    // "Gap" the last two caption lines become "mils" and "Gap". A unit that itself contained "%s"
    // would receive the basis instead.
    return ReplaceFirst(ReplaceFirst(kZStructures[8].caption, "%s", unit), "%s", basis);
}

std::string FiducialReportLine(const std::vector<std::string>& cells)
{
    std::string line(kFiducialLineLength, ' ');
    // Missing cells leave their columns blank, and cells beyond the table are ignored.
    for (std::size_t i = 0; i < std::size(kFiducial) && i < cells.size(); ++i)
        Place(line, static_cast<std::size_t>(kFiducial[i].start), kFiducial[i].textWidth, kFiducial[i].align, cells[i]);
    return TrimRight(std::move(line));
}

std::string FiducialReportHeader()
{
    std::vector<std::string> captions;
    for (const auto& c : kFiducial)
        captions.push_back(c.caption);
    return FiducialReportLine(captions);
}

// Every cell gets a bar of the widest column, 20 characters, and Place cuts it to 10 for the two
// narrower columns.
std::string FiducialReportSeparator()
{
    int widest = 0;
    for (const auto& c : kFiducial)
        widest = std::max(widest, c.textWidth);
    return FiducialReportLine(std::vector<std::string>(std::size(kFiducial), std::string(widest, '=')));
}

// Cells are looked up by table index, not by print position. With columnOrder {3, 0}, cells[3]
// (Side, width 10) is printed at 0 and cells[0] (Ref Des) at 11. A cell that is not supplied
// prints as blanks.
std::string PartReportLine(const std::vector<std::string>& cells, const std::vector<int>& columnOrder)
{
    return PartLine(columnOrder, [&](int index) -> std::string_view {
        return static_cast<std::size_t>(index) < cells.size() ? std::string_view(cells[static_cast<std::size_t>(index)])
                                                              : std::string_view();
    });
}

std::string PartReportHeader(const std::vector<int>& columnOrder)
{
    // The subscript needs no check of its own, since PartLine has already dropped indexes outside
    // the table.
    return PartLine(columnOrder, [](int index) { return std::string_view(kPartReport[index].caption); });
}

std::string PartReportSeparator(const std::vector<int>& columnOrder)
{
    int widest = 0;
    for (const auto& c : kPartReport)
        widest = std::max(widest, c.textWidth);
    // The bar must outlive the PartLine call, because the callback returns views of it. At 82
    // characters it fills the widest column, and Place shortens it for the others.
    const std::string bar(static_cast<std::size_t>(widest), '=');
    return PartLine(columnOrder, [&](int) { return std::string_view(bar); });
}

// Cuts a line at the positions FiducialReportLine writes to and strips the padding. The array has
// one element per row of kFiducial, so another row there needs a larger array here. Header and
// separator lines are returned like data, since their first field is not blank; the caller has to
// tell them apart.
std::optional<std::array<std::string, 4>> ReadFiducialReportLine(std::string_view line)
{
    std::array<std::string, 4> out;
    for (std::size_t i = 0; i < std::size(kFiducial); ++i) {
        const std::size_t start = static_cast<std::size_t>(kFiducial[i].start);
        // Trailing blanks are trimmed when a line is written, so a short line is normal and its
        // last cells simply stay empty.
        if (start >= line.size())
            continue;
        std::string_view field = line.substr(start, static_cast<std::size_t>(kFiducial[i].textWidth));
        const std::size_t first = field.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            continue;
        const std::size_t last = field.find_last_not_of(" \t\r\n");
        out[i] = std::string(field.substr(first, last - first + 1));
    }
    // A line without a name in the first column is not an entry, whatever its other fields hold.
    if (out[0].empty())
        return std::nullopt;
    return out;
}

// Splits at the first colon: "1.5:2" gives "1.5" and "2". Without a colon the whole cell is x and
// y is empty.
std::pair<std::string, std::string> SplitLocation(std::string_view cell, bool mirrored)
{
    const std::size_t colon = cell.find(':');
    std::string x(cell.substr(0, colon));
    std::string y = colon == std::string_view::npos ? std::string() : std::string(cell.substr(colon + 1));
    if (mirrored)
        x = "-" + x;
    return {x, y};
}

// Returns between one and count widths, or nothing if any part of the text does not fit; no
// partial list is returned. With a count of 6, "40, 120" gives {40, 120}, while "40 abc" gives
// nothing. Callers that need the full number must compare the size themselves.
std::optional<std::vector<int>> ParseColumnWidths(std::string_view text, std::size_t count)
{
    std::vector<int> out;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == ','))
            ++p;
        if (p == end)
            break;
        int v = 0;
        auto [q, ec] = std::from_chars(p, end, v);
        // The size is tested before the push, so one number too many refuses the whole text.
        // from_chars accepts a minus sign, hence the test for negative values, and reports an
        // overflow through ec.
        if (ec != std::errc() || v < 0 || v > 10000 || out.size() >= count)
            return std::nullopt;
        out.push_back(v);
        // Parsing resumes right behind the digits, so each round moves forward and the loop ends.
        p = q;
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

std::vector<int> NcToolReportWidths(int clientWidth)
{
    const std::size_t n = std::size(kNcToolReport);
    auto saved = ParseColumnWidths(ProfileGetString("Settings", "NCToolReportDialogColWidths"), n);
    // Stored widths count only as a complete set; a shorter list is dropped in favour of equal
    // widths.
    if (saved && saved->size() == n)
        return *saved;
    // The 8 stands for the eight rows of kNcToolReport and has to change with them. A client width
    // of 816 gives 816 / 8 - 2 = 100 for each column.
    return std::vector<int>(n, clientWidth / 8 - 2);
}

std::vector<int> FootprintMergeWidths()
{
    std::vector<int> widths;
    for (const auto& c : kFootprintMerge)
        widths.push_back(c.width);
    // Unlike the tool report, a short stored list is used for the leading columns and the rest
    // keep their defaults: "40,120" gives 40, 120, 100, 130, 130, 50.
    if (auto saved = ParseColumnWidths(ProfileGetString("Settings", "FPLM Col Info"), widths.size()))
        for (std::size_t i = 0; i < saved->size(); ++i)
            widths[i] = (*saved)[i];
    return widths;
}

// Turns a layer choice that begins with a number counted from 1 into an index counted from 0, or
// -1 for no layer. Text after the digits is ignored, so "3: Signal" gives 2 when there are at
// least three layers.
int PartIdLayerIndex(std::string_view text, int layerCount)
{
    if (text == "New" || text == "None")
        return -1;
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return -1;
    text = text.substr(first);
    int n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Zero, negative numbers and numbers above layerCount are refused, so a result other than -1
    // lies in 0 to layerCount - 1.
    if (ec != std::errc() || n <= 0 || n > layerCount)
        return -1;
    return n - 1;
}
