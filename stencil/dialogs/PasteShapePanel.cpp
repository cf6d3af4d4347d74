/*
 * Keeps the paste shape being edited in step between the controls' state, a private copy of the
 * working shape set, the library and the selected pins. A user's change usually goes into the
 * control state, is parsed into the edit shape by TakeFromControls, normalised, laid out again,
 * and written by StoreShape into the working set, the library's set and the pins' assignments.
 * MoveToControls goes the other way. The shown state (none, one, no paste, multiple) decides
 * whether the edit shape is live at all, so it has to be right before storing or assigning.
 * Callbacks tell the owner about a changed set or an outdated report, and small windows are
 * reached through ports.
 */
#include "stencil/dialogs/PasteShapePanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "assembly/footprints/ShapeTableUpkeep.h"
#include "core/Port.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "stencil/ShapeSetDialogs.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/PastePage.h"

namespace {

class CNoPasteCustomCornersWindow final : public IPasteCustomCornersWindow {
public:
    std::optional<std::uint32_t> Run(int, std::uint32_t) override { return std::nullopt; }
};

class CNoPasteCopyShapeSetWindow final : public IPasteCopyShapeSetWindow {
public:
    std::optional<std::pair<int, std::string>> Run(const std::vector<std::string>&, const std::string&) override
    {
        return std::nullopt;
    }
};

class CNoPasteShapeSetupWindow final : public IPasteShapeSetupWindow {
public:
    bool Run(CStencilShapeSetupDialog&) override { return false; }
};

// Shared by all panels of the process and constant-initialised, so the ports are usable before any
// dynamic initialisation runs.
constinit TPort<IPasteCustomCornersWindow, CNoPasteCustomCornersWindow> customCornersPort;
constinit TPort<IPasteCopyShapeSetWindow, CNoPasteCopyShapeSetWindow> copySetPort;
constinit TPort<IPasteShapeSetupWindow, CNoPasteShapeSetupWindow> setupWindowPort;

void PanelWarn(const std::string& text)
{
    MessageRequest r;
    r.caption = "Warning";
    r.text = text;
    r.buttons = MsgButtons::Ok;
    r.icon = MsgIcon::Warning;
    UiPort().MessageBox(r);
}

bool PanelKindIn(StencilShapeKind kind, std::initializer_list<int> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Both array kinds describe a grid of dots and share the dot count, stagger and square-dot
// controls.
bool PanelArrayKind(StencilShapeKind kind) { return kind == kShapeArray || kind == kShapeFixedArray; }

std::string PanelPercentText(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%0.3f", value);
    return buffer;
}

std::string PanelIntText(int value) { return std::to_string(value); }

// Percent settings are kept times 1000, halves away from zero.
int PanelThousandths(double percent) { return static_cast<int>(std::lround(percent * 1000.0)); }

bool PanelMetric() { return GetDesignEnv().ViewMetric != 0; }

// The result is used as a combo position, so a method outside the known range shows as item 0
// instead of an invalid item.
int PanelDisplayMode(std::int32_t method) { return method >= kModAbsolute && method <= kModAmount ? method : 0; }

// The kinds of each shape option and row (the panel's table).
bool PanelCornerKind(StencilShapeKind k) { return PanelKindIn(k, {0, 1, 2, 3, 4, 5, 9, 10, 13, 14, 17, 18}); }
// These tables are read both when the panel is laid out and when it is taken, at least for the
// conform option; a kind added to a table changes both directions.
bool PanelConformKind(StencilShapeKind k) { return PanelKindIn(k, {0, 1, 2, 3, 4, 5, 17, 18}); }
bool PanelReverseKind(StencilShapeKind k) { return PanelKindIn(k, {0, 1, 2, 3, 4, 13, 17, 18}); }
// Phrased as the kinds without window panes, so a new kind would offer them unless it is listed
// here.
bool PanelPaneKind(StencilShapeKind k) { return !PanelKindIn(k, {7, 15, 20, 21}); }

}  // namespace

void SetPasteCustomCornersWindow(IPasteCustomCornersWindow* window) { customCornersPort.Install(window); }

void SetPasteCopyShapeSetWindow(IPasteCopyShapeSetWindow* window) { copySetPort.Install(window); }

void SetPasteShapeSetupWindow(IPasteShapeSetupWindow* window) { setupWindowPort.Install(window); }

// Sets both marks afresh from the library's use counts: a shape is used when its count is above 0,
// and a set is used as soon as one of its shapes is.
void MarkUsedShapeSets(CFootPrintLibrary& library)
{
    for (auto& set : library.shapeSets) {
        const auto counts = CountShapeUse(library, StringId(set->name));
        set->usedMark = 0;
        for (auto& shape : set->shapes) {
            const auto it = counts.find(shape->name);
            shape->usedMark = it != counts.end() && it->second > 0 ? 1 : 0;
            if (shape->usedMark)
                set->usedMark = 1;
        }
    }
}

// Gives the position and name the copy window starts with: the set called initial if it is there,
// else the first one, else position -1 with the name unchanged.
std::pair<int, std::string> CopyShapeSetStart(const std::vector<std::string>& names, const std::string& initial)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == initial)
            return {static_cast<int>(i), initial};
    if (names.empty())
        return {-1, initial};
    return {0, names.front()};
}

// The comparison is exact, so names that differ in case alone count as different. The warning is
// shown here, and the caller just has to keep its window open on false.
bool AcceptCopyShapeSetName(const std::vector<std::string>& names, const std::string& name)
{
    if (std::find(names.begin(), names.end(), name) == names.end())
        return true;
    PanelWarn("Shape set \"" + name + "\" already exists, the copied shape set name must be unique.");
    return false;
}

// The item position is handed on as the modifier's method, so the order matters. "Area" at
// position 3 is no method: it switches on useAreaPercentage and exists for row 0 alone.
std::vector<std::string> PanelComboItems(int row)
{
    if (row == 0)
        return {"Size", "Percent", "Offset", "Area"};
    if (row == 1)
        return {"Size", "Percent", "Offset"};
    return {"Size", "Percent"};
}

// Position in the chooser to kind number. The two differ from item 6 on, where kind 19 stands, so
// a kindItem has to be translated through this table in both directions.
const std::vector<StencilShapeKind>& PanelKindOrder()
{
    static const std::vector<StencilShapeKind> order = {0, 1, 2, 3, 4, 5, 19, 15, 20, 16, 17,
                                                        18, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    return order;
}

CPasteShapePanel::CPasteShapePanel(CFootPrintLibrary& library) : m_library(library) {}

CPasteShapePanel::~CPasteShapePanel() = default;

// A name of 0 asks for the library's current set, and a name that is not found falls back to the
// first set. The panel gets its own copy, so changes reach the library through CommitWorkingSet or
// StoreShape; uncommitted changes to the old copy are lost here.
void CPasteShapePanel::SetWorkingSet(STRID name)
{
    const CStencilShapeSet* set = name ? FindShapeSet(m_library.shapeSets, name) : CurrentShapeSet(m_library);
    if (!set && !m_library.shapeSets.empty())
        set = m_library.shapeSets.front().get();
    if (set) {
        m_working = std::make_unique<CStencilShapeSet>(std::string());
        *m_working = *set;
    } else if (m_library.shapeSets.empty()) {
        m_working.reset();
    }
    // The edit shape keeps its content, but with nothing shown it is neither laid out nor stored
    // into the new set.
    m_shown = PasteShown::None;
    m_shared = false;
    RebuildShapeChooser();
}

STRID CPasteShapePanel::WorkingSetName() const { return m_working ? StringId(m_working->name) : 0; }

// Switches the set and remembers its name in the settings. With a setChanged callback the owner is
// left to refresh the panel; without one the panel lays out its own controls.
void CPasteShapePanel::MakeSetCurrent(STRID name)
{
    SetWorkingSet(name);
    if (m_working)
        AppSettings().PutString("Settings", "Stencil Shape Set:", m_working->name);
    if (setChanged)
        setChanged();
    else
        MoveToControls();
    MarkReport();
}

// Handles the chooser's "<New>" and "<Copy>" entries and plain set names. True means another set
// was made current.
bool CPasteShapePanel::ChooseShapeSetItem(const std::string& text)
{
    // The working copy is about to be replaced, so its changes are written to the library first.
    // This happens even if the user then cancels.
    CommitWorkingSet();
    if (text == "<New>") {
        const std::string base = m_working ? m_working->name : std::string("StencilShapeSet_");
        std::string initial = ProposeShapeSetName(m_library, base);
        // Asks again until the name is neither empty nor taken. A taken name becomes the next
        // start value so it can be corrected; Cancel leaves without a new set.
        for (;;) {
            StringDialogRequest r;
            r.title = "New Shape Set Name";
            r.prompt = "New Shape Set Name";
            r.initial = initial;
            r.maxLength = 80;
            const std::optional<std::string> answer = UiPort().StringDialog(r);
            if (!answer)
                return false;
            if (answer->empty()) {
                PanelWarn("A Shape Set name must be provided.");
                continue;
            }
            // The existing string is looked up first: id 0 means that the text is unknown as a
            // string, so no set can carry it.
            const STRID id = StringPresent(*answer);
            if (id != 0 && FindShapeSet(m_library.shapeSets, id)) {
                PanelWarn("The Shape Set name must be unique.");
                initial = *answer;
                continue;
            }
            m_library.shapeSets.push_back(std::make_unique<CStencilShapeSet>(*answer));
            // The set has to be in the library before this call, which looks it up by name.
            MakeSetCurrent(StringId(*answer));
            return true;
        }
    }
    if (text == "<Copy>") {
        std::vector<std::string> names;
        for (const auto& set : m_library.shapeSets)
            names.push_back(set->name);
        if (!copySetPort.IsInstalled() || names.empty())
            return false;
        const std::optional<std::pair<int, std::string>> answer =
            copySetPort.Get().Run(names, m_working ? m_working->name : names.front());
        // The window's answer is checked again here: a source position inside the list, and a name
        // that is neither empty nor used. A failed check ends quietly, without a warning.
        if (!answer || answer->first < 0 || answer->first >= static_cast<int>(names.size()) ||
            answer->second.empty() || std::find(names.begin(), names.end(), answer->second) != names.end())
            return false;
        const CStencilShapeSet& source = *m_library.shapeSets[static_cast<size_t>(answer->first)];
        auto copy = std::make_unique<CStencilShapeSet>(std::string());
        *copy = source;
        // The assignment also copied the source's name, which has to be replaced before the set
        // joins the library, where sets are found by name.
        copy->name = answer->second;
        const STRID from = StringId(source.name), to = StringId(answer->second);
        m_library.shapeSets.push_back(std::move(copy));
        m_library.DuplicateShapeSet(from, to);
        MakeSetCurrent(to);
        return true;
    }
    const STRID id = StringPresent(text);
    // "<None>" and a name that went: the working set stays.
    if (id == 0 || !FindShapeSet(m_library.shapeSets, id))
        return false;
    MakeSetCurrent(id);
    return true;
}

// Nothing is touched until a file is chosen. From then on the working copy is committed and the
// report closed, even if the import fails afterwards.
bool CPasteShapePanel::LoadShapeSet()
{
    FileDialogRequest r;
    r.title = "Open Stencil Shape Set File";
    r.folder = GetDesignEnv().FilesPath.empty() ? CurrentFolder() : GetDesignEnv().FilesPath;
    r.filter = "Stencil Shape Set Files (*.shp;*.rul;*.ini)|*.shp;*.rul;*.ini||";
    r.defaultExtension = "shp";
    const std::optional<std::string> path = UiPort().FileDialog(r);
    if (!path)
        return false;
    // The import works on the library's sets, and MakeSetCurrent later replaces the working copy,
    // so pending changes must be in the library by now.
    CommitWorkingSet();
    if (closeReport)
        closeReport();
    // Remembered to notice afterwards whether the library gained or lost footprints, since the
    // pins are put in order again just in that case.
    const size_t footprints = m_library.footprints.size();
    tagSHAPESETIMPORT how;
    CStencilShapeSet* loaded = ImportStencilFile(m_library.shapeSets, *path, &how);
    if (!loaded)
        return false;
    if (shapeSetLoaded)
        shapeSetLoaded(*path, how);
    // The old selection was made for the previous set's shapes and is dropped before the new set
    // is shown.
    if (m_footprint)
        for (CPin& pin : m_footprint->pins)
            pin.SetSelected(false);
    // Match rules may have become footprints.
    if (m_library.footprints.size() != footprints)
        m_library.OrderAllPins();
    MakeSetCurrent(StringId(loaded->name));
    return true;
}

// Lets the user delete and rename sets in a window that records its answers in the sets, then
// applies them to the tables, the sets and the panel in that order.
bool CPasteShapePanel::DeleteRename()
{
    IPasteShapeSetupWindow* window = setupWindowPort.IsInstalled() ? &setupWindowPort.Get() : nullptr;
    if (m_library.shapeSets.empty() || !window)
        return false;
    // The window and the use marks work on the library's sets, so the working copy has to be
    // written back first and the marks computed after that.
    CommitWorkingSet();
    MarkUsedShapeSets(m_library);
    // Taken now because the working set may be renamed or deleted below, and its old name is the
    // key to finding what became of it.
    const STRID workingName = WorkingSetName();
    // The window opens on the working set.
    ClearShapeSetMark2(m_library.shapeSets);
    if (CStencilShapeSet* set = FindShapeSet(m_library.shapeSets, workingName))
        set->mark2 = 1;
    CStencilShapeSetupDialog dialog(m_library.shapeSets);
    const bool ok = window->Run(dialog);
    // The mark was meant for the opening window alone, so it is cleared on Cancel as well.
    ClearShapeSetMark2(m_library.shapeSets);
    if (!ok)
        return false;
    if (closeReport)
        closeReport();
    // Follows the working set through its change: if it was called A and is to become B, next
    // holds B. RenameShapeSet runs on the old names, so this loop has to finish before the sets
    // themselves are renamed.
    STRID next = 0;
    for (const auto& set : m_library.shapeSets) {
        if (StringId(set->name) == workingName)
            next = set->pendingName;
        RenameShapeSet(m_library, *set);
    }
    // The sets take their new names before the entries of deleted sets are dropped.
    ApplyShapeSetRenames(m_library.shapeSets);
    ValidateShapeTables(m_library);
    m_library.ResetPasteCaches();
    // With no set left there is nothing to edit. Dropping the working copy also keeps later
    // commits from having anything to write.
    if (m_library.shapeSets.empty()) {
        m_working.reset();
        m_edit = CStencilShape();
    }
    // Prefers the working set under its new name. If it was deleted, the first remaining set takes
    // over, and 0 is passed when none remains.
    MakeSetCurrent(next && FindShapeSet(m_library.shapeSets, next) ? next
                   : m_library.shapeSets.empty()                   ? 0
                                                                   : StringId(m_library.shapeSets.front()->name));
    return true;
}

// Saves the panel's working copy, so changes not yet committed to the library are in the file too.
// The folder is the environment's files path, or the current folder when that is empty.
bool CPasteShapePanel::SaveShapeSet()
{
    if (!m_working) {
        PanelWarn("No shapes defined in current shape set, nothing to save.");
        return false;
    }
    return SaveShapeSetFile(*m_working, GetDesignEnv().FilesPath.empty() ? CurrentFolder() : GetDesignEnv().FilesPath);
}

void CPasteShapePanel::SetCurrent(CFootPrint* footprint, CDevice* device)
{
    m_footprint = footprint;
    m_device = device;
}

// Fills the chooser from the library and working set, then corrects the selected item for the two
// states that have no shape name.
void CPasteShapePanel::RebuildShapeChooser()
{
    m_chooser = BuildShapeChooser(m_library, m_working.get(), m_shown == PasteShown::One ? m_edit.name : 0);
    if (!m_chooser.enabled)
        return;
    // Relies on the order in which BuildShapeChooser adds its entries: "<No Paste>" at position 2
    // and, while several shapes are selected, "<Multiple>" at the end.
    if (m_shown == PasteShown::NoPaste)
        m_chooser.selected = 2;
    else if (m_shown == PasteShown::Multiple)
        m_chooser.selected = static_cast<int>(m_chooser.items.size()) - 1;
}

// Replaces the pin selection with the pins that carry a shape in the working set and derives the
// shown state from them. Shapes A, none, A select two pins and show A; shapes A, none, B show
// Multiple.
void CPasteShapePanel::ShowFootPrint(CFootPrint* footprint, CDevice* device)
{
    // A device without its footprint has no pins to show, so it is dropped with it.
    SetCurrent(footprint, footprint ? device : nullptr);
    m_shown = PasteShown::None;
    m_shared = false;
    if (!footprint) {
        RebuildShapeChooser();
        MoveToControls();
        return;
    }
    const STRID set = WorkingSetName();
    STRID first = 0;
    bool multiple = false, any = false;
    for (int i = 0; i < footprint->GetPinCount(); ++i) {
        CPin& pin = footprint->pins[static_cast<size_t>(i)];
        pin.SetSelected(false);
        // The device's own table is asked when a device is shown, else the footprint's. Without a
        // working set, or for a pin without an aperture, the pin counts as having no shape.
        const STRID s = !set || pin.aperture == -1 ? 0
                        : m_device                 ? GetDevicePinShape(*m_device, i, set)
                                                   : LookupPinShape(footprint->pasteShapes, i, set);
        if (s == 0)
            continue;
        pin.SetSelected(true);
        any = true;
        if (first == 0)
            first = s;
        else if (s != first)
            multiple = true;
    }
    // With no shape assigned, the pins likely to need paste are preselected: surface pins and, if
    // the footprint has no through-hole pin, those of unknown mount type too.
    if (!any) {
        const bool through = footprint->HasThroughHolePin();
        for (CPin& pin : footprint->pins)
            pin.SetSelected(pin.mountType == PIN_MOUNT_SURFACE || (!through && pin.mountType == PIN_MOUNT_UNKNOWN));
    }
    // Multiple is tested first because the first shape found may be a real one or the no-paste
    // choice while others differ from it.
    if (multiple)
        m_shown = PasteShown::Multiple;
    else if (first == NoPasteShapeId())
        m_shown = PasteShown::NoPaste;
    else if (const CStencilShape* shape = first && m_working ? m_working->FindShape(first) : nullptr) {
        m_edit = *shape;
        m_shown = PasteShown::One;
        // Sharing means more than one use in the whole library, so a later change would reach pins
        // beyond those shown. A shape absent from the counts is not shared.
        const std::map<STRID, int> counts = ShapeUseCounts(m_library, set);
        const auto it = counts.find(m_edit.name);
        m_shared = it != counts.end() && it->second > 1;
    }
    RebuildShapeChooser();
    MoveToControls();
}

// Derives the shown state from the selection the user made and, unlike ShowFootPrint, leaves that
// selection alone.
void CPasteShapePanel::OnPinSelectionChanged()
{
    if (!m_working || m_library.shapeSets.empty())
        return;
    const PasteShown oldState = m_shown;
    const STRID oldName = m_edit.name;
    const STRID set = WorkingSetName();
    const STRID noPaste = NoPasteShapeId();
    int selected = 0, withShape = 0;
    STRID first = 0;
    bool differ = false;
    if (m_footprint)
        for (int i = 0; i < m_footprint->GetPinCount(); ++i) {
            if (!m_footprint->pins[static_cast<size_t>(i)].IsSelected())
                continue;
            ++selected;
            const STRID s =
                m_device ? GetDevicePinShape(*m_device, i, set) : LookupPinShape(m_footprint->pasteShapes, i, set);
            if (s == 0)
                continue;
            ++withShape;
            if (first == 0)
                first = s;
            else if (s != first)
                differ = true;
        }
    const CStencilShape* shape = first && first != noPaste ? m_working->FindShape(first) : nullptr;
    // Selected pins without a shape make the state Multiple as soon as another selected pin has
    // one: three selected with two of them on shape A is Multiple, not A.
    if (selected == 0 || withShape == 0)
        m_shown = PasteShown::None;
    else if (differ || withShape != selected)
        m_shown = PasteShown::Multiple;
    else if (first == noPaste)
        m_shown = PasteShown::NoPaste;
    else if (shape) {
        m_shown = PasteShown::One;
        // The edit shape is reloaded just for a different name, so selecting another pin of the
        // same shape keeps what is being edited.
        if (first != m_edit.name)
            m_edit = *shape;
    } else {
        // The pins name a shape that the working set does not contain, so there is nothing to
        // edit.
        m_shown = PasteShown::None;
    }
    m_shared = false;
    if (m_shown == PasteShown::One) {
        const std::map<STRID, int> counts = ShapeUseCounts(m_library, set);
        const auto it = counts.find(m_edit.name);
        m_shared = it != counts.end() && it->second > 1;
    }
    // Filling the controls again is limited to real changes of state or shape and to an empty
    // selection; otherwise the chooser's enabling is all that can differ.
    if (selected == 0 || m_shown != oldState || m_edit.name != oldName) {
        RebuildShapeChooser();
        MoveToControls();
    } else {
        m_c.shapeChooserEnabled = m_footprint && m_footprint->CountSelectedPins() > 0;
    }
}

// Gives the selected pins an existing shape of the working set. False when nothing was assigned:
// no footprint or set, an unknown name, the shape already shown, or a refused change.
bool CPasteShapePanel::ChooseShape(STRID name)
{
    if (!m_working || !m_footprint)
        return false;
    const CStencilShape* shape = m_working->FindShape(name);
    if (!shape)
        return false;
    if (m_shown == PasteShown::One && m_edit.name == name)
        return false;
    const STRID set = WorkingSetName();
    // At footprint level AssignFootPrintShape does the assignment and may refuse it, so the
    // panel's state is changed after it succeeds. It also gets the shape shown before the choice.
    if (!m_device) {
        std::vector<int> pins;
        for (int i = 0; i < m_footprint->GetPinCount(); ++i)
            if (m_footprint->pins[static_cast<size_t>(i)].IsSelected())
                pins.push_back(i);
        const STRID shown = m_shown == PasteShown::One        ? m_edit.name
                            : m_shown == PasteShown::NoPaste ? NoPasteShapeId()
                                                              : 0;
        if (!AssignFootPrintShape(*m_footprint, pins, set, shown, name))
            return false;
        m_edit = *shape;
        m_shown = PasteShown::One;
    } else {
        // AssignShape reads the choice from the edit shape and the shown state, so both are set
        // before it is called.
        m_edit = *shape;
        m_shown = PasteShown::One;
        AssignShape(false);
    }
    m_shared = false;
    RebuildShapeChooser();
    MoveToControls();
    // Counted after the assignment, so the pins that just received the shape are included.
    const std::map<STRID, int> counts = ShapeUseCounts(m_library, set);
    const auto it = counts.find(m_edit.name);
    m_shared = it != counts.end() && it->second > 1;
    MarkReport();
    return true;
}

// Carries out the chooser's fixed entries and passes real shapes to ChooseShape. Most early exits
// rebuild the chooser, so that it falls back to the item matching the present state.
bool CPasteShapePanel::ChooseShapeItem(int item)
{
    const ShapeChooser& c = m_chooser;
    if (!c.enabled || item < 0 || item >= static_cast<int>(c.items.size()) || !m_footprint || !m_working) {
        RebuildShapeChooser();
        return false;
    }
    // Text and shape id are copied out because rebuilding replaces the chooser that c refers to.
    const std::string text = c.items[static_cast<size_t>(item)];
    const STRID target = c.shapes[static_cast<size_t>(item)];
    if (text == "<Multiple>") {
        RebuildShapeChooser();
        return false;
    }
    if (text != "<None>" && text != "<New>" && text != "<No Paste>")
        return ChooseShape(target);
    if (text == "<No Paste>" && m_shown == PasteShown::NoPaste)
        return false;
    const STRID set = WorkingSetName();
    std::vector<int> pins;
    for (int i = 0; i < m_footprint->GetPinCount(); ++i)
        if (m_footprint->pins[static_cast<size_t>(i)].IsSelected())
            pins.push_back(i);
    // What the panel showed before the choice, with 0 for none or multiple; it has to be read
    // before m_shown is changed below.
    const STRID shown = m_shown == PasteShown::One ? m_edit.name : m_shown == PasteShown::NoPaste ? NoPasteShapeId() : 0;
    STRID choice = text == "<No Paste>" ? NoPasteShapeId() : 0;
    std::optional<std::string> name;
    if (text == "<New>") {
        // The suggestion starts from the shown shape's name, or from "Shape_" when no single shape
        // is shown.
        name = AskNewShapeName(*m_working, m_shown == PasteShown::One ? StringPtr(m_edit.name) : "Shape_");
        if (!name) {
            RebuildShapeChooser();
            return false;
        }
        choice = StringId(*name);
    }
    // A footprint-level change asks about the devices' own assignments first.
    if (!m_device && !AssignFootPrintShape(*m_footprint, pins, set, shown, choice)) {
        RebuildShapeChooser();
        return false;
    }
    if (text == "<New>") {
        // With one shape shown the new shape starts as its copy under the new name; otherwise it
        // starts from the defaults kept in the settings.
        if (m_shown != PasteShown::One) {
            m_edit = CStencilShape();
            LoadShapeDefaults(m_edit);
        }
        m_edit.name = choice;
        // The shape is put into the set and the library before a device's pins are pointed at it
        // further down.
        m_working->AddOrUpdateShape(m_edit, true);
        CommitWorkingSet();
        m_shown = PasteShown::One;
    } else {
        m_shown = text == "<None>" ? PasteShown::None : PasteShown::NoPaste;
    }
    // Device-level assignment waits until here because it takes its choice from m_shown and the
    // edit shape. The footprint-level case was already done above.
    if (m_device)
        AssignShape(false);
    if (m_shown == PasteShown::One)
        if (const CStencilShape* back = m_working->FindShape(m_edit.name))
            m_edit = *back;
    m_shared = false;
    RebuildShapeChooser();
    MoveToControls();
    if (m_shown == PasteShown::One) {
        const std::map<STRID, int> counts = ShapeUseCounts(m_library, set);
        const auto it = counts.find(m_edit.name);
        m_shared = it != counts.end() && it->second > 1;
    }
    MarkReport();
    return true;
}

// Writes the edit shape to the working set, the set to the library and the shape's name to the
// selected pins. With refresh the stored shape is read back; without it the edit shape stays
// exactly as the caller set it.
void CPasteShapePanel::StoreShape(bool refresh)
{
    // A name of 0 means that no shape has been loaded, and storing would add a nameless one.
    if (!m_footprint || m_edit.name == 0)
        return;
    // The edit shape replaces the set's shape whole: values the shape's equality passes over (a
    // corner mask without a radius) are kept too.
    if (m_working && m_shown == PasteShown::One && m_edit.kind != kShapeUndefined) {
        if (CStencilShape* found = m_working->FindShape(m_edit.name))
            *found = m_edit;
        else
            m_working->AddOrUpdateShape(m_edit, true);
    }
    if (m_working && !m_library.shapeSets.empty())
        ReplaceOrAddShapeSet(m_library.shapeSets, *m_working, false);
    AssignShape(false);
    if (refresh && m_working && m_shown == PasteShown::One)
        if (const CStencilShape* back = m_working->FindShape(m_edit.name))
            m_edit = *back;
}

// Does nothing while the library has no sets, so a leftover working copy cannot bring back a set
// after the last one was deleted.
void CPasteShapePanel::CommitWorkingSet()
{
    if (m_working && !m_library.shapeSets.empty())
        ReplaceOrAddShapeSet(m_library.shapeSets, *m_working, false);
}

// Gives the selected pins the choice that the shown state stands for: 0 for none, the no-paste id,
// or the edit shape's name. With force the chooser is rebuilt even if the list of used shapes
// stayed the same.
void CPasteShapePanel::AssignShape(bool force)
{
    CFootPrint* fp = m_footprint;
    // Multiple stops here because writing one choice would overwrite the different shapes of the
    // selected pins.
    if (!fp || !m_working || m_shown == PasteShown::Multiple || fp->CountSelectedPins() == 0)
        return;
    const STRID set = WorkingSetName();
    const STRID choice = m_shown == PasteShown::None      ? 0
                         : m_shown == PasteShown::NoPaste ? NoPasteShapeId()
                                                          : m_edit.name;
    // A footprint with a single device is always assigned at footprint level.
    CDevice* device = m_device && fp->CountDevices() >= 2 ? m_device : nullptr;
    // Bound to the table that the loop below changes, so reading it before and after shows the
    // effect of the assignment.
    const CPasteShapeTable& table = device ? device->pasteShapes : fp->pasteShapes;
    std::vector<STRID> before, after;
    CollectTableShapes(table, set, before);
    for (int i = 0; i < fp->GetPinCount(); ++i) {
        if (!fp->pins[static_cast<size_t>(i)].IsSelected())
            continue;
        if (device)
            SetDevicePinShape(*device, i, set, choice);
        else
            SetFootPrintPinShape(*fp, i, set, choice);
    }
    CollectTableShapes(table, set, after);
    // The chooser depends on which shapes are in use, so it is rebuilt when that list differs.
    if (before != after || force)
        RebuildShapeChooser();
    MarkReport();
}

// The counter records that a change happened even when no callback is installed.
void CPasteShapePanel::MarkReport()
{
    ++m_reportOutOfDate;
    if (reportOutOfDate)
        reportOutOfDate();
}

// Drops the cached paste of one shape in the working set. Call it when the geometry changes, or
// the preview and measures could go on using paste built from the old values.
void CPasteShapePanel::ShapeChanged(STRID shape)
{
    const STRID set = WorkingSetName();
    if (set && shape)
        m_library.InvalidatePasteCache(set, shape);
}

// ---- the new-shape defaults

void CPasteShapePanel::LoadShapeDefaults(CStencilShape& shape)
{
    // The kind's own defaults go in first and the settings overwrite them one by one, so fields
    // without a key keep the kind's value. Keys and default values have to agree with
    // SaveShapeDefaults.
    CSettingsFile& s = AppSettings();
    auto get = [&](const char* key, int def) { return s.GetInt(kPastePageSection, key, def); };
    // Percentages are stored as whole thousandths: -10000 in the settings becomes -10.0.
    auto pct = [&](const char* key, int def) { return get(key, def) / 1000.0; };
    shape.SetKindDefaults(kShapeOriginal, true, true, true);
    shape.useAreaPercentage = get("Use Area Percentage", 0) != 0;
    // Height and width fall back from percent to an offset (amount), while the modifiers below
    // fall back to a fixed size.
    shape.Mod(kModHeight).method = get("Use Percentage Height", 1) ? kModPercent : kModAmount;
    shape.Mod(kModWidth).method = get("Use Percentage Width", 1) ? kModPercent : kModAmount;
    shape.Mod(kModInset).method = get("Use Percentage Inset", 1) ? kModPercent : kModAbsolute;
    // The key speaks of the inset length but holds the method of the inset width. Saving uses the
    // same key, so changing it on one side would lose the setting.
    shape.Mod(kModInsetWidth).method = get("Use Percentage Inset Length", 1) ? kModPercent : kModAbsolute;
    shape.Mod(kModCornerRadius).method = get("Use Percentage Corner Radius", 1) ? kModPercent : kModAbsolute;
    shape.Mod(kModPaneGap).method = get("Window Pane Use Percentage", 1) ? kModPercent : kModAbsolute;
    shape.chamferCorners = get("ChamferCorners", 0) != 0;
    shape.reverseDirection = get("Reverse Direction", 0) != 0;
    // Kept in whole percent, unlike the thousandths of the other percentages.
    shape.areaPercentage = get("Area Percentage", 75);
    shape.Mod(kModHeight).absolute = get("Height Size", 2500000);
    shape.Mod(kModHeight).amount = get("Height Offset", -200000);
    shape.Mod(kModHeight).percent = pct("Height Offset Percentage", -10000);
    shape.Mod(kModWidth).absolute = get("Width Size", 2500000);
    shape.Mod(kModWidth).amount = get("Width Offset", -200000);
    shape.Mod(kModWidth).percent = pct("Width Offset Percentage", -10000);
    shape.Mod(kModInset).absolute = get("Inset Length", 100000);
    shape.Mod(kModInset).percent = pct("Inset Length Percentage", 0);
    shape.Mod(kModInsetWidth).absolute = get("Inset Width", 100000);
    shape.Mod(kModInsetWidth).percent = pct("Inset Width Percentage", 0);
    shape.Mod(kModCornerRadius).absolute = get("Corner Radius", 100000);
    shape.Mod(kModCornerRadius).percent = pct("Corner Radius Percentage", 0);
    shape.Mod(kModPaneGap).absolute = get("Window Pane Gap Size", 100000);
    shape.Mod(kModPaneGap).percent = pct("Window Pane Gap Size Percentage", 0);
    shape.useJustification = get("Use Justification", 0) != 0;
    shape.justifyInward = get("Justify Inward", 0) != 0;
    shape.justifyOffset = get("Justify Offset", 0);
    shape.windowPane = get("Window Pane", 0) != 0;
    shape.horizontalGaps = get("Window Pane Horizontal Gaps", 1);
    shape.verticalGaps = get("Window Pane Vertical Gaps", 1);
}

// Writes the edit shape's values under the keys that LoadShapeDefaults reads. The kind, the
// justification percent, the diagonal flag and the pane angle are among the fields without a key,
// so they are not carried over to new shapes.
void CPasteShapePanel::SaveShapeDefaults() const
{
    CSettingsFile& s = AppSettings();
    const CStencilShape& e = m_edit;
    auto put = [&](const char* key, int value) { s.PutInt(kPastePageSection, key, value); };
    auto pct = [&](int d) { return e.Mod(d).method == kModPercent ? 1 : 0; };
    put("Use Area Percentage", e.useAreaPercentage ? 1 : 0);
    // A shape sized by area also records a percentage height, whatever method its height modifier
    // holds.
    put("Use Percentage Height", e.useAreaPercentage || pct(kModHeight) ? 1 : 0);
    put("Use Percentage Width", pct(kModWidth));
    put("Use Percentage Inset", pct(kModInset));
    put("Use Percentage Inset Length", pct(kModInsetWidth));
    put("Use Percentage Corner Radius", pct(kModCornerRadius));
    put("Window Pane Use Percentage", pct(kModPaneGap));
    put("ChamferCorners", e.chamferCorners ? 1 : 0);
    put("Reverse Direction", e.reverseDirection ? 1 : 0);
    put("Area Percentage", e.areaPercentage);
    put("Height Size", e.Mod(kModHeight).absolute);
    put("Height Offset", e.Mod(kModHeight).amount);
    // Rounded rather than cut, so -10.0 goes out as -10000 and comes back unchanged.
    put("Height Offset Percentage", PanelThousandths(e.Mod(kModHeight).percent));
    put("Width Size", e.Mod(kModWidth).absolute);
    put("Width Offset", e.Mod(kModWidth).amount);
    put("Width Offset Percentage", PanelThousandths(e.Mod(kModWidth).percent));
    put("Inset Length", e.Mod(kModInset).absolute);
    put("Inset Length Percentage", PanelThousandths(e.Mod(kModInset).percent));
    put("Inset Width", e.Mod(kModInsetWidth).absolute);
    put("Inset Width Percentage", PanelThousandths(e.Mod(kModInsetWidth).percent));
    put("Corner Radius", e.Mod(kModCornerRadius).absolute);
    put("Corner Radius Percentage", PanelThousandths(e.Mod(kModCornerRadius).percent));
    put("Window Pane Gap Size", e.Mod(kModPaneGap).absolute);
    put("Window Pane Gap Size Percentage", PanelThousandths(e.Mod(kModPaneGap).percent));
    put("Use Justification", e.useJustification ? 1 : 0);
    put("Justify Inward", e.justifyInward ? 1 : 0);
    put("Justify Offset", e.justifyOffset);
    put("Window Pane", e.windowPane ? 1 : 0);
    put("Window Pane Horizontal Gaps", e.horizontalGaps);
    put("Window Pane Vertical Gaps", e.verticalGaps);
}

std::string CPasteShapePanel::DefaultsMenuText()
{
    return std::string("Save current settings as ") + GetStencilShapeKindName(kShapeOriginal) + " shape defaults";
}

// ---- the data exchange

void CPasteShapePanel::MoveToControls()
{
    // Kept because Normalize below can alter the geometry. The comparison at the end then drops
    // the cached paste of the shape just if something really changed.
    CStencilShape before;
    before = m_edit;
    // During initialisation the controls are left alone, and the chooser's enabling is all that is
    // updated.
    if (!m_initialising) {
        const bool one = m_shown == PasteShown::One;
        if (one) {
            m_edit.Normalize();
            const auto& order = PanelKindOrder();
            const auto it = std::find(order.begin(), order.end(), m_edit.kind);
            m_c.kindFilled = true;
            m_c.kindEnabled = true;
            // A kind that is not in the order table shows no item; TakeFromControls reads -1 as
            // keeping the present kind.
            m_c.kindItem = it == order.end() ? -1 : static_cast<int>(it - order.begin());
        } else {
            m_c.kindFilled = false;
            m_c.kindEnabled = false;
            m_c.kindItem = -1;
        }
        // The undefined kind makes the layout stop after blanking the controls.
        LayoutPanel(one ? m_edit.kind : kShapeUndefined);
    }
    if (!m_edit.IsSameGeometry(before))
        ShapeChanged(before.name);
    m_c.shapeChooserEnabled = m_working && m_footprint && m_footprint->CountSelectedPins() > 0;
}

void CPasteShapePanel::TakeFromControls()
{
    // The reverse of MoveToControls: parse, normalise, lay out, then store. The layout runs again
    // after storing because StoreShape(true) reads the shape back from the set.
    CStencilShape before;
    before = m_edit;
    if (m_shown == PasteShown::One && !m_initialising) {
        const auto& order = PanelKindOrder();
        const StencilShapeKind kind =
            m_c.kindItem >= 0 && m_c.kindItem < static_cast<int>(order.size()) ? order[static_cast<size_t>(m_c.kindItem)]
                                                                              : m_edit.kind;
        // The kind has to be set before TakePanel and Normalize, which work by kind. Laying out
        // afterwards replaces the typed texts by the values that were accepted.
        m_edit.kind = kind;
        TakePanel(kind);
        m_edit.Normalize();
        LayoutPanel(kind);
    }
    if (!m_edit.IsSameGeometry(before))
        ShapeChanged(before.name);
    // While the panel is initialising or the list is updating, the values are taken but nothing is
    // written to the set or the pins.
    if (!m_initialising && !m_listUpdating) {
        StoreShape(true);
        if (m_shown == PasteShown::One)
            LayoutPanel(m_edit.kind);
    }
    m_c.shapeChooserEnabled = m_working && m_footprint && m_footprint->CountSelectedPins() > 0;
}

std::string CPasteShapePanel::ModeText(int dimension, int mode) const
{
    // Each modifier keeps its fixed size, percent and offset side by side, so a row can show the
    // value of another mode without converting anything.
    const tagSHAPEMODIFIER& m = m_edit.Mod(dimension);
    switch (mode) {
    case kModPercent: return PanelPercentText(m.percent);
    case kModAmount: return FormatCoord(m.amount);
    default: return FormatCoord(m.absolute);
    }
}

void CPasteShapePanel::LayoutPanel(StencilShapeKind kind)
{
    // The panel is blanked first, then the parts that the kind uses are filled in. TakePanel reads
    // the same rows and options back, so a control used for a new kind has to be handled in both.
    PastePanelControls& c = m_c;
    const CStencilShape& s = m_edit;
    auto clear = [&](int r) {
        PastePanelRow& row = c.rows[static_cast<size_t>(r)];
        row.label.clear();
        row.labelEnabled = false;
        row.shown = true;
        row.text.clear();
        row.editEnabled = false;
        row.comboShown = false;
        row.comboEnabled = false;
    };
    auto show = [&](int r, const std::string& label, int combo, bool comboEnabled, std::string text) {
        PastePanelRow& row = c.rows[static_cast<size_t>(r)];
        row.label = label;
        row.labelEnabled = true;
        row.shown = true;
        row.editEnabled = true;
        row.comboShown = true;
        row.comboEnabled = comboEnabled;
        row.combo = combo;
        row.text = std::move(text);
    };
    // Rows 2 to 4 offer "Size" and "Percent" only.
    auto showSmall = [&](int r, const std::string& label) {
        // Methods other than percent show as "Size". The row number is also the modifier's index,
        // which the rows' order has to preserve.
        const int mode = s.Mod(r).method == kModPercent ? 1 : 0;
        show(r, label, mode, true, ModeText(r, mode));
    };
    for (int r = 0; r < kPanelRows; ++r)
        clear(r);
    for (PastePanelOption& o : c.options)
        o = PastePanelOption{};
    c.setSizesByShown = false;
    c.apertureShown = false;
    c.dotsShown = false;
    c.staggerShown = false;
    c.customCornersShown = false;
    c.justifyEnabled = false;
    c.computeEnabled = false;
    c.paneEditsEnabled = false;
    c.offsetText.clear();
    c.gapAfterHorizontal.clear();
    c.gapAfterVertical.clear();
    c.angleText.clear();
    c.columnsText.clear();
    c.rowsText.clear();
    if (m_shown != PasteShown::One || kind == kShapeUndefined || kind < 0 || kind > kShapeUndefined)
        return;

    const bool array = PanelArrayKind(kind);
    // Sizing by area does not apply to a fixed array or an aperture, even if the shape still
    // carries the flag.
    const bool area = s.useAreaPercentage && kind != kShapeFixedArray && kind != kShapeAperture;
    c.setSizesByShown = kind != kShapeAperture;

    // Rows 0 and 1.
    if (kind == kShapeAperture) {
        c.apertureShown = true;
        c.rotateText.clear();
        FillApertureChooser();
        ShowApertureSlot();
    } else if (kind == kShapeFixedArray) {
        c.rows[0].shown = false;
        // Row 0 is hidden, but TakePanel still reads its combo, so it has to carry the method the
        // shape has now.
        c.rows[0].combo = PanelDisplayMode(s.Mod(kModHeight).method);
        show(1, "Size of Dots:", 0, false, FormatCoord(s.Mod(kModWidth).absolute));
    } else if (area) {
        show(0, "Area Percentage:", 3, true, PanelIntText(s.areaPercentage));
        c.rows[1].combo = 1;
    } else {
        const int m0 = PanelDisplayMode(s.Mod(kModHeight).method);
        show(0, m0 == kModAbsolute ? "Fixed Height:" : "Increase/Decrease Height:", m0, true, ModeText(0, m0));
        // Round and square shapes have one dimension, so row 1 stays blank and TakePanel uses row
        // 0 for height and width alike.
        if (kind != kShapeRound && kind != kShapeSquare) {
            const int m1 = PanelDisplayMode(s.Mod(kModWidth).method);
            show(1, m1 == kModAbsolute ? "Fixed Width:" : "Increase/Decrease Width:", m1, true, ModeText(1, m1));
        }
    }

    // Row 2.
    if (PanelKindIn(kind, {0, 1, 2, 4, 17, 18}))
        showSmall(2, "Inset/Protrusion Length:");
    else if (kind == kShapeArray && !area)
        showSmall(2, "Minimum Space Between Dots:");
    else if (kind == kShapePerimeterBand)
        showSmall(2, "Perimeter Band Width:");
    else if (kind == kShapePillow)
        showSmall(2, "Indent Height:");
    else if (kind == kShapeFixedArray)
        show(2, "Space Between Dots:", 0, false, FormatCoord(s.Mod(kModInset).absolute));

    // Row 3.
    if (PanelKindIn(kind, {2, 17}))
        showSmall(3, "Inset Width:");
    else if (kind == kShapeSnubnose)
        showSmall(3, "Snubnose Width:");
    else if (kind == kShapeDogBone)
        showSmall(3, "Waist Width:");
    else if (kind == kShapeCNotch) {
        showSmall(3, "Inset Width:");
        // With the width computed automatically there is nothing to type, so the row is hidden
        // while the combo keeps its method.
        if (s.cNotchAuto) {
            c.rows[3].shown = false;
            c.rows[3].comboShown = false;
            c.rows[3].text.clear();
        }
    } else if (kind == kShapePillow)
        showSmall(3, "Indent Width:");
    else if (array) {
        // Arrays reuse this row's label for the dot counts. The edit stays blank, but the combo is
        // set because TakePanel reads the method of this row for the kinds it handles below the
        // aperture case.
        c.rows[3].label = "Dots per:";
        c.rows[3].labelEnabled = true;
        c.rows[3].combo = s.Mod(kModInsetWidth).method == kModPercent ? 1 : 0;
        c.dotsShown = true;
        c.columnsText = PanelIntText(s.columns);
        c.rowsText = PanelIntText(s.rows);
    }

    // Row 4.
    const bool squareDot = array && s.reverseDirection;
    // For arrays the radius belongs to the dots, so it is offered just for square ones; round dots
    // have no corners to shape.
    if (array ? squareDot : !PanelKindIn(kind, {7, 8, 11, 12}))
        showSmall(4, "Corner Radius:");

    // Shape options.
    auto option = [&](int id, bool shown, bool enabled, bool checked) {
        // An option that is hidden or disabled also loses its check mark, so taking the panel
        // reads it as off.
        c.options[static_cast<size_t>(id)] = {shown, shown && enabled, shown && enabled && checked};
    };
    c.customCornersShown = PanelCornerKind(kind);
    option(kOptChamfer, PanelCornerKind(kind) || squareDot, true, s.chamferCorners);
    option(kOptConform, PanelConformKind(kind), true, s.conformToOriginal);
    option(kOptComputeWidth, kind == kShapeCNotch, true, s.cNotchAuto);
    if (array) {
        c.staggerShown = true;
        // Arrays use reverseDirection to mean square dots, while other kinds use it for the
        // reverse option. TakePanel makes the same distinction.
        option(kOptSquareDot, true, true, s.reverseDirection);
        option(kOptOddRows, true, true, s.row1Stagger);
        option(kOptEvenRows, true, true, s.row2Stagger);
    } else {
        option(kOptReverse, true, PanelReverseKind(kind), s.reverseDirection);
    }
    // An array sized by area cannot be justified, so the option is shown disabled for it.
    const bool justify = !(kind == kShapeArray && area);
    option(kOptJustify, true, justify, s.useJustification);
    option(kOptPane, true, PanelPaneKind(kind), s.windowPane);
    // Both calls read the check marks that were just set, so they have to come after the options.
    ShowJustification();
    ShowWindowPane();
}

// Enables the justification controls by the option's check mark and not by the shape's flag, so a
// kind that disables the option disables these too.
void CPasteShapePanel::ShowJustification()
{
    PastePanelControls& c = m_c;
    const CStencilShape& s = m_edit;
    const bool on = c.options[kOptJustify].checked;
    c.justifyEnabled = on;
    c.computeEnabled = on;
    c.inner = s.justifyInward;
    // The caption is more than a label: TakeJustification reads it back to learn whether the
    // number is a percent or an offset.
    c.offsetCaption = s.justifyByPercent ? "Percent:" : "Offset:";
    c.offsetText = !on ? std::string() : s.justifyByPercent ? PanelPercentText(s.justifyPercent) : FormatCoord(s.justifyOffset);
}

void CPasteShapePanel::ShowWindowPane()
{
    PastePanelControls& c = m_c;
    const CStencilShape& s = m_edit;
    const bool on = c.options[kOptPane].checked;
    // The gap row stays visible while panes are off, but blank and disabled.
    PastePanelRow& gap = c.rows[kPanelGapRow];
    gap.label = "Gap Size:";
    gap.labelEnabled = on;
    gap.shown = true;
    gap.editEnabled = on;
    gap.comboShown = true;
    gap.comboEnabled = on;
    gap.combo = s.Mod(kModPaneGap).method == kModPercent ? 1 : 0;
    gap.text = on ? ModeText(kModPaneGap, gap.combo) : std::string();
    c.options[kOptDiagonal] = {true, on, on && s.diagonal};
    if (!on) {
        c.paneEditsEnabled = false;
        c.gapAfterHorizontal.clear();
        c.gapAfterVertical.clear();
        c.angleText.clear();
        return;
    }
    // A diagonal pane shows fixed texts in place of the counts and angle. The shape keeps its own
    // numbers, as TakeWindowPane leaves before reading these edits.
    if (s.diagonal) {
        c.gapAfterHorizontal = "1";
        c.gapAfterVertical = "1";
        c.angleText = "0.00";
        c.paneEditsEnabled = false;
        return;
    }
    char angle[64];
    // The angle is kept in thousandths of a degree: 45000 shows as "45.00".
    std::snprintf(angle, sizeof angle, "%0.2f", s.paneAngle / 1000.0);
    // The names cross here: the edit after vertical takes the horizontal gap count and the other
    // way round. TakeWindowPane crosses them back, so both places must be changed together.
    c.gapAfterVertical = PanelIntText(s.horizontalGaps);
    c.gapAfterHorizontal = PanelIntText(s.verticalGaps);
    c.angleText = angle;
    c.paneEditsEnabled = true;
}

// Builds two parallel lists, texts and codes, in which an item's position finds its aperture code.
// Slot 0 is reserved for the shape's present aperture, and the design's apertures follow from item
// 1.
void CPasteShapePanel::FillApertureChooser()
{
    PastePanelControls& c = m_c;
    c.apertureItems = {"<None>"};
    c.apertureCodes = {-1};
    c.apertureSlot = 0;
    const CApertureList* list = GetDesignApertureList();
    if (!list)
        return;
    for (int d = list->NextDCodeAfter(0); d != -1; d = list->NextDCodeAfter(d)) {
        const CAperture* ap = list->GetAt(d);
        c.apertureItems.push_back(std::to_string(d) + ": " + (ap ? ap->GetSizeText(true, true) : std::string()));
        c.apertureCodes.push_back(d);
    }
}

// Writes the shape's aperture into the reserved slot and selects it, so it is visible even if the
// numbered entries do not contain it.
void CPasteShapePanel::ShowApertureSlot()
{
    PastePanelControls& c = m_c;
    if (c.apertureItems.empty())
        FillApertureChooser();
    const CApertureList* list = GetDesignApertureList();
    const CAperture* ap = list && m_edit.apertureDCode >= 0 ? list->GetAt(m_edit.apertureDCode) : nullptr;
    c.apertureItems[static_cast<size_t>(c.apertureSlot)] = ap ? ap->GetSizeText(true, true) : "<None>";
    c.apertureItem = c.apertureSlot;
}

// The caller passes the flag as it was before this change, since useJustification is overwritten
// at once.
void CPasteShapePanel::TakeJustification(bool wasOn)
{
    CStencilShape& s = m_edit;
    s.useJustification = m_c.options[kOptJustify].checked;
    // When justification has just been switched on, its edits are still blank from the off state.
    // They are not read, and the next layout shows the values the shape kept.
    if (!wasOn || !s.useJustification)
        return;
    s.justifyInward = m_c.inner;
    s.justifyByPercent = m_c.offsetCaption == "Percent:";
    double v = 0;
    // A text that is no number leaves the stored offset as it was, and the next layout puts the
    // old value back in the edit.
    if (!ParseNumber(m_c.offsetText, v))
        return;
    if (s.justifyByPercent)
        s.justifyPercent = v;
    else
        s.justifyOffset = UserToDbUnits(v, PanelMetric());
}

// Follows the same rule as TakeJustification: right after switching on, the blank edits are
// skipped and the shape's kept values stay.
void CPasteShapePanel::TakeWindowPane(bool wasOn)
{
    CStencilShape& s = m_edit;
    s.windowPane = m_c.options[kOptPane].checked;
    if (!wasOn || !s.windowPane)
        return;
    const PastePanelRow& gap = m_c.rows[kPanelGapRow];
    s.Mod(kModPaneGap).SetMethodAndValue(gap.combo == 1 ? kModPercent : kModAbsolute, gap.text);
    s.diagonal = m_c.options[kOptDiagonal].checked;
    // The edits hold placeholder texts for a diagonal pane, and reading them would overwrite the
    // kept counts and angle.
    if (s.diagonal)
        return;
    long long n = 0;
    if (ParseInteger(m_c.gapAfterVertical, n))
        s.horizontalGaps = static_cast<std::int32_t>(n);
    if (ParseInteger(m_c.gapAfterHorizontal, n))
        s.verticalGaps = static_cast<std::int32_t>(n);
    double degrees = 0;
    // The inverse of the display: 22.5 becomes 22500, and digits beyond a thousandth of a degree
    // are cut off.
    if (ParseNumber(m_c.angleText, degrees))
        s.paneAngle = static_cast<std::int32_t>(degrees * 1000.0);
}

// Reads the controls into the edit shape for one kind. Numbers that cannot be parsed leave the old
// counts, angle, offset and area percentage in place.
void CPasteShapePanel::TakePanel(StencilShapeKind kind)
{
    CStencilShape& s = m_edit;
    PastePanelControls& c = m_c;
    if (kind == kShapeUndefined || kind < 0 || kind > kShapeUndefined)
        return;
    // Both flags are read before they are overwritten, because the two Take helpers need to know
    // whether their edits were filled in.
    const bool justifyWasOn = s.useJustification;
    const bool paneWasOn = s.windowPane;
    if (kind == kShapeAperture) {
        // An impossible item is put back on the reserved slot. Choosing that slot itself changes
        // nothing, since it already stands for the shape's aperture.
        if (c.apertureItem < 0 || c.apertureItem >= static_cast<int>(c.apertureCodes.size())) {
            c.apertureItem = c.apertureSlot;
        } else if (c.apertureItem != c.apertureSlot) {
            s.SetAperture(c.apertureCodes[static_cast<size_t>(c.apertureItem)]);
            ShowApertureSlot();
        }
        TakeJustification(justifyWasOn);
        return;
    }
    const bool array = PanelArrayKind(kind);
    // Other kinds do not refer to an aperture, so a code left from an earlier choice is cleared.
    s.apertureDCode = -1;
    // The methods are set before the texts are read below, as SetValueText is given no method of
    // its own.
    for (int d : {kModInset, kModInsetWidth, kModCornerRadius})
        s.Mod(d).method = c.rows[static_cast<size_t>(d)].combo == 1 ? kModPercent : kModAbsolute;
    s.chamferCorners = c.options[kOptChamfer].checked;
    s.reverseDirection = array ? c.options[kOptSquareDot].checked : c.options[kOptReverse].checked;
    // Position 3 in row 0 stands for sizing by area. A fixed array hides row 0 and cannot be sized
    // by area, so it goes this way whatever the combo says.
    if (c.rows[0].combo != 3 || kind == kShapeFixedArray) {
        s.useAreaPercentage = false;
        s.Mod(kModHeight).SetMethodAndValue(c.rows[0].combo, c.rows[0].text);
        if (kind == kShapeRound || kind == kShapeSquare)
            s.Mod(kModWidth).SetMethodAndValue(c.rows[0].combo, c.rows[0].text);
        else
            s.Mod(kModWidth).SetMethodAndValue(c.rows[1].combo, c.rows[1].text);
    } else {
        s.useAreaPercentage = true;
        s.Mod(kModHeight).method = kModPercent;
        s.Mod(kModWidth).method = kModPercent;
        double v = 0;
        // Cut to whole percent: "75.9" becomes 75.
        if (ParseNumber(c.rows[0].text, v))
            s.areaPercentage = static_cast<std::int32_t>(v);
    }
    // Kinds outside these lists have no value in the row, and reading its blank text must not
    // disturb the modifier they keep.
    if (PanelKindIn(kind, {0, 1, 2, 4, 15, 16, 17, 18, 19, 20}))
        s.Mod(kModInset).SetValueText(c.rows[2].text);
    if (PanelKindIn(kind, {2, 4, 5, 17, 18, 19}))
        s.Mod(kModInsetWidth).SetValueText(c.rows[3].text);
    if (!PanelKindIn(kind, {7, 8, 12}))
        s.Mod(kModCornerRadius).SetValueText(c.rows[4].text);
    TakeJustification(justifyWasOn);
    if (!PanelKindIn(kind, {7, 15, 20}))
        TakeWindowPane(paneWasOn);
    if (PanelConformKind(kind))
        s.conformToOriginal = c.options[kOptConform].checked;
    if (kind == kShapeCNotch)
        s.cNotchAuto = c.options[kOptComputeWidth].checked;
    if (array) {
        // EditRows and EditColumns have already limited these numbers to 1..INT32_MAX, so the
        // narrowing keeps their value.
        long long n = 0;
        if (ParseInteger(c.rowsText, n))
            s.rows = static_cast<std::int32_t>(n);
        if (ParseInteger(c.columnsText, n))
            s.columns = static_cast<std::int32_t>(n);
        s.row1Stagger = c.options[kOptOddRows].checked;
        s.row2Stagger = c.options[kOptEvenRows].checked;
    }
}

// ---- the user's changes

void CPasteShapePanel::ParameterChanged(bool force)
{
    // The copy is what WarnShared compares with and returns to if the user refuses to change a
    // shape used elsewhere.
    CStencilShape before;
    before = m_edit;
    TakeFromControls();
    WarnShared(before, force);
    MarkReport();
}

// Asks before a change to a shape with other users stands. It runs after the change has been
// stored, so a refusal has to undo it everywhere. With force it asks even when the geometry is the
// same.
void CPasteShapePanel::WarnShared(const CStencilShape& before, bool force)
{
    if (!m_working || m_shown != PasteShown::One || (!force && m_edit.IsSameGeometry(before)))
        return;
    const std::map<STRID, int> counts = ShapeUseCounts(m_library, WorkingSetName());
    const auto it = counts.find(m_edit.name);
    const int uses = it == counts.end() ? 0 : it->second;
    if (ConfirmSharedShapeChange(*m_working, before, uses, m_shared))
        return;
    // The undo puts the old shape in the controls, drops the paste cached for the refused one and
    // stores the old shape again. The controls are filled a second time because StoreShape(true)
    // reads the shape back.
    m_edit = before;
    MoveToControls();
    ShapeChanged(before.name);
    StoreShape(true);
    MoveToControls();
}

// Counts entries that had no effect: after the change was taken, the row shows the same text as
// before. The third one on the same row brings the warning and starts the count again.
void CPasteShapePanel::StrikeRow(int row, const std::string& before)
{
    if (m_c.rows[static_cast<size_t>(row)].text != before)
        return;
    if (++m_strikes >= 3) {
        m_strikes = 0;
        PanelWarn("Entered value is invalid, reset to valid value.");
    }
}

void CPasteShapePanel::EditRow(int row, const std::string& text)
{
    if (row < 0 || row >= kPanelRows)
        return;
    PastePanelRow& r = m_c.rows[static_cast<size_t>(row)];
    if (text == r.text)
        return;
    // Strikes belong to one row, so moving to another row starts the count from 0.
    if (m_strikeRow != row) {
        m_strikeRow = row;
        m_strikes = 0;
    }
    // A copy is needed because ParameterChanged lays the row out again and replaces its text.
    const std::string before = r.text;
    // The area percentage is checked before the control is touched, so "0.5" or a text that is no
    // number is refused at once and does not count as a strike.
    if (row == 0 && r.combo == 3) {
        double v = 0;
        if (!ParseNumber(text, v) || v < 1) {
            PanelWarn("Area percentage must be 1% or greater.");
            return;
        }
    }
    r.text = text;
    ParameterChanged(false);
    StrikeRow(row, before);
}

void CPasteShapePanel::EditColumns(const std::string& text)
{
    if (text == m_c.columnsText)
        return;
    long long n = 0;
    // The upper limit matters as well as the lower, because TakePanel narrows the count to 32
    // bits.
    if (!ParseInteger(text, n) || n < 1 || n > INT32_MAX) {
        PanelWarn("Dots per column must be 1 or greater.");
        return;
    }
    m_c.columnsText = text;
    ParameterChanged(false);
}

void CPasteShapePanel::EditRows(const std::string& text)
{
    if (text == m_c.rowsText)
        return;
    long long n = 0;
    // The same limits as for the columns; a refused text leaves the control and the shape
    // unchanged.
    if (!ParseInteger(text, n) || n < 1 || n > INT32_MAX) {
        PanelWarn("Dots per row must be 1 or greater.");
        return;
    }
    m_c.rowsText = text;
    ParameterChanged(false);
}

// The text is not checked here: TakeJustification ignores what it cannot parse, and the new layout
// shows the kept value again.
void CPasteShapePanel::EditJustifyOffset(const std::string& text)
{
    if (text == m_c.offsetText)
        return;
    m_c.offsetText = text;
    ParameterChanged(false);
}

void CPasteShapePanel::EditGapAfterHorizontal(const std::string& text)
{
    if (text == m_c.gapAfterHorizontal)
        return;
    m_c.gapAfterHorizontal = text;
    ParameterChanged(false);
}

void CPasteShapePanel::EditGapAfterVertical(const std::string& text)
{
    if (text == m_c.gapAfterVertical)
        return;
    m_c.gapAfterVertical = text;
    ParameterChanged(false);
}

void CPasteShapePanel::EditGapAngle(const std::string& text)
{
    if (text == m_c.angleText)
        return;
    m_c.angleText = text;
    ParameterChanged(false);
    // The edit is rewritten from the shape, so "22.5" becomes "22.50" and an invalid entry returns
    // to the angle still in force.
    char angle[64];
    std::snprintf(angle, sizeof angle, "%0.2f", m_edit.paneAngle / 1000.0);
    m_c.angleText = angle;
}

// The entry is a turn added to the aperture's present rotation, not a new absolute angle. The edit
// is emptied on each call, so the same turn can be entered again.
void CPasteShapePanel::EditRotateAperture(const std::string& text)
{
    m_c.rotateText.clear();
    double degrees = 0;
    if (!ParseNumber(text, degrees))
        return;
    const int angle = static_cast<int>(degrees * 1000.0);
    CApertureList* list = GetDesignApertureList();
    const CAperture* ap = list && m_edit.apertureDCode >= 0 ? list->GetAt(m_edit.apertureDCode) : nullptr;
    // No turn or no aperture means nothing to do; this also covers entries below a thousandth of a
    // degree, which are cut to 0.
    if (angle == 0 || !ap)
        return;
    // The turn is made on a copy, because the original belongs to the design's list and may be
    // used elsewhere. The shape then refers to the turned aperture found or added there.
    std::unique_ptr<CAperture> turned(ap->Clone());
    turned->SetRotation(ap->GetRotation() + angle);
    turned->Normalize();
    const int d = list->FindOrAddHidden(*turned, true, false);
    // A rotation that yields no aperture leaves the shape as it was.
    if (d <= 0)
        return;
    ShapeChanged(m_edit.name);
    m_edit.apertureDCode = d;
    ShowApertureSlot();
    StoreShape(true);
}

void CPasteShapePanel::ChooseKind(StencilShapeKind kind)
{
    if (m_shown != PasteShown::One || kind == m_edit.kind || kind < 0 || kind >= kShapeUndefined)
        return;
    // The cached paste was built from the old kind, so it is dropped before the shape changes.
    ShapeChanged(m_edit.name);
    if (kind == kShapeAperture || m_edit.kind == kShapeUndefined)
        m_edit.SetKindDefaults(kind, true, false, false);
    else
        m_edit.ApplyKindDefaults(kind);
    // The controls are laid out for the new kind before they are read. In the other order, texts
    // that belong to the old kind's rows would be taken as values of the new one.
    MoveToControls();
    TakeFromControls();
    MarkReport();
}

void CPasteShapePanel::ChooseAperture(int item)
{
    // The item is not checked here; TakePanel puts an impossible one back on the reserved slot.
    m_c.apertureItem = item;
    TakeFromControls();
    MarkReport();
}

// Changes the method in the edit shape directly instead of through the controls, because the row's
// text still holds the value of the old mode and would be read as one of the new mode.
void CPasteShapePanel::ChooseMode(int row, int item)
{
    if (m_shown != PasteShown::One || row < 0 || row >= kPanelRows)
        return;
    const int dimension = row;
    tagSHAPEMODIFIER& m = m_edit.Mod(dimension);
    // Compared in the form the combo shows, so choosing the item already displayed is recognised
    // as no change.
    const int current = row <= 1 ? PanelDisplayMode(m.method) : (m.method == kModPercent ? 1 : 0);
    if (row == 0 && item == 3) {
        if (m_edit.useAreaPercentage)
            return;
        ShapeChanged(m_edit.name);
        m_edit.useAreaPercentage = true;
    } else {
        // Leaving area mode is a change even if the height's kept method equals the chosen item,
        // so the comparison is skipped in that case.
        const bool leavingArea = row == 0 && m_edit.useAreaPercentage;
        if (!leavingArea && item == current)
            return;
        ShapeChanged(m_edit.name);
        if (leavingArea)
            m_edit.useAreaPercentage = false;
        // The method being left is remembered in the modifier before the new one replaces it.
        m.previousMethod = m.method;
        m.method = item;
    }
    StoreShape(true);
    MoveToControls();
}

// Sets the check mark and lets ParameterChanged take it from there, except for the computed width,
// which has to change the shape first.
void CPasteShapePanel::SetOption(int option, bool checked)
{
    if (option < 0 || option >= kPanelOptions || m_shown != PasteShown::One)
        return;
    PastePanelControls& c = m_c;
    if (option == kOptComputeWidth) {
        CStencilShape before;
        before = m_edit;
        m_edit.cNotchAuto = checked;
        if (!checked) {
            // Typing the width by hand starts from a fixed size of twice the inset's fixed size:
            // an inset of 100000 gives a width of 200000.
            tagSHAPEMODIFIER& width = m_edit.Mod(kModInsetWidth);
            width.previousMethod = width.method;
            width.method = kModAbsolute;
            width.absolute = 2 * m_edit.Mod(kModInset).absolute;
        }
        // Row 3 shows the new width before the controls are taken; the warning is asked even
        // without a difference.
        LayoutPanel(m_edit.kind);
        ShapeChanged(before.name);
        TakeFromControls();
        WarnShared(before, true);
        MarkReport();
        return;
    }
    c.options[static_cast<size_t>(option)].checked = checked;
    // The two stagger options exclude each other: checking one clears the other, while both may be
    // off.
    if (checked && option == kOptOddRows)
        c.options[kOptEvenRows].checked = false;
    if (checked && option == kOptEvenRows)
        c.options[kOptOddRows].checked = false;
    ParameterChanged(false);
}

void CPasteShapePanel::SetInner(bool inner)
{
    m_c.inner = inner;
    ParameterChanged(false);
}

// Switches between offset and percent without converting: the shape keeps a number for each, and
// the layout shows the one now in force along with its caption.
void CPasteShapePanel::ToggleOffsetButton()
{
    if (m_shown != PasteShown::One)
        return;
    ShapeChanged(m_edit.name);
    m_edit.justifyByPercent = !m_edit.justifyByPercent;
    MoveToControls();
    StoreShape(true);
}

void CPasteShapePanel::CustomCorners()
{
    if (!customCornersPort.IsInstalled() || m_shown != PasteShown::One)
        return;
    // The window gets the kind and the present mask; Cancel or the same mask leaves the shape
    // alone.
    const std::optional<std::uint32_t> mask = customCornersPort.Get().Run(m_edit.kind, m_edit.corners);
    if (!mask || *mask == m_edit.corners)
        return;
    ShapeChanged(m_edit.name);
    m_edit.corners = *mask;
    // The mask is in the edit shape and in no control, so it is stored directly rather than taken
    // from the panel.
    StoreShape(true);
    MoveToControls();
}
