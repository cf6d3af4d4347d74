/*
 * Keeps the part identification window as plain state, so that a view and a headless caller follow
 * the same rules. A caller constructs the model, calls Open to fill it from the mode's session
 * record and the layer types, edits it through the setters, then calls Ok, which validates, may
 * flatten silkscreen layers, retypes chosen layers, saves the record and fills the run settings.
 * The session record sits between the settings file and the model, and values pass through it both
 * ways. The package selection model works on its own row copies and writes to the shared
 * definition lines once its own Ok passes.
 */
#include "assembly/identify/PartIdDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/LogList.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PackageDefs.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListLayers.h"
#include "libs/polygon/ZandroPoly.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/UndoRecorder.h"
#include "stencil/StencilShapeSet.h"
#include "platform/Settings.h"

namespace {

// Indexed by slot number, so the order must follow the kSlot constants: entry 3, LT_PASTE_BOT,
// belongs to kSlotBottomPaste. Both the layer lookup at Open and the retyping at Ok depend on it.
constexpr int kRoleTypes[kPartIdSlotCount] = {LT_TOP, LT_PASTE_TOP, LT_BOTTOM, LT_PASTE_BOT, LT_SILK_TOP, LT_SILK_BOT, LT_NC};

std::array<PartIdModeRecord, 3>& PartIdRecords()
{
    static CSessionValue<std::array<PartIdModeRecord, 3>> records(SessionTier::Domain, "assembly.partIdRecords");
    return *records;
}

// Joins the mode's prefix and the name with a space, so the three modes keep separate keys:
// Library mode reads its tolerance from "Library Tolerance".
std::string PartIdKey(PartIdMode mode, const char* name) { return std::string(PartIdModePrefix(mode)) + " " + name; }

bool PartIdIsPasteSlot(int slot) { return slot == kSlotTopPaste || slot == kSlotBottomPaste; }

void PartIdLoadModeRecord(PartIdMode mode)
{
    PartIdModeRecord& r = PartIdRecord(mode);
    const CSettingsFile& s = AppSettings();
    // The tolerance comes from the settings once a run; the last OK's value stays after that.
    if (!r.toleranceRead) {
        r.tolerance = s.GetInt(kPartIdSection, PartIdKey(mode, "Tolerance"), 2540);
        r.toleranceRead = true;
    }
    r.apiTop = s.GetInt(kPartIdSection, PartIdKey(mode, "API Top Layer"), 1) != 0;
    r.apiBottom = s.GetInt(kPartIdSection, PartIdKey(mode, "API Bottom Layer"), 1) != 0;
    r.findNonPartPads = s.GetInt(kPartIdSection, PartIdKey(mode, "Find Non-Part Pads"), 0) != 0;
    r.generatePaste = s.GetInt(kPartIdSection, PartIdKey(mode, "Generate Paste"), 0) != 0;
    r.noPrompts = s.GetInt(kPartIdSection, PartIdKey(mode, "No Prompts"), 0) != 0;
    r.run2Pin = s.GetInt(kPartIdSection, PartIdKey(mode, "Run 2 Pin Check"), 0) != 0;
    r.checkSilk = s.GetInt(kPartIdSection, PartIdKey(mode, "Check Silk"), 0) != 0;
}

void PartIdSaveModeRecord(PartIdMode mode)
{
    CSettingsFile& s = AppSettings();
    // With this setting at 0 the switches stay in the session record alone, and the next
    // PartIdLoadModeRecord replaces them from the settings. The tolerance survives that, because
    // it is read once.
    if (s.GetInt(kPartIdSection, PartIdKey(mode, "Save To Registry"), 1) == 0)
        return;
    const PartIdModeRecord& r = PartIdRecord(mode);
    // The tolerance is not written: a typed value lasts for this run of the program only.
    s.PutInt(kPartIdSection, PartIdKey(mode, "API Top Layer"), r.apiTop);
    s.PutInt(kPartIdSection, PartIdKey(mode, "API Bottom Layer"), r.apiBottom);
    s.PutInt(kPartIdSection, PartIdKey(mode, "Find Non-Part Pads"), r.findNonPartPads);
    s.PutInt(kPartIdSection, PartIdKey(mode, "Generate Paste"), r.generatePaste);
    s.PutInt(kPartIdSection, PartIdKey(mode, "No Prompts"), r.noPrompts);
    s.PutInt(kPartIdSection, PartIdKey(mode, "Run 2 Pin Check"), r.run2Pin);
    s.PutInt(kPartIdSection, PartIdKey(mode, "Check Silk"), r.checkSilk);
}

bool SlotHasClearData(const CLayerTable& design, int n)
{
    // A slot without a layer passes -1 here and counts as having no clear data.
    const CLayer* layer = n >= 0 && design.IsValidLayer(n, false) ? design.GetLayer(n) : nullptr;
    if (!layer)
        return false;
    for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
        const CItemSlot* slot = layer->GetSlot(i);
        if (slot && slot->HasLiveItem() && slot->item->IsClear())
            return true;
    }
    return false;
}

// The silkscreen question's remembered answer and check box, for the program's run.
struct SilkCheckMemory {
    bool onlyWithShift = false;
    int answer = 0;  // the control id pressed last; 0 none yet
};

SilkCheckMemory& SilkMemory()
{
    static CSessionValue<SilkCheckMemory> memory(SessionTier::Domain, "assembly.partIdSilkCheck");
    return *memory;
}

std::string PartIdWithLabel(const char* format)
{
    char text[160];
    std::snprintf(text, sizeof text, format, kPartIdColumnLabel);
    return text;
}

}  // namespace

PartIdModeRecord& PartIdRecord(PartIdMode mode) { return PartIdRecords()[static_cast<size_t>(mode)]; }

const char* PartIdModePrefix(PartIdMode mode)
{
    switch (mode) {
    case PartIdMode::Library:
        return "Library";
    case PartIdMode::Package:
        return "Package";
    default:
        return "Select";
    }
}

// Sets just the roles. The sides, slot layers and tolerance text get their starting values in
// Open, which must therefore come before Ok.
CPartIdDialogModel::CPartIdDialogModel(PartIdMode mode, CLayerTable& design, std::vector<PackageDefFileLine>* lines)
    : m_mode(mode), m_design(design), m_lines(lines)
{
    for (int i = 0; i < kPartIdSlotCount; ++i)
        layerSlots[static_cast<size_t>(i)].roleType = kRoleTypes[i];
}

std::string CPartIdDialogModel::Caption() const
{
    switch (m_mode) {
    case PartIdMode::Library:
        return "Part Identification (Footprint Library)";
    case PartIdMode::Package:
        return "Part Identification (Package Definitions)";
    default:
        return "Part Identification (Select Footprint)";
    }
}

void CPartIdDialogModel::Open()
{
    if (m_mode == PartIdMode::Library)
        for (const auto& fp : GetFootPrintLibrary(m_design).footprints)
            if (fp)
                fp->selected = 1;
    PartIdLoadModeRecord(m_mode);
    const PartIdModeRecord& r = PartIdRecord(m_mode);
    reportPads = r.findNonPartPads;
    // Set before the slots are initialised, because InitSlot reads generatePaste to choose between
    // "New" and "None" for an empty paste slot. The mode test drops a stored switch outside
    // Library mode.
    generatePaste = GeneratePasteEnabled() && r.generatePaste;
    noPrompts = r.noPrompts;
    apiTop = r.apiTop;
    apiBottom = r.apiBottom;
    m_forced2Pin = AppSettings().GetInt(kPartIdSection, "Force 2 Pin Check", 0) != 0;
    // The forced setting wins over the stored switch. Masking silk with twoPin makes the model
    // open with the rule that SetTwoPin and SetSilk keep: silk is on only while twoPin is.
    twoPin = m_forced2Pin || r.run2Pin;
    silk = twoPin && r.checkSilk;
    toleranceText = FormatCoord(r.tolerance);
    for (int i = 0; i < kPartIdSlotCount; ++i)
        InitSlot(i);
    if (m_mode == PartIdMode::Select) {
        top = bottom = true;
    } else {
        // Needs the slots filled above: a side starts ticked when a layer with its electrical role
        // was found. Select mode ticks both sides regardless, and Ok accepts one of them without a
        // layer there.
        top = layerSlots[kSlotTop].layer >= 0;
        bottom = layerSlots[kSlotBottom].layer >= 0;
    }
    if (m_mode != PartIdMode::Library)
        SetSlotLayer(kSlotDrill, DefaultPartIdDrillLayer(m_design));
}

namespace {

// A borrowed pointer, null until installed. Nothing here deletes it, so the installed object must
// live until it is replaced or no longer used.
IPartIdWindowServices*& WindowServices()
{
    static IPartIdWindowServices* services = nullptr;
    return services;
}

}  // namespace

void InstallPartIdWindowServices(IPartIdWindowServices* services) { WindowServices() = services; }

tagPASTEGENERATION CPartIdDialogModel::NoPasteOptions()
{
    tagPASTEGENERATION o;
    o.ShapeSet = 0;
    o.PasteTop = o.PasteBot = o.UsePinShape = o.Update = o.IgnoreNoPopulate = false;
    o.TopSaveLayer = o.BottomSaveLayer = -1;
    return o;
}

void CPartIdDialogModel::SetGeneratePaste(bool on)
{
    generatePaste = GeneratePasteEnabled() && on;
    // A paste slot that holds a layer keeps showing its number; the text changes only where there
    // is no layer, so the text and the layer stay in step.
    for (const int slot : {kSlotTopPaste, kSlotBottomPaste})
        if (layerSlots[static_cast<size_t>(slot)].layer < 0)
            layerSlots[static_cast<size_t>(slot)].text = generatePaste ? "New" : "None";
}

bool CPartIdDialogModel::ChoosePasteOptions()
{
    if (!PasteOptionsEnabled() || !WindowServices())
        return false;
    const bool topHasLayer = layerSlots[kSlotTop].layer >= 0 || layerSlots[kSlotTopPaste].layer >= 0;
    const bool bottomHasLayer = layerSlots[kSlotBottom].layer >= 0 || layerSlots[kSlotBottomPaste].layer >= 0;
    // The service edits a copy, so a cancelled window leaves the earlier options and m_pasteChosen
    // as they were. Once set, m_pasteChosen also makes Ok skip loading the stored options.
    tagPASTEGENERATION options = m_pasteChosen ? m_pasteOptions : NoPasteOptions();
    if (!WindowServices()->ChoosePasteOptions(m_design, topHasLayer, bottomHasLayer, options))
        return false;
    m_pasteOptions = options;
    m_pasteChosen = true;
    return true;
}

bool CPartIdDialogModel::LoadLibrary()
{
    if (!LibraryButtonsShown() || !WindowServices() || !WindowServices()->LoadFootprintLibrary(m_design))
        return false;
    for (const auto& fp : GetFootPrintLibrary(m_design).footprints)
        if (fp)
            fp->selected = 1;
    return true;
}

bool CPartIdDialogModel::SelectFootprintsEnabled() const
{
    if (!LibraryButtonsShown())
        return false;
    // Null and deleted entries do not count, so a library holding nothing else keeps the selection
    // closed. SelectFootprints repeats this test before it calls the service.
    for (const auto& fp : GetFootPrintLibrary(m_design).footprints)
        if (fp && !fp->deleted)
            return true;
    return false;
}

bool CPartIdDialogModel::SelectFootprints()
{
    return SelectFootprintsEnabled() && WindowServices() && WindowServices()->SelectFootprints(m_design);
}

void CPartIdDialogModel::InitSlot(int slot)
{
    PartIdLayerSlot& s = layerSlots[static_cast<size_t>(slot)];
    const CLayer* layer = m_design.FindLayerByType(s.roleType);
    if (layer) {
        s.layer = layer->GetNumber();
        s.fixed = true;
        s.text = std::to_string(s.layer + 1);
    } else {
        s.layer = -1;
        s.fixed = false;
        s.text = PartIdIsPasteSlot(slot) && generatePaste ? "New" : "None";
    }
}

// Keeps a slot's text, layer and fixed flag consistent, so later slot changes should go through
// here. The layer is 0-based and the text 1-based: n = 4 shows "5". A layer that already has the
// slot's role makes the slot fixed, which locks it in SlotEnabled, except for the drill slot. A
// negative or invalid n empties the slot.
void CPartIdDialogModel::SetSlotLayer(int slot, int n)
{
    PartIdLayerSlot& s = layerSlots[static_cast<size_t>(slot)];
    const CLayer* layer = n >= 0 && m_design.IsValidLayer(n, false) ? m_design.GetLayer(n) : nullptr;
    if (layer) {
        s.layer = n;
        s.fixed = layer->Type == s.roleType;
        s.text = std::to_string(n + 1);
    } else {
        s.layer = -1;
        s.fixed = false;
        s.text = PartIdIsPasteSlot(slot) && generatePaste ? "New" : "None";
    }
}

// Turns a shown number into a 0-based index, with -1 for none. "3" gives 2 if that layer is valid,
// while "0" and text that does not start with a number give -1. The upper bound is tested on the
// long value, before it is narrowed to int.
int CPartIdDialogModel::ParseSlotText(std::string_view text) const
{
    if (text == "New" || text == "None")
        return -1;
    const std::string t(text);
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    if (end == t.c_str() || v < 1 || v > 1000000)
        return -1;
    const int n = static_cast<int>(v) - 1;
    return m_design.IsValidLayer(n, false) ? n : -1;
}

// A side's slots follow its tick, and the silkscreen slots need the silk check as well. The drill
// slot falls to the default and stays open even when its layer is fixed.
bool CPartIdDialogModel::SlotEnabled(int slot) const
{
    const PartIdLayerSlot& s = layerSlots[static_cast<size_t>(slot)];
    switch (slot) {
    case kSlotTop:
    case kSlotTopPaste:
        return top && !s.fixed;
    case kSlotBottom:
    case kSlotBottomPaste:
        return bottom && !s.fixed;
    case kSlotSilkTop:
        return silk && top && !s.fixed;
    case kSlotSilkBottom:
        return silk && bottom && !s.fixed;
    default:
        return true;
    }
}

// Switching the two-pin check off clears silk too, since silk has no meaning in Ok without it.
// When the check is forced, a request for off is turned into on and silk is left alone.
void CPartIdDialogModel::SetTwoPin(bool on)
{
    if (m_forced2Pin)
        on = true;
    twoPin = on;
    if (!on)
        silk = false;
}

void CPartIdDialogModel::SetSilk(bool on) { silk = twoPin && on; }

bool CPartIdDialogModel::LayerHasData(int n) const
{
    const CLayer* layer = m_design.GetLayer(n);
    if (!layer)
        return false;
    return !layer->IsEmpty(true);
}

std::vector<int> CPartIdDialogModel::PickChoices(int slot) const
{
    std::vector<int> out;
    for (int n = 0; n < m_design.GetCount(); ++n) {
        const CLayer* layer = m_design.GetLayer(n);
        if (!layer)
            continue;
        // The drill slot is offered NC layers with data, the other slots untyped layers. A paste
        // slot alone may take an empty layer, the same exception that TypeSlot makes.
        if (slot == kSlotDrill) {
            if (layer->Type == LT_NC && LayerHasData(n))
                out.push_back(n);
        } else if (layer->Type == LT_UNDEFINED && (PartIdIsPasteSlot(slot) || LayerHasData(n))) {
            out.push_back(n);
        }
    }
    out.push_back(-1);
    return out;
}

// Lets a layer serve one slot at a time: the slot just set wins, and others showing the same
// number are emptied. "None" and "New" return early because several slots may show them at once.
// It must run after SetSlotLayer, which rewrites the text in one form; a typed "03" has become "3"
// by then and matches.
void CPartIdDialogModel::ClearDuplicates(int slot)
{
    const std::string& text = layerSlots[static_cast<size_t>(slot)].text;
    if (text == "None" || text == "New")
        return;
    for (int i = 0; i < kPartIdSlotCount; ++i)
        if (i != slot && layerSlots[static_cast<size_t>(i)].text == text)
            SetSlotLayer(i, -1);
}

void CPartIdDialogModel::PickSlot(int slot, int layer)
{
    SetSlotLayer(slot, layer);
    ClearDuplicates(slot);
}

std::optional<std::string> CPartIdDialogModel::TypeSlot(int slot, std::string_view text)
{
    const int n = ParseSlotText(text);
    // Text that gives no valid layer empties the slot without a message. The refusals below are
    // for a valid layer number that cannot serve in this slot.
    if (n < 0) {
        SetSlotLayer(slot, -1);
        return std::nullopt;
    }
    const CLayer* layer = m_design.GetLayer(n);
    // LayerHasData is false for a null layer, so a non-paste slot is refused here before the type
    // is read. For a paste slot the null test further down does that work.
    if (!PartIdIsPasteSlot(slot) && !LayerHasData(n)) {
        SetSlotLayer(slot, -1);
        return std::string("Specified layer must have data.");
    }
    if (!layer || layer->Type != LT_UNDEFINED) {
        SetSlotLayer(slot, -1);
        return std::string("Specified layer must be of type 'Other'.");
    }
    SetSlotLayer(slot, n);
    ClearDuplicates(slot);
    return std::nullopt;
}

std::optional<std::string> CPartIdDialogModel::Ok()
{
    const bool topLayer = layerSlots[kSlotTop].layer >= 0, bottomLayer = layerSlots[kSlotBottom].layer >= 0;
    // A side counts when it is ticked and has a layer, and one such side is enough here. The test
    // after this is stricter outside Select mode: with a layer on top and the bottom ticked but
    // empty, Select goes on while Library and Package refuse.
    if (!(top && topLayer) && !(bottom && bottomLayer))
        return PartIdWithLabel("At least one %s layer must be selected.");
    if (m_mode != PartIdMode::Select) {
        if (top && !topLayer)
            return PartIdWithLabel("Processing top layers is selected but no top %s layer is specified.");
        if (bottom && !bottomLayer)
            return PartIdWithLabel("Processing bottom layers is selected but no bottom %s layer is specified.");
    }
    if (twoPin && silk) {
        const bool lookedTop = top && topLayer && layerSlots[kSlotSilkTop].layer >= 0;
        const bool lookedBottom = bottom && bottomLayer && layerSlots[kSlotSilkBottom].layer >= 0;
        if (!lookedTop && !lookedBottom)
            return std::string(
                "Checking silk layers for 2 pin part orientation is selected but no silk layers are specified.");
    }
    // Cleared on each pass, so that a retry after a refusal does not keep old bits. The bits add
    // up: clear data on both silkscreen layers gives 1 | 2 = 3. Only sides that will be processed
    // are examined.
    m_flattenCase = 0;
    if (twoPin && silk) {
        if (top && topLayer && SlotHasClearData(m_design, layerSlots[kSlotSilkTop].layer))
            m_flattenCase |= 1;
        if (bottom && bottomLayer && SlotHasClearData(m_design, layerSlots[kSlotSilkBottom].layer))
            m_flattenCase |= 2;
    }
    if (m_mode == PartIdMode::Library && GetFootPrintLibrary(m_design).footprints.empty())
        return std::string("A Footprint library must be loaded before parts can be identified.");
    if (PasteOptionsEnabled()) {
        const StencilShapeSets& sets = GetFootPrintLibrary(m_design).shapeSets;
        // Options taken in the window are used as they are. Otherwise the stored ones are loaded
        // at each Ok, and a shape set that is zero or absent from the library gives way to the
        // library's first set, whose id is derived from its name. The two tests after this block
        // catch chosen options whose set is zero or not in the present library.
        if (!m_pasteChosen) {
            LoadStencilGenerationOptions(m_pasteOptions);
            if (m_pasteOptions.ShapeSet == 0 || !FindShapeSet(sets, m_pasteOptions.ShapeSet)) {
                if (sets.empty() || !sets.front())
                    return std::string("Shape set not defined for paste generation, cannot generate paste.");
                m_pasteOptions.ShapeSet = StringId(sets.front()->name.c_str());
            }
        }
        if (m_pasteOptions.ShapeSet == 0)
            return std::string("Shape set not defined for paste generation, use \"Paste Options...\" to update.");
        if (!FindShapeSet(sets, m_pasteOptions.ShapeSet))
            return std::string(
                "Shape set not defined in current library for paste generation, use \"Paste Options...\" to update.");
    }
    // The typed tolerance in the design's unit; a position tolerance of zero or less finds nothing
    // sensible and is refused.
    const std::string t = toleranceText;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // Text without a number and values outside the range become 0, and so does NaN, because the
    // comparison is negated as a whole. The next test refuses that 0 together with a positive
    // value that converts to 0. The range is checked before the conversion to keep huge input out
    // of the integer.
    const int tolerance = end == t.c_str() || !(v > 0 && v < 1e6) ? 0 : UserToDbUnits(v, GetDesignEnv().ViewMetric != 0);
    if (tolerance <= 0)
        return std::string("The tolerance must be greater than zero.");
    // Asked last of the checks, so that nothing is flattened for an OK refused afterwards.
    if (!CheckPartIdSilkClearData(m_design, m_flattenCase, layerSlots[kSlotSilkTop].layer,
                                  layerSlots[kSlotSilkBottom].layer))
        return std::string();
    // Nothing below can refuse, so the layers, the record and the run settings change together. A
    // retyped layer is found by its role at the next Open and then shows as fixed.
    for (int i = 0; i < kPartIdSlotCount; ++i) {
        PartIdLayerSlot& s = layerSlots[static_cast<size_t>(i)];
        if (s.fixed || s.layer < 0)
            continue;
        CLayer* layer = m_design.GetLayer(s.layer);
        if (layer && layer->Type == LT_UNDEFINED) {
            layer->Type = s.roleType;
            s.fixed = true;
        }
    }
    // The record must be filled before the save, which takes its values from the record and not
    // from the model.
    PartIdModeRecord& r = PartIdRecord(m_mode);
    r.tolerance = tolerance;
    r.apiTop = apiTop;
    r.apiBottom = apiBottom;
    r.findNonPartPads = reportPads;
    r.generatePaste = generatePaste;
    r.noPrompts = noPrompts;
    r.run2Pin = twoPin;
    r.checkSilk = silk;
    PartIdSaveModeRecord(m_mode);
    // Starts from a fresh object, so nothing from an earlier accepted Ok carries over into this
    // run.
    m_run = CPartIdDlg();
    m_run.tolerance = tolerance;
    m_run.topLayers = top && topLayer;
    m_run.bottomLayers = bottom && bottomLayer;
    m_run.doNotPrompt = noPrompts;
    m_run.twoPinCheck = twoPin;
    m_run.silkCheck = twoPin && silk;
    m_run.reportUnidentifiedPads = reportPads;
    m_run.generatePaste = PasteOptionsEnabled();
    if (m_run.generatePaste)
        SetPartIdPasteOptions(m_pasteOptions);
    // The footprint-library run builds no footprints from pads: its window has no drill row.
    m_run.drillLayer = m_mode != PartIdMode::Library ? DrillLayer() : -1;
    return std::nullopt;
}

int DefaultPartIdDrillLayer(const CLayerTable& design)
{
    // The design's active layer stands for the current NC layer.
    const int current = GetDesignEnv().ActiveLayer;
    if (current >= 0 && design.IsValidLayer(current, false) && design.GetLayer(current) &&
        design.GetLayer(current)->Type == LT_NC)
        return current;
    const CLayer* nc = design.FindLayerByType(LT_NC);
    return nc ? nc->GetNumber() : -1;
}

bool RunPartIdDialog(CPartIdDialogModel& model, const std::function<bool(CPartIdDialogModel&)>& answer, int rounds)
{
    // Each refusal uses up a round, including the silent one from Cancel at the silkscreen
    // question, after which answer is called again. With rounds at 0 the result is false and
    // answer is not called.
    for (int i = 0; i < rounds; ++i) {
        if (!answer(model))
            return false;
        const std::optional<std::string> refusal = model.Ok();
        if (!refusal)
            return true;
        if (!refusal->empty())
            ShowMessage(MSGICON_EXCLAMATION, "Warning", *refusal);
    }
    return false;
}

// ---- package selection

CSelectPackageDefsModel::CSelectPackageDefsModel(std::vector<PackageDefFileLine>& lines) : m_lines(lines)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].valid) {
            m_rows.push_back(static_cast<int>(i));
            m_checked.push_back(lines[i].selected);
        }
}

std::string CSelectPackageDefsModel::Text(int row, int column) const
{
    const PackageDefFileLine& line = m_lines[static_cast<size_t>(m_rows[static_cast<size_t>(row)])];
    if (column == 0)
        return line.fields[0];
    if (column == 1)
        return line.fields[1] + " (" + GetPackageConfigurationNameFromText(line.fields[1]) + ")";
    return column >= 2 && column <= 10 ? line.fields[static_cast<size_t>(column)] : std::string();
}

std::string CSelectPackageDefsModel::ButtonText() const
{
    return std::find(m_checked.begin(), m_checked.end(), true) != m_checked.end() ? "Un-Select All" : "Select All";
}

void CSelectPackageDefsModel::PressButton()
{
    // The button's own text decides, so the label and the action cannot drift apart. With one row
    // of five checked the text is "Un-Select All", and the press clears that row.
    const bool selectAll = ButtonText() == "Select All";
    std::fill(m_checked.begin(), m_checked.end(), selectAll);
}

void CSelectPackageDefsModel::SortBy(int column)
{
    // The direction flips only when the same column comes again; a different column keeps the
    // present direction.
    if (column == m_sortColumn)
        m_ascending = !m_ascending;
    m_sortColumn = column;
    std::vector<size_t> order(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts a list of positions, because Text reads through m_rows, which must not change during
    // the comparisons. Descending order tests c > 0 instead of reversing the result, so rows with
    // equal text keep their relative order in both directions. Rebuilding both vectors from the
    // one list keeps each tick with its row.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int c = CompareNatural(Text(static_cast<int>(a), column), Text(static_cast<int>(b), column));
        return m_ascending ? c < 0 : c > 0;
    });
    std::vector<int> rows;
    std::vector<bool> checked;
    for (size_t i : order) {
        rows.push_back(m_rows[i]);
        checked.push_back(m_checked[i]);
    }
    m_rows = std::move(rows);
    m_checked = std::move(checked);
}

std::optional<std::string> CSelectPackageDefsModel::Ok(const std::array<int, 4>& placement,
                                                       const std::vector<int>& widths)
{
    if (std::find(m_checked.begin(), m_checked.end(), true) == m_checked.end())
        return std::string("At least one package must be selected.");
    // The shared lines are written only after the check above, so a refused or cancelled window
    // leaves their flags alone. Lines left out as invalid keep the flag they had.
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_lines[static_cast<size_t>(m_rows[i])].selected = m_checked[i];
    CSettingsFile& s = AppSettings();
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d", placement[0], placement[1], placement[2], placement[3]);
    s.PutString(kPartIdSection, "PackDefSelDlgPos", text);
    // The keys count from 1 while the stored column index counts from 0, and the limit of 11
    // matches columns 0 to 10 of Text. Widths {80, 60} store index 0 and width 80 under number 1,
    // then index 1 and width 60 under number 2.
    for (size_t i = 0; i < widths.size() && i < 11; ++i) {
        s.PutInt(kPartIdSection, "PackDefSelColumn " + std::to_string(i + 1), static_cast<int>(i));
        s.PutInt(kPartIdSection, "PackDefSelColumnWidth " + std::to_string(i + 1), widths[i]);
    }
    return std::nullopt;
}

std::optional<std::array<int, 4>> CSelectPackageDefsModel::StoredPlacement()
{
    const std::string text = AppSettings().GetString(kPartIdSection, "PackDefSelDlgPos");
    std::array<int, 4> p{0, 0, 0, 0};
    const int n = std::sscanf(text.c_str(), "%d %d %d %d", &p[0], &p[1], &p[2], &p[3]);
    // Two numbers are enough for a place. Those that are missing stay 0, so "40 60" gives {40, 60,
    // 0, 0}.
    if (n < 2)
        return std::nullopt;
    return p;
}

bool FlattenPartIdLayer(CLayerTable& design, int n)
{
    CLayer* layer = n >= 0 && design.IsValidLayer(n, false) ? design.GetLayer(n) : nullptr;
    if (!layer)
        return false;
    // The items are gathered beforehand, so the deletion loop does not walk the slots while
    // changing them, and their number is still known for the log line.
    std::vector<CDbItem*> items;
    for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
        const CItemSlot* slot = layer->GetSlot(i);
        if (slot && slot->HasLiveItem())
            items.push_back(slot->item);
    }
    // A layer without live items counts as success and opens no undo frame.
    if (items.empty())
        return true;
    // The image is built before anything changes: a failure leaves the layer whole.
    std::unique_ptr<CZandroPolyList> image = MakePolyList(*layer, PolyListMode{}, true, 0);
    if (!image) {
        AddLogLine("Part Identification: the image of layer " + layer->GetLabel() +
                       " could not be built; it was not flattened.",
                   LOG_ERROR);
        return false;
    }
    // The deletions and additions share one frame, so a single undo removes the polygons and
    // brings the items back together.
    UndoRecorder().BeginUndoFrame();
    for (CDbItem* item : items)
        layer->DeleteItem(item, true, false, false);
    const int added = AddPolyListToLayer(*image, *layer, 0, true);
    UndoRecorder().EndUndoFrame("Flatten silkscreen");
    AddLogLine("Part Identification: layer " + layer->GetLabel() + " flattened: " + std::to_string(items.size()) +
                   " items became " + std::to_string(added) + " polygons.",
               LOG_INFORMATION);
    return true;
}

bool CheckPartIdSilkClearData(CLayerTable& design, int flattenCase, int topSilk, int bottomSilk)
{
    // Besides passing case 0, this range test guards the index flattenCase - 1 into the three
    // texts below.
    if (flattenCase <= 0 || flattenCase > 3)
        return true;
    SilkCheckMemory& memory = SilkMemory();
    int answer = memory.answer;
    // The question is put when the box is unticked, when no answer exists yet, or when Shift is
    // held. With the box ticked and answer 2 remembered, a call with Shift up shows nothing and
    // returns true.
    if (!memory.onlyWithShift || answer == 0 || (GetModifierKeys() & kHotKeyShift) != 0) {
        static const char* const kTexts[] = {
            "The top silkscreen layer has clear data, for best results the layer should be flattened.",
            "The bottom silkscreen layer has clear data, for best results the layer should be flattened.",
            "Both silkscreen layers have clear data, for best results the layers should be flattened."};
        CMessageBoxEx box("Part Identification - Silk Screen Check", kTexts[flattenCase - 1],
                          {"Flatten", "Ignore", "Cancel"}, true, memory.onlyWithShift);
        box.SetIcon(kBoxIconWarning);
        box.DoModal();
        // Slots 1-3 are Flatten, Ignore, Cancel; the close box is Cancel.
        const int slot = box.PressedSlot();
        answer = slot == 1 ? 1 : slot == 2 ? 2 : 3;
        memory.onlyWithShift = box.GetCheck();
        memory.answer = answer;
    }
    if (answer == 3)
        return false;
    if (answer == 1) {
        SetBusy(true, false);
        // The case is read as bits again: 3 runs both branches, 2 only the second. The busy state
        // and the prompt are reset after both.
        if (flattenCase & 1) {
            SetPrompt("Part Identification", "Flattening top silk layer");
            FlattenPartIdLayer(design, topSilk);
        }
        if (flattenCase & 2) {
            SetPrompt("Part Identification", "Flattening bottom silk layer");
            FlattenPartIdLayer(design, bottomSilk);
        }
        SetPrompt(nullptr, nullptr);
        SetBusy(false, false);
    }
    return true;
}
