/*
 * Edits a copy of an image's layer map through two tables: m_mapped gives the image layer on each
 * panel layer, and m_unmapped holds the image layer numbers left over. A drop that moves a layer
 * changes these tables, rebuilds the rows and ends in UpdateFlip, which writes the tables into the
 * working map. Flip and map-by-type go the other way: they change the working map, then
 * OnInitDialog reads the tables from it again. Working types live in the shared panel layer type
 * table, not in the dialog. The caller's map is assigned only in OnOK.
 */
#include "panel/PanelLyrMapDlg.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/WindowPlacement.h"
#include "core/Port.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/UndoRecorder.h"
#include "panel/ImageLayerMap.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kShowUnusedKey = "PanelLayerMappingShowUnusedLyrs";
// The spelling is part of the stored key: OnOK writes and StoredRect reads under it, so changing
// it would lose the rectangles already saved.
constexpr const char* kPlaceKey = "PanelLayreMappingDialogPos";
// Layer names are cut to this many characters.
constexpr std::size_t kMaxMappedName = 260;

class CNoImageLayerMapWindow final : public IImageLayerMapWindow {
public:
    bool ShowImageLayerMap(CPanelLyrMapDlg&) override { return false; }
};

// constinit makes the port ready before any dynamic initializer runs, so a window can be installed
// that early.
constinit TPort<IImageLayerMapWindow, CNoImageLayerMapWindow> imageLayerMapPort;

// The copy-names warning: switched off for the rest of the run by its check box.
struct tagCOPYNAMESASK {
    bool checked = false;
};
tagCOPYNAMESASK& CopyNamesAsk()
{
    static CSessionValue<tagCOPYNAMESASK> ask(SessionTier::Domain, "panel.copyMappedNamesAsk");
    return *ask;
}

bool MacroRunning() { return GetDesignEnv().MacroRunning != 0; }

// Layer numbers count from 0 but are shown from 1: number 0, name "Top" and type "Signal" give "1
// Top [Signal]". A null type leaves the bracket out, as FillList needs because the type has its
// own column there.
std::string Numbered(int number, const std::string& name, const char* type)
{
    std::string text = std::to_string(number + 1) + " " + name;
    if (type)
        text += std::string(" [") + type + "]";
    return text;
}

// Puts the type's name in place of the first "%s" by plain text replacement, so a percent sign
// inside the name is not read as a format.
std::string WithName(const char* format, int type)
{
    const std::string name = LayerTypeName(type);
    std::string text = format;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    return text;
}

// Types that map only to their own kind; TypeRule tests the image side and the panel side with it.
bool OnlySameType(int type) { return type == LT_NC || type == LT_COMPOSITE || type == LT_EXTERNAL_NET; }

// A panel layer renamed after its mapped image layer: undo gives the old name back. Named by the
// layer's identifier.
class CLayerNameUndo final : public IUndoAction {
public:
    CLayerNameUndo(uint32_t id, std::string before, std::string after)
        : m_id(id), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void Undo() override { Set(m_before); }
    void Redo() override { Set(m_after); }

private:
    void Set(const std::string& name) const
    {
        // The layer is looked up again at each undo or redo, so the record holds no pointer that
        // could go stale. If the design or the layer is not found, the step does nothing.
        if (CLayerTable* design = GetLayerTable())
            if (CLayer* layer = design->FindLayerById(m_id))
                layer->SetLyrName(name.c_str());
    }
    uint32_t m_id;
    std::string m_before, m_after;
};

}  // namespace

IImageLayerMapWindow::~IImageLayerMapWindow() = default;

void SetImageLayerMapWindow(IImageLayerMapWindow* window) { imageLayerMapPort.Install(window); }

bool RunImageLayerMapDialog(CImageLyrMap& map, CLayerTable* panel)
{
    // Tested before the dialog is built, because its constructor already initialises the shared
    // type table.
    if (!imageLayerMapPort.IsInstalled()) {
        AddLogLine("Image Layer Map: no window to show it; the layer mapping was left as it is.", LOG_WARNING);
        return false;
    }
    CPanelLyrMapDlg dialog(map, panel);
    dialog.OnInitDialog();
    return imageLayerMapPort.Get().ShowImageLayerMap(dialog);
}

CPanelLyrMapDlg::CPanelLyrMapDlg(CImageLyrMap& map, CLayerTable* panel) : m_map(map), m_panel(panel), m_working(map)
{
    m_showUnused = ProfileGetInt("Settings", kShowUnusedKey, 1) != 0;
    PanelLyrTypeTable().Init(panel, false);
}

int CPanelLyrMapDlg::WorkingType(int panelLayer) const { return PanelLyrTypeTable().GetWorkingType(panelLayer); }

void CPanelLyrMapDlg::OnInitDialog()
{
    // Without a panel the count is 0, so m_mapped is empty and the image layers all land in
    // m_unmapped.
    const int count = m_panel ? m_panel->GetCount() : 0;
    m_mapped.assign(static_cast<std::size_t>(std::max(count, 0)), -1);
    m_unmapped.clear();
    for (const CImageLyr* l : m_working.Mapped())
        if (l) {
            const int p = GetPanelLayerNumber(m_working, m_panel, l->number);
            // The first image layer to claim a panel layer keeps it. If image layers 0 and 3 both
            // resolve to panel layer 2, m_mapped[2] becomes 0 and 3 goes to m_unmapped, as does a
            // layer whose panel number is out of range.
            if (p >= 0 && p < count && m_mapped[static_cast<std::size_t>(p)] < 0)
                m_mapped[static_cast<std::size_t>(p)] = l->number;
            else
                m_unmapped.push_back(l->number);
        }
    for (const CImageLyr* l : m_working.Unmapped())
        if (l && std::find(m_unmapped.begin(), m_unmapped.end(), l->number) == m_unmapped.end())
            m_unmapped.push_back(l->number);
    FillTree();
    FillList();
    UpdateFlip();
}

void CPanelLyrMapDlg::FillTree()
{
    m_tree.clear();
    if (!m_panel)
        return;
    for (int p = 0; p < static_cast<int>(m_mapped.size()); ++p) {
        CLayer* layer = m_panel->GetLayer(p);
        if (!layer)
            continue;
        const int image = m_mapped[static_cast<std::size_t>(p)];
        // An empty panel layer is hidden only while nothing is mapped onto it; otherwise its image
        // layer would appear in neither the tree nor the list.
        if (!m_showUnused && layer->IsEmpty(true) && image < 0)
            continue;
        tagMapTreeRow row;
        row.panelLayer = p;
        row.panelType = WorkingType(p);
        row.text = Numbered(p, layer->GetName(), LayerTypeName(row.panelType));
        if (const CImageLyr* l = image >= 0 ? m_working.FindByNumber(image) : nullptr) {
            row.imageLayer = image;
            row.imageType = l->type;
            row.childText = Numbered(image, l->name, LayerTypeName(l->type));
        }
        m_tree.push_back(std::move(row));
    }
}

void CPanelLyrMapDlg::FillList()
{
    m_list.clear();
    for (int n : m_unmapped)
        if (const CImageLyr* l = m_working.FindByNumber(n))
            m_list.push_back({n, l->type, Numbered(n, l->name, nullptr), LayerTypeName(l->type)});
}

// Makes the working map follow m_mapped: the lists are reset, each pair is mapped again in panel
// layer order, and the leftovers are collected last, once the pairs are known.
void CPanelLyrMapDlg::SyncToMap()
{
    m_working.ResetLists();
    for (int p = 0; p < static_cast<int>(m_mapped.size()); ++p)
        if (const int image = m_mapped[static_cast<std::size_t>(p)]; image >= 0)
            m_working.MapLayer(m_panel, p, image);
    m_working.CollectUnmapped();
}

void CPanelLyrMapDlg::UpdateFlip()
{
    // IsFlipped looks at the working map, so the tables must be written into it first.
    SyncToMap();
    m_flipEnabled = PanelLyrTypeTable().CanFlip();
    m_flipped = m_working.IsFlipped();
}

// Returns an image layer to its ascending place: 5 put into {1, 4, 7} gives {1, 4, 5, 7}. A number
// already there is left alone. The entry in m_mapped is not touched; the caller has to clear or
// overwrite it.
void CPanelLyrMapDlg::BackToList(int imageLayer)
{
    if (std::find(m_unmapped.begin(), m_unmapped.end(), imageLayer) != m_unmapped.end())
        return;
    const auto at = std::find_if(m_unmapped.begin(), m_unmapped.end(), [&](int n) { return n > imageLayer; });
    m_unmapped.insert(at, imageLayer);
    m_working.UnmapLayer(imageLayer);
}

// Decides whether the drop may go ahead and may change the panel layer's working type. It leaves
// m_mapped and m_unmapped alone, so the iterators its callers hold across the call stay valid.
bool CPanelLyrMapDlg::TypeRule(int imageLayer, int panelLayer)
{
    CPanelLyrTypeTable& types = PanelLyrTypeTable();
    int panelType = 0, imageType = 0;
    if (CanMapTypes(m_working, types, panelLayer, imageLayer, panelType, imageType)) {
        if (imageType != panelType)
            types.SetWorkingType(panelLayer, imageType);
        return true;
    }
    // An image layer the map does not know is refused without a message, before its type is used
    // in one.
    if (!m_working.FindByNumber(imageLayer))
        return false;
    if (OnlySameType(imageType)) {
        ShowMessage(48, "Warning",
                    WithName("A layer of type \"%s\" can only be mapped to another layer of the same type.\n\n"
                             "The layer has been put on the unmapped layer list.",
                             imageType));
        return false;
    }
    if (OnlySameType(panelType)) {
        ShowMessage(48, "Warning",
                    WithName("A layer of type \"%s\" can only have layers of the same type mapped to it.\n\n"
                             "The layer has been put on the unmapped layer list.",
                             panelType));
        return false;
    }
    const int answer =
        ShowMessage(MsgYesNoCancel | MsgIconQuestion, "Warning",
                    WithName("Mapping layers of different types.\n\nDo you want to change the layer type to \"%s\"?",
                             imageType));
    if (answer == IdYes) {
        types.SetWorkingType(panelLayer, imageType);
        return true;
    }
    // "No" still maps the layer but keeps the panel layer's type; any answer other than yes or no
    // refuses the drop.
    return answer == IdNo;
}

bool CPanelLyrMapDlg::DropFromList(int imageLayer, int panelLayer)
{
    const auto it = std::find(m_unmapped.begin(), m_unmapped.end(), imageLayer);
    if (it == m_unmapped.end() || panelLayer < 0 || panelLayer >= static_cast<int>(m_mapped.size()))
        return false;
    // Asked before any table changes, so a refused or cancelled drop leaves the layer in the list
    // and the panel layer's old mapping in place.
    if (!TypeRule(imageLayer, panelLayer))
        return false;
    // Erased before BackToList runs, because its insert would invalidate this iterator.
    m_unmapped.erase(it);
    if (const int old = m_mapped[static_cast<std::size_t>(panelLayer)]; old >= 0)
        BackToList(old);
    m_mapped[static_cast<std::size_t>(panelLayer)] = imageLayer;
    m_working.MapLayer(m_panel, panelLayer, imageLayer);
    FillTree();
    FillList();
    UpdateFlip();
    return true;
}

bool CPanelLyrMapDlg::DropInTree(int imageLayer, int panelLayer)
{
    const auto from = std::find(m_mapped.begin(), m_mapped.end(), imageLayer);
    // The negative test matters because -1 marks a free entry in m_mapped, so the search for -1
    // would find one.
    if (imageLayer < 0 || from == m_mapped.end() || panelLayer < 0 || panelLayer >= static_cast<int>(m_mapped.size()))
        return false;
    // Dropped where it already is: counts as success, with no type question.
    if (from - m_mapped.begin() == panelLayer)
        return true;
    // The old place is freed whatever the answer. Accepted, the layer displaces the target's image
    // layer into the list; refused, it goes to the list itself.
    const bool accepted = TypeRule(imageLayer, panelLayer);
    *from = -1;
    if (accepted) {
        if (const int old = m_mapped[static_cast<std::size_t>(panelLayer)]; old >= 0)
            BackToList(old);
        m_mapped[static_cast<std::size_t>(panelLayer)] = imageLayer;
        m_working.MapLayer(m_panel, panelLayer, imageLayer);
    } else {
        BackToList(imageLayer);
    }
    FillTree();
    FillList();
    UpdateFlip();
    return accepted;
}

void CPanelLyrMapDlg::DropOnList(int imageLayer)
{
    const auto from = std::find(m_mapped.begin(), m_mapped.end(), imageLayer);
    if (imageLayer < 0 || from == m_mapped.end())
        return;
    *from = -1;
    BackToList(imageLayer);
    FillTree();
    FillList();
    UpdateFlip();
}

void CPanelLyrMapDlg::ClickFlip()
{
    SyncToMap();
    FlipImageLyrMap(m_working, PanelLyrTypeTable());
    // The flip worked on the map, not on the tables, so they and the rows are read from it again.
    OnInitDialog();
}

void CPanelLyrMapDlg::ClickMapByType()
{
    if (m_unmapped.empty()) {
        ShowMessage(48, "Warning", "There are no unmapped layers.");
        return;
    }
    SyncToMap();
    // With no match the method returns before the reload, so the rows on show stay as they were.
    if (!AutoMapUnmapped(m_working, PanelLyrTypeTable(), MacroRunning())) {
        ShowMessage(48, "Warning", "None of the unmapped layers match panel layer types.");
        return;
    }
    OnInitDialog();
}

void CPanelLyrMapDlg::ClickCopyNames(bool shiftDown)
{
    tagCOPYNAMESASK& ask = CopyNamesAsk();
    // Shift brings the warning back after it was switched off; the box then shows its stored state
    // and can be cleared.
    if (!ask.checked || shiftDown) {
        MessageRequest request;
        request.caption = "Layer Mapping: Copy Mapped Layer Names";
        request.text = "Copying mapped layer names can NOT be un-done!";
        request.buttons = MsgButtons::Custom;
        request.customButtons = {"OK", "Cancel"};
        request.icon = MsgIcon::Warning;
        request.showCheckBox = true;
        request.checkState = ask.checked;
        const MessageReply reply = ShowMessage(request);
        // Kept before the answer is tested, so the check box counts even when the copy is
        // cancelled.
        ask.checked = reply.checkState;
        if (reply.answer != IdYes)
            return;
    }
    // The names are looked up through the working map, so it must match the tables first.
    SyncToMap();
    if (!m_panel)
        return;
    // The renames are one undo step, and the design is changed by them.
    IUndoRecorder& undo = UndoRecorder();
    undo.BeginUndoFrame();
    for (const CImageLyr* l : m_working.Mapped()) {
        CLayer* layer = l ? m_panel->GetLayer(GetPanelLayerNumber(m_working, m_panel, l->number)) : nullptr;
        if (!layer)
            continue;
        const std::string before = layer->GetName();
        const std::string after = l->name.substr(0, kMaxMappedName);
        // A name that already matches gets no undo record and does not mark the layer as modified.
        if (before == after)
            continue;
        layer->SetLyrName(after.c_str());
        // The redo name is read back from the layer, so redo sets the name the layer really took
        // after SetLyrName.
        undo.AddActionUndoRecord(UNDO_ACTION_LAYER_MAPPING,
                                 std::make_unique<CLayerNameUndo>(layer->ID, before, layer->GetName()));
        layer->modified = 1;
    }
    undo.EndUndoFrame("Copy Mapped Layer Names");
    // Only the tree shows panel layer names; the list holds image layer names, which have not
    // changed.
    FillTree();
}

void CPanelLyrMapDlg::ClickShowUnused(bool show)
{
    m_showUnused = show;
    FillTree();
}

void CPanelLyrMapDlg::OnOK(const std::optional<std::array<int, 4>>& rect)
{
    // Synced once more so that the map handed back is built from the tables as they now stand. The
    // check box's value is stored only here, so cancelling forgets a change to it.
    SyncToMap();
    m_map = m_working;
    ProfilePutInt("Settings", kShowUnusedKey, m_showUnused ? 1 : 0);
    if (rect)
        ProfilePutString("Settings", kPlaceKey, FormatDialogRect(*rect).c_str());
}

std::optional<std::array<int, 4>> CPanelLyrMapDlg::StoredRect()
{
    return ParseDialogRect(ProfileGetString("Settings", kPlaceKey));
}
