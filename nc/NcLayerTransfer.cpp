/*
 * Transfers run in two stages: a dialog model turns one-based layer text into checked layers, then
 * a free function looks the layers up again by zero-based index and changes the target inside one
 * undo frame. NC to Gerber hands its choice over through a shared session value, the drill mask
 * through plain arguments. Drill separation also passes its marks through the separateBits of the
 * source's tools, so CDrillSeparateDialog::OnOK has to run before SeparateDrills, which clears
 * them at its end.
 */
#include "nc/NcLayerTransfer.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/ItemCopy.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// strtol reads no number from this text, so a field that shows it parses to -1 and fails the layer
// checks of OnOK by itself.
constexpr const char* kInvalidField = "Invalid";
constexpr unsigned kTransferWarning = 48;
constexpr unsigned kTransferNote = 64;

bool TransferMacro() { return GetDesignEnv().MacroRunning != 0; }

CLayer* LayerAt(const CLayerTable& design, int n)
{
    // Any index outside the design, including the -1 of a failed parse, gives null, so callers
    // test one pointer instead of the range.
    return n >= 0 && n < design.GetCount() ? design.GetLayer(n) : nullptr;
}

bool IsNcLayer(const CLayer* layer) { return layer && layer->Type == LT_NC; }

CNCToolTable* ToolsOf(CLayer* layer)
{
    return IsNcLayer(layer) ? layer->GetNCToolTable() : nullptr;
}

int FirstNcLayer(const CLayerTable& design)
{
    for (int i = 0; i < design.GetCount(); ++i)
        if (IsNcLayer(design.GetLayer(i)))
            return i;
    return -1;
}

int FirstEmptyLayer(const CLayerTable& design)
{
    for (int i = 0; i < design.GetCount(); ++i)
        if (CLayer* l = design.GetLayer(i); l && l->IsEmpty(true))
            return i;
    return -1;
}

void TransferWarning(const char* text) { ShowMessage(kTransferWarning, "Warning", text); }

std::vector<CDbItem*> LiveOfKinds(CLayer& layer, std::initializer_list<int> kinds)
{
    // The items are listed before a caller acts on them, since SeparateDrills deletes from the
    // same layer while it goes through the list.
    std::vector<CDbItem*> out;
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        CItemSlot* s = layer.GetSlot(i);
        if (!s || !s->HasLiveItem())
            continue;
        for (int k : kinds)
            if (s->item->GetType() == k) {
                out.push_back(s->item);
                break;
            }
    }
    return out;
}

std::string LayerLabel(const CLayerTable& design, int n)
{
    CLayer* layer = LayerAt(design, n);
    char text[300];
    std::snprintf(text, sizeof text, "L%d:%s", n + 1, layer ? layer->LyrName.c_str() : "");
    return text;
}

}  // namespace

tagNCGERBERLAYERS& NcToGerberLayers()
{
    static CSessionValue<tagNCGERBERLAYERS> layers(SessionTier::Domain, "nc.ncToGerberLayers");
    return *layers;
}

int ParseLayerField(const CLayerTable& design, const std::string& text)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str())
        return -1;
    // Blanks after the number are accepted, other text is not: "3 " gives 2 while "3a" gives -1.
    while (*end == ' ')
        ++end;
    // The range is checked on the long, before the cast, so a number too large for int fails here
    // too. In a design of 4 layers "4" gives 3, while "0" and "5" give -1.
    if (*end != '\0' || v < 1 || v > design.GetCount())
        return -1;
    return static_cast<int>(v - 1);
}

std::string LayerFieldText(int layer) { return layer >= 0 ? std::to_string(layer + 1) : kInvalidField; }

// ---- NC to Gerber --------------------------------------------------------------------------------

void CDrillToGerberDialog::Open(int currentLayer)
{
    const int src = FirstNcLayer(m_design);
    if (src < 0)
        TransferWarning("No \"Drill\" layers available.");
    int dst = FirstEmptyLayer(m_design);
    if (dst < 0)
        dst = currentLayer;
    source = LayerFieldText(src);
    target = LayerFieldText(dst);
}

bool CDrillToGerberDialog::OnOK()
{
    const int src = ParseLayerField(m_design, source);
    const int dst = ParseLayerField(m_design, target);
    // A field that did not parse arrives as -1, for which LayerAt gives null, so the type check
    // covers bad text as well.
    if (!IsNcLayer(LayerAt(m_design, src))) {
        TransferWarning("Source layer not \"Drill\" type.");
        return false;
    }
    if (!LayerAt(m_design, dst) || IsNcLayer(LayerAt(m_design, dst))) {
        TransferWarning("Target layer not valid.");
        return false;
    }
    if (src == dst) {
        TransferWarning("Target and source layers can't be same.");
        return false;
    }
    NcToGerberLayers() = {src, dst};
    return true;
}

bool ConvertNCToGerber(CLayerTable& design)
{
    const tagNCGERBERLAYERS chosen = NcToGerberLayers();
    CLayer* source = LayerAt(design, chosen.source);
    CLayer* target = LayerAt(design, chosen.target);
    // The stored pair can be older than the present layers, so it is checked again here, before
    // the undo frame is opened.
    if (!IsNcLayer(source) || !target || target == source || IsNcLayer(target))
        return false;
    const std::vector<CDbItem*> items = LiveOfKinds(
        *source, {ITEM_DRILL, ITEM_SLOT, ITEM_DRILLED_CIRCLE, ITEM_DRILLED_TEXT, ITEM_MILL_PATH, ITEM_MILL_CIRCLE});
    UndoRecorder().BeginUndoFrame();
    tagCOPYITEM options;
    for (CDbItem* item : items)
        target->CopyItem(item, TPt<int>(0, 0), options);
    UndoRecorder().EndUndoFrame("NC to Gerber");
    return true;
}

// ---- drill mask ---------------------------------------------------------------------------------

void CDrillMaskDialog::Open()
{
    source = LayerFieldText(FirstNcLayer(m_design));
    // The first layer of type Other, when it is empty.
    int other = -1;
    for (int i = 0; i < m_design.GetCount() && other < 0; ++i)
        if (CLayer* l = m_design.GetLayer(i); l && l->Type == LT_UNDEFINED)
            other = l->IsEmpty(true) ? i : -2;
    destination = LayerFieldText(other >= 0 ? other : -1);
}

// A refused pick overwrites the field, so an earlier valid choice does not survive it.
void CDrillMaskDialog::PickSource(int layer) { source = LayerFieldText(IsNcLayer(LayerAt(m_design, layer)) ? layer : -1); }

void CDrillMaskDialog::PickDestination(int layer) { destination = LayerFieldText(LayerAt(m_design, layer) ? layer : -1); }

int CDrillMaskDialog::Source() const { return ParseLayerField(m_design, source); }
int CDrillMaskDialog::Destination() const { return ParseLayerField(m_design, destination); }

bool CDrillMaskDialog::OnOK()
{
    CLayer* src = LayerAt(m_design, Source());
    CLayer* dst = LayerAt(m_design, Destination());
    // CreateDrillMask does not repeat the test for an empty destination, so it has to pass here
    // first. A refusal shows no message box.
    return ToolsOf(src) && dst && dst != src && dst->IsEmpty(true);
}

int CreateDrillMask(CLayerTable& design, int source, int destination)
{
    CLayer* src = LayerAt(design, source);
    CLayer* dst = LayerAt(design, destination);
    CNCToolTable* tools = ToolsOf(src);
    CApertureList* apertures = design.GetApertureList();
    // These exits come before the frame and the note, so unusable layers give 0 without either.
    if (!tools || !dst || dst == src || !apertures)
        return 0;
    int count = 0;
    UndoRecorder().BeginUndoFrame();
    for (CDbItem* item : LiveOfKinds(*src, {ITEM_DRILL})) {
        // Plating 2 is the non-plated value, here as in SeparateDrills; any other value counts as
        // plated.
        if (static_cast<const CDbNC*>(item)->GetPlating() != 2)
            continue;
        const CNCTool* tool = tools->FindTool(item->GetTool());
        // A tool without a mask size masks its own size: a flash of size 0 would tent nothing.
        const int size = tool ? (tool->maskSize > 0 ? tool->maskSize : tool->size) : 0;
        // A drill whose tool is not in the table has size 0 and is passed over. Otherwise a mask
        // size of 60 on a tool of 40 gives 60, and a mask size of 0 gives 40.
        if (size <= 0)
            continue;
        const int dcode = apertures->FindOrAddRotatedShape(ApShapeRound, size, size, ApTypeThruHole, 0, -1, true);
        if (dcode < 0)
            continue;
        if (dst->AddFlash(item->GetLocation(), dcode, 0, 0, 0, true))
            ++count;
    }
    UndoRecorder().EndUndoFrame("Drill Mask");
    if (!TransferMacro()) {
        char text[400];
        if (count > 0)
            std::snprintf(text, sizeof text, "Mask created for %d non-plated drills.", count);
        else
            std::snprintf(text, sizeof text, "No non-plated drills found on %s.", LayerLabel(design, source).c_str());
        ShowMessage(kTransferNote, "Note", text);
    }
    return count;
}

// ---- drill separate -----------------------------------------------------------------------------

const std::vector<std::string>& CDrillSeparateDialog::ColumnTitles()
{
    static const std::vector<std::string> titles = {"Tool", "Size", "Plated", "Non-plated"};
    return titles;
}

const std::vector<std::string>& CDrillSeparateDialog::QuickMenu()
{
    // The order follows the Quick enum, from kAll at 0 to kNone at 5, so a position in the menu
    // can serve as QuickSet's choice.
    static const std::vector<std::string> items = {"All", "All Plated", "All Non-Plated", "All Greater Than...",
                                                   "All Less Than...", "None"};
    return items;
}

// Fill reads the source that the base's Open sets, so it comes second. Open, PickDestination and
// OnOK are not virtual: called through a CDrillMaskDialog reference, the base's versions with
// their own checks would run.
void CDrillSeparateDialog::Open()
{
    CDrillMaskDialog::Open();
    Fill();
}

void CDrillSeparateDialog::Fill()
{
    // The rows go first, so a source without a tool table leaves an empty list. A refill also
    // drops the marks set so far.
    rows.clear();
    CNCToolTable* tools = ToolsOf(LayerAt(m_design, Source()));
    if (!tools)
        return;
    for (int i = 0; i < tools->GetToolCount(); ++i)
        if (const CNCTool* t = tools->GetToolAt(i))
            rows.push_back({t->number, t->type, t->size, false, false});
}

std::string CDrillSeparateDialog::SizeText(int row) const
{
    return row >= 0 && row < static_cast<int>(rows.size()) ? FormatDbLength(rows[static_cast<size_t>(row)].size)
                                                           : std::string();
}

void CDrillSeparateDialog::ClickCell(int row, int column)
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    tagDRILLSEPROW& r = rows[static_cast<size_t>(row)];
    if (column == kPlated)
        r.plated = !r.plated;
    else if (column == kNonPlated)
        r.nonPlated = !r.nonPlated;
}

void CDrillSeparateDialog::ClickHeader(int column)
{
    for (tagDRILLSEPROW& r : rows) {
        if (column == kPlated)
            r.plated = true;
        else if (column == kNonPlated)
            r.nonPlated = true;
    }
}

bool CDrillSeparateDialog::QuickEnabled() const { return ToolsOf(LayerAt(m_design, Source())) != nullptr; }

bool CDrillSeparateDialog::QuickSet(int choice)
{
    if (!QuickEnabled())
        return false;
    if (choice == kAllGreater || choice == kAllLess) {
        const char* title = choice == kAllGreater ? "All Greater Than" : "All Less Than";
        const std::optional<std::string> answer = PromptForString(title, title);
        double value = 0;
        if (!answer || !ParseNumber(*answer, value))
            return false;
        const int limit = UserToDbUnits(value, GetDesignEnv().ViewMetric != 0);
        for (tagDRILLSEPROW& r : rows) {
            // The comparison is strict: with a limit of 100 a tool of size 100 is marked by
            // neither choice. Rows that fail it lose both marks.
            const bool on = choice == kAllGreater ? r.size > limit : r.size < limit;
            r.plated = r.nonPlated = on;
        }
        return true;
    }
    // The marks are replaced, not added to: kAllPlated clears the non-plated ones, and kNone
    // matches no test and clears both.
    for (tagDRILLSEPROW& r : rows) {
        r.plated = choice == kAll || choice == kAllPlated;
        r.nonPlated = choice == kAll || choice == kAllNonPlated;
    }
    return choice >= kAll && choice <= kNone;
}

void CDrillSeparateDialog::SetSource(const std::string& text)
{
    const int n = ParseLayerField(m_design, text);
    source = LayerFieldText(IsNcLayer(LayerAt(m_design, n)) ? n : -1);
    Fill();
}

void CDrillSeparateDialog::PickDestination(int layer)
{
    CLayer* dst = LayerAt(m_design, layer);
    CLayer* src = LayerAt(m_design, Source());
    // Two NC layers have to share the very same table object, because moved items keep their tool
    // numbers. A layer of another type passes, as SeparateDrills gives it the source's table.
    if (IsNcLayer(dst) && dst->GetNCToolTable() != (src ? src->GetNCToolTable() : nullptr)) {
        TransferWarning("NC Tool Tables must be same.");
        destination = kInvalidField;
        return;
    }
    destination = LayerFieldText(dst ? layer : -1);
}

bool CDrillSeparateDialog::OnOK()
{
    CLayer* src = LayerAt(m_design, Source());
    CNCToolTable* tools = ToolsOf(src);
    if (!tools) {
        TransferWarning("Invalid Source layer. Must be NC and have a valid tool table.");
        return false;
    }
    CLayer* dst = LayerAt(m_design, Destination());
    if (!dst || dst == src || !dst->IsEmpty(true)) {
        TransferWarning("Invalid Destination layer. Must be empty.");
        return false;
    }
    // Clearing the whole table first also covers tools without a row, which could otherwise carry
    // old bits into SeparateDrills.
    for (int i = 0; i < tools->GetToolCount(); ++i)
        tools->GetToolAt(i)->separateBits = 0;
    // Bit 1 selects plated hits and bit 2 non-plated ones, so both marks give 3.
    for (const tagDRILLSEPROW& r : rows)
        if (CNCTool* t = tools->FindTool(r.tool))
            t->separateBits = (r.plated ? 1 : 0) | (r.nonPlated ? 2 : 0);
    return true;
}

int SeparateDrills(CLayerTable& design, int source, int destination)
{
    CLayer* src = LayerAt(design, source);
    CLayer* dst = LayerAt(design, destination);
    CNCToolTable* tools = ToolsOf(src);
    if (!tools || !dst || dst == src)
        return 0;
    // With the source's table entry the tool numbers of the moved items mean the same tools on
    // their new layer.
    if (!IsNcLayer(dst)) {
        dst->Type = LT_NC;
        dst->SetNCToolTable(src->GetToolTableEntry());
    }
    int count = 0;
    UndoRecorder().BeginUndoFrame();
    for (CDbItem* item : LiveOfKinds(*src, {ITEM_DRILL, ITEM_DRILLED_CIRCLE, ITEM_DRILLED_TEXT})) {
        const CNCTool* tool = tools->FindTool(item->GetTool());
        if (!tool)
            continue;
        const bool plated = static_cast<const CDbNC*>(item)->GetPlating() != 2;
        // A tool with bits 1 gives up its plated drills (1 & 1 is 1) and keeps its non-plated ones
        // (1 & 2 is 0).
        if (!(tool->separateBits & (plated ? 1 : 2)))
            continue;
        // The item is added before it is deleted, and deleted only if the add succeeded, so a
        // refused add leaves it on the source.
        if (dst->AddItem(item, SLOT_INDEXED, true, false) && src->DeleteItem(item, true, false, false))
            ++count;
    }
    UndoRecorder().EndUndoFrame("Drill Separate");
    if (!TransferMacro()) {
        char text[400];
        if (count > 0)
            std::snprintf(text, sizeof text, "%d matching drills moved to %s.", count,
                          LayerLabel(design, destination).c_str());
        else
            std::snprintf(text, sizeof text, "No matching drills found on %s.", LayerLabel(design, source).c_str());
        ShowMessage(kTransferNote, "Note", text);
    }
    // Cleared bits make a later call without a new OnOK move nothing.
    for (int i = 0; i < tools->GetToolCount(); ++i)
        tools->GetToolAt(i)->separateBits = 0;
    return count;
}
