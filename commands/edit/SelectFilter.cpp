/*
 * Turns a select filter into rows of ticks and texts that a user can change, and turns those rows
 * back into the filter. Two models share the helpers for this: a bar that stays bound to a
 * command's filter by pointer, and a dialog that edits a filter held by reference and can restore
 * a copy. Both first restrict the filter to what the command allows, then fill the rows; clicks
 * change the rows alone, and the filter follows when Read or Ok is called. ShowSelectFilter picks
 * between the two, and a replaceable view object displays them.
 */
#include "commands/edit/SelectFilter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "core/Port.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"

namespace {

constexpr int kFirstShownType = 1;
constexpr int kLastShownType = 18;
// Dialog positions beyond this are not on any screen.
constexpr int kPositionLimit = 100000;

std::string TrimRight(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

bool Allowed(const std::vector<int>& allowed, int type)
{
    // Serves type flags and layer flags alike: an index outside the array counts as not set, so
    // short or empty arrays are fine.
    return type >= 0 && static_cast<size_t>(type) < allowed.size() && allowed[static_cast<size_t>(type)] != 0;
}

int& Flag(std::vector<int>& flags, int index, size_t size)
{
    // Grows a short array to the given size before handing out the reference. The index itself is
    // not checked, so it must lie below the array's size.
    if (flags.size() < size)
        flags.resize(size, 0);
    return flags[static_cast<size_t>(index)];
}

void FillModes(tagFILTERROWS& rows, uint32_t allowed, uint32_t mode)
{
    rows.modes.clear();
    for (const tagSELECTMODENAME& m : ShownSelectModes())
        if (allowed & m.bit)
            rows.modes.push_back(tagFILTERROW{m.name, static_cast<int>(m.bit), (mode & m.bit) != 0, -1});
}

void FillTypes(tagFILTERROWS& rows, const CSelectFilter& f, const std::vector<int>& allowed)
{
    rows.types.clear();
    for (int t = kFirstShownType; t <= kLastShownType; ++t)
        if (Allowed(allowed, t))
            rows.types.push_back(tagFILTERROW{GetItemTypeName(t), t, Allowed(f.kinds, t), -1});
}

// The layers of the design that match the mask, ticked from the filter, or when not listed
// before; none ticked ticks all (the first only for a single-layer filter). The filter's layer
// flags follow the ticks. Returns whether a layer not listed before was ticked.
bool FillLayers(tagFILTERROWS& rows, CSelectFilter& f, CLayerTable* design, uint32_t mask,
                const std::vector<int>* listedBefore, bool tickNew)
{
    rows.layers.clear();
    bool newListed = false;
    // A null design gives no rows, and the layer flags then end up all cleared.
    for (int n = 0; design && n < design->GetCount(); ++n) {
        CLayer* layer = design->GetLayer(n);
        if (!layer || !layer->MatchesFilter(mask))
            continue;
        tagFILTERROW row;
        // Shown numbers start at 1 while the value stays zero-based: layer 0 reads "1 " and its
        // name.
        row.text = std::to_string(n + 1) + " " + layer->LyrName;
        row.value = n;
        row.image = layer->Type;
        row.ticked = Allowed(f.layers, n);
        // With no earlier list nothing counts as known, so tickNew then ticks each listed layer.
        const bool known =
            listedBefore && std::find(listedBefore->begin(), listedBefore->end(), n) != listedBefore->end();
        if (tickNew && !known && !row.ticked) {
            row.ticked = true;
            newListed = true;
        }
        rows.layers.push_back(row);
    }
    const bool any =
        std::any_of(rows.layers.begin(), rows.layers.end(), [](const tagFILTERROW& r) { return r.ticked; });
    // Runs after the new layers were ticked, so it applies only if the filter and the new layers
    // together gave no tick.
    if (!any)
        for (size_t i = 0; i < rows.layers.size(); ++i)
            rows.layers[i].ticked = !f.oneLayerOnly || i == 0;
    // Cleared first, so layers that the mask hides lose their flags and cannot stay selected
    // unseen.
    std::fill(f.layers.begin(), f.layers.end(), 0);
    for (const tagFILTERROW& r : rows.layers)
        if (r.ticked)
            Flag(f.layers, r.value, kFilterLayers) = 1;
    return newListed;
}

void ReadRows(const tagFILTERROWS& rows, CSelectFilter& f)
{
    // The texts go through the filter's own setters, so that whatever it derives from them is set
    // along with the text.
    f.SetDCodesFromText(rows.dcodeText);
    f.SetToolsFromText(rows.toolText);
    uint32_t mode = 0;
    for (const tagFILTERROW& r : rows.modes)
        if (r.ticked)
            mode |= static_cast<uint32_t>(r.value);
    f.mode = mode;
    // Rebuilt from zero: a type without a row ends up off.
    f.kinds.assign(kFilterKinds, 0);
    for (const tagFILTERROW& r : rows.types)
        if (r.ticked)
            f.kinds[static_cast<size_t>(r.value)] = 1;
    std::fill(f.layers.begin(), f.layers.end(), 0);
    for (const tagFILTERROW& r : rows.layers)
        if (r.ticked)
            Flag(f.layers, r.value, kFilterLayers) = 1;
    f.darkWanted = rows.dark ? 1 : 0;
    f.clearWanted = rows.clear ? 1 : 0;
}

std::string TextOrAll(const std::string& text) { return text.empty() ? "All" : text; }

void Radio(std::vector<tagFILTERROW>& rows, size_t chosen)
{
    // An index past the end clears all the ticks.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].ticked = i == chosen;
}

}  // namespace

const std::vector<tagSELECTMODENAME>& ShownSelectModes()
{
    static const std::vector<tagSELECTMODENAME> modes = {
        {kSelectItem, "Item"},        {kSelectWindow, "Window"}, {kSelectWindowXing, "Window +Xing"},
        {kSelectGroup, "Group"},      {kSelectLayer, "Layer"},   {kSelectNet, "Net"},
        {kSelectUserData, "UserData"}};
    return modes;
}

uint32_t RestrictModes(CSelectFilter& filter, uint32_t allowed, uint32_t selectedCount)
{
    // Example: allowed is Item, Window and Group (11), the mode is Group (8) and nothing is
    // selected. Group leaves both words, so allowed becomes 3 and the mode 0, and the fallback
    // picks Item (1). The order matters: the fallback must see the allowed word without Group.
    filter.mode &= allowed;
    if (filter.mode & kSelectWindow)
        filter.mode &= ~kSelectWindowXing;
    if ((allowed & kSelectGroup) && selectedCount == 0) {
        allowed &= ~kSelectGroup;
        filter.mode &= ~kSelectGroup;
    }
    if ((filter.mode & allowed) == 0 && allowed != 0)
        filter.mode = allowed & (~allowed + 1);
    return allowed;
}

void RestrictItemTypes(CSelectFilter& filter, const std::vector<int>& allowed)
{
    // A short array is grown first, so the loop can write at each index.
    if (filter.kinds.size() < static_cast<size_t>(kKindArraySize))
        filter.kinds.resize(kKindArraySize, 0);
    for (int t = 0; t < kKindArraySize; ++t)
        if (!Allowed(allowed, t))
            filter.kinds[static_cast<size_t>(t)] = 0;
}

std::string SelectFilterBarCaption(std::string_view caption)
{
    if (caption.empty())
        return "Select Filter";
    return "Select Filter(" + std::string(caption) + ")";
}

std::string SelectFilterDialogCaption(std::string_view caption)
{
    return "Selection Filters (" + std::string(caption) + ")";
}

std::string CountedCaption(std::string_view caption, int n)
{
    // Cutting at the dash removes an earlier count, so repeated calls do not pile up: "Move - 3
    // items" with 5 becomes "Move - 5 items". Without a dash the whole caption is kept.
    const size_t dash = caption.find('-');
    return TrimRight(caption.substr(0, dash)) + " - " + std::to_string(n) + " items";
}

std::string CountedPromptCommand(std::string_view command, int n)
{
    // Drops an earlier count in the same way: "Move(3)" with 5 gives "Move(5)", and with 0 gives
    // "Move".
    std::string out(command.substr(0, command.find('(')));
    if (n > 0)
        out += "(" + std::to_string(n) + ")";
    return out;
}

// ---- the bar ------------------------------------------------------------------------------------

void CSelectFilterBarModel::Setup(CSelectFilter* filter, std::string_view caption, uint32_t allowedModes,
                                  const std::vector<int>& allowedTypes, uint32_t layerMask)
{
    // Only the pointer is kept, so the filter must outlive its use by the bar or be replaced by
    // another Setup.
    m_filter = filter;
    m_allowedModes = allowedModes;
    m_allowedTypes = allowedTypes;
    m_layerMask = layerMask;
    m_caption = SelectFilterBarCaption(caption);
    // Types are restricted once here. Modes wait for Refresh, because they depend on the number of
    // selected items at that time.
    if (m_filter)
        RestrictItemTypes(*m_filter, m_allowedTypes);
}

bool CSelectFilterBarModel::Refresh(CLayerTable* design, bool macroRunning, uint32_t selectedCount)
{
    if (!m_filter || m_allowedTypes.empty())
        return false;
    CSelectFilter& f = *m_filter;
    // Taken before the rows are refilled; it tells below whether the tree was empty and has to be
    // expanded.
    const bool hadModes = !m_rows.modes.empty();
    m_rows.dcodeText = TextOrAll(f.dcodeText);
    m_rows.toolText = TextOrAll(f.toolText);
    // The reduced set stays local. m_allowedModes keeps Group, so a later Refresh offers it again
    // once something is selected.
    const uint32_t allowed = RestrictModes(f, m_allowedModes, selectedCount);
    FillModes(m_rows, allowed, f.mode);
    FillTypes(m_rows, f, m_allowedTypes);
    const std::vector<int> before = m_listedLayers;
    // New layers are ticked only against an earlier list; on the first Refresh the filter's own
    // ticks stand. If layers 0 and 1 were listed and 4 now appears, 4 is ticked and the result is
    // true.
    const bool tickNew = !macroRunning && !f.oneLayerOnly && !before.empty();
    const bool newListed = FillLayers(m_rows, f, design, m_layerMask, &before, tickNew);
    // A macro leaves the remembered list alone, so layers that first appear while it runs still
    // count as new at the next Refresh outside a macro.
    if (!macroRunning) {
        m_listedLayers.clear();
        for (const tagFILTERROW& r : m_rows.layers)
            m_listedLayers.push_back(r.value);
    }
    m_rows.dark = f.darkWanted != 0;
    m_rows.clear = f.clearWanted != 0;
    m_enabled = true;
    if (!hadModes)
        m_expanded = true;
    return newListed;
}

void CSelectFilterBarModel::Read() const
{
    // The binding is a pointer, so this const method can still write to the filter.
    if (m_filter)
        ReadRows(m_rows, *m_filter);
}

bool CSelectFilterBarModel::ClickMode(size_t row)
{
    if (row >= m_rows.modes.size())
        return false;
    // Modes exclude each other, so a click moves the tick. Clicking the chosen mode keeps it and
    // still answers true.
    Radio(m_rows.modes, row);
    return true;
}

bool CSelectFilterBarModel::ClickType(size_t row)
{
    if (row >= m_rows.types.size())
        return false;
    m_rows.types[row].ticked = !m_rows.types[row].ticked;
    return true;
}

bool CSelectFilterBarModel::ClickLayer(size_t row)
{
    auto& layers = m_rows.layers;
    if (row >= layers.size())
        return false;
    if (!m_filter || !m_filter->oneLayerOnly) {
        layers[row].ticked = !layers[row].ticked;
        return true;
    }
    // One layer only: the tick moves to the clicked layer, or on from the ticked one.
    size_t target = row;
    if (layers[row].ticked) {
        // With a single row the tick has nowhere to go. Ruling this out also guarantees that row -
        // 1 below is a valid index.
        if (layers.size() == 1)
            return false;
        // Of three layers, clicking the ticked row 0 moves the tick to 1, while clicking the
        // ticked last row 2 moves it back to 1.
        target = row + 1 < layers.size() ? row + 1 : row - 1;
    }
    Radio(layers, target);
    return true;
}

bool CSelectFilterBarModel::ClickPolarity(bool dark)
{
    bool& flag = dark ? m_rows.dark : m_rows.clear;
    flag = !flag;
    return true;
}

bool CSelectFilterBarModel::SetAll(Group group, bool on)
{
    switch (group) {
    case Group::Types:
        for (tagFILTERROW& r : m_rows.types)
            r.ticked = on;
        return true;
    case Group::Layers:
        // All on or all off would both break the rule of exactly one ticked layer.
        if (m_filter && m_filter->oneLayerOnly)
            return false;
        for (tagFILTERROW& r : m_rows.layers)
            r.ticked = on;
        return true;
    case Group::Polarity:
        m_rows.dark = m_rows.clear = on;
        return true;
    }
    return false;
}

bool CSelectFilterBarModel::EditDcodeText(std::string_view text)
{
    // Refusing empty text keeps the previous one in place. Longer input is cut to 255 characters.
    if (text.empty())
        return false;
    m_rows.dcodeText = std::string(text.substr(0, 255));
    return true;
}

bool CSelectFilterBarModel::EditToolText(std::string_view text)
{
    if (text.empty())
        return false;
    m_rows.toolText = std::string(text.substr(0, 255));
    return true;
}

void CSelectFilterBarModel::ShowSelectedCount(int n) { m_caption = CountedCaption(m_caption, n); }

void CSelectFilterBarModel::Idle(bool designOpen)
{
    // The caption is reset only on the step from enabled to disabled, so repeated idle calls do
    // nothing here.
    if (m_enabled) {
        m_enabled = false;
        m_caption = "Select Filter";
    }
    // While a design is open the rows stay visible though disabled. Emptying the modes also makes
    // the next Refresh expand the tree again.
    if (!designOpen && (m_rows.modes.size() + m_rows.types.size() + m_rows.layers.size()) > 0) {
        m_rows.modes.clear();
        m_rows.types.clear();
        m_rows.layers.clear();
        m_expanded = false;
    }
}

// ---- the dialog ---------------------------------------------------------------------------------

CSelectFilterDialogModel::CSelectFilterDialogModel(CSelectFilter& filter, std::string_view caption,
                                                   uint32_t allowedModes, const std::vector<int>& allowedTypes,
                                                   uint32_t layerMask, CLayerTable* design, uint32_t selectedCount)
    : m_filter(filter), m_before(filter), m_caption(SelectFilterDialogCaption(caption))
{
    // m_before was copied in the initialiser list, ahead of these restrictions, so Cancel undoes
    // them as well as the layer flags that FillLayers writes.
    const uint32_t allowed = RestrictModes(filter, allowedModes, selectedCount);
    RestrictItemTypes(filter, allowedTypes);
    m_rows.dcodeText = TextOrAll(filter.dcodeText);
    m_rows.toolText = TextOrAll(filter.toolText);
    FillModes(m_rows, allowed, filter.mode);
    // The filter may arrive with several mode bits set; the first ticked row wins. Item and Window
    // together (3) keep Item.
    for (size_t i = 0; i < m_rows.modes.size(); ++i)
        if (m_rows.modes[i].ticked) {
            m_chosenMode = i;
            break;
        }
    // Only one mode is chosen at a time.
    if (!m_rows.modes.empty())
        Radio(m_rows.modes, m_chosenMode);
    FillTypes(m_rows, filter, allowedTypes);
    // At opening no layer was listed before: every listed layer is ticked.
    FillLayers(m_rows, filter, design, layerMask, nullptr, !filter.oneLayerOnly);
    m_rows.dark = filter.darkWanted != 0;
    m_rows.clear = filter.clearWanted != 0;
}

void CSelectFilterDialogModel::ClickMode(size_t row)
{
    if (row >= m_rows.modes.size())
        return;
    m_chosenMode = row;
    Radio(m_rows.modes, row);
    // OK starts disabled and is enabled by the first change; nothing disables it again, even if
    // the change is taken back.
    m_okEnabled = true;
}

void CSelectFilterDialogModel::ToggleType(size_t row)
{
    if (row >= m_rows.types.size())
        return;
    m_rows.types[row].ticked = !m_rows.types[row].ticked;
    m_okEnabled = true;
}

void CSelectFilterDialogModel::ToggleLayer(size_t row)
{
    if (row >= m_rows.layers.size())
        return;
    m_rows.layers[row].ticked = !m_rows.layers[row].ticked;
    m_okEnabled = true;
}

void CSelectFilterDialogModel::ToggleTypesHeader()
{
    // The header tick is a state of its own, starting on, so the first click unticks all the
    // types. Clicking single rows does not alter it.
    m_typesAll = !m_typesAll;
    SetAllTypes(m_typesAll);
}

void CSelectFilterDialogModel::ToggleLayersHeader()
{
    // Works like the types header: on at opening, so the first click clears the layer ticks.
    m_layersAll = !m_layersAll;
    SetAllLayers(m_layersAll);
}

void CSelectFilterDialogModel::SetAllTypes(bool on)
{
    for (tagFILTERROW& r : m_rows.types)
        r.ticked = on;
    m_okEnabled = true;
}

void CSelectFilterDialogModel::SetAllLayers(bool on)
{
    for (tagFILTERROW& r : m_rows.layers)
        r.ticked = on;
    m_okEnabled = true;
}

void CSelectFilterDialogModel::SetDcodeText(std::string_view text)
{
    // Unlike the bar, the dialog takes empty text as an edit; both cut at 255 characters.
    m_rows.dcodeText = std::string(text.substr(0, 255));
    m_okEnabled = true;
}

void CSelectFilterDialogModel::SetToolText(std::string_view text)
{
    m_rows.toolText = std::string(text.substr(0, 255));
    m_okEnabled = true;
}

void CSelectFilterDialogModel::Ok(int left, int top)
{
    // Writes straight into the caller's filter. Until then clicks have changed the rows alone.
    ReadRows(m_rows, m_filter);
    ProfilePutString("Settings", "SelectFilterPos", FormatDialogPosition(left, top));
}

// Restores the whole filter by assignment, including what the constructor restricted.
void CSelectFilterDialogModel::Cancel() { m_filter = m_before; }

// ---- stored positions ---------------------------------------------------------------------------

std::optional<std::pair<int, int>> ParseDialogPosition(std::string_view text)
{
    // "120 80" gives 120 and 80. "120" alone gives nothing, because the second number has no
    // digits, and text after the second number is ignored.
    int values[2] = {0, 0};
    const char* p = text.data();
    // Reading stops after 64 characters, however long the stored text is.
    const char* end = text.data() + std::min<size_t>(text.size(), 64);
    for (int& v : values) {
        // from_chars does not skip blanks itself, so they are passed over before each number.
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        const auto r = std::from_chars(p, end, v);
        // Covers missing digits and numbers too big for an int as well as the limit: 100000 is
        // accepted, 100001 is not. One bad number rejects the pair.
        if (r.ec != std::errc() || v < -kPositionLimit || v > kPositionLimit)
            return std::nullopt;
        p = r.ptr;
    }
    return std::make_pair(values[0], values[1]);
}

std::string FormatDialogPosition(int left, int top) { return std::to_string(left) + " " + std::to_string(top); }

std::optional<std::pair<int, int>> StoredSelectFilterPosition()
{
    return ParseDialogPosition(ProfileGetString("Settings", "SelectFilterPos"));
}

// ---- showing the filter for a command --------------------------------------------------------

ISelectFilterViews::~ISelectFilterViews() = default;

// This is the flag that ShowSelectFilter sets when it shows the bar.
bool CNullSelectFilterViews::BarVisible() const { return GetDesignEnv().SelectionFilterBar != 0; }

namespace {
// Initialised at compile time, so the port is usable even while other static objects are still
// being constructed.
constinit TPort<ISelectFilterViews, CNullSelectFilterViews> viewsPort;
}  // namespace

void SetSelectFilterViews(ISelectFilterViews* views) { viewsPort.Install(views); }

ISelectFilterViews& SelectFilterViews() { return viewsPort.Get(); }

CSelectFilterBarModel& SelectFilterBar()
{
    // Set up on the first call; later calls reach the same session value.
    static CSessionValue<CSelectFilterBarModel> bar(SessionTier::Commands, "edit.selectFilterBar");
    return *bar;
}

bool ShowSelectFilter(CSelectFilter& filter, std::string_view caption, uint32_t allowedModes,
                      const std::vector<int>& allowedTypes, uint32_t layerMask, bool modal, bool singleLayer)
{
    // Must come before either model is built, since both read the filter's layer state while
    // filling their rows.
    filter.SelectOneLayer(singleLayer, layerMask);
    // A filter with an owner lists the layers of that table instead of the current one.
    CLayerTable* design = filter.owner ? filter.owner : GetLayerTable();
    if (modal) {
        // Group is offered even while the select group is empty.
        CSelectFilterDialogModel dialog(filter, caption, allowedModes, allowedTypes, layerMask, design, 1);
        if (SelectFilterViews().RunDialog(dialog))
            return true;
        // Puts back what building the dialog model changed in the filter.
        dialog.Cancel();
        return false;
    }
    CSelectFilterBarModel& bar = SelectFilterBar();
    // Setup has to come first: Refresh does nothing until a filter is bound.
    bar.Setup(&filter, caption, allowedModes, allowedTypes, layerMask);
    bar.Refresh(design, GetDesignEnv().MacroRunning != 0, GetEnvironment().SelectGroupCount);
    // Set before the view is asked to show, so BarVisible is already true for a run without
    // windows.
    GetDesignEnv().SelectionFilterBar = 1;
    SelectFilterViews().ShowBar(true);
    return true;
}

void ShowSelectedCount(int n)
{
    CSelectFilterBarModel& bar = SelectFilterBar();
    bar.ShowSelectedCount(n);
    SelectFilterViews().RefreshBar();
    // Built from the current command text, whose earlier count is dropped. Command and prompt are
    // held in local strings, so both stay valid while SetPrompt replaces the line.
    const std::string command = CountedPromptCommand(GetPromptCommand(), n);
    const std::string prompt = GetPrompt();
    SetPrompt(command.c_str(), prompt.c_str());
}
