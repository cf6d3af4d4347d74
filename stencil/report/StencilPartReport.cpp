/*
 * Builds the stencil part report: for each device of the library's footprints, the pins grouped by
 * equal openings, with size, stencil shape, volume, area and aspect ratio and a pass mark. The
 * rows are made afresh from library and design on every settings change, and the list colours, the
 * saved file and the printout are all taken from the same row texts. A change of shape set made
 * elsewhere is only noted and takes effect on the next activation. The selection is remembered as
 * footprint and device numbers, because row indices do not survive a refill. Showing the window
 * goes through an installable port.
 */
#include "stencil/report/StencilPartReport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/ColumnTables.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "assembly/parts/PartRecord.h"
#include "core/Port.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "layers/StencilSteps.h"
#include "model/DbItem.h"
#include "model/PartBlock.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"

namespace {

std::span<const tagREPORTCOLUMN> StencilPartColumnTable() { return ReportColumns(ReportTable::StencilPartReport); }

// The number of decimals is held to 0 to 10, which also bounds the text: 0.666 with 2 decimals
// gives "0.67".
std::string StencilPartFixed(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%0.*f", std::clamp(decimals, 0, 10), v);
    return buf;
}

// A pin rotation code as the angle it turns the pad by.
int StencilPinRotationAngle(int code)
{
    switch (code) {
    case 1:
        return 270000;
    case 2:
        return 90000;
    case 3:
        return 180000;
    default:
        return 0;
    }
}

// Null for an index outside the footprint's pins, -1 included, and for a code that the aperture
// list does not define; the lookup follows only after that test.
const CAperture* StencilPinPad(const CFootPrint& footprint, int pin)
{
    if (pin < 0 || pin >= footprint.GetPinCount())
        return nullptr;
    const CApertureList& apertures = footprint.GetApertures();
    const int d = footprint.pins[std::size_t(pin)].aperture;
    return apertures.IsDefined(d, true) ? apertures.GetAperture(d) : nullptr;
}

// Same stencil shape (or none), same shape type, and equal once each is turned by its pin.
bool StencilPinsEquivalent(const CFootPrint& footprint, const CDevice& device, STRID shapeSet, int a, int b)
{
    if (GetDevicePinShape(device, a, shapeSet) != GetDevicePinShape(device, b, shapeSet))
        return false;
    const CAperture* pa = StencilPinPad(footprint, a);
    const CAperture* pb = StencilPinPad(footprint, b);
    // A pin without a pad equals nothing, not even another pin without one, so each such pin ends
    // up in a group of its own.
    if (!pa || !pb || pa->GetShapeType() != pb->GetShapeType())
        return false;
    const int ra = StencilPinRotationAngle(footprint.pins[std::size_t(a)].side);
    const int rb = StencilPinRotationAngle(footprint.pins[std::size_t(b)].side);
    // With equal pin turns the apertures can be compared directly, without clones.
    if (ra == rb)
        return pa->IsEqual(*pb);
    // The turns are added on clones, since the apertures belong to the footprint and other pins
    // may use them. A pad at rotation 0 on a pin turned by 90000 then matches the same pad stored
    // at 90000 on an unturned pin.
    std::unique_ptr<CAperture> ca(pa->Clone()), cb(pb->Clone());
    if (!ca || !cb)
        return false;
    if (ra != 0)
        ca->SetRotation(ca->GetRotation() + ra);
    if (rb != 0)
        cb->SetRotation(cb->GetRotation() + rb);
    return ca->IsEqual(*cb);
}

// The paste pad is looked up on the side the part is mounted on.
int StencilPasteSlot(const CPartBlock& part) { return part.Top ? PIN_SLOT_PASTE_TOP : PIN_SLOT_PASTE_BOT; }

std::string StencilCreatedText(std::int64_t created)
{
    const std::time_t t = static_cast<std::time_t>(created);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return {};
    char buf[64];
    // tm counts months from 0 and years from 1900, hence the + 1 and the remainder: March 2024 is
    // stored as 2 and 124 and printed as 3 and 24.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d %d/%d/%d", local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_mon + 1, local.tm_mday, local.tm_year % 100);
    return buf;
}

// Returns exactly width characters, cutting or padding as needed: "ABCDEF" at 4 gives "ABCD", and
// "ABC" at 5 aligned right gets two spaces in front. A negative width counts as 0.
std::string StencilPlacedCell(const std::string& text, int width, bool right)
{
    std::string t = text.substr(0, std::size_t(std::max(width, 0)));
    const std::string pad(std::size_t(std::max(0, width - int(t.size()))), ' ');
    return right ? pad + t : t + pad;
}

// Stands in until a real window is installed, so running the report without one returns false
// instead of calling through a null pointer.
class CNoStencilPartReportWindow final : public IStencilPartReportWindow {
public:
    bool ShowStencilPartReport(CStencilPartReportDlg&, bool) override { return false; }
};

// constinit has the port initialised before any dynamic initialisation runs, so a window may be
// installed from another static object's constructor.
constinit TPort<IStencilPartReportWindow, CNoStencilPartReportWindow> stencilPartReportPort;

}  // namespace

IStencilPartReportWindow::~IStencilPartReportWindow() = default;

void SetStencilPartReportWindow(IStencilPartReportWindow* window) { stencilPartReportPort.Install(window); }

bool RunStencilPartReport(CStencilPartReportDlg& dialog, bool modal)
{
    // Set before the window opens, because Select and Activate read it to decide whether the
    // library may be driven from the list.
    dialog.modal = modal;
    return stencilPartReportPort.Get().ShowStencilPartReport(dialog, modal);
}

void CloseStencilPartReport(CStencilPartReportDlg& dialog) { stencilPartReportPort.Get().CloseStencilPartReport(dialog); }

// Joins neighbouring indices into runs and expects them ascending. Indices 0, 1, 2 and 5, named by
// their number plus one, give "1-3, 6". Runs follow the indices, not the names, so names that jump
// within a run are not visible in the text.
std::string PinRunsText(const std::vector<int>& pins, const std::function<std::string(int pin)>& name)
{
    std::string out;
    for (std::size_t i = 0; i < pins.size();) {
        std::size_t j = i;
        while (j + 1 < pins.size() && pins[j + 1] == pins[j] + 1)
            ++j;
        if (!out.empty())
            out += ", ";
        out += name(pins[i]);
        if (j > i)
            out += "-" + name(pins[j]);
        i = j + 1;
    }
    return out;
}

// Finds a placed part whose paste pads can speak for the device. A part with a pad on every pin is
// returned at once; otherwise the one with the most pads wins, the earlier on a tie. Null without
// a design or when no part uses this footprint and device.
const CPartBlock* RepresentativePart(const CLayerTable* design, const CFootPrint& footprint, const CDevice& device)
{
    if (!design)
        return nullptr;
    const CPartBlock* best = nullptr;
    // Starts below zero so that a matching part without any paste pad is still preferred to none.
    int bestPads = -1;
    for (const CPartBlock* part : design->GetPartBlocks()) {
        const CDevice* partDevice = nullptr;
        if (!part || PartFootprint(*part, &partDevice) != &footprint || partDevice != &device)
            continue;
        const int pins = PartPinCount(*part);
        int pads = 0;
        for (int pin = 0; pin < pins; ++pin)
            pads += PartPinSlotItem(*part, pin, StencilPasteSlot(*part)) != nullptr;
        if (pads == pins && pins > 0)
            return part;
        if (pads > bestPads) {
            best = part;
            bestPads = pads;
        }
    }
    return best;
}

std::array<int, kStencilPartColumns>& StencilPartTextWidths()
{
    // The widths live in the session rather than in the dialog. They start from the column table
    // and are overwritten whenever a report text is built.
    static CSessionValue<std::array<int, kStencilPartColumns>> v(SessionTier::Domain, "stencilgen.partReportWidths",
                                                                 [] {
                                                                     std::array<int, kStencilPartColumns> w{};
                                                                     const auto columns = StencilPartColumnTable();
                                                                     for (std::size_t c = 0; c < w.size(); ++c)
                                                                         w[c] = columns[c].textWidth;
                                                                     return w;
                                                                 }());
    return *v;
}

std::string StencilPartTextLine(const std::array<std::string, kStencilPartColumns>& cells,
                                const std::vector<int>& order, const std::vector<bool>& chosen,
                                const std::array<int, kStencilPartColumns>& widths)
{
    const auto columns = StencilPartColumnTable();
    std::string line;
    for (const int c : order) {
        // Skips order entries that are out of range or not chosen, so the order may be longer than
        // the set of printed columns.
        if (c < 0 || c >= kStencilPartColumns || std::size_t(c) >= chosen.size() || !chosen[std::size_t(c)])
            continue;
        const int width = std::clamp(widths[std::size_t(c)], 0, 1000);
        line += StencilPlacedCell(cells[std::size_t(c)], width, columns[std::size_t(c)].align == kColumnRight) + " ";
    }
    // Padding after the last cell is removed; empty cells inside the line keep their spaces, so
    // the columns stay aligned.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

CStencilPartReportDlg::CStencilPartReportDlg(CFootPrintLibrary& library, CLayerTable* design, STRID shapeSet)
    : m_library(library), m_design(design), m_shapeSetName(shapeSet), m_metrics(PasteMetrics::FromApertures())
{
    GetDesignEnv().ApReport.Layer = -1;
    const auto columns = StencilPartColumnTable();
    // Five list units stand for one text character, and BuildReportText divides by the same 5: a
    // text width of 12 becomes 60 here and 12 again there. Both places have to change together.
    for (std::size_t c = 0; c < columnWidths.size(); ++c)
        columnWidths[c] = columns[c].textWidth * 5;
}

void CStencilPartReportDlg::OnInitDialog(int listWidth)
{
    areaLimitText = ProfileGetString(kSection, "Area Ratio Limit", "0.66");
    aspectLimitText = ProfileGetString(kSection, "Aspect Ratio Limit", "1.50");
    thicknessText = ThicknessToText(GetReportThickness());
    showUnused = ProfileGetInt(kSection, "Show Unused", 0) != 0;
    m_setNames.clear();
    m_setIds.clear();
    for (const auto& set : m_library.shapeSets)
        if (set) {
            m_setNames.push_back(set->name);
            m_setIds.push_back(StringId(set->name));
        }
    // Stays 0 when the current name is not in the library, so the first set is chosen instead.
    // Without any sets the name is left as it was.
    int index = 0;
    for (std::size_t i = 0; i < m_setIds.size(); ++i)
        if (m_setIds[i] == m_shapeSetName)
            index = int(i);
    if (!m_setIds.empty())
        m_shapeSetName = m_setIds[std::size_t(index)];
    m_shapeSet = m_shapeSetName ? FindShapeSet(m_library.shapeSets, m_shapeSetName) : nullptr;
    const auto columns = StencilPartColumnTable();
    for (int c = 0; c < kStencilPartColumns; ++c) {
        // The default width is the column's fraction of the list width; the clamp afterwards also
        // covers stored values.
        const int fromShare = static_cast<int>(std::max(0, listWidth) * columns[std::size_t(c)].fraction);
        columnWidths[std::size_t(c)] =
            std::clamp(ProfileGetInt(kSection, "Col Width " + std::to_string(c + 1), fromShare), 0, 10000);
    }
    // A stored order is taken only when it names every column once.
    std::vector<int> order;
    // Missing entries default to their own position, so with nothing stored the order is 0, 1, 2
    // and so on.
    for (int p = 0; p < kStencilPartColumns; ++p)
        order.push_back(ProfileGetInt(kSection, "Column " + std::to_string(p + 1), p));
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    bool valid = true;
    // After sorting, a complete order reads 0, 1, 2 and so on. A stored 0, 0, 2 sorts to 0, 0, 2,
    // fails at position 1, and columnOrder keeps its former value.
    for (int p = 0; p < kStencilPartColumns; ++p)
        valid = valid && sorted[std::size_t(p)] == p;
    if (valid)
        columnOrder = order;
    // The limits must be read before the rows are filled, as the pass cells are decided while
    // filling.
    ReadControls();
    FillPartReport();
}

bool CStencilPartReportDlg::SavedPlacement(int& left, int& top, int& width, int& height) const
{
    const std::string text = ProfileGetString(kSection, "StencilPartPos");
    int v[4] = {0, 0, 0, 0};
    // Two numbers are enough: "120 80" gives the position and leaves width and height at 0. On
    // false the caller's variables are not touched.
    if (text.size() > 64 || std::sscanf(text.c_str(), "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]) < 2)
        return false;
    for (int& x : v)
        x = std::clamp(x, -100000, 100000);
    left = v[0];
    top = v[1];
    width = v[2];
    height = v[3];
    return true;
}

int CStencilPartReportDlg::ShapeSetIndex() const
{
    for (std::size_t i = 0; i < m_setIds.size(); ++i)
        if (m_setIds[i] == m_shapeSetName)
            return int(i);
    // The same fallback as in OnInitDialog: the first set when the name is unknown, -1 when there
    // are no sets.
    return m_setIds.empty() ? -1 : 0;
}

void CStencilPartReportDlg::ReadControls()
{
    // atof gives 0 for a text that does not start with a number, and a limit of 0 fails no ratio
    // that is zero or above.
    m_areaLimit = std::atof(areaLimitText.c_str());
    m_aspectLimit = std::atof(aspectLimitText.c_str());
}

void CStencilPartReportDlg::OnSettingsChanged()
{
    ReadControls();
    FillPartReport();
}

void CStencilPartReportDlg::OnShapeSetChange(int index)
{
    ReadControls();
    if (index >= 0 && std::size_t(index) < m_setIds.size() && m_setIds[std::size_t(index)] != m_shapeSetName) {
        m_shapeSetName = m_setIds[std::size_t(index)];
        m_shapeSet = FindShapeSet(m_library.shapeSets, m_shapeSetName);
    }
    // Refills even when the index is invalid or unchanged, because the limits may have been edited
    // since the last fill.
    FillPartReport();
}

void CStencilPartReportDlg::SetShapeSet(STRID name)
{
    if (name == m_shapeSetName)
        return;
    // Only marks the work. The set pointer and the rows still belong to the former set until
    // OnActivate catches up.
    m_setChanged = m_refill = true;
    m_shapeSetName = name;
}

// Catches up with what happened while the window was in the background: the list of sets, a
// pending shape set, a pending refill. The result tells whether the rows were rebuilt.
bool CStencilPartReportDlg::OnActivate()
{
    if (m_library.shapeSets.size() != m_setIds.size()) {
        m_setNames.clear();
        m_setIds.clear();
        for (const auto& set : m_library.shapeSets)
            if (set) {
                m_setNames.push_back(set->name);
                m_setIds.push_back(StringId(set->name));
            }
    }
    const auto remember = [this] {
        // Keeps an earlier remembered row and takes the current one only when there is none. It
        // has to run before the refill, which clears the rows that m_selected points into.
        if (m_rememberedFootprint < 0 && m_selected >= 0 && std::size_t(m_selected) < m_items.size()) {
            m_rememberedFootprint = m_items[std::size_t(m_selected)].Footprint;
            m_rememberedDevice = m_items[std::size_t(m_selected)].Device;
        }
    };
    // If the set cannot be found yet, the flag stays on and the lookup is tried again at the next
    // activation.
    if (m_setChanged)
        if (const CStencilShapeSet* set = FindShapeSet(m_library.shapeSets, m_shapeSetName)) {
            remember();
            m_shapeSet = set;
            m_setChanged = false;
        }
    bool refilled = false;
    if (m_refill) {
        remember();
        m_refill = false;
        FillPartReport();
        refilled = true;
    }
    if (m_rememberedFootprint >= 0)
        SelectRemembered();
    return refilled;
}

void CStencilPartReportDlg::Select(int item)
{
    if (item < 0 || std::size_t(item) >= m_items.size())
        return;
    m_selected = item;
    const StencilPartItem& row = m_items[std::size_t(item)];
    // Stored on every selection, so that a later refill can find the same footprint and device
    // again.
    m_rememberedFootprint = row.Footprint;
    m_rememberedDevice = row.Device;
    if (modal || !showInLibrary)
        return;
    // The library is moved only when it shows something else. Without a libraryCurrent callback
    // the pair is -1, -1, which differs from a real row, so the library is then always called.
    const std::pair<int, int> current = libraryCurrent ? libraryCurrent() : std::make_pair(-1, -1);
    if (current.first != row.Footprint || current.second != row.Device)
        showInLibrary(row.Footprint, row.Device);
}

// Unlike Select, this calls the library even if it already shows the row, and it leaves the
// selection alone.
void CStencilPartReportDlg::Activate(int item)
{
    if (modal || !showInLibrary || item < 0 || std::size_t(item) >= m_items.size())
        return;
    showInLibrary(m_items[std::size_t(item)].Footprint, m_items[std::size_t(item)].Device);
}

void CStencilPartReportDlg::SelectRemembered()
{
    // The first row is the fallback when the remembered one is gone. A device has one row per pin
    // group, so the search ends on the first row of the device; a negative device number accepts
    // any device of the footprint.
    m_selected = m_items.empty() ? -1 : 0;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].Footprint == m_rememberedFootprint &&
            (m_rememberedDevice < 0 || m_items[i].Device == m_rememberedDevice)) {
            m_selected = int(i);
            return;
        }
}

// Without a design nothing counts as used, so the report is empty unless unused footprints are
// shown.
bool CStencilPartReportDlg::FootprintUsed(const CFootPrint& footprint) const
{
    if (!m_design)
        return false;
    for (const CPartBlock* part : m_design->GetPartBlocks())
        if (part && PartFootprint(*part) == &footprint)
            return true;
    return false;
}

bool CStencilPartReportDlg::DeviceUsed(const CFootPrint& footprint, const CDevice& device) const
{
    if (!m_design)
        return false;
    for (const CPartBlock* part : m_design->GetPartBlocks()) {
        const CDevice* partDevice = nullptr;
        // Both the footprint and the device must match, compared as pointers into the library.
        if (part && PartFootprint(*part, &partDevice) == &footprint && partDevice == &device)
            return true;
    }
    return false;
}

void CStencilPartReportDlg::FillPartReport()
{
    m_items.clear();
    for (const auto& footprint : m_library.footprints)
        if (footprint && !footprint->deleted && footprint->GetPinCount() > 0)
            AddFootprintRows(*footprint);
    // Must follow the rebuild, since m_selected is an index into the rows just replaced.
    SelectRemembered();
}

void CStencilPartReportDlg::AddFootprintRows(CFootPrint& footprint)
{
    if (!showUnused && !FootprintUsed(footprint))
        return;
    bool first = true;
    for (const auto& device : footprint.devices) {
        if (!device || device->deleted || (!showUnused && !DeviceUsed(footprint, *device)))
            continue;
        StencilPartItem item;
        item.Device = device->number;
        item.Footprint = footprint.number;
        // Footprint name and creation time appear only on the footprint's first row, and the
        // device name on the device's first row, so the list reads as blocks. The hidden numbers
        // are filled in on every row, as selection depends on them.
        if (first) {
            item.Cells[SpcFootprint] = footprint.name;
            item.Cells[SpcCreated] = StencilCreatedText(footprint.createdTime);
            first = false;
        }
        item.Cells[SpcDevice] = device->name;
        // The pins in groups of equal openings, each pin in one group.
        const CPartBlock* part = RepresentativePart(m_design, footprint, *device);
        const int pins = footprint.GetPinCount();
        std::vector<bool> grouped(std::size_t(pins), false);
        bool firstGroup = true;
        // The lowest pin not yet grouped opens a group and collects all later pins equal to it. If
        // pins 0 and 2 match and pins 1 and 3 match, open 0 takes 0 and 2, open 1 takes 1 and 3,
        // and 2 and 3 are skipped as openers. Pins are compared with the opener only and are added
        // in ascending order, as PinRunsText needs.
        for (int open = 0; open < pins; ++open) {
            if (grouped[std::size_t(open)])
                continue;
            StencilPinGroup group;
            for (int pin = open; pin < pins; ++pin) {
                if (grouped[std::size_t(pin)])
                    continue;
                if (pin != open && !StencilPinsEquivalent(footprint, *device, m_shapeSetName, open, pin))
                    continue;
                grouped[std::size_t(pin)] = true;
                group.Pins.push_back(pin);
                // The D codes come from the placed part's paste pads, so they stay empty when no
                // part represents the device.
                if (part)
                    if (const CDbItem* pad = PartPinSlotItem(*part, pin, StencilPasteSlot(*part))) {
                        const int d = pad->GetDCodeValue();
                        if (std::find(group.DCodes.begin(), group.DCodes.end(), d) == group.DCodes.end())
                            group.DCodes.push_back(d);
                    }
            }
            std::sort(group.DCodes.begin(), group.DCodes.end());
            group.Text = PinRunsText(group.Pins, [&footprint](int p) { return footprint.GetPinName(p); });
            if (firstGroup) {
                FillGroupRow(item, footprint, *device, group);
                m_items.push_back(item);
                firstGroup = false;
            } else {
                StencilPartItem more;
                more.Device = item.Device;
                more.Footprint = item.Footprint;
                FillGroupRow(more, footprint, *device, group);
                m_items.push_back(std::move(more));
            }
        }
    }
}

void CStencilPartReportDlg::FillGroupRow(StencilPartItem& item, CFootPrint& footprint, const CDevice& device,
                                         const StencilPinGroup& group)
{
    auto& c = item.Cells;
    c[SpcPin] = group.Text;
    // The first pin stands for the whole group, since the grouping put only equal openings
    // together.
    const int pin = group.Pins.empty() ? -1 : group.Pins.front();
    const CAperture* pad = StencilPinPad(footprint, pin);
    // From here on each missing piece writes its message in the column where the data stops and
    // returns, leaving the later cells empty. CellColor does not mark such empty cells.
    if (!pad) {
        c[SpcSize] = "<Unknown>";
        return;
    }
    c[SpcSize] = FormatCoord(pad->GetWidth()) + " x " + FormatCoord(pad->GetHeight());
    if (!m_shapeSet) {
        c[SpcShape] = "<Unknown Shape Set>";
        return;
    }
    const STRID shapeName = GetDevicePinShape(device, pin, m_shapeSetName);
    if (shapeName == 0) {
        c[SpcShape] = "<None>";
        return;
    }
    c[SpcShape] = StringPtr(shapeName) ? StringPtr(shapeName) : "";
    if (!m_shapeSet->FindShape(shapeName)) {
        c[SpcVolume] = "<Shape Error>";
        return;
    }
    int error = 0;
    const int d = GetPinPasteAperture(footprint, pin, m_shapeSetName, &device, nullptr, error);
    // The error code alone is not relied on: the returned aperture must also be defined in the
    // footprint before the metrics use it.
    if (error != 0 || d < 0 || !footprint.GetApertures().IsDefined(d, true)) {
        c[SpcVolume] = "<Aperture Error>";
        return;
    }
    const int t = TextToThickness(thicknessText);
    // A metric that is not set counts as 0, which is below any positive limit and so shows "No" in
    // the pass column.
    const double volume = m_metrics.Volume ? m_metrics.Volume(d, t) : 0;
    const double area = m_metrics.AreaRatio ? m_metrics.AreaRatio(d, t) : 0;
    const double aspect = m_metrics.AspectRatio ? m_metrics.AspectRatio(d, t) : 0;
    c[SpcVolume] = StencilPartFixed(volume, decimals);
    c[SpcAreaRatio] = StencilPartFixed(area, decimals);
    c[SpcAspectRatio] = StencilPartFixed(aspect, decimals);
    // Both ratios must reach their limits, and the unrounded values are compared: 0.658 against a
    // limit of 0.66 fails even where two decimals show 0.66. A ratio equal to its limit passes.
    c[SpcPass] = area < m_areaLimit || aspect < m_aspectLimit ? "No" : "Yes";
    std::string codes;
    for (const int code : group.DCodes)
        codes += (codes.empty() ? "" : ", ") + std::to_string(code);
    c[SpcDCodes] = codes;
}

unsigned CStencilPartReportDlg::CellColor(int item, int column) const
{
    if (item < 0 || std::size_t(item) >= m_items.size() || column < 0 || column >= kStencilPartColumns)
        return 0;
    const std::string& text = m_items[std::size_t(item)].Cells[std::size_t(column)];
    // Reads the number back from the cell text. The test for empty text is needed because atof
    // would turn it into 0 and mark a row that has no ratio.
    if (column == SpcAreaRatio && !text.empty() && std::atof(text.c_str()) < m_areaLimit)
        return 255;
    if (column == SpcAspectRatio && !text.empty() && std::atof(text.c_str()) < m_aspectLimit)
        return 255;
    if (column == SpcPass && text == "No")
        return 255;
    return 0;
}

std::string CStencilPartReportDlg::BuildReportText(const std::vector<bool>& chosen)
{
    std::array<int, kStencilPartColumns>& widths = StencilPartTextWidths();
    // The text report follows the current list widths: a column 300 wide gets 300 / 5 = 60
    // characters. This replaces the widths held in the session.
    for (std::size_t c = 0; c < widths.size(); ++c)
        widths[c] = std::clamp(columnWidths[c] / 5, 0, 1000);
    const char* setName = m_shapeSetName ? StringPtr(m_shapeSetName) : nullptr;
    std::string out = std::string(kTitle) + ": " + (setName ? setName : "") + "\n";
    out += "Design: " + GetDesignPath() + "\n";
    const std::time_t now = std::time(nullptr);
    // Zeroed so that the date line simply stays blank if the local time cannot be determined.
    char when[64] = {};
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", &local);
    out += std::string("Date:  ") + when + "\n";
    out += std::string("Units: ") + (GetUnitsName() ? GetUnitsName() : "") + "\n\n";
    out += "Area Ratio Limit: " + areaLimitText + "\tAspect Ratio Limit: " + aspectLimitText +
           "\tThickness: " + thicknessText + "\n\n";
    const auto columns = StencilPartColumnTable();
    std::array<std::string, kStencilPartColumns> titles, rules;
    for (std::size_t c = 0; c < titles.size(); ++c) {
        titles[c] = columns[c].caption;
        // The underline is as long as the column is wide, so it also shows where each column
        // begins and ends.
        rules[c] = std::string(std::size_t(widths[c]), '=');
    }
    // Titles, underlines and rows all pass through the same function with the same order, choice
    // and widths, which keeps them aligned.
    out += StencilPartTextLine(titles, columnOrder, chosen, widths) + "\n";
    out += StencilPartTextLine(rules, columnOrder, chosen, widths) + "\n";
    for (const StencilPartItem& item : m_items)
        out += StencilPartTextLine(item.Cells, columnOrder, chosen, widths) + "\n";
    return out;
}

bool CStencilPartReportDlg::ChooseColumns(const std::string& caption, const ChooseColumnsFn& choose,
                                          std::vector<bool>& chosen)
{
    const auto columns = StencilPartColumnTable();
    chosen.assign(kStencilPartColumns, true);
    // The previous choice is offered again, with every column on by default. The keys are built
    // from the captions, so changing a caption starts its setting afresh.
    for (int c = 0; c < kStencilPartColumns; ++c)
        chosen[std::size_t(c)] =
            ProfileGetInt(kSection, std::string("PrintCol_") + columns[std::size_t(c)].caption, 1) != 0;
    if (!choose || !choose(caption, chosen))
        return false;
    // The callback receives the vector by reference and may resize it; missing entries count as
    // not chosen, and the loop below can index every column.
    chosen.resize(kStencilPartColumns, false);
    for (int c = 0; c < kStencilPartColumns; ++c)
        ProfilePutInt(kSection, std::string("PrintCol_") + columns[std::size_t(c)].caption,
                      chosen[std::size_t(c)] ? 1 : 0);
    return true;
}

bool CStencilPartReportDlg::OnSave(const ChooseColumnsFn& choose, const ChooseFileFn& file)
{
    std::vector<bool> chosen;
    if (!ChooseColumns("Select Columns to Save", choose, chosen))
        return false;
    const std::string text = BuildReportText(chosen);
    std::string& reportFile = GetDesignEnv().ApReport.ReportFile;
    const std::string path = file ? file(FolderOf(reportFile), NameOf(reportFile)) : std::string();
    // An empty path, from a cancelled choice or a missing callback, ends quietly without a
    // message.
    if (path.empty())
        return false;
    // Remembered before writing, so the next save offers this path even if the write fails.
    reportFile = path;
    std::string error;
    if (!WriteFileAtomically(path, text, &error)) {
        // The log line carries the detailed error, the message box only the short text.
        AddLogLine("Can't open report file. " + error, LOG_WARNING);
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Can't open report file.");
        return false;
    }
    return true;
}

bool CStencilPartReportDlg::OnPrint(const ChooseColumnsFn& choose, const PrintTextFn& print)
{
    std::vector<bool> chosen;
    if (!ChooseColumns("Select Columns to Print", choose, chosen))
        return false;
    if (!print || !print(BuildReportText(chosen))) {
        // The printer could not take the job.
        AddLogLine("Notepad.exe not found.", LOG_WARNING);
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Notepad.exe not found.");
        return false;
    }
    return true;
}

void CStencilPartReportDlg::OnClose(int left, int top, int width, int height)
{
    // Writes the same keys that OnInitDialog reads, numbered from 1, so the two have to change
    // together.
    for (int p = 0; p < kStencilPartColumns && std::size_t(p) < columnOrder.size(); ++p)
        ProfilePutInt(kSection, "Column " + std::to_string(p + 1), columnOrder[std::size_t(p)]);
    for (int c = 0; c < kStencilPartColumns; ++c)
        ProfilePutInt(kSection, "Col Width " + std::to_string(c + 1), columnWidths[std::size_t(c)]);
    char place[96];
    // Four numbers separated by spaces, the form that SavedPlacement scans.
    std::snprintf(place, sizeof place, "%d %d %d %d", left, top, width, height);
    ProfilePutString(kSection, "StencilPartPos", place);
    if (m_shapeSetName)
        if (const char* name = StringPtr(m_shapeSetName))
            ProfilePutString("Settings", "Stencil Shape Set:", name);
    ProfilePutString(kSection, "Area Ratio Limit", areaLimitText);
    ProfilePutString(kSection, "Aspect Ratio Limit", aspectLimitText);
    SetReportThickness(TextToThickness(thicknessText));
    ProfilePutInt(kSection, "Show Unused", showUnused ? 1 : 0);
}
