/*
 * Builds and drives a list of footprints, with rows for their devices, for two kinds of dialog,
 * Paste and Step, and keeps the row selection that goes with it. Fill rebuilds the rows from the
 * library through Passes and PassesDevice and then sorts them; commands that change what is listed
 * end in Fill, directly or through FilterAgain, which first looks for a current item that still
 * passes. Row numbers therefore hold only until the next Fill or Sort. Deleting marks an item as
 * deleted and leaves it in the library, so loops over footprints and devices have to skip marked
 * ones. The sort and the do-not-ask-again states are file-wide and shared by the list objects, the
 * sort separately for each kind.
 */
#include "stencil/dialogs/PasteFootPrintList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <tuple>

#include "appsvc/Messages.h"
#include "assembly/devices/DeviceDialogs.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "platform/UiPort.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"

namespace {

// The sort pair of each list kind.
int g_sortColumn[2] = {kPasteColFootPrint, kPasteColFootPrint};
// Indexed by KindSlot, like the sort column. Both outlive the list objects, so a list made later
// starts with the sort the last one of its kind left, until ResetSort.
bool g_sortDescending[2] = {false, false};

size_t KindSlot(PasteListKind kind) { return kind == PasteListKind::Step ? 1 : 0; }
// One do-not-ask-again state per question. They last until ResetQuestions, and a held Shift brings
// the question back even when its state is set.
bool g_deleteSelectedQuiet = false;
bool g_deleteFootPrintQuiet = false;
bool g_replaceDeviceQuiet = false;

// Shares of the list's client width by column kind.
constexpr double kWidthShares[kPasteColumnCount] = {0.2, 0.2, 0.1, 0.2, 0.2, 0.1};

// The Yes/No question with its do-not-ask-again box; true for Yes.
bool AskWithBox(const std::string& text, bool& quiet)
{
    // quiet works both ways: it is the box's state when the question opens, and it takes the state
    // the user left, whatever the answer was.
    MessageRequest request;
    request.caption = "Confirm";
    request.text = text;
    request.buttons = MsgButtons::YesNo;
    request.icon = MsgIcon::Question;
    request.showCheckBox = true;
    request.checkState = quiet;
    const MessageReply reply = UiPort().MessageBox(request);
    quiet = reply.checkState;
    return reply.answer == IdYes;
}

// An id of 0 means no string and gives empty text without a lookup; an id whose lookup yields null
// gives empty text too.
std::string IdText(STRID id)
{
    const char* text = id ? StringPtr(id) : nullptr;
    return text ? std::string(text) : std::string();
}

// Indexed by column kind, as are kWidthShares and m_widths, so a new or moved kind has to change
// in all of them together.
const char* const kHeaders[kPasteColumnCount] = {"Footprint", "Device", "Pins", "Created", "Modified", "Pitch"};

// The footprint's single device, else none.
CDevice* SingleDevice(const CFootPrint& footprint)
{
    // only ends up as the last live device seen, which is the answer just when the count is 1;
    // with none or several the caller gets null.
    CDevice* only = nullptr;
    int count = 0;
    for (const auto& device : footprint.devices) {
        if (device->deleted)
            continue;
        only = device.get();
        ++count;
    }
    return count == 1 ? only : nullptr;
}

// Devices marked deleted stay in the vector, so its size can't be used here. A result of 2 or more
// is what gives a footprint device rows in Fill.
int LiveDeviceCount(const CFootPrint& footprint)
{
    return static_cast<int>(std::count_if(footprint.devices.begin(), footprint.devices.end(),
                                          [](const auto& d) { return !d->deleted; }));
}

// Local time, then month/day/year with the year cut to its last two digits and not padded: for
// 2005 tm_year is 105 and the text ends in "/5". A time that can't be converted gives empty text.
std::string TimeText(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr)
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d %d/%d/%d", tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_year % 100);
    return text;
}

// Footprints without a pitch sort as the largest.
long long PitchKey(CFootPrint& footprint)
{
    // Pitch needs two pins. The key 2^62 puts footprints with fewer at the end when ascending and
    // at the start when descending, matching the "N/A" that Cell shows for them.
    return footprint.GetPinCount() < 2 ? (1LL << 62) : footprint.GetPitch();
}

}  // namespace

int CPasteFootPrintList::SortColumn(PasteListKind kind) { return g_sortColumn[KindSlot(kind)]; }
bool CPasteFootPrintList::SortDescending(PasteListKind kind) { return g_sortDescending[KindSlot(kind)]; }
void CPasteFootPrintList::ResetSort()
{
    for (size_t k = 0; k < 2; ++k) {
        g_sortColumn[k] = kPasteColFootPrint;
        g_sortDescending[k] = false;
    }
}

// Only stores the sort; rows already listed keep their order until the next Sort or Fill. A column
// out of range leaves the old sort in place.
void CPasteFootPrintList::SetSort(int column, bool descending, PasteListKind kind)
{
    if (column < 0 || column >= kPasteColumnCount)
        return;
    g_sortColumn[KindSlot(kind)] = column;
    g_sortDescending[KindSlot(kind)] = descending;
}

CPasteFootPrintList::CPasteFootPrintList(CFootPrintLibrary& library, PasteListKind kind)
    : m_library(library), m_kind(kind)
{
}

// The two step filters exclude each other, since both at once would let no footprint through.
// Switching one on clears the other; switching one off leaves the other alone.
void CPasteFootPrintList::SetWithoutSteps(bool on)
{
    m_withoutSteps = on;
    if (on)
        m_withSteps = false;
}

void CPasteFootPrintList::SetWithSteps(bool on)
{
    m_withSteps = on;
    if (on)
        m_withoutSteps = false;
}

// Step data counts for the current shape set only, and may sit on the footprint itself or on one
// of its live devices. Data on a deleted device is ignored.
bool CPasteFootPrintList::HasSteps(const CFootPrint& footprint) const
{
    if (FindStepData(footprint.stepData, m_shapeSet))
        return true;
    for (const auto& d : footprint.devices)
        if (!d->deleted && FindStepData(d->stepData, m_shapeSet))
            return true;
    return false;
}

bool CPasteFootPrintList::StepFiltersOffered() const
{
    size_t with = 0;
    for (const auto& fp : m_library.footprints)
        if (!fp->deleted && HasSteps(*fp))
            ++with;
    return with > 0 && with < m_library.footprints.size();
}

// The footprint column can't be hidden, so such a request is dropped. m_order holds visible kinds
// only: a hidden column loses its place and comes back at the end, while a repeated call changes
// nothing.
void CPasteFootPrintList::SetColumnHidden(int kind, bool hidden)
{
    if (kind <= kPasteColFootPrint || kind >= kPasteColumnCount)
        return;
    m_hidden[static_cast<size_t>(kind)] = hidden;
    const auto at = std::find(m_order.begin(), m_order.end(), kind);
    if (hidden && at != m_order.end())
        m_order.erase(at);
    else if (!hidden && at == m_order.end())
        m_order.push_back(kind);
}

// Show mode 1 lets used footprints through, 2 unused ones, and 0 both. Deleted footprints fail in
// all modes.
bool CPasteFootPrintList::Admits(const CFootPrint& footprint) const
{
    if (footprint.deleted)
        return false;
    if (m_showMode == 1)
        return footprint.used != 0;
    if (m_showMode == 2)
        return footprint.used == 0;
    return true;
}

// The filters combine: a footprint has to get through each one that is on. A Step list answers
// after its step filters, so the shape filters below concern the other kind alone.
bool CPasteFootPrintList::Passes(const CFootPrint& footprint) const
{
    if (!Admits(footprint))
        return false;
    if (m_kind == PasteListKind::Step) {
        if (m_withoutSteps && HasSteps(footprint))
            return false;
        if (m_withSteps && !HasSteps(footprint))
            return false;
        return true;
    }
    const int pins = footprint.GetPinCount();
    // One pin without a shape is enough to pass, and the search stops at the first. A footprint
    // with no pins has nothing that could lack a shape and is left out.
    if (m_withoutShapes) {
        if (pins == 0)
            return false;
        bool lacks = false;
        for (int pin = 0; pin < pins && !lacks; ++pin)
            lacks = LookupPinShape(footprint.pasteShapes, pin, m_shapeSet) == 0;
        if (!lacks)
            return false;
    }
    // One pin with the chosen shape is enough. Without pins the loop doesn't run, so the footprint
    // fails.
    if (m_shapeFilter != 0) {
        bool uses = false;
        for (int pin = 0; pin < pins && !uses; ++pin)
            uses = LookupPinShape(footprint.pasteShapes, pin, m_shapeSet) == m_shapeFilter;
        if (!uses)
            return false;
    }
    return true;
}

// Applies the show mode to the device's own use, not its footprint's, so in mode 1 a used
// footprint lists its used devices and drops the others. The shape and step filters don't look at
// single devices; Passes has already judged the footprint.
bool CPasteFootPrintList::PassesDevice(const CDevice& device) const
{
    if (device.deleted)
        return false;
    if (m_showMode == 1)
        return DeviceUsed(device);
    if (m_showMode == 2)
        return !DeviceUsed(device);
    return true;
}

bool CPasteFootPrintList::AnyFootPrintLacksShapes() const
{
    for (const auto& fp : m_library.footprints) {
        if (fp->deleted)
            continue;
        for (int pin = 0; pin < fp->GetPinCount(); ++pin)
            if (LookupPinShape(fp->pasteShapes, pin, m_shapeSet) == 0)
                return true;
    }
    return false;
}

void CPasteFootPrintList::UpdateUsageFlags()
{
    m_someUnused = false;
    m_someUsed = false;
    for (const auto& fp : m_library.footprints) {
        if (fp->deleted)
            continue;
        (fp->used ? m_someUsed : m_someUnused) = true;
        if (m_someUsed && m_someUnused)
            return;
    }
    // Getting here means the live footprints are all used, all unused or none at all. ContextMenu
    // offers the show modes only when both sorts exist, so a mode left on could not be switched
    // off from there.
    m_showMode = 0;
}

// A device without shape lists of its own gives -1, which Cell treats like 0 and shows as the bare
// pin count. A footprint without lists has all its pins open: with 8 pins the cell reads "8 (8)".
int CPasteFootPrintList::PinsWithoutShape(const PasteListRow& row) const
{
    const CFootPrint& fp = *row.footprint;
    if (row.IsDeviceRow()) {
        if (!row.device->pasteShapes.HasLists())
            return -1;
        return CountDevicePinsWithoutShape(*row.device, m_shapeSet);
    }
    if (!fp.pasteShapes.HasLists())
        return fp.GetPinCount();
    return CountPinsWithoutShape(fp.pasteShapes, fp, m_shapeSet);
}

// Device rows carry their footprint too, so the row's kind has to be tested, or a device row could
// be returned instead.
int CPasteFootPrintList::FindFootPrintRow(const CFootPrint* footprint) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].footprint == footprint && !m_rows[i].IsDeviceRow())
            return static_cast<int>(i);
    return -1;
}

// Footprint rows hold a null device. Without the null test a null argument would match the first
// of them.
int CPasteFootPrintList::FindDeviceRow(const CDevice* device) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].device == device && device != nullptr)
            return static_cast<int>(i);
    return -1;
}

// A given device decides the current footprint and the footprint argument is then ignored. A given
// item stays current even if the filters leave it without a row; callers that can't accept that go
// through FilterAgain.
void CPasteFootPrintList::Fill(CFootPrint* current, CDevice* currentDevice)
{
    m_current = currentDevice ? currentDevice->footprint : current;
    m_currentDevice = currentDevice;
    m_rows.clear();
    m_footPrintTotal = 0;
    m_deviceTotal = 0;
    const bool deviceRows = !IsColumnHidden(kPasteColDevice);
    for (const auto& fp : m_library.footprints) {
        if (fp->deleted)
            continue;
        // Both totals are taken before the filters, so the headers can show how many live items
        // there are beside what is listed.
        ++m_footPrintTotal;
        const int devices = LiveDeviceCount(*fp);
        m_deviceTotal += devices;
        if (!Passes(*fp))
            continue;
        m_rows.push_back({fp.get(), nullptr});
        // A single device is shown in its footprint's own row, so device rows start at two live
        // devices: with three, the footprint takes up to four rows. The test uses live devices,
        // not passing ones, so a show mode may leave just one device row.
        if (!deviceRows || devices < 2)
            continue;
        for (const auto& device : fp->devices)
            if (PassesDevice(*device))
                m_rows.push_back({fp.get(), device.get()});
    }
    Sort();
    // An empty list has no current item, even if one was given. If none was given, the first row
    // after sorting becomes current, so this has to follow Sort.
    if (m_rows.empty()) {
        m_current = nullptr;
        m_currentDevice = nullptr;
    } else if (m_current == nullptr) {
        m_current = m_rows.front().footprint;
        m_currentDevice = m_rows.front().device;
    }
}

void CPasteFootPrintList::Sort()
{
    const int kind = g_sortColumn[KindSlot(m_kind)];
    const bool descending = g_sortDescending[KindSlot(m_kind)];
    const bool step = m_kind == PasteListKind::Step;
    // The tie rule: footprints by name, the footprint row above its device rows in both
    // directions, device rows by name.
    auto tie = [descending](const PasteListRow& a, const PasteListRow& b) {
        // Rows of one footprint stay together under this rule, because the footprint names are
        // compared first and only rows of the same footprint go on to the tests below.
        if (a.footprint != b.footprint) {
            const int c = CompareNatural(a.footprint->name, b.footprint->name);
            return descending ? c > 0 : c < 0;
        }
        // Independent of the direction on purpose: a descending sort turns the names round but
        // must not put device rows above the footprint row they belong to.
        if (a.IsDeviceRow() != b.IsDeviceRow())
            return !a.IsDeviceRow();
        // Two footprint rows of the same footprint count as equal. Neither may come before the
        // other, or the comparison would break the strict ordering that the sort requires.
        if (!a.IsDeviceRow())
            return false;
        const int c = CompareNatural(a.device->name, b.device->name);
        return descending ? c > 0 : c < 0;
    };
    // The numeric keys are taken once per row: counting a row's pins without a shape walks its
    // pins, too dear for every comparison.
    struct Keyed {
        PasteListRow row;
        long long key = 0;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_rows.size());
    for (const PasteListRow& r : m_rows) {
        long long key = 0;
        switch (kind) {
        // The pin count fills the high part and the pins without a shape the low part, so the
        // second only decides between equal pin counts: 8 pins with 2 open give 8 * 2^32 + 2,
        // above 8 pins with 1 open and below any 9 pins. The -1 of a device without own lists
        // lands just under 0 open pins.
        case kPasteColPins:
            // The Step list shows the pin count alone and sorts by it.
            key = (static_cast<long long>(r.footprint->GetPinCount()) << 32) + (step ? 0 : PinsWithoutShape(r));
            break;
        case kPasteColCreated:
            key = r.footprint->createdTime;
            break;
        case kPasteColModified:
            key = r.footprint->modifiedTime;
            break;
        case kPasteColPitch:
            key = PitchKey(*r.footprint);
            break;
        default:
            break;
        }
        keyed.push_back({r, key});
    }
    auto less = [&](const Keyed& x, const Keyed& y) {
        const PasteListRow& a = x.row;
        const PasteListRow& b = y.row;
        switch (kind) {
        case kPasteColDevice:
            // Device rows form one block, ahead of the footprint rows when ascending and behind
            // them when descending. Names are compared only inside a block, so here device rows
            // leave their footprint's row.
            if (a.IsDeviceRow() != b.IsDeviceRow())
                return descending ? !a.IsDeviceRow() : a.IsDeviceRow();
            {
                const std::string& na = a.IsDeviceRow() ? a.device->name : a.footprint->name;
                const std::string& nb = b.IsDeviceRow() ? b.device->name : b.footprint->name;
                const int c = CompareNatural(na, nb);
                if (c != 0)
                    return descending ? c > 0 : c < 0;
            }
            return tie(a, b);
        case kPasteColPins:
        case kPasteColCreated:
        case kPasteColModified:
        case kPasteColPitch:
            if (x.key != y.key)
                return descending ? x.key > y.key : x.key < y.key;
            return tie(a, b);
        default:
            return tie(a, b);
        }
    };
    // Equal rows keep the order in which Fill added them. The sorted copies go back over m_rows
    // one for one, so the count stays the same but row numbers taken earlier may now mean other
    // items.
    std::stable_sort(keyed.begin(), keyed.end(), less);
    for (size_t i = 0; i < keyed.size(); ++i)
        m_rows[i] = keyed[i].row;
}

void CPasteFootPrintList::ClickHeader(int kind)
{
    if (kind < 0 || kind >= kPasteColumnCount)
        return;
    const size_t k = KindSlot(m_kind);
    // Has to run before the column is stored, since it compares with the old one. Clicking the
    // sorted column flips the direction; clicking another starts ascending. Pins, Pins, Pitch
    // gives ascending, descending, then Pitch ascending.
    g_sortDescending[k] = kind == g_sortColumn[k] && !g_sortDescending[k];
    g_sortColumn[k] = kind;
    Sort();
}

std::string CPasteFootPrintList::Cell(size_t row, int kind) const
{
    if (row >= m_rows.size())
        return {};
    const PasteListRow& r = m_rows[row];
    CFootPrint& fp = *r.footprint;
    char text[64];
    switch (kind) {
    case kPasteColFootPrint: {
        const int devices = LiveDeviceCount(fp);
        // With the device column hidden there are no device rows, so the footprint's cell carries
        // the number of live devices: "X (3)" for three. One device or none adds nothing.
        if (!r.IsDeviceRow() && IsColumnHidden(kPasteColDevice) && devices >= 2) {
            std::snprintf(text, sizeof text, " (%d)", devices);
            return fp.name + text;
        }
        return fp.name;
    }
    case kPasteColDevice: {
        if (r.IsDeviceRow())
            return r.device->name;
        // The device's name appears only when there is exactly one live device; with none or
        // several the row stands for the footprint itself.
        const CDevice* only = SingleDevice(fp);
        return only ? only->name : "<Footprint>";
    }
    case kPasteColPins: {
        if (m_kind == PasteListKind::Step)
            return std::to_string(fp.GetPinCount());
        // The bracketed count is left out at 0, where no pin is open, and at -1, where the device
        // has no lists of its own.
        const int without = PinsWithoutShape(r);
        if (without <= 0)
            return std::to_string(fp.GetPinCount());
        std::snprintf(text, sizeof text, "%d (%d)", fp.GetPinCount(), without);
        return text;
    }
    case kPasteColCreated:
        return TimeText(fp.createdTime);
    case kPasteColModified:
        return TimeText(fp.modifiedTime);
    case kPasteColPitch:
        return fp.GetPinCount() < 2 ? std::string("N/A") : std::to_string(fp.GetPitch());
    default:
        return {};
    }
}

std::string CPasteFootPrintList::Header(int kind) const
{
    if (kind < 0 || kind >= kPasteColumnCount)
        return {};
    char text[128];
    if (kind == kPasteColFootPrint || kind == kPasteColDevice) {
        // The totals come from the last Fill. The footprint header also names the shape when the
        // list is filtered by one, so the user can see why rows are absent.
        std::snprintf(text, sizeof text, "%s (%d/%d)", kHeaders[kind], static_cast<int>(m_rows.size()),
                      kind == kPasteColFootPrint ? m_footPrintTotal : m_deviceTotal);
        if (kind == kPasteColFootPrint && m_shapeFilter != 0)
            return std::string(text) + " (" + IdText(m_shapeFilter) + ")";
        return text;
    }
    return kHeaders[kind];
}

std::string PasteDeletionQuestion(int footprints, int devices, const std::string& footprintName,
                                  const std::string& deviceName)
{
    // The cases rely on their order, each building on the ones already ruled out. A name is given
    // only when a single item goes; mixed deletions use singular or plural alone, so 2 footprints
    // and 1 device give "Delete selected footprints and device?".
    if (footprints == 0 && devices == 1)
        return "Delete device \"" + deviceName + "\"?";
    if (footprints == 0)
        return "Delete selected devices?";
    if (footprints == 1 && devices == 0)
        return "Delete footprint \"" + footprintName + "\"?";
    if (devices == 0)
        return "Delete selected footprints?";
    if (footprints == 1 && devices == 1)
        return "Delete selected footprint and device?";
    if (footprints == 1)
        return "Delete selected footprint and devices?";
    if (devices == 1)
        return "Delete selected footprints and device?";
    return "Delete selected footprints and devices?";
}

// Sorts the selected rows into whole footprints and single devices and words the question. It
// changes nothing itself; DeleteSelected carries the plan out after asking.
PasteDeletion CPasteFootPrintList::PlanDeletion(const std::vector<size_t>& selectedRows) const
{
    PasteDeletion plan;
    std::set<const CFootPrint*> whole;
    std::map<CFootPrint*, std::vector<CDevice*>> byFootPrint;
    std::vector<CFootPrint*> order;
    for (size_t row : selectedRows) {
        if (row >= m_rows.size())
            continue;
        const PasteListRow& r = m_rows[row];
        if (!r.IsDeviceRow()) {
            // The set guards against a footprint being planned twice when a row number is
            // repeated.
            if (whole.insert(r.footprint).second)
                plan.footprints.push_back(r.footprint);
            continue;
        }
        auto& list = byFootPrint[r.footprint];
        // An empty list means this is the footprint's first selected device. order keeps the
        // sequence of the selection, since the map runs by pointer value, which would make the
        // plan's order, and the name in the question, arbitrary.
        if (list.empty())
            order.push_back(r.footprint);
        if (std::find(list.begin(), list.end(), r.device) == list.end())
            list.push_back(r.device);
    }
    for (CFootPrint* fp : order) {
        // The footprint's own row was selected as well, so its devices go with it and are not
        // listed singly.
        if (whole.count(fp))
            continue;
        const auto& list = byFootPrint[fp];
        // When all live devices are selected the footprint itself is deleted: two of two gives one
        // footprint, two of three gives two devices. Live devices hidden by the show mode count
        // too, so a footprint isn't lost because of devices the user can't see.
        if (static_cast<int>(list.size()) == LiveDeviceCount(*fp)) {
            whole.insert(fp);
            plan.footprints.push_back(fp);
        } else {
            plan.devices.insert(plan.devices.end(), list.begin(), list.end());
        }
    }
    plan.question = PasteDeletionQuestion(static_cast<int>(plan.footprints.size()),
                                          static_cast<int>(plan.devices.size()),
                                          plan.footprints.empty() ? std::string() : plan.footprints.front()->name,
                                          plan.devices.empty() ? std::string() : plan.devices.front()->name);
    return plan;
}

// False means either an unchanged name or a clash; only a clash fills conflict. The rows point at
// the footprint, so the new name shows at once, but the row keeps its place until the next Sort or
// Fill.
bool CPasteFootPrintList::RenameFootPrint(CFootPrint& footprint, const std::string& text, std::string& conflict)
{
    conflict.clear();
    if (text == footprint.name)
        return false;
    const CFootPrint* other = m_library.FindFootPrintByName(text);
    if (other != nullptr && other != &footprint) {
        conflict = "Footprint names must be unique, a footprint with the name \"" + text + "\" already exists.";
        return false;
    }
    footprint.Rename(text);
    m_library.Resort(&footprint);
    return true;
}

// The name is checked against the whole library, not just the device's own footprint. As with
// footprints, false with an empty conflict means the text is the name it already has.
bool CPasteFootPrintList::RenameDevice(CDevice& device, const std::string& text, std::string& conflict)
{
    conflict.clear();
    if (text == device.name)
        return false;
    const CDevice* other = m_library.FindDeviceByName(text);
    if (other != nullptr && other != &device) {
        conflict = "Device names must be unique, a device with the name \"" + text + "\" already exists.";
        return false;
    }
    device.name = text;
    return true;
}

void CPasteFootPrintList::ResetQuestions()
{
    g_deleteSelectedQuiet = false;
    g_deleteFootPrintQuiet = false;
    g_replaceDeviceQuiet = false;
}

bool CPasteFootPrintList::DeleteSelected(const std::vector<size_t>& selectedRows, bool shiftHeld)
{
    const PasteDeletion plan = PlanDeletion(selectedRows);
    if (plan.footprints.empty() && plan.devices.empty())
        return false;
    // Shift forces the question although it was silenced, and the answer's box state replaces the
    // stored one, so this is also the way to turn the question on again.
    if ((!g_deleteSelectedQuiet || shiftHeld) && !AskWithBox(plan.question, g_deleteSelectedQuiet))
        return false;
    for (CFootPrint* fp : plan.footprints) {
        if (fp->used)
            m_usedDeleted = true;
        fp->SetDeleted(true);
    }
    for (CDevice* device : plan.devices) {
        // The replacement is the first live device of the same footprint that isn't in the plan;
        // skipping planned ones keeps it from pointing at a device about to go. One is left over,
        // because PlanDeletion turns a full set of live devices into a footprint deletion.
        int replacement = -1;
        for (const auto& other : device->footprint->devices) {
            if (other->deleted || std::find(plan.devices.begin(), plan.devices.end(), other.get()) != plan.devices.end())
                continue;
            replacement = other->number;
            break;
        }
        device->deleted = 1;
        device->replacement = replacement;
    }
    UpdateUsageFlags();
    // The row before the first formerly selected one becomes current.
    const size_t first = *std::min_element(selectedRows.begin(), selectedRows.end());
    Fill();
    if (!m_rows.empty()) {
        // first counts rows of the old list, so it is clamped to the new one: with first 5, row 4
        // becomes current, or row 2 if only three rows remain. The first Fill is needed to have
        // the new rows, the second sets the current item.
        const PasteListRow& r = m_rows[std::min(first == 0 ? 0 : first - 1, m_rows.size() - 1)];
        Fill(r.footprint, r.device);
    }
    return true;
}

bool CPasteFootPrintList::DeleteFootPrint(CFootPrint& footprint, bool shiftHeld)
{
    if (footprint.deleted)
        return false;
    if ((!g_deleteFootPrintQuiet || shiftHeld) &&
        !AskWithBox("Delete footprint \"" + footprint.name + "\"?", g_deleteFootPrintQuiet))
        return false;
    PasteListRow next;
    const int row = FindFootPrintRow(&footprint);
    // The next current row has to be picked before the deletion rebuilds the list. The nearest row
    // below that belongs to another footprint is preferred, stepping over this one's device rows,
    // then the nearest above. With neither, Fill gets nulls and chooses for itself.
    if (row >= 0) {
        for (size_t i = static_cast<size_t>(row) + 1; i < m_rows.size() && !next.footprint; ++i)
            if (m_rows[i].footprint != &footprint)
                next = m_rows[i];
        for (size_t i = static_cast<size_t>(row); i-- > 0 && !next.footprint;)
            if (m_rows[i].footprint != &footprint)
                next = m_rows[i];
    }
    const bool wasUsed = footprint.used != 0;
    footprint.SetDeleted(true);
    if (wasUsed)
        m_usedDeleted = true;
    else
        UpdateUsageFlags();
    Fill(next.footprint, next.device);
    return true;
}

bool CPasteFootPrintList::DeleteDevice(CDevice& device, bool shiftHeld)
{
    CFootPrint* fp = device.footprint;
    if (device.deleted || fp == nullptr)
        return false;
    int replacement = -1;
    // Only a used device needs a replacement; an unused one keeps -1. With the question silenced
    // the first other live device is taken. Otherwise the dialog chooses, and cancelling it
    // returns before anything has been changed.
    if (DeviceUsed(device)) {
        if (g_replaceDeviceQuiet && !shiftHeld) {
            for (const auto& other : fp->devices)
                if (other.get() != &device && !other->deleted) {
                    replacement = other->number;
                    break;
                }
        } else {
            CDeviceReplacementDlg dialog(&device, g_replaceDeviceQuiet);
            if (!RunDeviceReplacement(dialog))
                return false;
            // The dialog's setting becomes the state for the next deletion, so it is taken only
            // after the dialog was confirmed.
            g_replaceDeviceQuiet = dialog.shiftOnly;
            replacement = dialog.ChosenId();
        }
    }
    PasteListRow next;
    // Prefers the row below, then the one above, whichever footprint they belong to. If the device
    // had no row, next stays empty and the device's own footprint becomes current.
    if (const int row = FindDeviceRow(&device); row >= 0) {
        const size_t i = static_cast<size_t>(row);
        if (i + 1 < m_rows.size())
            next = m_rows[i + 1];
        else if (i > 0)
            next = m_rows[i - 1];
    }
    // Earlier deletions that named this device as their replacement are passed on, so a chain
    // doesn't end at a deleted device. If 3 was replaced by 5 and now 5 by 7, then 3 gets 7 as
    // well.
    for (const auto& other : fp->devices)
        if (other->deleted && other->replacement == device.number)
            other->replacement = replacement;
    device.deleted = 1;
    device.replacement = replacement;
    // The count comes after the device is marked, so it tells how many remain. With a single one
    // left the device has no row of its own any more, and its shapes are handed to the promotion
    // step.
    if (LiveDeviceCount(*fp) == 1)
        PromoteSingleDeviceShapes(*fp);
    Fill(next.footprint ? next.footprint : fp, next.device);
    return true;
}

void CPasteFootPrintList::DeleteUnused()
{
    for (const auto& fp : m_library.footprints)
        if (!fp->deleted && !fp->used)
            fp->SetDeleted(true);
    // No scan is needed, as no unused footprint is left. Show mode 2 would now list nothing and is
    // taken back to 0 before the rows are rebuilt.
    m_someUnused = false;
    if (m_showMode == 2)
        m_showMode = 0;
    Fill();
}

void CPasteFootPrintList::FilterAgain()
{
    // Keeps the user near the old place after a filter change. The search goes by the library's
    // order rather than the rows, because the old item may have no row under the new filters.
    CFootPrint* fp = m_current;
    CDevice* device = m_currentDevice;
    const bool deviceRows = !IsColumnHidden(kPasteColDevice);
    // The same condition as in Fill; the two have to agree, or a device could be made current that
    // gets no row.
    auto listsDevices = [&](const CFootPrint& f) { return deviceRows && LiveDeviceCount(f) >= 2; };
    auto place = [this](const CFootPrint* f) {
        for (size_t i = 0; i < m_library.footprints.size(); ++i)
            if (m_library.footprints[i].get() == f)
                return static_cast<int>(i);
        return -1;
    };
    // The device of a footprint that would show as its row: the first (last) passing one when it
    // has device rows, else its single device.
    auto deviceOf = [&](CFootPrint& f, bool last) -> CDevice* {
        if (!listsDevices(f))
            return SingleDevice(f);
        CDevice* found = nullptr;
        for (const auto& d : f.devices)
            if (PassesDevice(*d)) {
                found = d.get();
                if (!last)
                    break;
            }
        return found;
    };
    if (fp == nullptr) {
        Fill();
        return;
    }
    const int at = place(fp);
    // A current device falls back in steps: itself, the last passing device of its footprint, the
    // nearest earlier footprint, then a later one, and at last the first row. Each step is tried
    // only if the one before found nothing.
    if (device != nullptr && listsDevices(*fp)) {
        if (Passes(*fp) && PassesDevice(*device)) {
            Fill(fp, device);
            return;
        }
        if (Passes(*fp))
            if (CDevice* d = deviceOf(*fp, true)) {
                Fill(fp, d);
                return;
            }
        // A footprint that has device rows counts only if one of its devices passes. One without
        // device rows is taken with its single device, or with none.
        for (int i = at - 1; i >= 0; --i) {
            CFootPrint& f = *m_library.footprints[static_cast<size_t>(i)];
            if (Passes(f))
                if (CDevice* d = deviceOf(f, false); d || !listsDevices(f)) {
                    Fill(&f, d);
                    return;
                }
        }
        // A footprint not found in the library has place -1, and the search then starts at 0.
        // Otherwise it starts at the old footprint, which fails here again, having already been
        // turned down above.
        for (size_t i = static_cast<size_t>(std::max(at, 0)); i < m_library.footprints.size(); ++i) {
            CFootPrint& f = *m_library.footprints[i];
            if (Passes(f))
                if (CDevice* d = deviceOf(f, false); d || !listsDevices(f)) {
                    Fill(&f, d);
                    return;
                }
        }
        Fill();
        return;
    }
    if (Passes(*fp)) {
        Fill(fp);
        return;
    }
    // With a footprint as the current item only earlier ones are searched; if none passes, Fill
    // makes the first row current.
    for (int i = at - 1; i >= 0; --i) {
        CFootPrint& f = *m_library.footprints[static_cast<size_t>(i)];
        if (Passes(f)) {
            Fill(&f);
            return;
        }
    }
    Fill();
}

std::vector<CPasteFootPrintList::MenuEntry> CPasteFootPrintList::ContextMenu(int row,
                                                                            const std::vector<size_t>& selectedRows)
{
    std::vector<MenuEntry> menu;
    // Adds a separator, entry id 0, only between groups: not at the top of the menu and not twice
    // in a row. Groups can therefore be left out without stray lines.
    auto group = [&menu]() {
        if (!menu.empty() && menu.back().id != 0)
            menu.push_back({0, {}, false, 0});
    };
    // Not just a query: step filters that are no longer offered are switched off, as the menu
    // would have no entry to clear them. The shape filter's entry stays while it is on, even if no
    // footprint lacks shapes any more, for the same reason.
    if (m_kind == PasteListKind::Step) {
        if (StepFiltersOffered()) {
            menu.push_back({40000, "Only list footprints without steps", m_withoutSteps, 0});
            menu.push_back({40009, "Only list footprints with steps", m_withSteps, 0});
        } else {
            m_withoutSteps = false;
            m_withSteps = false;
        }
    } else if (m_withoutShapes || AnyFootPrintLacksShapes())
        menu.push_back({40000, "List footprints without shapes", m_withoutShapes, 0});
    if (const CStencilShapeSet* set = m_kind == PasteListKind::Paste && m_shapeSet
                                          ? FindShapeSet(m_library.shapeSets, m_shapeSet)
                                          : nullptr) {
        group();
        std::string title = "List footprints using shape";
        if (m_shapeFilter != 0)
            title += " <" + IdText(m_shapeFilter) + ">";
        menu.push_back({-1, title, m_shapeFilter != 0, 0});
        menu.push_back({40009, "Any", m_shapeFilter == 0, 1});
        // Shape n of the set gets id 40010 + n, and RunMenuCommand turns the id back into that
        // index, so both have to walk the set in the same order.
        int id = 40010;
        for (const auto& shape : set->shapes)
            menu.push_back({id++, IdText(shape->name), shape->name == m_shapeFilter, 1});
    }
    if (m_someUnused) {
        group();
        if (m_someUsed) {
            menu.push_back({40001, "Show unused footprints", m_showMode == 0, 0});
            menu.push_back({40002, "Show only unused footprints", m_showMode == 2, 0});
        }
        menu.push_back({40003, "Delete unused footprints", false, 0});
    }
    // Tests the sign first, because a row of -1 cast to size_t would become a huge number.
    const bool onSelection =
        row >= 0 && std::find(selectedRows.begin(), selectedRows.end(), static_cast<size_t>(row)) != selectedRows.end();
    // Deleting several rows is offered only when the clicked row is one of them. A click outside
    // the selection acts on the clicked item alone.
    if (selectedRows.size() >= 2 && onSelection) {
        group();
        menu.push_back({40005, "Delete Selected Items...", false, 0});
    } else if (row >= 0 && static_cast<size_t>(row) < m_rows.size()) {
        group();
        menu.push_back({40006, "Delete Footprint...", false, 0});
        if (!IsColumnHidden(kPasteColDevice)) {
            const PasteListRow& r = m_rows[static_cast<size_t>(row)];
            if (r.IsDeviceRow() && LiveDeviceCount(*r.footprint) >= 2)
                menu.push_back({40007, "Delete Device...", false, 0});
            menu.push_back({40004, "Add Device", false, 0});
        }
    }
    if (selectedRows.size() == 2) {
        group();
        menu.push_back({40008, "Compare Selected Footprints", false, 0});
    }
    return menu;
}

// True tells the caller that the rows were rebuilt and have to be shown again. False covers
// unknown ids, refused or cancelled deletions, and the comparison, which changes nothing.
bool CPasteFootPrintList::RunMenuCommand(int id, int row, const std::vector<size_t>& selectedRows, bool shiftHeld)
{
    const PasteListRow* clicked =
        row >= 0 && static_cast<size_t>(row) < m_rows.size() ? &m_rows[static_cast<size_t>(row)] : nullptr;
    // Ids 40000 and 40009 mean the step filters in a Step list and shape filters in the other
    // kind, so they are caught before the switch.
    if (m_kind == PasteListKind::Step && (id == 40000 || id == 40009)) {
        if (id == 40000)
            SetWithoutSteps(!m_withoutSteps);
        else
            SetWithSteps(!m_withSteps);
        FilterAgain();
        return true;
    }
    switch (id) {
    case 40000:
        m_withoutShapes = !m_withoutShapes;
        m_shapeFilter = 0;
        FilterAgain();
        return true;
    // Switches unused footprints in and out: from mode 0 it goes to 1, used only, and from 1 or 2
    // back to 0, all. The entry below does the same between 2 and 0.
    case 40001:
        m_showMode = m_showMode == 0 ? 1 : 0;
        FilterAgain();
        return true;
    case 40002:
        m_showMode = m_showMode == 2 ? 0 : 2;
        FilterAgain();
        return true;
    case 40003:
        DeleteUnused();
        return true;
    case 40004: {
        if (!clicked)
            return false;
        CDevice* device = clicked->footprint->NewDevice({}, {}, "RD");
        // The device brings its footprint along, so the first argument can stay null.
        Fill(nullptr, device);
        return true;
    }
    case 40005:
        return DeleteSelected(selectedRows, shiftHeld);
    case 40006:
        return clicked && DeleteFootPrint(*clicked->footprint, shiftHeld);
    case 40007:
        return clicked && clicked->device && DeleteDevice(*clicked->device, shiftHeld);
    case 40008: {
        if (selectedRows.size() != 2)
            return false;
        const size_t a = selectedRows[0];
        const size_t b = selectedRows[1];
        // The menu offers the comparison for any two selected rows; this is where device rows and
        // outdated row numbers are turned away.
        if (a >= m_rows.size() || b >= m_rows.size() || m_rows[a].IsDeviceRow() || m_rows[b].IsDeviceRow())
            return false;
        const CFootPrint& first = *m_rows[a].footprint;
        const CFootPrint& second = *m_rows[b].footprint;
        int rotation = 0;
        std::string message;
        MessageRequest request;
        request.caption = "Comparison of " + first.name + " vs " + second.name;
        if (first.Compare(second, rotation, false, message)) {
            char text[96];
            // The angle is held in thousandths: 90000 is shown as 90.000000. A rotation of 0
            // leaves the angle out of the text.
            if (rotation != 0)
                std::snprintf(text, sizeof text, "They are the same at relative angle %lf", rotation / 1000.0);
            else
                std::snprintf(text, sizeof text, "They are the same");
            request.text = text;
        } else {
            request.text = message;
        }
        request.buttons = MsgButtons::Ok;
        request.icon = MsgIcon::Information;
        UiPort().MessageBox(request);
        return false;
    }
    default:
        break;
    }
    if (id >= 40009) {
        STRID shape = 0;
        // 40009 is "Any" and clears the filter with shape 0. Higher ids count from 40010, so 40012
        // picks the third shape. The set is looked up again and the index checked, in case it
        // differs from when the menu was made.
        if (id > 40009) {
            const CStencilShapeSet* set = m_shapeSet ? FindShapeSet(m_library.shapeSets, m_shapeSet) : nullptr;
            const size_t n = static_cast<size_t>(id - 40010);
            if (!set || n >= set->shapes.size())
                return false;
            shape = set->shapes[n]->name;
        }
        m_shapeFilter = shape;
        FilterAgain();
        return true;
    }
    return false;
}

std::vector<CPasteFootPrintList::MenuEntry> CPasteFootPrintList::ColumnMenu() const
{
    std::vector<MenuEntry> menu;
    // Starts after the footprint column, which can't be hidden. The ids are 40000 + kind and
    // overlap those of the context menu, so they have to go to RunColumnMenu.
    for (int kind = kPasteColDevice; kind < kPasteColumnCount; ++kind)
        menu.push_back({40000 + kind, kHeaders[kind], !IsColumnHidden(kind), 0});
    return menu;
}

void CPasteFootPrintList::RunColumnMenu(int id)
{
    const int kind = id - 40000;
    if (kind <= kPasteColFootPrint || kind >= kPasteColumnCount)
        return;
    const bool hide = !IsColumnHidden(kind);
    SetColumnHidden(kind, hide);
    if (kind == kPasteColDevice) {
        m_library.ResetPasteCaches();
        // Hiding the device column removes the device rows. Fill keeps a device it is given, so
        // without this the current device would be one that has no row.
        if (hide)
            m_currentDevice = nullptr;
    }
    Fill(m_current, m_currentDevice);
}

// Sets the widths of hidden columns too and replaces those the user dragged. A width of 500 gives
// 100, 100, 50, 100, 100 and 50.
void CPasteFootPrintList::SetClientWidth(int width)
{
    for (int kind = 0; kind < kPasteColumnCount; ++kind)
        m_widths[static_cast<size_t>(kind)] = static_cast<int>(std::lround(width * kWidthShares[kind]));
}

void CPasteFootPrintList::SetColumnWidth(int kind, int width)
{
    if (kind >= 0 && kind < kPasteColumnCount && width >= 0)
        m_widths[static_cast<size_t>(kind)] = width;
}

void CPasteFootPrintList::SetDisplayOrder(const std::vector<int>& kinds)
{
    std::vector<int> visible;
    for (int kind = 0; kind < kPasteColumnCount; ++kind)
        if (!IsColumnHidden(kind))
            visible.push_back(kind);
    // Accepts only a rearrangement of the visible kinds. A doubled, absent or hidden kind makes
    // the sorted list differ, and the old order then stays.
    std::vector<int> sorted = kinds;
    std::sort(sorted.begin(), sorted.end());
    if (sorted == visible)
        m_order = kinds;
}

std::string CPasteFootPrintList::ColumnInfoText() const
{
    // The control's order array holds column indexes, which count the visible kinds in order.
    std::vector<int> visible;
    for (int kind = 0; kind < kPasteColumnCount; ++kind)
        if (!IsColumnHidden(kind))
            visible.push_back(kind);
    std::string text;
    // Each pair mixes two countings: the index tells which column stands at display place i, the
    // width belongs to the i-th visible column in natural order. With Footprint, Device and
    // Created visible, 100, 80 and 40 wide, and Created shown second, the text is "0 100 2 80 1 40
    // ".
    for (size_t i = 0; i < visible.size(); ++i) {
        const int kind = i < m_order.size() ? m_order[i] : visible[i];
        const int index = static_cast<int>(std::find(visible.begin(), visible.end(), kind) - visible.begin());
        text += std::to_string(index) + " " + std::to_string(m_widths[static_cast<size_t>(visible[i])]) + " ";
    }
    return text;
}

// Reads what ColumnInfoText writes. The pairs count visible columns only, so ReadColumnStatus has
// to run first; it would also throw away the order set here.
void CPasteFootPrintList::ReadColumnInfo(const std::string& text)
{
    std::vector<int> visible;
    for (int kind = 0; kind < kPasteColumnCount; ++kind)
        if (!IsColumnHidden(kind))
            visible.push_back(kind);
    std::vector<std::string> words;
    // Stepping past the end of the text ends the loop. Two separators in a row yield an empty
    // word, which still takes up a place and so keeps the later pairs aligned.
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find_first_of(" ,", at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    // Takes a word only if it is a whole number from 0 to 100000. On failure out is left
    // untouched, and the callers rely on that to keep their default.
    auto number = [](const std::string& word, int& out) {
        if (word.empty())
            return false;
        char* end = nullptr;
        const long v = std::strtol(word.c_str(), &end, 10);
        if (*end != '\0' || v < 0 || v > 100000)
            return false;
        out = static_cast<int>(v);
        return true;
    };
    std::vector<int> order;
    for (size_t i = 0; i < visible.size(); ++i) {
        int index = static_cast<int>(i);
        const size_t w = 2 * i;
        // An index beyond the visible columns falls back to the natural place, as an unreadable
        // one does: with three columns, 7 in the second pair becomes 1. The width of that pair is
        // still used.
        if (w < words.size() && number(words[w], index) && index >= static_cast<int>(visible.size()))
            index = static_cast<int>(i);
        order.push_back(visible[static_cast<size_t>(index)]);
        int width = 0;
        if (w + 1 < words.size() && number(words[w + 1], width))
            m_widths[static_cast<size_t>(visible[i])] = width;
    }
    // Indexes that name a column twice pass the checks above but are refused here, so the old
    // order stays while the new widths have already been taken.
    SetDisplayOrder(order);
}

std::string CPasteFootPrintList::ColumnStatusText() const
{
    std::string text;
    for (bool hidden : m_hidden)
        text += hidden ? "1 " : "0 ";
    return text;
}

void CPasteFootPrintList::ReadColumnStatus(const std::string& text)
{
    int kind = 0;
    size_t at = 0;
    while (kind < kPasteColumnCount && at <= text.size()) {
        const size_t end = std::min(text.find_first_of(" ,", at), text.size());
        const std::string word = text.substr(at, end - at);
        // The position of the word is the column kind. Anything but 0 or 1 leaves that column as
        // it is, as does a text that ends early; a 1 for the footprint column has no effect.
        if (word == "0" || word == "1")
            SetColumnHidden(kind, word == "1");
        ++kind;
        at = end + 1;
    }
    // The columns are built again in their natural order.
    m_order.clear();
    for (int k = 0; k < kPasteColumnCount; ++k)
        if (!IsColumnHidden(k))
            m_order.push_back(k);
}

// Ascending, which Click and Key rely on when they take front and back as the first and last
// selected rows.
std::vector<size_t> PasteListSelection::SelectedRows() const
{
    std::vector<size_t> rows;
    for (size_t i = 0; i < m_selected.size(); ++i)
        if (m_selected[i])
            rows.push_back(i);
    return rows;
}

PasteClick PasteListSelection::Click(size_t row, int column, bool ctrl, bool shift, bool rowHasDevice)
{
    if (row >= m_selected.size())
        return PasteClick::Nothing;
    const std::vector<size_t> selected = SelectedRows();
    if (ctrl) {
        // Ctrl toggles the row, except that the only selected one stays selected, so a Ctrl click
        // can't empty the selection.
        if (!(selected.size() == 1 && selected.front() == row))
            m_selected[row] = !m_selected[row];
        return PasteClick::Selected;
    }
    // The old selection, gaps included, is reduced to its first and last rows. With 3 to 6
    // selected, a click on 5 gives 3 to 5, on 9 gives 6 to 9, and on 1 gives 1 to 3. With nothing
    // selected, just the clicked row is taken.
    if (shift) {
        size_t from = row;
        size_t to = row;
        if (!selected.empty()) {
            const size_t first = selected.front();
            const size_t last = selected.back();
            if (first < row && row < last)
                from = first;
            else if (first < row)
                from = last;
            else
                to = first;
        }
        const size_t lo = std::min(from, to);
        const size_t hi = std::max(from, to);
        for (size_t i = 0; i < m_selected.size(); ++i)
            m_selected[i] = i >= lo && i <= hi;
        return PasteClick::Selected;
    }
    // A second click on the only selected row asks for a rename instead, depending on the column.
    // If several rows were selected, the click first narrows the selection to this one.
    if (selected.size() == 1 && selected.front() == row) {
        if (column == kPasteColFootPrint)
            return PasteClick::RenameFootPrint;
        if (column == kPasteColDevice && rowHasDevice)
            return PasteClick::RenameDevice;
        return PasteClick::Nothing;
    }
    m_selected.assign(m_selected.size(), false);
    m_selected[row] = true;
    return PasteClick::Selected;
}

// Down moves on from the last selected row and up from the first: with 2 and 5 selected, down goes
// to 6 and up to 1. With none selected they start at the top and the bottom; at the list's ends
// nothing changes.
void PasteListSelection::Key(bool down, bool ctrl)
{
    if (m_selected.empty())
        return;
    const std::vector<size_t> selected = SelectedRows();
    size_t target = 0;
    if (selected.empty()) {
        target = down ? 0 : m_selected.size() - 1;
    } else if (down) {
        if (selected.back() + 1 >= m_selected.size())
            return;
        target = selected.back() + 1;
    } else {
        if (selected.front() == 0)
            return;
        target = selected.front() - 1;
    }
    // With Ctrl the old rows stay selected and the target is added, so the selection grows by one
    // row.
    if (!ctrl)
        m_selected.assign(m_selected.size(), false);
    m_selected[target] = true;
}
