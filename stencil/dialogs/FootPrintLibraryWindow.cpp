/*
 * Edits a footprint library through a working copy and puts the result into the design only on OK.
 * The constructor copies the live library and notes which D-codes exist, Open prepares rows and
 * pages, and the page methods change the copy and ask the preview to rebuild. Deleting only marks
 * footprints and devices; Ok saves the settings, lets the pages finish and calls WriteBack, which
 * moves the surviving footprints into the live library. Close must run after either answer,
 * because it frees the copy and removes apertures that nothing committed uses. Rows and pages hold
 * plain pointers into the copy, so they are dropped or refilled whenever its objects are freed or
 * moved.
 */
#include "stencil/dialogs/FootPrintLibraryWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintMergeSession.h"
#include "assembly/footprints/FootPrintLoadConflict.h"
#include "assembly/footprints/FootPrintMerge.h"
#include "assembly/footprints/PasteShapes.h"
#include "assembly/footprints/PinNumbering.h"
#include "assembly/parts/PinChecks.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/PastePinInfo.h"
#include "stencil/dialogs/PinSelection.h"
#include "stencil/dialogs/PreviewDialogs.h"
#include "view/ItemQuery.h"

namespace {

// Null until a runner is installed; MergeLibrary then returns false without doing anything.
FootPrintWindowMergeRunner g_mergeRunner = nullptr;

constexpr const char* kSection = "Settings";
// The Paste page's list width until a view gives its own (the column shares start from it).
constexpr int kPasteListWidth = 600;

// The pointer is a function static handed out by reference, so the setter can assign through it
// and it is null until then. The window does not own the design port, and callers test it before
// use.
IFootPrintWindowDesign*& DesignPort()
{
    static IFootPrintWindowDesign* port = nullptr;
    return port;
}

IFootPrintLibraryWindowView*& ViewPort()
{
    static IFootPrintLibraryWindowView* view = nullptr;
    return view;
}

void Warn(const std::string& text) { ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

bool AskYes(const std::string& text)
{
    return ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", text) == IdYes;
}

// Puts the value in place of the first "%s" and searches no further, so a footprint whose own name
// contains "%s" is inserted unchanged.
std::string Replace(std::string text, const std::string& value)
{
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

std::string PointText(const TPt<int>& p) { return FormatCoord(p.x) + "," + FormatCoord(p.y); }

// Coordinate text without trailing zeros after the point, and without the point when nothing
// follows it.
std::string Trimmed(std::string text)
{
    const size_t dot = text.find('.');
    if (dot == std::string::npos)
        return text;
    // Zeros are cut back to the point at most: "1.500" becomes "1.5", "2.000" becomes "2". Text
    // without a point has already been returned, so the zeros of "100" stay.
    size_t end = text.size();
    while (end > dot + 1 && text[end - 1] == '0')
        --end;
    if (end == dot + 1)
        end = dot;
    return text.substr(0, end);
}

// Text that is no number counts as 0, so the call succeeds whatever is typed; the value is read in
// the user's current units.
bool ParseUserNumber(const std::string& text, int& out)
{
    double v = 0;
    if (!ParseNumber(text, v))
        v = 0;
    out = ToDbUnitsByCode(v, GetDesignEnv().Units);
    return true;
}

bool ParseUserPoint(const std::string& text, TPt<int>& out)
{
    // On text that is no point, out keeps the value the caller gave it.
    const std::optional<TPt<int>> p = ParseFootPrintPoint(text);
    if (p)
        out = *p;
    return p.has_value();
}

// "Surface", "Thru Hole" or "Mixed" by the footprint's mount class.
const char* MountName(CFootPrint& fp) { return fp.GetMountTypeName(); }

// Pin-order codes by pattern and choices.
struct CodeEntry {
    SetPinsRadios radios;
    int code;
};

// Lists the pin-order codes with the radio choices that stand for them: circular 0 and 1, grid 2
// to 5 and 7 to 10, row major 12 to 19, column major 20 to 27. PinOrderCode and SetRadiosFromCode
// both search this table, so the two directions cannot disagree. The codes are also stored in the
// settings, so changing one changes the meaning of a stored order.
std::vector<CodeEntry> CodeTable()
{
    std::vector<CodeEntry> t;
    for (int c = 0; c < 2; ++c) {
        SetPinsRadios r;
        r.pattern = 0;
        r.circular = c;
        t.push_back({r, c});
    }
    for (int v = 0; v < 2; ++v)
        for (int h = 0; h < 4; ++h) {
            // Four horizontal choices are folded into two radios: 0 and 1 are the plain
            // directions, 2 and 3 are serpentine with its start side. From the bottom (1) with
            // choice 3 gives 12 + 4 + 3 = 19, serpentine starting right.
            SetPinsRadios r;
            r.pattern = 1;
            r.rowVertical = v;
            r.rowHorizontal = h < 2 ? h : 2;
            r.rowSerpentine = h < 2 ? 0 : h - 2;
            t.push_back({r, 12 + v * 4 + h});
        }
    for (int hz = 0; hz < 2; ++hz)
        for (int v = 0; v < 4; ++v) {
            // The same folding with the axes exchanged: from the left (0) with choice 2 gives code
            // 22, serpentine starting at the top.
            SetPinsRadios r;
            r.pattern = 2;
            r.columnHorizontal = hz;
            r.columnVertical = v < 2 ? v : 2;
            r.columnSerpentine = v < 2 ? 0 : v - 2;
            t.push_back({r, 20 + hz * 4 + v});
        }
    for (int l = 0; l < 2; ++l)
        for (int corner = 0; corner < 4; ++corner) {
            // The step of 5 between the letterings leaves the codes 6 and 11 out of the table;
            // SetRadiosFromCode maps them to 2 and 7.
            SetPinsRadios r;
            r.pattern = 3;
            r.gridLettering = l;
            r.gridCorner = corner;
            t.push_back({r, 2 + l * 5 + corner});
        }
    return t;
}

// The radios that decide a code of the pattern (the others do not count).
bool SameChoice(const SetPinsRadios& a, const SetPinsRadios& b)
{
    if (a.pattern != b.pattern)
        return false;
    switch (a.pattern) {
    case 0:
        return a.circular == b.circular;
    case 1:
        // The serpentine radio counts only while the third direction is chosen. A leftover value
        // from an earlier choice must not keep the entry from matching.
        return a.rowVertical == b.rowVertical && a.rowHorizontal == b.rowHorizontal &&
               (a.rowHorizontal != 2 || a.rowSerpentine == b.rowSerpentine);
    case 2:
        return a.columnHorizontal == b.columnHorizontal && a.columnVertical == b.columnVertical &&
               (a.columnVertical != 2 || a.columnSerpentine == b.columnSerpentine);
    default:
        return a.gridLettering == b.gridLettering && a.gridCorner == b.gridCorner;
    }
}

}  // namespace

std::optional<TPt<int>> ParseFootPrintPoint(const std::string& text)
{
    // Both sides of the first comma must hold text, so ",5" and "5," are refused before any number
    // is read.
    const size_t comma = text.find(',');
    if (comma == std::string::npos || comma == 0 || comma + 1 >= text.size())
        return std::nullopt;
    double x = 0, y = 0;
    if (!ParseNumber(text.substr(0, comma), x) || !ParseNumber(text.substr(comma + 1), y))
        return std::nullopt;
    const int units = GetDesignEnv().Units;
    int dx = 0, dy = 0;
    // The checked conversion may refuse a number, and then the whole point is refused; no
    // half-converted point comes back.
    if (!ToDbUnitsChecked(x, IsMetricUnits(units), units, dx) || !ToDbUnitsChecked(y, IsMetricUnits(units), units, dy))
        return std::nullopt;
    return TPt<int>(dx, dy);
}

// Reads "left top width height" as Ok writes it, and turns it into edges: "100 50 800 600" gives
// the corners (100, 50) and (900, 650). Empty, short, overlong or out-of-range text gives no
// rectangle.
std::optional<CRect> ParseWindowPosition(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    std::istringstream in(text);
    // The classic locale keeps the reading independent of the user's digit grouping.
    in.imbue(std::locale::classic());
    long long v[4];
    // The limit of half the int range lets left + width be formed without leaving int: at most
    // 1073741823 twice, which is 2147483646.
    for (long long& x : v)
        if (!(in >> x) || x < INT32_MIN / 2 || x > INT32_MAX / 2)
            return std::nullopt;
    std::string rest;
    if (in >> rest)
        return std::nullopt;
    if (v[2] <= 0 || v[3] <= 0)
        return std::nullopt;
    return CRect(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[0] + v[2]),
                 static_cast<int>(v[1] + v[3]));
}

void SetFootPrintWindowDesign(IFootPrintWindowDesign* design) { DesignPort() = design; }
IFootPrintWindowDesign* FootPrintWindowDesign() { return DesignPort(); }
void SetFootPrintLibraryWindowView(IFootPrintLibraryWindowView* view) { ViewPort() = view; }

// Radios that match no entry, such as a stored value out of range, give code 1, the
// counter-clockwise circle.
int PinOrderCode(const SetPinsRadios& radios)
{
    for (const CodeEntry& e : CodeTable())
        if (SameChoice(e.radios, radios))
            return e.code;
    return 1;
}

// Writes only the radios that belong to the code's pattern, so choices made for the other patterns
// survive. An unknown code returns false and leaves the radios untouched.
bool SetRadiosFromCode(int code, SetPinsRadios& radios)
{
    if (code == 6)
        code = 2;
    else if (code == 11)
        code = 7;
    for (const CodeEntry& e : CodeTable())
        if (e.code == code) {
            const SetPinsRadios& r = e.radios;
            radios.pattern = r.pattern;
            switch (r.pattern) {
            case 0:
                radios.circular = r.circular;
                break;
            case 1:
                radios.rowVertical = r.rowVertical;
                radios.rowHorizontal = r.rowHorizontal;
                // A plain direction says nothing about the serpentine start, so the remembered
                // start is kept.
                if (r.rowHorizontal == 2)
                    radios.rowSerpentine = r.rowSerpentine;
                break;
            case 2:
                radios.columnHorizontal = r.columnHorizontal;
                radios.columnVertical = r.columnVertical;
                if (r.columnVertical == 2)
                    radios.columnSerpentine = r.columnSerpentine;
                break;
            default:
                radios.gridLettering = r.gridLettering;
                radios.gridCorner = r.gridCorner;
                break;
            }
            return true;
        }
    return false;
}

std::vector<int> PinOrderCodes()
{
    std::vector<int> codes;
    for (const CodeEntry& e : CodeTable())
        codes.push_back(e.code);
    return codes;
}

std::string PinOrderText(int code)
{
    SetPinsRadios r;
    // The radios come from the table, so their values lie within the text arrays below. A code
    // without an entry gives an empty text.
    if (!SetRadiosFromCode(code, r))
        return {};
    static const char* const circular[] = {"Clockwise", "Counter Clockwise"};
    static const char* const rowVertical[] = {"Top", "Bottom"};
    static const char* const rowHorizontal[] = {"Left to Right", "Right to Left", "Serpentine - Start:"};
    static const char* const leftRight[] = {"Left", "Right"};
    static const char* const columnVertical[] = {"Top to Bottom", "Bottom to Top", "Serpentine - Start:"};
    static const char* const topBottom[] = {"Top", "Bottom"};
    static const char* const lettering[] = {"Row", "Column"};
    static const char* const corner[] = {"Upper Left", "Lower Left", "Lower Right", "Upper Right"};
    switch (r.pattern) {
    case 0:
        return std::string("Circular: ") + circular[r.circular];
    case 1:
        return std::string("Row Major - From: ") + rowVertical[r.rowVertical] + ", " + rowHorizontal[r.rowHorizontal] +
               (r.rowHorizontal == 2 ? std::string(" ") + leftRight[r.rowSerpentine] : std::string());
    case 2:
        return std::string("Column Major - From: ") + leftRight[r.columnHorizontal] + ", " +
               columnVertical[r.columnVertical] +
               (r.columnVertical == 2 ? std::string(" ") + topBottom[r.columnSerpentine] : std::string());
    default:
        return std::string("Grid - Alphabetic: ") + lettering[r.gridLettering] + ", " + corner[r.gridCorner];
    }
}

std::vector<PreviewColourRow> PreviewColourRows(const FootPrintPreviewLegend& legend)
{
    std::vector<PreviewColourRow> rows;
    // Layers without a name get no row, so the row carries the layer's own index for the legend.
    for (int i = 0; i < kPreviewLayerCount; ++i)
        if (!legend[static_cast<size_t>(i)].name.empty())
            rows.push_back({i, legend[static_cast<size_t>(i)].name, legend[static_cast<size_t>(i)].colour});
    return rows;
}

// Sets up the working copy, the settings and the preview; the rows and pages follow in Open. The
// mode comes from the initial page: Paste or Step gives the stencil window with these two pages,
// anything else gives Footprint and Set Pins.
CFootPrintLibraryWindow::CFootPrintLibraryWindow(CLayerTable& design, int initialPage) : m_design(design)
{
    m_live = &GetFootPrintLibrary(design);
    // Edits go to this copy; m_live is left alone until WriteBack. Footprints and devices keep
    // their numbers, by which the two libraries are matched later.
    m_working = std::make_unique<CFootPrintLibrary>(*m_live);
    m_working->owner = &design;
    for (const auto& fp : m_working->footprints) {
        // Deletion marks in the copy must mean deletions of this window, since WriteBack acts on
        // them.
        fp->deleted = 0;
        for (const auto& d : fp->devices)
            d->deleted = 0;
    }
    // Read before the preview exists, so that Close can set the counter back to where it stood.
    m_uniqueIdAtOpen = GetEnvironment().NextUniqueId(true);
    m_stencilMode = initialPage == kPastePage || initialPage == kStepPage;
    m_pages = m_stencilMode ? std::vector<int>{kPastePage, kStepPage} : std::vector<int>{kFootPrintPage, kSetPinsPage};
    // A page that the mode does not have is replaced by the first one, so m_page is one of m_pages
    // from here on.
    m_page = std::find(m_pages.begin(), m_pages.end(), initialPage) != m_pages.end() ? initialPage : m_pages.front();
    CSettingsFile& s = AppSettings();
    m_overlay = s.GetInt(kSection, "FPL Overlay", 0) != 0;
    m_annotate = s.GetInt(kSection, "FPL Annotate", 0) != 0;
    m_dimension = s.GetInt(kSection, "FPL Dimension", 0) != 0;
    m_viewNotes = m_stencilMode && s.GetInt(kSection, "FPL View Notes", 1) != 0;
    m_bgaLetters = s.GetString(kSection, "BGA Alpha Characters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    m_radios.pattern = s.GetInt(kSection, "Pattern", 0);
    m_radios.circular = s.GetInt(kSection, "Circular Direction", 0);
    m_radios.rowVertical = s.GetInt(kSection, "Row Major Vertical Direction", 0);
    m_radios.rowHorizontal = s.GetInt(kSection, "Row Major Horizontal Direction", 0);
    m_radios.rowSerpentine = s.GetInt(kSection, "Row Major Serpentine Direction", 0);
    m_radios.columnVertical = s.GetInt(kSection, "Column Major Vertical Direction", 0);
    m_radios.columnHorizontal = s.GetInt(kSection, "Column Major Horizontal Direction", 0);
    m_radios.columnSerpentine = s.GetInt(kSection, "Column Major Serpentine Direction", 0);
    m_radios.gridLettering = s.GetInt(kSection, "Grid Alphabetic", 0);
    m_radios.gridCorner = s.GetInt(kSection, "Grid Corner", 0);
    // The stored code has the last word over the radios read one by one above. Those still matter
    // for the patterns that the code does not touch.
    SetRadiosFromCode(s.GetInt(kSection, "Pin Order", 1), m_radios);
    // What the aperture list held before the window: whatever it holds more at the close and
    // nothing committed uses was made for the window.
    CApertureList& apertures = m_working->GetApertures();
    m_definedAtOpen.assign(kDCodeCount, false);
    for (int d = 0; d < kDCodeCount; ++d)
        m_definedAtOpen[static_cast<size_t>(d)] = apertures.GetAt(d) != nullptr;
    // Created last, because it is handed the window, the copy and the design.
    m_preview = std::make_unique<CFootPrintPreview>(*this, *m_working, design);
}

CFootPrintLibraryWindow::~CFootPrintLibraryWindow()
{
    // The preview refers to the window and the working copy, so it goes first. Close is left out
    // if it has already run.
    m_preview.reset();
    if (!m_closed)
        Close();
}

std::string CFootPrintLibraryWindow::Caption() const
{
    return m_stencilMode ? "Stencil Footprint/Shape Library" : "Footprint Library";
}

std::string CFootPrintLibraryWindow::PageTitle(int page)
{
    switch (page) {
    case kFootPrintPage:
        return "Footprint";
    case kPastePage:
        return "Paste";
    case kStepPage:
        return "Step";
    case kSetPinsPage:
        return "Set Pins";
    default:
        return {};
    }
}

// Matches by footprint number, so it serves objects of the working copy although the parts belong
// to the design. It walks the part list on each call; PrepareWorking keeps the answer in the used
// flag.
bool CFootPrintLibraryWindow::IsUsed(const CFootPrint& fp) const
{
    for (CPartBlock* part : m_design.GetPartBlocks())
        if (part && static_cast<int>(part->FootPrintId) == fp.number)
            return true;
    return false;
}

bool CFootPrintLibraryWindow::IsDeviceUsed(const CDevice& device) const
{
    for (CPartBlock* part : m_design.GetPartBlocks())
        if (part && static_cast<int>(part->DeviceId) == device.number)
            return true;
    return false;
}

// Puts the bookkeeping fields of the copy into a known state. DeleteUnusedFootPrints relies on the
// used flag set here, and merging or loading a library has to set it again for what came in.
void CFootPrintLibraryWindow::PrepareWorking()
{
    for (const auto& fp : m_working->footprints) {
        fp->selected = 0;
        fp->expanded = 0;
        fp->used = IsUsed(*fp) ? 1 : 0;
        for (const auto& d : fp->devices) {
            d->currentRow = 0;
            d->expandedRow = 0;
        }
        for (size_t i = 0; i < fp->pins.size(); ++i)
            fp->pins[i].orderIndex = static_cast<int32_t>(i);
    }
}

void CFootPrintLibraryWindow::Open()
{
    PrepareWorking();
    BuildRows();
    // An initial device wins over an initial footprint, which is tried when there is no device or
    // no row is found for it. On a stencil page the rows are empty, so the numbers go to the
    // pages' own Open below.
    if (!(m_initialDevice != -1 && SelectDeviceById(m_initialDevice)) && m_initialFootPrint != -1)
        SelectFootPrintById(m_initialFootPrint);
    if (m_selectedRow < 0 && !m_rows.empty())
        SelectRow(0);
    if (m_stencilMode) {
        m_pastePage = std::make_unique<CPastePage>(*m_working, [this](const CDevice& d) { return IsDeviceUsed(d); });
        m_pastePage->Open(kPasteListWidth, m_initialFootPrint, m_initialDevice);
        // Loads of shape sets are only noted here. Ok passes them on to the design and a cancelled
        // window forgets them.
        m_pastePage->Panel().shapeSetLoaded = [this](const std::string& path, const tagSHAPESETIMPORT& how) {
            m_loadedShapeSets.emplace_back(path, how);
        };
        m_stepPage = std::make_unique<CStepPage>(m_design, *m_working,
                                                 [this](const CDevice& d) { return IsDeviceUsed(d); });
        // The callbacks capture this window and read m_preview at the time of the call, so a
        // rebuilt preview is picked up.
        m_stepPage->padItems = [this] { return m_preview->ElectricalItems(); };
        m_stepPage->pasteItems = [this] { return m_preview->PasteItems(); };
        m_stepPage->redraw = [this] { m_preview->Rebuild(true); };
        ShowStepPageCurrent();
    }
    // Cleared after the pages have opened, so the marks count from the state the user first sees.
    for (const auto& fp : m_working->footprints)
        fp->originMoved = 0;
    // The first build of the preview waits for OnIdle.
    m_rebuildPending = true;
}

void CFootPrintLibraryWindow::OnIdle()
{
    if (!m_rebuildPending || !m_preview)
        return;
    // The flag falls before the rebuild, so a request made during the rebuild is kept for the next
    // idle call.
    m_rebuildPending = false;
    m_preview->Rebuild(true);
}

// Changes the page and carries the current footprint across by number. A page foreign to this
// mode, or the one already showing, is ignored.
void CFootPrintLibraryWindow::SelectPage(int page)
{
    if (std::find(m_pages.begin(), m_pages.end(), page) == m_pages.end() || page == m_page)
        return;
    // Asked before m_page changes, because the answer comes from the list of the page that shows.
    // The new page then starts without that footprint's old pin selection.
    CFootPrint* remembered = GetCurrentFootPrint(0);
    if (remembered)
        DeselectAllPins(*remembered);
    m_page = page;
    BuildRows();
    if (page == kStepPage && m_stepPage)
        ShowStepPageCurrent();
    else if (remembered)
        SelectFootPrintById(remembered->number);
    m_preview->Rebuild(true);
}

void CFootPrintLibraryWindow::ShowStepPageCurrent()
{
    // Loading the step controls selects pins: only while the Step page shows. The page is set up
    // when it first shows, on the footprint or device the Paste page shows.
    if (!m_stepPage || m_page != kStepPage)
        return;
    CFootPrint* fp = m_pastePage ? m_pastePage->List().CurrentFootPrint() : nullptr;
    CDevice* device = m_pastePage ? m_pastePage->List().CurrentDevice() : nullptr;
    if (!m_stepOpened) {
        m_stepOpened = true;
        // With a footprint but no device showing, -1 is passed rather than the initial device,
        // which may belong to another footprint.
        m_stepPage->Open(kPasteListWidth, fp ? fp->number : m_initialFootPrint,
                         device ? device->number : (fp ? -1 : m_initialDevice));
        return;
    }
    // On later visits the device is tried first; the footprint serves when there is no device or
    // the page does not find it.
    if (!(device && m_stepPage->SelectDeviceById(device->number)) && fp)
        m_stepPage->SelectFootPrintById(fp->number);
}

// Appends the rows of one footprint: kind, indent level, the two pointers, label and value. The
// texts are copies, so an edit has to update the row as well as the object, while the pointers
// lead into the working copy and die with it.
void CFootPrintLibraryWindow::AddFootPrintRows(CFootPrint& fp, bool withDeviceProperties)
{
    m_rows.push_back({kRowFootPrintName, 0, &fp, nullptr, fp.name, fp.name});
    m_rows.push_back({kRowMountType, 1, &fp, nullptr, "Mount Type", MountName(fp)});
    m_rows.push_back({kRowPinCount, 1, &fp, nullptr, "Number of Pins", std::to_string(fp.GetPinCount())});
    m_rows.push_back({kRowTolerance, 1, &fp, nullptr, "Tolerance", FormatCoord(fp.tolerance)});
    m_rows.push_back({kRowCentroid, 1, &fp, nullptr, "Centroid Location", PointText(fp.centroid)});
    m_rows.push_back({kRowInsertionPoint, 1, &fp, nullptr, "Insertion Point", PointText(fp.insertionPoint)});
    m_rows.push_back({kRowRefDesLocation, 1, &fp, nullptr, "Ref Des Location", PointText(fp.refDesLocation)});
    m_rows.push_back({kRowOutlineOffset, 1, &fp, nullptr, "Outline Offset", FormatCoord(fp.outlineOffset)});
    for (const auto& d : fp.devices) {
        // A device marked deleted is still in the footprint, for WriteBack to find, but must not
        // show.
        if (d->deleted)
            continue;
        m_rows.push_back({kRowDeviceName, 1, &fp, d.get(), d->name, d->name});
        if (!withDeviceProperties)
            continue;
        m_rows.push_back({kRowPartNumber, 2, &fp, d.get(), "Part Number", d->partNumber});
        m_rows.push_back({kRowValue, 2, &fp, d.get(), "Value", d->value});
        m_rows.push_back({kRowDeviceTolerance, 2, &fp, d.get(), "Tolerance", d->tolerance});
        m_rows.push_back({kRowDescription, 2, &fp, d.get(), "Description", d->description});
        m_rows.push_back({kRowRefDesPrefix, 2, &fp, d.get(), "Ref Des Prefix", d->refDesPrefix});
        m_rows.push_back({kRowDisplayColour, 2, &fp, d.get(), "Display Color", "<Click to Set>"});
    }
}

// Builds the rows of the Footprint or Set Pins page anew and tries to keep the selection. The
// other two pages have lists of their own and leave m_rows empty. If the working copy's objects
// were freed, m_selectedRow must be -1 on entry, as the old pointers serve as keys.
void CFootPrintLibraryWindow::BuildRows()
{
    CFootPrint* keepFp = m_selectedRow >= 0 ? m_rows[static_cast<size_t>(m_selectedRow)].footprint : nullptr;
    CDevice* keepDev = m_selectedRow >= 0 ? m_rows[static_cast<size_t>(m_selectedRow)].device : nullptr;
    const int keepKind = m_selectedRow >= 0 ? m_rows[static_cast<size_t>(m_selectedRow)].kind : -1;
    m_rows.clear();
    m_selectedRow = -1;
    if (m_page != kFootPrintPage && m_page != kSetPinsPage)
        return;
    for (const auto& fp : m_working->footprints)
        if (!fp->deleted)
            AddFootPrintRows(*fp, m_page == kFootPrintPage);
    // First the very same row is sought. If it is gone, as after deleting a device or on a page
    // without property rows, the name row of its footprint takes over.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].footprint == keepFp && m_rows[i].device == keepDev && m_rows[i].kind == keepKind)
            m_selectedRow = static_cast<int>(i);
    if (m_selectedRow < 0)
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].footprint == keepFp && m_rows[i].kind == kRowFootPrintName) {
                m_selectedRow = static_cast<int>(i);
                break;
            }
}

void CFootPrintLibraryWindow::Refresh() { BuildRows(); }

// Makes a row current and rebuilds the preview only when the footprint changes, so moving among
// the rows of one footprint costs nothing. Out-of-range rows are ignored.
void CFootPrintLibraryWindow::SelectRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    CFootPrint* before = GetCurrentFootPrint(0);
    m_selectedRow = row;
    CFootPrint* now = GetCurrentFootPrint(0);
    // A newly shown footprint on the Set Pins page starts at pin 1, with the spin value and the
    // single selected pin in step.
    if (m_page == kSetPinsPage && now && now != before) {
        m_spinPin = 1;
        DeselectAllPins(*now);
        if (now->GetPinCount() > 0)
            now->pins[0].SetSelected(true);
    }
    if (now != before)
        m_preview->Rebuild(true);
}

bool CFootPrintLibraryWindow::SelectFootPrintById(int number)
{
    // -1 is the number for no footprint; it must not be searched for.
    if (number == -1)
        return false;
    if (m_page == kPastePage && m_pastePage)
        m_pastePage->SelectFootPrintById(number);
    // The Step page has its own list and its answer is final; the rows below are those of
    // Footprint and Set Pins.
    if (m_page == kStepPage && m_stepPage)
        return m_stepPage->SelectFootPrintById(number);
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].kind == kRowFootPrintName && m_rows[i].footprint->number == number) {
            SelectRow(static_cast<int>(i));
            return true;
        }
    return false;
}

bool CFootPrintLibraryWindow::SelectDeviceById(int number)
{
    if (number == -1)
        return false;
    if (m_page == kPastePage && m_pastePage)
        m_pastePage->SelectDeviceById(number);
    if (m_page == kStepPage && m_stepPage)
        return m_stepPage->SelectDeviceById(number);
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].kind == kRowDeviceName && m_rows[i].device->number == number) {
            SelectRow(static_cast<int>(i));
            return true;
        }
    return false;
}

// The current footprint belongs to the page that shows, so the result can change with m_page
// alone. Callers must expect null when nothing is selected; the argument is not used.
CFootPrint* CFootPrintLibraryWindow::GetCurrentFootPrint(int)
{
    if (m_page == kPastePage && m_pastePage)
        return m_pastePage->List().CurrentFootPrint();
    if (m_page == kStepPage && m_stepPage)
        return m_stepPage->CurrentFootPrint();
    return m_selectedRow >= 0 && m_selectedRow < static_cast<int>(m_rows.size())
               ? m_rows[static_cast<size_t>(m_selectedRow)].footprint
               : nullptr;
}

// Null also when the current row belongs to the footprint itself and not to a device.
CDevice* CFootPrintLibraryWindow::GetCurrentDevice(int)
{
    if (m_page == kPastePage && m_pastePage)
        return m_pastePage->List().CurrentDevice();
    if (m_page == kStepPage && m_stepPage)
        return m_stepPage->CurrentDevice();
    return m_selectedRow >= 0 && m_selectedRow < static_cast<int>(m_rows.size())
               ? m_rows[static_cast<size_t>(m_selectedRow)].device
               : nullptr;
}

// Writes the text of an edited row into the working copy and brings that row up to date. Beep
// means that the text or row cannot be used, Warned that a message was shown, Unchanged that
// nothing was written. Rows are not rebuilt here, so r stays valid throughout.
EditResult CFootPrintLibraryWindow::ApplyEdit(int row, const std::string& text)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return EditResult::Beep;
    FootPrintRow& r = m_rows[static_cast<size_t>(row)];
    CFootPrint* fp = r.footprint;
    CDevice* dev = r.device;
    switch (r.kind) {
    case kRowFootPrintName: {
        if (text.empty() || !fp)
            return EditResult::Beep;
        CFootPrint* other = m_working->FindFootPrintByName(text);
        // Finding the footprint itself means that the name is unchanged; finding another one is a
        // clash.
        if (other == fp)
            return EditResult::Unchanged;
        if (other) {
            Warn("Footprint name \"" + text + "\" already used, names must be unique");
            return EditResult::Warned;
        }
        fp->Rename(text);
        // The library is kept in name order, so a renamed footprint has to move to its new place.
        m_working->Resort(fp);
        r.label = r.value = fp->name;
        return EditResult::Applied;
    }
    case kRowTolerance:
    case kRowOutlineOffset: {
        int v = 0;
        ParseUserNumber(text, v);
        int& field = r.kind == kRowTolerance ? fp->tolerance : fp->outlineOffset;
        if (field == v)
            return EditResult::Unchanged;
        field = v;
        // A new tolerance discards the stored symmetry angle; a new outline offset does not.
        if (r.kind == kRowTolerance)
            fp->symmetryAngle = -1;
        r.value = FormatCoord(v);
        return EditResult::Applied;
    }
    case kRowInsertionPoint:
    case kRowRefDesLocation: {
        TPt<int> p;
        if (!ParseUserPoint(text, p))
            return EditResult::Beep;
        (r.kind == kRowInsertionPoint ? fp->insertionPoint : fp->refDesLocation) = p;
        r.value = PointText(p);
        return EditResult::Applied;
    }
    case kRowDeviceName: {
        if (text.empty() || !fp || !dev)
            return EditResult::Beep;
        // Device names need to be unique within their footprint only, so two footprints may each
        // have a device of the same name.
        CDevice* other = fp->FindDeviceByName(text);
        if (other == dev)
            return EditResult::Unchanged;
        if (other) {
            Warn("Device name \"" + text + "\" already used, names must be unique");
            return EditResult::Warned;
        }
        dev->name = text;
        r.label = r.value = text;
        return EditResult::Applied;
    }
    case kRowPartNumber:
    case kRowValue:
    case kRowDeviceTolerance:
    case kRowDescription:
    case kRowRefDesPrefix: {
        if (!dev)
            return EditResult::Beep;
        // The five text properties differ only in their field, and they are taken as typed, empty
        // text included.
        std::string* field = r.kind == kRowPartNumber ? &dev->partNumber
                             : r.kind == kRowValue    ? &dev->value
                             : r.kind == kRowDeviceTolerance ? &dev->tolerance
                             : r.kind == kRowDescription     ? &dev->description
                                                             : &dev->refDesPrefix;
        *field = text;
        r.value = text;
        return EditResult::Applied;
    }
    default:
        return EditResult::Beep;
    }
}

bool CFootPrintLibraryWindow::PickDeviceColour(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || m_rows[static_cast<size_t>(row)].kind != kRowDisplayColour)
        return false;
    CDevice* dev = m_rows[static_cast<size_t>(row)].device;
    if (!dev)
        return false;
    ColorPickRequest request;
    request.title = "Display Color";
    request.current = dev->colour;
    // An empty result means that the choice was cancelled, and the device keeps its colour.
    const std::optional<int> picked = UiPort().PickColor(request);
    if (!picked)
        return false;
    dev->colour = *picked;
    return true;
}

// Sets the pins of the footprint to one mount type and tells whether any pin changed. A choice
// that agrees with the present class is left alone.
bool CFootPrintLibraryWindow::ChooseMountType(int row, bool surface)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || m_rows[static_cast<size_t>(row)].kind != kRowMountType)
        return false;
    CFootPrint* fp = m_rows[static_cast<size_t>(row)].footprint;
    const bool isSurface = fp->GetMountType() == 0;  // the class: 0 surface, 1 through, 2 mixed
    if (surface == isSurface)
        return false;
    bool changed = false;
    for (CPin& pin : fp->pins) {
        const int32_t type = surface ? PIN_MOUNT_SURFACE : PIN_MOUNT_THROUGH;
        if (pin.mountType != type) {
            pin.mountType = type;
            changed = true;
        }
    }
    if (changed)
        fp->mountTypeClass = 3;
    // Only this row shows the mount type, so it is updated in place.
    m_rows[static_cast<size_t>(row)].value = MountName(*fp);
    return changed;
}

std::string CFootPrintLibraryWindow::InfoLine1()
{
    if (m_page == kSetPinsPage)
        return "Right mouse click on a pin to assign it a name or to set it as Pin 1";
    CFootPrint* fp = GetCurrentFootPrint(0);
    if (!fp || fp->GetPinCount() == 0)
        return {};
    std::string pitch = "N/A", gap = "N/A";
    if (fp->GetPinCount() > 1) {
        const int p = fp->GetPitch(), g = fp->GetMinPinClearance();
        // INT32_MAX is the mark for an unknown distance and must not be formatted as a length.
        pitch = p == INT32_MAX ? "???" : Trimmed(FormatCoord(p));
        gap = g == INT32_MAX ? "???" : Trimmed(FormatCoord(g));
    }
    const double area = fp->GetMinPadArea();
    std::string areaText = "???";
    // The area has a mark of its own for unknown, INT32_MAX squared, formed in double because the
    // product does not fit an int.
    const double unknown = static_cast<double>(INT32_MAX) * static_cast<double>(INT32_MAX);
    if (area != unknown) {
        const tagDESIGNENV& env = GetDesignEnv();
        const double factor = UnitFactor(env.Units);
        // An area takes the unit factor squared, and a factor of zero gives 0 instead of a
        // division by it. For units that are not metric a further 645.16 follows, which is 25.4
        // squared: 1.29032 becomes 0.002.
        double v = factor > 0 ? area / (factor * factor) : 0;
        if (!IsMetricUnits(env.Units))
            v /= 645.16;
        char buffer[64];
        // The precision is held to 0 to 12 digits, whatever the environment says, and Trimmed then
        // removes the zeros at the end.
        std::snprintf(buffer, sizeof buffer, "%-.*lf", std::clamp(env.Precision, 0, 12), v);
        areaText = Trimmed(buffer);
    }
    return "Minimum: Pitch: " + pitch + ", Gap: " + gap + ", Area: " + areaText;
}

// Describes the pad of the selected pins, or of the first pin when none is selected. Several
// selected pins are described by the first of them as long as their pads are equal.
std::string CFootPrintLibraryWindow::InfoLine2()
{
    if (m_page == kSetPinsPage)
        return "Pins are ordered begining with Pin 1 - indicated by the white '+'";
    CFootPrint* fp = GetCurrentFootPrint(0);
    if (!fp || fp->GetPinCount() == 0)
        return {};
    CApertureList& apertures = fp->GetApertures();
    auto sizeText = [&](const CPin& pin, const std::string& title) {
        const CAperture* ap = apertures.GetAt(pin.aperture);
        if (pin.aperture < 0 || !ap)
            return "<Undefined Pin " + pin.GetName() + " Aperture>";
        TPt<int> size(ap->GetWidth(), ap->GetHeight());
        // Rotations are in thousandths of a degree and may be negative: -90000 becomes 270000. A
        // pad lying nearer to a quarter turn shows width and height exchanged, so 60 by 20 at
        // 90000 reads as 20 by 60. At exactly 45 degrees nothing is exchanged.
        int r = ap->GetRotation() % 360000;
        if (r < 0)
            r += 360000;
        if ((r >= 45001 && r <= 134999) || (r >= 225001 && r <= 314999))
            std::swap(size.x, size.y);
        return title + pin.GetName() + ": Width: " + Trimmed(FormatCoord(size.x)) + ", Height: " +
               Trimmed(FormatCoord(size.y));
    };
    const CPin* first = nullptr;
    for (const CPin& pin : fp->pins)
        if (pin.IsSelected()) {
            if (!first) {
                first = &pin;
                continue;
            }
            const CAperture* a = apertures.GetAt(first->aperture);
            const CAperture* b = apertures.GetAt(pin.aperture);
            // Different D-codes may still describe equal apertures, so the contents are compared
            // before the pads count as different. An undefined aperture counts as different unless
            // the D-codes agree.
            if (first->aperture != pin.aperture && (!a || !b || !a->IsEqual(*b)))
                return "Mulitple pins selected with different pads";
        }
    if (!first)
        return sizeText(fp->pins.front(), "Pin ");
    return sizeText(*first, "Selected Pin ");
}

std::string CFootPrintLibraryWindow::InfoLine3()
{
    if (m_page != kPastePage || !m_pastePage)
        return {};
    return PasteInfoLine3(m_pastePage->Panel(), m_pasteFlashes);
}

std::string CFootPrintLibraryWindow::InfoLine4()
{
    if (m_page != kPastePage || !m_pastePage)
        return {};
    return PasteInfoLine4(m_pastePage->Panel());
}

STRID CFootPrintLibraryWindow::GetCurrentShapeSetName(int)
{
    // The Step page shows the set of its own "Shape Set:" box.
    if (m_page == kStepPage && m_stepPage)
        return m_stepPage->PageRecord().shapeSet;
    if (m_page == kPastePage && m_pastePage)
        return m_pastePage->Panel().WorkingSetName();
    return 0;
}

std::string CFootPrintLibraryWindow::InfoText()
{
    // A tool in use takes over the whole box; the four lines return when the mode is 0 again.
    if (m_toolMode != 0)
        return m_preview->GetToolText();
    std::string box;
    for (const std::string& line : {InfoLine1(), InfoLine2(), InfoLine3(), InfoLine4()}) {
        if (line.empty())
            continue;
        if (!box.empty())
            box += "\r\n";
        box += line;
    }
    return box;
}

// Choosing the tool that is already on turns it off; another one replaces it through SetToolMode.
void CFootPrintLibraryWindow::ToggleTool(int mode)
{
    if (mode == m_toolMode) {
        m_toolMode = 0;
        m_preview->ResetTool();
        return;
    }
    SetToolMode(mode);
}

void CFootPrintLibraryWindow::SetToolMode(int mode)
{
    if (mode == m_toolMode || mode < 0 || mode > kToolCentreToCentre)
        return;
    // The old tool ends before the new mode is stored, since EndToolMode sets the mode to 0.
    if (m_toolMode != 0)
        EndToolMode(0);
    m_toolMode = mode;
    m_preview->ResetTool();
}

void CFootPrintLibraryWindow::EndToolMode(int) { m_toolMode = 0; }

void CFootPrintLibraryWindow::ShowItemQuery(int, const CDbItem& item)
{
    CPropertiesBarModel& bar = PropertiesBar();
    bar.Clear(false);
    for (const tagPROPERTYROW& row :
         ItemPropertyRows(item, m_preview ? m_preview->Layer(kPreviewElectrical) : nullptr, false, -1, std::nullopt))
        bar.AddRow(row.name, row.value);
    bar.Show();
}

// Works out the button and remembers its text, so the call also has a lasting effect:
// OnPinSelectionChanged uses it just for that. Without pins the remembered text is returned and
// the button is not marked as shown.
SelectAllButton CFootPrintLibraryWindow::SelectAllState()
{
    SelectAllButton b;
    b.text = m_selectAllText;
    CFootPrint* fp = GetCurrentFootPrint(0);
    if (!fp || fp->GetPinCount() == 0)
        return b;
    if (IsSelectAllAvailable(0)) {
        b.shown = true;
        // Up to half of the pins selected offers "Select All", more offers "Deselect All": 4 of 8
        // is 0.5 and selects, 5 of 8 deselects. The division is done in double, as an int one
        // would give 0 for most shares.
        const double share = static_cast<double>(fp->CountSelectedPins()) / fp->GetPinCount();
        m_selectAllText = share <= 0.5 ? "Select All" : "Deselect All";
        b.text = m_selectAllText;
        b.enabled = !IsPageBusy(0);
    }
    return b;
}

void CFootPrintLibraryWindow::ClickSelectAll()
{
    CFootPrint* fp = GetCurrentFootPrint(0);
    if (!fp)
        return;
    // The text is worked out afresh from the pins, so the click does what the button would say now
    // and not what it said before.
    if (SelectAllState().text == "Deselect All") {
        m_selectAllText = "Select All";
        DeselectAllPins(*fp);
    } else {
        m_selectAllText = "Deselect All";
        SelectAllPins(*fp);
    }
    m_preview->Rebuild(false);
}

void CFootPrintLibraryWindow::OnPinSelectionChanged(int)
{
    SelectAllState();
    if (m_page == kPastePage && m_pastePage) {
        CPasteShapePanel& panel = m_pastePage->Panel();
        // The panel must know the current footprint and device before it reacts to the changed
        // pins.
        panel.SetCurrent(GetCurrentFootPrint(0), GetCurrentDevice(0));
        panel.OnPinSelectionChanged();
        return;
    }
    if (m_page != kSetPinsPage)
        return;
    CFootPrint* fp = GetCurrentFootPrint(0);
    const int first = fp ? fp->FirstSelectedPin() : -1;
    // Pin indexes count from 0 and the spin value from 1. Without a footprint the index is -1 and
    // the spin value 0, which stands for no pin.
    m_spinPin = first + 1;
}

bool CFootPrintLibraryWindow::AddDevice()
{
    CFootPrint* fp = GetCurrentFootPrint(0);
    if (!fp) {
        Warn("No footprint selected, select a footprint first.");
        return false;
    }
    CDevice* dev = fp->NewDevice();
    dev->refDesPrefix = "RD";
    // The new device needs a row before it can be selected by number.
    BuildRows();
    SelectDeviceById(dev->number);
    return true;
}

// Marks the selected device or footprint as deleted after asking; the objects stay in the working
// copy until WriteBack. A device goes alone while its footprint has another live one. Deleting the
// last live device, or any row of the footprint itself, takes the whole footprint.
bool CFootPrintLibraryWindow::DeleteSelected(bool /*shiftHeld*/)
{
    if (m_selectedRow < 0) {
        Warn("No item selected, please select an item first.");
        return false;
    }
    // A copy of the row, because BuildRows empties m_rows before this method is done.
    const FootPrintRow row = m_rows[static_cast<size_t>(m_selectedRow)];
    CFootPrint* fp = row.footprint;
    if (!fp) {
        Warn("Selected item can not be deleted!");
        return false;
    }
    int liveDevices = 0;
    for (const auto& d : fp->devices)
        liveDevices += d->deleted ? 0 : 1;
    if (row.device && liveDevices > 1) {
        CDevice* dev = row.device;
        int replacement = -1;
        // Parts of the design use the device, so the user picks what they get instead. For an
        // unused device a plain question is enough, and the replacement stays -1.
        if (IsDeviceUsed(*dev)) {
            // The replacement dialog: "None" first, then the footprint's other live devices.
            std::vector<std::string> choices{"None"};
            std::vector<int> numbers{-1};
            for (const auto& d : fp->devices)
                if (d.get() != dev && !d->deleted) {
                    choices.push_back(d->name);
                    numbers.push_back(d->number);
                }
            ListDialogRequest request;
            request.caption = "Device Replacement";
            request.entries = choices;
            std::optional<std::vector<int>> chosen = UiPort().ListDialog(request);
            if (!chosen)
                return false;
            // The index points into numbers, which runs parallel to choices. "None", an empty
            // answer and an index out of range all end as -1.
            const int index = chosen->empty() ? 0 : chosen->front();
            replacement = index >= 0 && index < static_cast<int>(numbers.size()) ? numbers[static_cast<size_t>(index)]
                                                                                 : -1;
            // Devices deleted earlier in favour of this one are passed on to its replacement. If
            // device 1 was replaced by 2 and 2 is now replaced by 3, device 1 must point to 3, or
            // its parts would be sent to a device that is going too.
            for (const auto& d : fp->devices)
                if (d->deleted && d->replacement == dev->number)
                    d->replacement = replacement;
        } else if (!AskYes("Delete device definition \"" + dev->name + "\"?")) {
            return false;
        }
        dev->deleted = 1;
        dev->replacement = replacement;
        BuildRows();
        return true;
    }
    const bool used = IsUsed(*fp);
    std::string question;
    if (row.device)
        question = used ? "The selected device is used and is the only device associated with the footprint,\nif "
                          "deleted all uses will be deleted and the footprint will be deleted.\n\nOnce this dialog is "
                          "oked this change can NOT be un-done\nand all existing UNDO information will be "
                          "lost!\n\nDelete footprint \"%s\"?"
                        : "The selected device is the only device associated with the footprint.\nDelete footprint "
                          "\"%s\"?";
    else
        question = used ? "The selected footprint is used, if deleted all uses will be deleted.\n\nOnce this dialog "
                          "is oked this change can NOT be un-done\nand all existing UNDO information will be "
                          "lost!\n\nDelete footprint \"%s\"?"
                        : "Delete footprint \"%s\"?";
    // Both questions name the footprint, also when a device row was selected, since the footprint
    // is what goes.
    if (!AskYes(Replace(question, fp->name)))
        return false;
    // The footprint shown next: the one after it unless that one is deleted, else the nearest
    // one before it that is not.
    CFootPrint* next = nullptr;
    const auto& list = m_working->footprints;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() != fp)
            continue;
        // Found before the marks are set. In A, B, C with B selected this gives C; if C is already
        // deleted, the search walks back and gives A. With no other live footprint it stays null
        // and nothing is selected.
        if (i + 1 < list.size() && !list[i + 1]->deleted)
            next = list[i + 1].get();
        for (size_t k = i; !next && k > 0; --k)
            if (!list[k - 1]->deleted)
                next = list[k - 1].get();
        break;
    }
    fp->deleted = 1;
    for (const auto& d : fp->devices)
        d->deleted = 1;
    BuildRows();
    if (next)
        SelectFootPrintById(next->number);
    return true;
}

// Goes by the used flags, not by a fresh search through the parts, and marks without asking.
// Devices are marked along with their footprint, as in DeleteSelected.
void CFootPrintLibraryWindow::DeleteUnusedFootPrints()
{
    for (const auto& fp : m_working->footprints)
        if (!fp->used) {
            fp->deleted = 1;
            for (const auto& d : fp->devices)
                d->deleted = 1;
        }
    BuildRows();
}

// Brings the rows, the pages and the deleted-in-use flag into line after footprints were loaded or
// merged. Callers that freed objects must have reset the selection and the page lists before.
void CFootPrintLibraryWindow::OnTreeChanged()
{
    BuildRows();
    if (m_pastePage) {
        // A load may bring or replace shape sets: the page's list and panel start again from them.
        CPasteShapePanel& panel = m_pastePage->Panel();
        panel.SetWorkingSet(panel.WorkingSetName());
        m_pastePage->List().SetShapeSet(panel.WorkingSetName());
        m_pastePage->List().UpdateUsageFlags();
        m_pastePage->List().Fill(m_pastePage->List().CurrentFootPrint(), m_pastePage->List().CurrentDevice());
        m_pastePage->ShowCurrent();
    }
    // A Step page that has not yet been opened has no list to refill; ShowStepPageCurrent opens it
    // when it is first shown.
    if (m_stepPage && m_stepOpened) {
        CPasteFootPrintList& list = m_stepPage->List();
        list.UpdateUsageFlags();
        m_stepPage->FillList(list.CurrentFootPrint(), list.CurrentDevice());
    }
    ShowStepPageCurrent();
    // Once set, the flag stays, and Ok asks its question because of it.
    if (m_usedDeleted)
        return;
    for (const auto& fp : m_working->footprints)
        if (fp->deleted && IsUsed(*fp)) {
            m_usedDeleted = true;
            break;
        }
}

void SetFootPrintWindowMergeRunner(FootPrintWindowMergeRunner runner) { g_mergeRunner = runner; }

// Merges through a session that works apart from the window until Commit, so a declined run leaves
// the working copy as it was.
bool CFootPrintLibraryWindow::MergeLibrary()
{
    if (!g_mergeRunner)
        return false;
    CFootPrintMergeSession session(*m_working);
    if (!g_mergeRunner(session))
        return false;
    // The commit builds the working copy anew: the Paste page's current footprint and device are
    // held by number across it, never by the freed objects.
    int currentFootPrint = -1, currentDevice = -1;
    if (m_pastePage) {
        const CPasteFootPrintList& list = m_pastePage->List();
        if (list.CurrentFootPrint())
            currentFootPrint = list.CurrentFootPrint()->number;
        if (list.CurrentDevice())
            currentDevice = list.CurrentDevice()->number;
    }
    int stepFootPrint = -1, stepDevice = -1;
    if (m_stepPage) {
        if (CFootPrint* fp = m_stepPage->List().CurrentFootPrint())
            stepFootPrint = fp->number;
        if (CDevice* d = m_stepPage->List().CurrentDevice())
            stepDevice = d->number;
    }
    // The panel lets go of its footprint before Commit frees it.
    if (m_pastePage)
        m_pastePage->Panel().ShowFootPrint(nullptr, nullptr);
    session.Commit(*m_working);
    if (m_stepPage && m_stepOpened) {
        // The Step page's rows pointed into the old copy as well.
        CFootPrint* fp = stepFootPrint >= 0 ? m_working->FindFootPrintById(stepFootPrint) : nullptr;
        CDevice* device = stepDevice >= 0 ? m_working->FindDeviceById(stepDevice) : nullptr;
        // The old pointers are taken out of the list before it is filled with the objects found
        // again by number.
        m_stepPage->List().SetCurrent(nullptr, nullptr);
        // A number that no longer exists gives null. The device is kept only if it still belongs
        // to the footprint found, as a merge may have left the two apart.
        m_stepPage->FillList(fp, device && (!fp || device->footprint == fp) ? device : nullptr);
    }
    if (m_pastePage) {
        CFootPrint* fp = currentFootPrint >= 0 ? m_working->FindFootPrintById(currentFootPrint) : nullptr;
        CDevice* device = currentDevice >= 0 ? m_working->FindDeviceById(currentDevice) : nullptr;
        m_pastePage->List().Fill(fp, device && (!fp || device->footprint == fp) ? device : nullptr);
    }
    // As after a load: the marks of the lists cleared, the pins ordered as they lie.
    for (const auto& fp : m_working->footprints) {
        fp->expanded = 0;
        fp->selected = 0;
        fp->used = IsUsed(*fp) ? 1 : 0;
        for (const auto& d : fp->devices) {
            d->currentRow = 0;
            d->expandedRow = 0;
        }
        for (size_t i = 0; i < fp->pins.size(); ++i)
            fp->pins[i].orderIndex = static_cast<int32_t>(i);
    }
    // The rows still hold pointers to freed objects. With no selection BuildRows does not look at
    // them before it clears the list.
    m_selectedRow = -1;
    OnTreeChanged();
    m_rebuildPending = true;
    return true;
}

// Reads a file into a library of its own and merges that into the working copy. Up to the merge a
// cancelled dialog or an unreadable file leaves the footprints as they were. The result tells
// whether the merge went through, but the pages are refreshed in both cases.
bool CFootPrintLibraryWindow::LoadLibrary()
{
    std::string chosenFolder;
    const std::optional<std::string> path =
        RunFileDialog("Open Footprint Library File", m_libraryFolder.empty() ? CurrentFolder() : m_libraryFolder,
                      BuildFileFilter("Footprint Library Files", "fpl"), "", ".fpl", kFileDialogOpen, &chosenFolder);
    if (!path)
        return false;
    if (!chosenFolder.empty())
        m_libraryFolder = chosenFolder;
    CFootPrintLibrary incoming(&m_design);
    FootPrintFileVersion version;
    std::string message;
    if (!LoadFootPrintLibraryFile(incoming, *path, version, message)) {
        // The box shows the first line only; a message of several lines goes to the log in full.
        ShowMessage(48, "Warning", message.substr(0, message.find('\n')));
        if (message.find('\n') != std::string::npos)
            AddLogLine(message, LOG_WARNING);
        return false;
    }
    bool overwrite = false;
    int deviceMode = DEVICE_OVERWRITE_EXISTING;
    // An empty working copy has nothing to clash with, so no question is asked and the defaults
    // stand.
    if (m_working->GetCount() > 0) {
        CFootPrintLoadConflictModel model(!m_design.GetPartBlocks().empty(), LibrariesConflict(*m_working, incoming));
        if (!RunFootPrintLoadConflictDialog(model))
            return false;
        // The working copy never deletes parts: replaced footprints are only marked deleted, and
        // OK asks first when a used one is among them.
        if (!model.Merge())
            for (const auto& fp : m_working->footprints)
                fp->SetDeleted(true);
        overwrite = model.FootPrintConflict() == 0;
        deviceMode = model.DeviceConflict();
    }
    if (version.IsBeforeRoundedPanes())
        WriteAlteredPasteShapeReport(incoming, *path);
    // Merge marks of an earlier load would otherwise be mixed up with those of this one.
    m_working->ClearMergedFlags();
    std::string error;
    const bool merged = MergeFootPrintLibrary(*m_working, incoming, overwrite, deviceMode, error);
    if (!merged) {
        // What was merged before the clash stays; the page shows it.
        ShowMessage(48, "Warning", error);
        AddLogLine("Footprint library load stopped: " + error, LOG_WARNING);
    }
    for (const auto& fp : m_working->footprints) {
        fp->expanded = 0;
        fp->selected = 0;
        fp->used = IsUsed(*fp) ? 1 : 0;
        for (const auto& d : fp->devices) {
            d->currentRow = 0;
            d->expandedRow = 0;
        }
        for (size_t i = 0; i < fp->pins.size(); ++i)
            fp->pins[i].orderIndex = static_cast<int32_t>(i);
    }
    // Dropped so that BuildRows does not look for the selection of the old rows.
    m_selectedRow = -1;
    OnTreeChanged();
    m_rebuildPending = true;
    return merged;
}

// Writes the working copy, so the file holds edits that OK has not yet brought into the design,
// and a later Cancel does not take them back from the file.
bool CFootPrintLibraryWindow::SaveLibrary()
{
    std::string chosenFolder;
    const std::optional<std::string> path =
        RunFileDialog("Save Footprint Library File", m_libraryFolder.empty() ? CurrentFolder() : m_libraryFolder,
                      BuildFileFilter("Footprint Library Files", "fpl"), "", ".fpl", kFileDialogSave, &chosenFolder);
    if (!path)
        return false;
    if (!chosenFolder.empty())
        m_libraryFolder = chosenFolder;
    std::string error;
    if (!WriteFootPrintLibraryFile(*m_working, *path, &error)) {
        ShowMessage(48, "Warning", "Unable to save footprint library " + *path + (error.empty() ? "" : ": " + error));
        return false;
    }
    if (IFootPrintWindowDesign* design = FootPrintWindowDesign())
        design->LibrarySaved(*path);
    return true;
}

// Finds the turn, in thousandths of a degree from 0 to 359999, that brings the line between two
// pins to horizontal or vertical. It only calculates; the context command rotates. Anything but a
// clear pair of pins gives a warning and no value.
std::optional<int> CFootPrintLibraryWindow::TwoPinRotation(bool horizontal, const CPin* contextPin)
{
    CFootPrint* fp = GetCurrentFootPrint(0);
    if (!fp)
        return std::nullopt;
    std::vector<const CPin*> selected;
    for (const CPin& pin : fp->pins)
        if (pin.IsSelected())
            selected.push_back(&pin);
    const CPin* a = nullptr;
    const CPin* b = nullptr;
    // Either one selected pin and a different clicked one, or two selected pins with no click or a
    // click on one of them. The clicked pin ends up second, so the direction runs towards it.
    if (selected.size() == 1 && contextPin && contextPin != selected[0]) {
        a = selected[0];
        b = contextPin;
    } else if (selected.size() == 2 && (!contextPin || contextPin == selected[0] || contextPin == selected[1])) {
        a = selected[0];
        b = selected[1];
        if (contextPin == a)
            std::swap(a, b);
    }
    if (!a || !b) {
        const std::string word = horizontal ? "horizontal" : "vertical";
        Warn("Two pins must be provided for " + word +
             " rotation, either by having two pins selected or by having one pin selected and right clicking on a "
             "second pin, the footprint will be rotated so that the two pins are oriented " +
             word + "ly.");
        return std::nullopt;
    }
    const TPt<int> p = a->GetLocation(true), q = b->GetLocation(true);
    double deg = std::atan2(static_cast<double>(q.y) - p.y, static_cast<double>(q.x) - p.x) * 180.0 / M_PI;
    // atan2 gives -180 to 180 degrees; after rounding to thousandths, negative angles move up by a
    // full turn, so -90000 becomes 270000.
    int e = static_cast<int>(std::lround(deg * 1000.0)) % 360000;
    if (e < 0)
        e += 360000;
    // The turn is what is missing to 0 or to 90 degrees. For a line at 30000, horizontal gives
    // 330000 and vertical gives 60000, because 30 + 60 = 90. The outer modulo folds a full turn to
    // 0, which the caller takes as nothing to do.
    const int rotation = horizontal ? (360000 - e) % 360000 : ((360000 - (e - 90000)) % 360000 + 360000) % 360000;
    return rotation;
}

// Carries out a command of the pin menu on the current footprint. The result is true when the
// footprint or the preview needs no further refusal, and false for a cancelled prompt, an unknown
// command or a turn of 0.
bool CFootPrintLibraryWindow::OnContextCommand(int command, const CPin* contextPin)
{
    CFootPrint* fp = GetCurrentFootPrint(0);
    if (!fp)
        return false;
    std::vector<CPin*> targets;
    if (contextPin) {
        // The clicked pin comes in as const, so it is looked up again to get the one in the
        // footprint that may be changed. A pin of another footprint gives no target.
        const int i = fp->FindPinIndex(*contextPin);
        if (i >= 0)
            targets.push_back(&fp->pins[static_cast<size_t>(i)]);
    } else {
        for (CPin& pin : fp->pins)
            if (pin.IsSelected())
                targets.push_back(&pin);
    }
    // Changes the mount type of the targets and touches the footprint's class only when a pin
    // really changed, so repeating a command reports false.
    auto setMount = [&](int32_t type) {
        bool changed = false;
        for (CPin* pin : targets)
            if (pin->mountType != type) {
                pin->mountType = type;
                changed = true;
            }
        if (changed)
            fp->mountTypeClass = 3;
        return changed;
    };
    switch (command) {
    case 40002:
        SelectAllPins(*fp);
        return true;
    case 40003:
        DeselectAllPins(*fp);
        return true;
    case 40004:
        fp->InvertPinSelection();
        return true;
    case 40005:
    case 40006:
        // Through and blind pins count as through-hole; unknown ones follow the footprint.
        for (int i = 0; i < fp->GetPinCount(); ++i)
            fp->pins[static_cast<size_t>(i)].SetSelected(fp->IsPinThroughHole(i) == (command == 40006));
        return true;
    case 40009: {
        const std::optional<std::string> text = PromptForString("Enter rotation angle", "Enter rotation angle", "0", 31);
        double v = 0;
        if (!text || !ParseNumber(*text, v))
            return false;
        // Degrees become thousandths: "90" gives 90000. Input that rounds to 0, such as "0.0004",
        // counts as no rotation.
        const int angle = static_cast<int>(std::lround(v * 1000.0));
        if (angle == 0)
            return false;
        fp->Rotate(angle);
        return true;
    }
    case 40010:
    case 40011: {
        const std::optional<int> r = TwoPinRotation(command == 40010, contextPin);
        if (!r || *r == 0)
            return false;
        fp->Rotate(*r);
        return true;
    }
    case 40013:
        if (m_page != kPastePage || !m_pastePage || !SetPasteFixedGap(*fp, m_pastePage->Panel().WorkingSetName(), contextPin))
            return false;
        m_preview->Rebuild(false);
        return true;
    case 40015:
    case 40016:
    case 40017:
    case 40018:
    case 40019:
    case 40020:
    case 40021:
    case 40022:
    case 40023: {
        if (targets.empty())
            return false;
        // Cancel, or a text that is no point, keeps the initial offset.
        const TPt<int> initial = contextPin ? contextPin->pasteOffset : TPt<int>(0, 0);
        TPt<int> offset = initial;
        if (const std::optional<std::string> text = PromptForString("Paste Offset", "Paste Offset", PointText(initial), 79))
            offset = ParseFootPrintPoint(*text).value_or(initial);
        for (CPin* pin : targets) {
            // The nine commands 40015 to 40023 give the justifications 1 to 9; 40014 sets 0. The
            // offset was asked for once and goes to all targets.
            pin->pasteJustification = command - 40014;
            pin->pasteOffset = offset;
        }
        return true;
    }
    case 40024:
    case 40025:
    case 40026:
    case 40027:
    case 40028:
        if (targets.empty())
            return false;
        // The five commands give the sides 0 to 4. The cached paste of a pin depends on its side,
        // so it is reset for the pins that change and kept for the others.
        for (CPin* pin : targets)
            if (pin->side != command - 40024) {
                pin->side = command - 40024;
                pin->ResetPasteCache();
            }
        return true;
    case 40014:
        for (CPin* pin : targets)
            pin->pasteJustification = 0;
        return true;
    case 40029:
        return m_preview->ToggleShowStepArea();
    case 40030: {
        IPreviewDialogsView* view = PreviewDialogsView();
        FootPrintPreviewLegend legend;
        if (!view || !m_preview->GetLegend(m_page, legend))
            return false;
        CPreviewColourDialog dialog(legend);
        // The dialog works on the local legend, and the colours reach the preview only after it
        // was accepted.
        if (!view->RunColours(dialog))
            return false;
        m_preview->ApplyLegendColours(legend);
        return true;
    }
    case 40031: {
        MessageRequest r;
        r.caption = "Set Data Selection Layers";
        r.text = "For commands referencing data, select data from the specified layers:";
        r.buttons = MsgButtons::Custom;
        r.customButtons = {"Electric/Paste", "Electric", "Paste", "Cancel"};
        const int answer = UiPort().MessageBox(r).answer;
        // The answers come in the order of the custom buttons. Cancel matches none of the three
        // tests and leaves the layers alone.
        const std::vector<int> answers = r.Answers();
        if (answer == answers[0])
            m_preview->SetPickLayers(true, true);
        else if (answer == answers[1])
            m_preview->SetPickLayers(true, false);
        else if (answer == answers[2])
            m_preview->SetPickLayers(false, true);
        return false;
    }
    case 40036: {
        IPreviewDialogsView* view = PreviewDialogsView();
        if (!view)
            return false;
        CFootPrintNotesDialog dialog(*fp);
        return view->RunNotes(dialog);
    }
    case 40032:
        return setMount(PIN_MOUNT_SURFACE);
    case 40033:
        return setMount(PIN_MOUNT_THROUGH);
    case 40034:
        return setMount(PIN_MOUNT_BLIND);
    case 40035:
        return setMount(PIN_MOUNT_UNKNOWN);
    default:
        return false;
    }
}

bool CFootPrintLibraryWindow::ApplyEnabled()
{
    CFootPrint* fp = GetCurrentFootPrint(0);
    return fp && fp->GetPinCount() > 2;
}

bool CFootPrintLibraryWindow::SpinEnabled()
{
    CFootPrint* fp = GetCurrentFootPrint(0);
    return fp && fp->GetPinCount() > 1;
}

bool CFootPrintLibraryWindow::NameEditEnabled()
{
    CFootPrint* fp = GetCurrentFootPrint(0);
    return fp && fp->GetPinCount() >= 1;
}

// Not a plain question: when the footprint is no grid but the grid pattern is chosen, the choice
// falls back to circular. MakePinOne calls it for this effect.
bool CFootPrintLibraryWindow::GridAllowed()
{
    CFootPrint* fp = GetCurrentFootPrint(0);
    const bool allowed = !fp || fp->IsGridPattern();
    if (!allowed && m_radios.pattern == 3)
        m_radios.pattern = 0;
    return allowed;
}

// Compares the pins with the live footprint of the same number, place by place in list order, so a
// mere change of order counts as moved too. A footprint that the live library does not have keeps
// its mark.
void CFootPrintLibraryWindow::MarkOriginMoved(CFootPrint& fp)
{
    const CFootPrint* live = m_live->FindFootPrintById(fp.number);
    if (!live)
        return;
    bool moved = live->GetPinCount() != fp.GetPinCount();
    for (int i = 0; !moved && i < fp.GetPinCount(); ++i)
        moved = live->GetPin(i).location != fp.GetPin(i).location;
    fp.originMoved = moved ? 1 : 0;
}

// Numbers the pins by the chosen pattern with the first pin as pin 1. Two pins or fewer are left
// alone, the same limit as in ApplyEnabled.
bool CFootPrintLibraryWindow::ApplyPinOrder()
{
    CFootPrint* fp = GetCurrentFootPrint(0);
    if (!fp) {
        Warn("A footprint must be selected.");
        return false;
    }
    if (fp->GetPinCount() <= 2)
        return false;
    return MakePinOne(0);
}

// Renumbers the footprint from the given pin, whose index counts from 0, and tells whether any
// place in the list got another location or name.
bool CFootPrintLibraryWindow::MakePinOne(int pin)
{
    CFootPrint* fp = GetCurrentFootPrint(0);
    if (!fp || pin < 0 || pin >= fp->GetPinCount())
        return false;
    // Has to come before PinOrderCode, so that no grid code is used on a footprint that is no
    // grid.
    GridAllowed();
    // A full copy, because the numbering reorders the pins in place and the old order is needed
    // for the comparison.
    const std::vector<CPin> before = fp->pins;
    ApplyNumberingScheme(*fp, PinOrderCode(m_radios), pin, m_bgaLetters);
    bool changed = before.size() != fp->pins.size();
    for (size_t i = 0; !changed && i < before.size(); ++i)
        changed = before[i].location != fp->pins[i].location || before[i].name != fp->pins[i].name;
    MarkOriginMoved(*fp);
    m_preview->Rebuild(false);
    return changed;
}

// The sorting is done by the global function of the same name, called with a leading :: because
// the member would hide it.
bool CFootPrintLibraryWindow::OrderPinsByName()
{
    CFootPrint* fp = GetCurrentFootPrint(0);
    if (!fp) {
        Warn("A footprint must be selected.");
        return false;
    }
    if (fp->GetPinCount() < 2)
        return false;
    ::OrderPinsByName(*fp);
    m_preview->Rebuild(false);
    return true;
}

bool CFootPrintLibraryWindow::ReversePins()
{
    CFootPrint* fp = GetCurrentFootPrint(0);
    if (!fp) {
        Warn("A footprint must be selected.");
        return false;
    }
    if (fp->GetPinCount() < 2)
        return false;
    fp->ReversePinOrder();
    m_preview->Rebuild(false);
    return true;
}

// Takes a pin number counted from 1 and makes that pin the only selected one. Numbers out of range
// leave the spin value and the selection alone.
void CFootPrintLibraryWindow::SetSpinPin(int n)
{
    CFootPrint* fp = GetCurrentFootPrint(0);
    if (!fp || n < 1 || n > fp->GetPinCount())
        return;
    m_spinPin = n;
    DeselectAllPins(*fp);
    fp->pins[static_cast<size_t>(n - 1)].SetSelected(true);
    m_preview->Rebuild(false);
}

std::string CFootPrintLibraryWindow::PinNameLabel() const { return "Set Pin " + std::to_string(m_spinPin) + "'s Name:"; }

// Names the pin with the number n, counted from 1, and returns false when nothing changed. A
// number out of range gets a warning that names the valid range.
bool CFootPrintLibraryWindow::SetPinName(int n, const std::string& name)
{
    CFootPrint* fp = GetCurrentFootPrint(0);
    if (!fp || fp->GetPinCount() == 0)
        return false;
    if (n < 1 || n > fp->GetPinCount()) {
        Warn("Invalid pin number '" + std::to_string(n) + "', pin number must be in the range 1 to " +
             std::to_string(fp->GetPinCount()) + ".");
        return false;
    }
    CPin& pin = fp->pins[static_cast<size_t>(n - 1)];
    // Names are kept as string identifiers, so comparing two of them is enough to see that the
    // name is the same.
    const STRID id = StringId(name);
    if (pin.name == id)
        return false;
    pin.name = id;
    pin.nameKind = 5;
    m_preview->Rebuild(false);
    return true;
}

// Moves the working copy into the live library and brings the design's parts after it. The
// comparisons with the live footprints have to be done first, as the live library is emptied
// afterwards. When it returns, the working copy holds no footprints, so nothing may use pointers
// taken from its lists.
void CFootPrintLibraryWindow::WriteBack()
{
    bool designChanged = false;
    const std::time_t now = CurrentTime();
    // Survivors move to a list of their own: a deleted footprint is dropped where it stands
    // instead of being searched for and erased from the middle of the list.
    std::vector<std::unique_ptr<CFootPrint>> kept;
    kept.reserve(m_working->footprints.size());
    for (std::unique_ptr<CFootPrint>& owned : m_working->footprints) {
        CFootPrint* f = owned.get();
        CFootPrint* l = m_live->FindFootPrintById(f->number);
        if (f->deleted) {
            // The parts go together with their footprint. A footprint made and deleted in this
            // window is not in the live library and does not count as a change of the design.
            m_design.DeletePartBlocksOfFootprint(static_cast<uint32_t>(f->number));
            if (l)
                designChanged = true;
            owned.reset();
            continue;
        }
        bool changed = false;
        // The index moves on only for a device that stays: after a removal the next one has taken
        // its place.
        for (size_t k = 0; k < f->devices.size();) {
            CDevice* d = f->devices[k].get();
            CDevice* m = l ? l->FindDeviceById(d->number) : nullptr;
            if (d->deleted) {
                // Parts of the deleted device get its replacement. The -1 for none becomes the
                // largest uint32_t value in this conversion.
                m_design.ReplaceDeviceId(static_cast<uint32_t>(d->number), static_cast<uint32_t>(d->replacement));
                f->RemoveDevice(d);
                if (m) {
                    designChanged = true;
                    changed = true;
                }
                continue;
            }
            // Changed device data stamps the footprint below but does not by itself ask for a
            // redraw.
            if (!changed && m && !d->ContentEquals(*m))
                changed = true;
            ++k;
        }
        bool stamp = true;
        // Without a device change, a footprint new to the live library keeps the time it came
        // with, an equal one keeps its old time, and one that differs is stamped and counts as a
        // design change.
        if (!changed) {
            if (!l)
                stamp = false;
            else if (!f->Equals(*l))
                designChanged = true;
            else
                stamp = false;
        }
        if (stamp)
            f->modifiedTime = static_cast<std::int64_t>(now);
        kept.push_back(std::move(owned));
    }
    m_working->footprints.clear();
    m_live->Clear();
    SetPromptText("Updating Shape Sets...");
    // Shape sets are copied before the footprints move in, while the footprints themselves are
    // moved and not copied.
    CopyShapeSets(m_live->shapeSets, m_working->shapeSets);
    SetPromptText("Updating Footprints...");
    // The footprint objects move, in the working copy's (name) order, so that each lands at the
    // end of the live list.
    for (std::unique_ptr<CFootPrint>& fp : kept) {
        fp->ResetPasteCaches();
        m_live->AddFootPrint(std::move(fp));
    }
    SetPromptText("Updating Parts...");
    auto list = std::make_unique<CAnalysisErrorList>();
    list->name = StringId("Footprint SMD/THD Change");
    list->startTime = now;
    // Runs after the live library holds the new footprints, so the parts are checked against
    // these.
    UpdateChangedMountParts(m_design.GetPartBlocks(), list.get());
    SetPromptText("Updating navigator...");
    if (IFootPrintWindowDesign* port = FootPrintWindowDesign())
        port->RebuildPartsAndNets();
    // An empty list is freed at the end of the method. One with entries is released to the
    // analysis results, and m_resultsAdded then keeps Close from setting the identifier counter
    // back.
    if (list->GetCount() > 0) {
        m_resultsAdded = true;
        list->stopTime = CurrentTime();
        AddAnalysisErrorList(AnalysisResults(), list.release());
        AddLogLine("SMD setting change created errors.", LOG_WARNING);
        Warn("SMD setting change resulted in errors when the part instances were reconfigured, check analysis "
             "errors.");
    }
    const tagDESIGNENV& env = GetDesignEnv();
    // A redraw is needed only if parts are being shown and a footprint in the live library
    // changed.
    if (designChanged && (env.ViewTopParts || env.ViewBottomParts))
        if (IFootPrintWindowDesign* port = FootPrintWindowDesign())
            port->RedrawDesign();
}

// Commits the window and returns true when it may close. The question about used footprints comes
// before anything is stored, so answering no leaves everything as it was. The order after it
// matters: the pages finish on the working copy, then they and the rows go, and only then are the
// footprints moved.
bool CFootPrintLibraryWindow::Ok()
{
    // A rename running in the Step page's list only ends.
    if (m_stepPage && m_stepPage->Renaming())
        return false;
    // The two pages note such deletions in their own lists, so they are asked while they still
    // exist.
    if (m_pastePage && m_pastePage->List().UsedFootPrintsDeleted())
        m_usedDeleted = true;
    if (m_stepPage && m_stepPage->List().UsedFootPrintsDeleted())
        m_usedDeleted = true;
    if (m_usedDeleted &&
        !AskYes("Used footprints have been deleted, once this dialog is oked this change can NOT be un-done and all "
                "existing UNDO information will be lost!"))
        return false;
    CSettingsFile& s = AppSettings();
    s.PutString(kSection, "BGA Alpha Characters", m_bgaLetters);
    s.PutInt(kSection, "Pin Order", PinOrderCode(m_radios));
    s.PutInt(kSection, "Pattern", m_radios.pattern);
    s.PutInt(kSection, "Circular Direction", m_radios.circular);
    s.PutInt(kSection, "Row Major Vertical Direction", m_radios.rowVertical);
    s.PutInt(kSection, "Row Major Horizontal Direction", m_radios.rowHorizontal);
    s.PutInt(kSection, "Row Major Serpentine Direction", m_radios.rowSerpentine);
    s.PutInt(kSection, "Column Major Vertical Direction", m_radios.columnVertical);
    s.PutInt(kSection, "Column Major Horizontal Direction", m_radios.columnHorizontal);
    s.PutInt(kSection, "Column Major Serpentine Direction", m_radios.columnSerpentine);
    s.PutInt(kSection, "Grid Alphabetic", m_radios.gridLettering);
    s.PutInt(kSection, "Grid Corner", m_radios.gridCorner);
    if (m_pastePage) {
        // The page's own Ok has to run while the working copy is still complete.
        m_pastePage->Ok();
        // Its rows point into the working copy too.
        m_pastePage.reset();
    }
    if (m_stepPage) {
        // The design's step thickness table is written here only.
        m_stepPage->Ok();
        m_stepPage.reset();
    }
    SetPromptText("Updating library...");
    // The rows point into the working copy, whose footprints move now.
    m_rows.clear();
    m_selectedRow = -1;
    WriteBack();
    const CRect& r = m_windowRect;
    // A rectangle without area, as when no position was ever set, is not stored. Width and height
    // are written rather than the far corner, the form ParseWindowPosition expects.
    if (r.right > r.left && r.bottom > r.top)
        s.PutString(kSection, "FootPrintLibraryDialogPos",
                    std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) +
                        " " + std::to_string(r.bottom - r.top));
    s.PutInt(kSection, "FPL Overlay", m_overlay ? 1 : 0);
    s.PutInt(kSection, "FPL Annotate", m_annotate ? 1 : 0);
    s.PutInt(kSection, "FPL Dimension", m_dimension ? 1 : 0);
    if (m_stencilMode)
        s.PutInt(kSection, "FPL View Notes", m_viewNotes ? 1 : 0);
    ClearPrompt();
    PropertiesBar().Clear(true);
    GetDesignEnv().Modified = 1;
    // The loads reach the design only now: a cancelled window loaded nothing.
    if (IFootPrintWindowDesign* port = FootPrintWindowDesign())
        for (const auto& [path, how] : m_loadedShapeSets)
            port->ShapeSetLoaded(path, how);
    m_loadedShapeSets.clear();
    return true;
}

bool CFootPrintLibraryWindow::Cancel(bool escapeKey)
{
    // A tool on: the preview leaves it (Escape in the preview itself steps it back instead).
    if (m_toolMode != 0) {
        m_toolMode = 0;
        m_preview->ResetTool();
        return false;
    }
    // Escape leaves a tool but does not close the window; any other way of cancelling gets through
    // to the true below.
    if (escapeKey)
        return false;
    ClearPrompt();
    PropertiesBar().Clear(true);
    return true;
}

// Frees the working copy and deletes the D-codes that were made for the window and that nothing
// committed needs, after OK as well as after Cancel. Returns the deleted codes, highest first.
std::vector<int> CFootPrintLibraryWindow::Close()
{
    m_closed = true;
    // What points into the working copy goes before the copy itself.
    m_stepPage.reset();
    m_pastePage.reset();
    m_preview.reset();
    m_rows.clear();
    m_selectedRow = -1;
    m_working.reset();
    CApertureList& apertures = m_live->GetApertures();
    // Every D-code a committed record names: the live library's pins, marks and export codes,
    // and the design's own items (their use counts).
    std::vector<bool> kept(kDCodeCount, false);
    // Pins may hold codes outside the table, such as a negative one for none; these are passed
    // over.
    auto keep = [&](int d) {
        if (d >= 0 && d < kDCodeCount)
            kept[static_cast<size_t>(d)] = true;
    };
    for (const auto& fp : m_live->footprints) {
        for (const CPin& pin : fp->pins) {
            keep(pin.aperture);
            keep(pin.placedAperture);
            keep(pin.noPasteMarker);
            keep(pin.exportDCode);
            keep(pin.pasteCacheDCode);
        }
        for (const CFootPrintDrawing* drawing : {&fp->assembly, &fp->silkscreen})
            for (const CPackageMarking& mark : drawing->markings)
                keep(mark.aperture);
    }
    // The preview's scratch layers and items took identifiers of the design's counter; none of
    // them outlives the window, so the counter goes back (a saved design stays as it was) unless
    // OK handed results to the design.
    if (!m_resultsAdded)
        GetEnvironment().SetUniqueIdCounter(m_uniqueIdAtOpen);
    std::vector<int> deleted;
    // Code 0 is left out. A code that existed when the window opened, or that the live library
    // names, stays even if its use count is zero, because the count alone does not show those
    // references.
    for (int d = kDCodeCount - 1; d > 0; --d) {
        if (m_definedAtOpen[static_cast<size_t>(d)] || kept[static_cast<size_t>(d)] || !apertures.GetAt(d))
            continue;
        if (apertures.GetUseCount(d) > 0)
            continue;
        // Hidden codes start at kFirstHiddenDCode and have a delete function of their own.
        if (d >= kFirstHiddenDCode ? apertures.DeleteHidden(d) : apertures.DeleteDCode(d, true))
            deleted.push_back(d);
    }
    return deleted;
}

// Gives nothing when no position was stored or the stored text is damaged, and the caller then has
// to place the window itself.
std::optional<CRect> CFootPrintLibraryWindow::StoredPosition()
{
    return ParseWindowPosition(AppSettings().GetString(kSection, "FootPrintLibraryDialogPos", ""));
}

// Runs the window from start to end and returns the view's answer, or false when no view is
// installed. The initial numbers must be set before Open, which reads them.
bool OpenFootPrintLibraryWindow(CLayerTable& design, int page, int footprint, int device)
{
    CFootPrintLibraryWindow window(design, page);
    window.SetInitialFootPrint(footprint);
    window.SetInitialDevice(device);
    window.Open();
    bool ok = false;
    if (IFootPrintLibraryWindowView* view = ViewPort())
        ok = view->Run(window);
    // Called on either answer, so the temporary apertures go after a cancel too. The destructor
    // sees that it has run and does not repeat it.
    window.Close();
    return ok;
}
