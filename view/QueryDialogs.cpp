/*
 * Holds the state and actions behind the Query Net, Query User Data and Query Extents dialogs,
 * without any window code. The first two live in session slots, at most one of each, and are
 * reached through their open, close and get functions; their setters store a value and then call
 * Changed. Highlight colours are kept in the shared rings and the zoom switch in the design
 * environment, so these outlive a closed dialog. Query Extents builds its rows afresh in Fill on
 * each change of a switch. Positions and column widths pass through the profile as text and are
 * checked when read back.
 */
#include "view/QueryDialogs.h"

#include <charconv>
#include <cstdio>

#include "appsvc/ColumnTables.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/WindowPlacement.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DesignExtents.h"
#include "model/GerberItems.h"
#include "platform/UiPort.h"
#include "view/NetQuery.h"

namespace {

constexpr const char* kSettings = "Settings";
constexpr int kPositionLimit = 100000;
constexpr std::size_t kStoredTextLimit = 256;
constexpr int kBoundWidth = 9;

// Up to `count` decimal numbers separated by blanks or commas, each within the limit; nothing when
// anything else is in the text or no number is.
std::optional<std::vector<int>> ReadNumbers(std::string_view text, std::size_t count, int low, int high)
{
    // Whatever lies past the limit is dropped before parsing, so a number cut there is read by its
    // remaining digits.
    text = text.substr(0, kStoredTextLimit);
    std::vector<int> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == ',' || c == '\t') {
            ++i;
            continue;
        }
        // One number too many rejects the whole text: with a count of 2, "10, 20 30" gives
        // nothing, not 10 and 20.
        if (out.size() == count)
            return std::nullopt;
        int value = 0;
        // The conversion stops at the first character that is not a digit, and the loop goes on
        // from there: "12x" yields 12 first and is then rejected at the x. A number too large for
        // int is reported as an error too.
        const auto r = std::from_chars(text.data() + i, text.data() + text.size(), value);
        if (r.ec != std::errc() || value < low || value > high)
            return std::nullopt;
        out.push_back(value);
        i = static_cast<std::size_t>(r.ptr - text.data());
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

// Cuts by bytes, and a text shorter than the limit passes through whole.
std::string Bounded(std::string_view text, std::size_t limit) { return std::string(text.substr(0, limit)); }

// The open dialogs (a session reset closes them).
std::shared_ptr<CQueryNetDialog>& NetSlot()
{
    static CSessionValue<std::shared_ptr<CQueryNetDialog>> slot(SessionTier::Shell, "view.queryNetDialog");
    return *slot;
}

std::shared_ptr<CQueryUserDataDialog>& UserDataSlot()
{
    static CSessionValue<std::shared_ptr<CQueryUserDataDialog>> slot(SessionTier::Shell, "view.queryUserDataDialog");
    return *slot;
}

}  // namespace

std::optional<std::pair<int, int>> ParseQueryDialogPosition(std::string_view text)
{
    // ReadNumbers accepts fewer numbers than asked for, hence the size test. "-20 300" gives (-20,
    // 300), while "300" alone or "150000 0" gives nothing.
    const auto numbers = ReadNumbers(text, 2, -kPositionLimit, kPositionLimit);
    if (!numbers || numbers->size() != 2)
        return std::nullopt;
    return std::make_pair((*numbers)[0], (*numbers)[1]);
}

std::string FormatQueryColumnWidths(const std::vector<int>& widths)
{
    // Each width is followed by a blank, the last one included: 80 and 60 become "80 60 ".
    std::string out;
    for (int w : widths)
        out += std::to_string(w) + " ";
    return out;
}

// ---- the modeless dialogs' common part ----------------------------------------------------------

std::optional<std::pair<int, int>> CQueryDialogModel::StoredPosition() const
{
    return ParseQueryDialogPosition(ProfileGetString(kSettings, m_entry));
}

void CQueryDialogModel::SavePosition(int x, int y) const
{
    // Written in the form StoredPosition parses. A coordinate beyond the position limit is stored
    // all the same but counts as no position when read back.
    ProfilePutString(kSettings, m_entry, std::to_string(x) + " " + std::to_string(y));
}

// ---- Query Net ----------------------------------------------------------------------------------

CQueryNetDialog::CQueryNetDialog() : CQueryDialogModel("QueryNetPos") {}

void CQueryNetDialog::SetSearch(std::string_view text)
{
    m_search = Bounded(text, kSearchLimit);
    Changed();
}

void CQueryNetDialog::SetMode(NetSearchMode mode)
{
    m_mode = mode;
    Changed();
}

void CQueryNetDialog::SetStatus(std::string_view text)
{
    m_status = Bounded(text, kStatusLimit);
    Changed();
}

bool CQueryNetDialog::Zoom() const { return GetDesignEnv().ZoomToNet != 0; }

void CQueryNetDialog::SetZoom(bool on)
{
    // The switch belongs to the design environment, not to this dialog, so other readers of
    // ZoomToNet see the change at once.
    GetDesignEnv().ZoomToNet = on ? 1 : 0;
    Changed();
}

int CQueryNetDialog::Colour() const { return NetRing().colour; }

void CQueryNetDialog::SetColour(int colour)
{
    // A negative colour leaves the ring as it is and announces no change.
    if (colour < 0)
        return;
    NetRing().colour = colour;
    Changed();
}

bool CQueryNetDialog::Find()
{
    if (m_search.empty()) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "You must enter a search string.");
        return false;
    }
    // Searching on a copy keeps the text steady even if the field is rewritten through
    // SetNetDialogTexts meanwhile. The result true means that a search was run, not that it found
    // a net.
    const std::string text = m_search;
    if (m_mode == NetSearchMode::UserData)
        QueryNetByUserData(text);
    else
        QueryNetByName(text);
    return true;
}

void CQueryNetDialog::AddUserData()
{
    if (!AddUserDataEnabled())
        return;
    // An empty field names no net (net 0 would be the items without one).
    if (m_search.empty()) {
        ShowMessage(MsgOk | MsgIconInformation, "Note", "Net not found.");
        return;
    }
    AddUserDataToNet(StringId(m_search));
}

void CQueryNetDialog::ClearHighlights() { ClearNetQuery(true); }

CQueryNetDialog* QueryNetDialog() { return NetSlot().get(); }

CQueryNetDialog& OpenQueryNetDialog()
{
    std::shared_ptr<CQueryNetDialog>& slot = NetSlot();
    // Opening again returns the existing dialog with its search text, mode and status; a fresh one
    // is made only after a close or reset.
    if (!slot)
        slot = std::make_shared<CQueryNetDialog>();
    return *slot;
}

void CloseQueryNetDialog() { NetSlot().reset(); }

void SetNetDialogTexts(const char* text, const char* status)
{
    CQueryNetDialog* dialog = QueryNetDialog();
    if (!dialog)
        return;
    // A null argument leaves its field alone. A given text also switches the mode to net names,
    // because what is put into the field here is a name and a later Find must search for it as
    // one.
    if (text) {
        dialog->SetMode(NetSearchMode::NetName);
        dialog->SetSearch(text);
    }
    if (status)
        dialog->SetStatus(status);
}

void SetNetDialogNet(uint64_t net, const char* status)
{
    if (!QueryNetDialog())
        return;
    // Net 0 and an id without a string both count as unnamed. A named net replaces the search text
    // and leaves the status alone; an unnamed one sets only the status.
    const char* name = net ? StringPtr(static_cast<STRID>(net)) : nullptr;
    if (name)
        SetNetDialogTexts(name, nullptr);
    else
        SetNetDialogTexts(nullptr, status);
}

// ---- Query User Data ----------------------------------------------------------------------------

CQueryUserDataDialog::CQueryUserDataDialog() : CQueryDialogModel("QueryUDPos") {}

void CQueryUserDataDialog::SetSearch(std::string_view text)
{
    m_search = Bounded(text, kSearchLimit);
    Changed();
}

void CQueryUserDataDialog::SetStatus(std::string_view text)
{
    m_status = Bounded(text, kStatusLimit);
    Changed();
}

int CQueryUserDataDialog::Colour() const { return UserDataRing().colour; }

void CQueryUserDataDialog::SetColour(int colour)
{
    if (colour < 0)
        return;
    UserDataRing().colour = colour;
    Changed();
}

void CQueryUserDataDialog::Find()
{
    const std::string text = m_search;
    FindUserData(text);
}

void CQueryUserDataDialog::ClearHighlights()
{
    tagNETRING& ring = UserDataRing();
    // The flag in the ring tells whether there are highlights to clear, so a repeated call does no
    // work.
    if (!ring.highlighted)
        return;
    ClearUserDataHighlights();
    ring.highlighted = false;
}

CQueryUserDataDialog* QueryUserDataDialog() { return UserDataSlot().get(); }

CQueryUserDataDialog& OpenQueryUserDataDialog()
{
    std::shared_ptr<CQueryUserDataDialog>& slot = UserDataSlot();
    if (!slot)
        slot = std::make_shared<CQueryUserDataDialog>();
    return *slot;
}

void CloseQueryUserDataDialog() { UserDataSlot().reset(); }

// ---- Query Extents ------------------------------------------------------------------------------

std::string ExtentsBoundText(int value)
{
    char buffer[80];
    FormatCoordinateText(buffer, sizeof buffer, value, kBoundWidth, GetDesignEnv().Precision);
    return buffer;
}

// Virtual panels start switched on only when the view shows them and the design has some. The rows
// stay empty until Fill has run.
CQueryExtentsDialog::CQueryExtentsDialog() : m_virtual(GetDesignEnv().ViewVirtualPanels != 0 && VirtualPanelsEnabled())
{}

bool CQueryExtentsDialog::VirtualPanelsEnabled() const { return GetDesignEnv().PanelCount > 0; }

void CQueryExtentsDialog::SetTrueSize(bool on)
{
    m_trueSize = on;
    Fill();
}

void CQueryExtentsDialog::SetVirtualPanels(bool on)
{
    // Asking for virtual panels in a design without any leaves the switch off; the rows are still
    // rebuilt.
    m_virtual = on && VirtualPanelsEnabled();
    Fill();
}

void CQueryExtentsDialog::Fill()
{
    // Cleared before the design is looked up, so that without one the list is empty and shows no
    // rows from before.
    m_rows.clear();
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    SetPrompt("Extents", "working...");
    {
        // Both switches have to be in place before the refresh, which recomputes the layers under
        // them. The inner block ends the repeat scope right after it, and the true-size switch
        // goes back to true whatever this dialog chose, so the rest of the program does not keep
        // the dialog's setting.
        SetTrueSizeExtents(m_trueSize);
        CRepeatExtentsScope repeats(m_virtual);
        design->RefreshAllLayers(true);
        SetTrueSizeExtents(true);
    }
    SetPrompt(nullptr, nullptr);
    TRct<int> overall = TRct<int>::Empty();
    const auto bounds = [](tagEXTENTSROW& row, const TRct<int>& r) {
        // An empty rectangle is shown as four zeros, because its raw corner values are no real
        // coordinates. The order is min x, min y, max x, max y, the one ClipboardText's heading
        // relies on.
        const bool empty = r.IsEmpty();
        const int v[4] = {empty ? 0 : r.x1, empty ? 0 : r.y1, empty ? 0 : r.x2, empty ? 0 : r.y2};
        for (int i = 0; i < 4; ++i)
            row.bounds[i] = ExtentsBoundText(v[i]);
    };
    for (int n = 0; n < design->GetCount(); ++n) {
        CLayer* layer = design->GetLayer(n);
        // Layers without content get no row and do not enter the overall extents.
        if (!layer || layer->IsEmpty(true))
            continue;
        tagEXTENTSROW row;
        row.label = layer->GetLabel();
        row.layerType = layer->Type;
        row.icon = LayerTypeIconIndex(layer->Type);
        const TRct<int> r = layer->GetExtents(false);
        bounds(row, r);
        UnionExtents(overall, r);
        m_rows.push_back(std::move(row));
    }
    // Added even when no layer gave a row, so a loaded design has at least this line, then with
    // zeros. Its layer type and icon keep their defaults.
    tagEXTENTSROW last;
    last.label = "Overall:";
    bounds(last, overall);
    m_rows.push_back(std::move(last));
}

std::string CQueryExtentsDialog::ClipboardText() const
{
    // Tabs between columns and CR LF at the line ends let a spreadsheet split the text into cells.
    // The overall row comes out last, as it does in the list.
    std::string out = "Layer\tMin X\tMin Y\tMax X\tMax Y\r\n";
    for (const tagEXTENTSROW& row : m_rows)
        out += row.label + "\t" + row.bounds[0] + "\t" + row.bounds[1] + "\t" + row.bounds[2] + "\t" + row.bounds[3] +
            "\r\n";
    return out;
}

std::optional<std::array<int, 4>> CQueryExtentsDialog::StoredRect()
{
    return ParseDialogRect(ProfileGetString(kSettings, "QueryExtentsDialogPos"));
}

std::optional<std::vector<int>> CQueryExtentsDialog::StoredColumnWidths()
{
    return ParseColumnWidths(ProfileGetString(kSettings, "QueryExtents Columns"), kColumns);
}

void CQueryExtentsDialog::Save(const std::array<int, 4>& rect, const std::vector<int>& widths)
{
    // Rectangle and widths go under separate entries, so StoredRect and StoredColumnWidths can
    // each succeed or fail without the other.
    ProfilePutString(kSettings, "QueryExtentsDialogPos", FormatDialogRect(rect));
    ProfilePutString(kSettings, "QueryExtents Columns", FormatQueryColumnWidths(widths));
}
