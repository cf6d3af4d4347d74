#include "stencil/dialogs/PasteFootPrintList.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <tuple>

#include "appsvc/Messages.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "platform/UiPort.h"

namespace {

int g_sortColumn = kPasteColFootPrint;
bool g_sortDescending = false;
bool g_deleteSelectedQuiet = false;

const char* const kHeaders[kPasteColumnCount] = {"Footprint", "Device", "Pins", "Created", "Modified", "Pitch"};

// The footprint's single device, else none.
CDevice* SingleDevice(const CFootPrint& footprint)
{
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

int LiveDeviceCount(const CFootPrint& footprint)
{
    return static_cast<int>(std::count_if(footprint.devices.begin(), footprint.devices.end(),
                                          [](const auto& d) { return !d->deleted; }));
}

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
    return footprint.GetPinCount() < 2 ? (1LL << 62) : footprint.GetPitch();
}

}  // namespace

int CPasteFootPrintList::SortColumn() { return g_sortColumn; }
bool CPasteFootPrintList::SortDescending() { return g_sortDescending; }
void CPasteFootPrintList::ResetSort()
{
    g_sortColumn = kPasteColFootPrint;
    g_sortDescending = false;
}

CPasteFootPrintList::CPasteFootPrintList(CFootPrintLibrary& library) : m_library(library) {}

void CPasteFootPrintList::SetColumnHidden(int kind, bool hidden)
{
    if (kind <= kPasteColFootPrint || kind >= kPasteColumnCount)
        return;
    m_hidden[static_cast<size_t>(kind)] = hidden;
}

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

void CPasteFootPrintList::Fill()
{
    m_rows.clear();
    m_footPrintTotal = 0;
    m_deviceTotal = 0;
    const bool deviceRows = !IsColumnHidden(kPasteColDevice);
    for (const auto& fp : m_library.footprints) {
        if (fp->deleted)
            continue;
        ++m_footPrintTotal;
        const int devices = LiveDeviceCount(*fp);
        m_deviceTotal += devices;
        if (!Admits(*fp))
            continue;
        m_rows.push_back({fp.get(), nullptr});
        if (!deviceRows || devices < 2)
            continue;
        for (const auto& device : fp->devices)
            if (!device->deleted)
                m_rows.push_back({fp.get(), device.get()});
    }
    Sort();
}

void CPasteFootPrintList::Sort()
{
    const int kind = g_sortColumn;
    const bool descending = g_sortDescending;
    // The tie rule: footprints by name, the footprint row above its device rows in both
    // directions, device rows by name.
    auto tie = [descending](const PasteListRow& a, const PasteListRow& b) {
        if (a.footprint != b.footprint) {
            const int c = CompareNatural(a.footprint->name, b.footprint->name);
            return descending ? c > 0 : c < 0;
        }
        if (a.IsDeviceRow() != b.IsDeviceRow())
            return !a.IsDeviceRow();
        if (!a.IsDeviceRow())
            return false;
        const int c = CompareNatural(a.device->name, b.device->name);
        return descending ? c > 0 : c < 0;
    };
    auto less = [&](const PasteListRow& a, const PasteListRow& b) {
        long long ka = 0;
        long long kb = 0;
        switch (kind) {
        case kPasteColDevice:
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
            ka = a.footprint->GetPinCount();
            kb = b.footprint->GetPinCount();
            break;
        case kPasteColCreated:
            ka = a.footprint->createdTime;
            kb = b.footprint->createdTime;
            break;
        case kPasteColModified:
            ka = a.footprint->modifiedTime;
            kb = b.footprint->modifiedTime;
            break;
        case kPasteColPitch:
            ka = PitchKey(*a.footprint);
            kb = PitchKey(*b.footprint);
            break;
        default:
            return tie(a, b);
        }
        if (ka != kb)
            return descending ? ka > kb : ka < kb;
        return tie(a, b);
    };
    std::stable_sort(m_rows.begin(), m_rows.end(), less);
}

void CPasteFootPrintList::ClickHeader(int kind)
{
    if (kind < 0 || kind >= kPasteColumnCount)
        return;
    g_sortDescending = kind == g_sortColumn && !g_sortDescending;
    g_sortColumn = kind;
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
        if (!r.IsDeviceRow() && IsColumnHidden(kPasteColDevice) && devices >= 2) {
            std::snprintf(text, sizeof text, " (%d)", devices);
            return fp.name + text;
        }
        return fp.name;
    }
    case kPasteColDevice: {
        if (r.IsDeviceRow())
            return r.device->name;
        const CDevice* only = SingleDevice(fp);
        return only ? only->name : "<Footprint>";
    }
    case kPasteColPins:
        return std::to_string(fp.GetPinCount());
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
        std::snprintf(text, sizeof text, "%s (%d/%d)", kHeaders[kind], static_cast<int>(m_rows.size()),
                      kind == kPasteColFootPrint ? m_footPrintTotal : m_deviceTotal);
        return text;
    }
    return kHeaders[kind];
}

std::string PasteDeletionQuestion(int footprints, int devices, const std::string& footprintName,
                                  const std::string& deviceName)
{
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
            if (whole.insert(r.footprint).second)
                plan.footprints.push_back(r.footprint);
            continue;
        }
        auto& list = byFootPrint[r.footprint];
        if (list.empty())
            order.push_back(r.footprint);
        if (std::find(list.begin(), list.end(), r.device) == list.end())
            list.push_back(r.device);
    }
    for (CFootPrint* fp : order) {
        if (whole.count(fp))
            continue;
        const auto& list = byFootPrint[fp];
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

void CPasteFootPrintList::ResetQuestions() { g_deleteSelectedQuiet = false; }

bool CPasteFootPrintList::DeleteSelected(const std::vector<size_t>& selectedRows, bool shiftHeld)
{
    const PasteDeletion plan = PlanDeletion(selectedRows);
    if (plan.footprints.empty() && plan.devices.empty())
        return false;
    if (!g_deleteSelectedQuiet || shiftHeld) {
        MessageRequest request;
        request.caption = "Confirm";
        request.text = plan.question;
        request.buttons = MsgButtons::YesNo;
        request.icon = MsgIcon::Question;
        request.showCheckBox = true;
        request.checkState = g_deleteSelectedQuiet;
        const MessageReply reply = UiPort().MessageBox(request);
        g_deleteSelectedQuiet = reply.checkState;
        if (reply.answer != IdYes)
            return false;
    }
    for (CFootPrint* fp : plan.footprints)
        fp->SetDeleted(true);
    for (CDevice* device : plan.devices) {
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
    Fill();
    return true;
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
        if (word == "0" || word == "1")
            SetColumnHidden(kind, word == "1");
        ++kind;
        at = end + 1;
    }
}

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
        if (!(selected.size() == 1 && selected.front() == row))
            m_selected[row] = !m_selected[row];
        return PasteClick::Selected;
    }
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
    if (!ctrl)
        m_selected.assign(m_selected.size(), false);
    m_selected[target] = true;
}
