#include "stencil/dialogs/StepPage.h"

#include <algorithm>

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/Port.h"
#include "assembly/footprints/PasteShapes.h"
#include "assembly/footprints/StepArea.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/ImportStep.h"
#include "stencil/dialogs/PastePage.h"
#include "stencil/steps/StepMarks.h"

namespace {

void StepPageBox(const std::string& caption, const std::string& text)
{
    MessageRequest r;
    r.caption = caption;
    r.text = text;
    r.buttons = MsgButtons::Ok;
    r.icon = MsgIcon::Warning;
    UiPort().MessageBox(r);
}

constexpr std::uint32_t kStepOptionBits[kStepOptionCount] = {
    CStepData::KEEP_PASTE_CLEARANCE, CStepData::KEEP_ELECTRICAL_CLEARANCE, CStepData::KEEP_OUTLINE_CLEARANCE,
    CStepData::ROUND_CORNERS};

class CNoImportStepWindow final : public IImportStepWindow {
public:
    bool Run(CImportStepDlg&) override { return false; }
};

constinit TPort<IImportStepWindow, CNoImportStepWindow> importStepPort;

void TakeSettings(CStepData& target, const CStepData& source)
{
    target.shapeSet = source.shapeSet;
    target.thicknessId = source.thicknessId;
    target.flags = source.flags;
    target.pasteClearance = source.pasteClearance;
    target.electricalClearance = source.electricalClearance;
    target.outlineClearance = source.outlineClearance;
    target.cornerRadius = source.cornerRadius;
}

}  // namespace

void SetImportStepWindow(IImportStepWindow* window) { importStepPort.Install(window); }

CStepPage::CStepPage(CLayerTable& design, CFootPrintLibrary& working, std::function<bool(const CDevice&)> deviceUsed)
    : m_design(design), m_library(working), m_list(working, PasteListKind::Step), m_thicknesses(design.stepThicknesses)
{
    m_list.SetDeviceUsage(std::move(deviceUsed));
    m_record.shapeSet = 0;
    m_record.thicknessId = -1;
    m_record.flags = CStepData::KEEP_PASTE_CLEARANCE;
}

int32_t& CStepPage::Value(CStepData& r, int option) const
{
    switch (option) {
    case kStepOptPaste: return r.pasteClearance;
    case kStepOptPads: return r.electricalClearance;
    case kStepOptOutline: return r.outlineClearance;
    default: return r.cornerRadius;
    }
}

std::string CStepPage::ValueText(int option) const
{
    return FormatCoord(Value(const_cast<CStepData&>(m_record), option));
}

CStepData* CStepPage::GetStepRecord(bool create)
{
    const STRID set = m_record.shapeSet;
    if (set == 0)
        return nullptr;
    if (m_device)
        return GetDeviceStepData(*m_device, set, !create, create);
    if (m_footprint)
        return GetFootPrintStepData(*m_footprint, set, create);
    return nullptr;
}

void CStepPage::MakeFootPrintCurrent(CFootPrint* footprint)
{
    m_footprint = footprint;
    m_device = nullptr;
    LoadStepControls();
}

void CStepPage::MakeDeviceCurrent(CDevice* device)
{
    m_device = device;
    m_footprint = device ? device->footprint : nullptr;
    LoadStepControls();
}

void CStepPage::FillShapeSets(STRID set)
{
    m_setEntries.clear();
    m_setSelection = -1;
    if (m_library.shapeSets.empty()) {
        m_record.shapeSet = 0;
        FillThicknesses(0);
        return;
    }
    STRID wanted = set;
    if (wanted == 0) {
        const std::string named = ProfileGetString("Settings", "Stencil Shape Set:", "");
        if (!named.empty())
            wanted = StringId(named);
    }
    if (!FindShapeSet(m_library.shapeSets, wanted))
        wanted = 0;
    for (const auto& s : m_library.shapeSets) {
        const STRID id = StringId(s->name);
        if (id == wanted)
            m_setSelection = static_cast<int>(m_setEntries.size());
        m_setEntries.push_back({s->name, static_cast<int>(id)});
    }
    if (m_setSelection < 0)
        m_setSelection = 0;
    m_record.shapeSet = static_cast<STRID>(m_setEntries[static_cast<size_t>(m_setSelection)].data);
    FillThicknesses(m_record.shapeSet);
}

void CStepPage::FillThicknesses(STRID set)
{
    m_thicknessEntries.clear();
    m_thicknessSelection = -1;
    for (const CST_Data& t : m_thicknesses)
        if (t.ShapeSet == 0 || t.ShapeSet == set) {
            if (t.Id == m_record.thicknessId)
                m_thicknessSelection = static_cast<int>(m_thicknessEntries.size());
            m_thicknessEntries.push_back({GetStepThicknessName(&t), t.Id});
        }
    if (m_thicknessSelection < 0) {
        m_thicknessSelection = m_thicknessEntries.empty() ? -1 : 0;
        m_record.thicknessId = m_thicknessEntries.empty() ? -1 : m_thicknessEntries.front().data;
    }
}

bool CStepPage::HasPasteShape() const
{
    if (!m_footprint)
        return false;
    const STRID set = m_record.shapeSet;
    const STRID noPaste = NoPasteShapeId();
    for (int i = 0; i < m_footprint->GetPinCount(); ++i) {
        const STRID shape =
            m_device ? GetDevicePinShape(*m_device, i, set) : LookupPinShape(m_footprint->pasteShapes, i, set);
        if (shape != 0 && shape != noPaste)
            return true;
    }
    return false;
}

void CStepPage::SelectAllPins()
{
    if (!m_footprint)
        return;
    for (CPin& pin : m_footprint->pins)
        if (pin.aperture != -1)
            pin.SetSelected(true);
}

void CStepPage::LoadStepControls()
{
    // The shape set chosen in the box decides which record is shown.
    if (m_record.shapeSet == 0 && !m_setEntries.empty() && m_setSelection >= 0)
        m_record.shapeSet = static_cast<STRID>(m_setEntries[static_cast<size_t>(m_setSelection)].data);
    if (const CStepData* r = GetStepRecord(false)) {
        TakeSettings(m_record, *r);
    } else {
        CStepData defaults;
        LoadStepDefaults(defaults);
        defaults.shapeSet = 0;
        TakeSettings(m_record, defaults);
    }
    m_setSelection = m_setEntries.empty() ? -1 : 0;
    for (size_t i = 0; i < m_setEntries.size(); ++i)
        if (static_cast<STRID>(m_setEntries[i].data) == m_record.shapeSet)
            m_setSelection = static_cast<int>(i);
    m_record.shapeSet =
        m_setSelection < 0 ? 0 : static_cast<STRID>(m_setEntries[static_cast<size_t>(m_setSelection)].data);
    FillThicknesses(m_record.shapeSet);

    // The step filters read the set the box shows.
    m_list.SetShapeSet(m_record.shapeSet);
    m_controlsEnabled = m_record.shapeSet != 0;
    for (int o = 0; o < kStepOptionCount; ++o) {
        StepOptionControl& c = m_options[static_cast<size_t>(o)];
        c.text = ValueText(o);
        c.checked = (m_record.flags & kStepOptionBits[o]) != 0;
        c.enabled = m_controlsEnabled;
        c.editEnabled = m_controlsEnabled && c.checked;
    }
    m_roundAvailable = true;
    if (m_controlsEnabled) {
        if (!HasPasteShape()) {
            m_record.flags &= ~CStepData::KEEP_PASTE_CLEARANCE;
            m_options[kStepOptPaste].checked = false;
            m_options[kStepOptPaste].enabled = false;
            m_options[kStepOptPaste].editEnabled = false;
        }
        UpdateOptionStates();
    } else {
        m_conformEnabled = m_conformChecked = m_pinStepsEnabled = m_pinStepsChecked = false;
    }
    UpdateButtons();
}

void CStepPage::UpdateOptionStates()
{
    const bool p = m_options[kStepOptPaste].checked;
    const bool o = m_options[kStepOptPads].checked;
    const bool l = m_options[kStepOptOutline].checked;
    m_conformEnabled = l && !p && !o;
    m_conformChecked = m_conformEnabled && (m_record.flags & CStepData::CONFORM_TO_OUTLINE) != 0;

    StepOptionControl& round = m_options[kStepOptRound];
    const bool available = (p || o || l) && !m_conformChecked;
    if (!available && m_roundAvailable) {
        m_savedRadiusText = round.text;
        round.text.clear();
        round.checked = false;
        round.enabled = false;
        round.editEnabled = false;
    } else if (available && !m_roundAvailable) {
        round.text = m_savedRadiusText;
        round.checked = (m_record.flags & CStepData::ROUND_CORNERS) != 0;
    }
    if (available) {
        round.enabled = true;
        round.editEnabled = round.checked;
    }
    m_roundAvailable = available;

    m_pinStepsEnabled = !l && (p || o);
    m_pinStepsChecked = m_pinStepsEnabled && (m_record.flags & CStepData::STEP_PER_PIN) != 0;
    if (!m_pinStepsChecked &&
        (m_record.flags & (CStepData::KEEP_PASTE_CLEARANCE | CStepData::KEEP_ELECTRICAL_CLEARANCE)) != 0) {
        SelectAllPins();
        if (redraw)
            redraw();
    }
}

void CStepPage::SaveControls()
{
    if (m_setSelection >= 0)
        m_record.shapeSet = static_cast<STRID>(m_setEntries[static_cast<size_t>(m_setSelection)].data);
    if (m_thicknessSelection >= 0)
        m_record.thicknessId = m_thicknessEntries[static_cast<size_t>(m_thicknessSelection)].data;
    for (int o = 0; o < kStepOptionCount; ++o) {
        if (o == kStepOptRound && !m_roundAvailable)
            continue;  // the remembered state stands while round corners are unavailable
        if (m_options[static_cast<size_t>(o)].checked)
            m_record.flags |= kStepOptionBits[o];
        else
            m_record.flags &= ~kStepOptionBits[o];
    }
    if (m_conformEnabled) {
        if (m_conformChecked)
            m_record.flags |= CStepData::CONFORM_TO_OUTLINE;
        else
            m_record.flags &= ~CStepData::CONFORM_TO_OUTLINE;
    }
    if (m_pinStepsEnabled) {
        if (m_pinStepsChecked)
            m_record.flags |= CStepData::STEP_PER_PIN;
        else
            m_record.flags &= ~CStepData::STEP_PER_PIN;
    }
    UpdateButtons();
}

void CStepPage::UpdateButtons()
{
    if (m_record.shapeSet == 0 || (!m_footprint && !m_device)) {
        m_applyEnabled = m_deleteEnabled = false;
        return;
    }
    const CStepData* r = GetStepRecord(false);
    if (!r) {
        m_applyEnabled = true;
        m_deleteEnabled = false;
    } else if (r->flags & CStepData::IMPORTED_POLYGONS) {
        m_applyEnabled = m_deleteEnabled = true;
    } else {
        m_deleteEnabled = !r->polygons.empty();
        m_applyEnabled = !r->SameSettings(m_record);
    }
}

void CStepPage::CheckOption(int option, bool checked)
{
    if (option < 0 || option >= kStepOptionCount)
        return;
    StepOptionControl& c = m_options[static_cast<size_t>(option)];
    if (!c.enabled)
        return;
    c.checked = checked;
    SaveControls();
    c.editEnabled = checked;
    if (option != kStepOptRound) {
        UpdateOptionStates();
        UpdateButtons();
        if (redraw)
            redraw();
    }
}

void CStepPage::CheckConform(bool checked)
{
    if (!m_conformEnabled)
        return;
    m_conformChecked = checked;
    SaveControls();
    UpdateOptionStates();
    UpdateButtons();
}

void CStepPage::CheckPinSteps(bool checked)
{
    if (!m_pinStepsEnabled)
        return;
    m_pinStepsChecked = checked;
    SaveControls();
    if (redraw)
        redraw();
}

void CStepPage::EditValue(int option, const std::string& text)
{
    if (option < 0 || option >= kStepOptionCount)
        return;
    SaveControls();
    double number = 0;
    if (ParseNumber(text, number)) {
        const int value = UserToDbUnits(number, GetDesignEnv().ViewMetric != 0);
        // Below one unit is no clearance at all: refused, the old value stays.
        if (value < 1)
            StepPageBox("Warning", "Value must be greater than 0.");
        else
            Value(m_record, option) = value;
    }
    m_options[static_cast<size_t>(option)].text = ValueText(option);
    UpdateButtons();
}

void CStepPage::SelectShapeSet(int entry)
{
    if (entry < 0 || entry >= static_cast<int>(m_setEntries.size()))
        return;
    m_setSelection = entry;
    SaveControls();
    if (m_device)
        MakeDeviceCurrent(m_device);
    else
        MakeFootPrintCurrent(m_footprint);
    if (redraw)
        redraw();
}

void CStepPage::SelectThickness(int entry)
{
    if (entry < 0 || entry >= static_cast<int>(m_thicknessEntries.size()))
        return;
    m_thicknessSelection = entry;
    SaveControls();
    if (CStepData* r = GetStepRecord(false))
        r->thicknessId = m_thicknessEntries[static_cast<size_t>(entry)].data;
    UpdateButtons();
}

bool CStepPage::Apply(bool shiftHeld)
{
    if (!m_footprint)
        return false;
    SaveControls();
    CStepData* r = GetStepRecord(true);
    if (!r)
        return false;
    if (r->flags & CStepData::IMPORTED_POLYGONS) {
        MessageRequest q;
        q.caption = "Generate Step Area";
        q.text = "Imported step area will be lost if step area is generated.";
        q.buttons = MsgButtons::OkCancel;
        q.icon = MsgIcon::Warning;
        if (UiPort().MessageBox(q).answer != IdOk)
            return false;
    }
    TakeSettings(*r, m_record);
    std::vector<CPinItem> pads = padItems ? padItems() : std::vector<CPinItem>{};
    std::vector<CPinItem> paste;
    for (const CPinItem& item : pasteItems ? pasteItems() : std::vector<CPinItem>{})
        if (!PinHasNoPaste(*m_footprint, item.pin, m_record.shapeSet, m_device))
            paste.push_back(item);
    const int result = GenerateStepArea(*r, *m_footprint, pads, paste, shiftHeld);
    if (result != STEP_OK)
        StepPageBox("Step Generation Error", GetStepErrorText(result));
    LoadStepControls();
    if (redraw)
        redraw();
    return result == STEP_OK;
}

bool CStepPage::Delete()
{
    if ((!m_footprint && !m_device) || m_record.shapeSet == 0)
        return false;
    StepDataList& list = m_device ? m_device->stepData : m_footprint->stepData;
    if (!RemoveStepData(list, m_record.shapeSet)) {
        StepPageBox("Delete Step Data", "Selected " + std::string(m_device ? "device" : "footprint") +
                                            " does not have step data assigned for shape set " +
                                            StringPtr(m_record.shapeSet) + ".");
        return false;
    }
    LoadStepControls();
    if (redraw)
        redraw();
    return true;
}

void CStepPage::SetAsDefault()
{
    SaveControls();
    SaveStepDefaults(m_record);
}

bool CStepPage::RunStepTable()
{
    std::vector<CST_Data> copy = m_thicknesses;
    if (!RunStepTableDialog(copy))
        return false;
    m_thicknesses = std::move(copy);
    FillThicknesses(m_record.shapeSet);
    LoadStepControls();
    return true;
}

void CStepPage::Open(int clientWidth, int footprint, int device)
{
    CSettingsFile& s = AppSettings();
    const int show = s.GetInt(kPastePageSection, "Show", 0);
    m_list.SetShowMode(show >= 0 && show <= 2 ? show : 0);
    const int column = s.GetInt(kPastePageSection, "Sort Column", CPasteFootPrintList::SortColumn(PasteListKind::Step));
    const int direction = s.GetInt(kPastePageSection, "Sort Direction",
                                   CPasteFootPrintList::SortDescending(PasteListKind::Step) ? 1 : 0);
    CPasteFootPrintList::SetSort(column, direction != 0, PasteListKind::Step);
    m_list.SetWithoutSteps(s.GetInt(kPastePageSection, "No Step Only", 0) != 0);
    m_list.SetWithSteps(s.GetInt(kPastePageSection, "Step Only", 0) != 0);
    m_list.SetClientWidth(clientWidth);
    m_list.UpdateUsageFlags();
    m_list.ReadColumnStatus(s.GetString(kPastePageSection, "Paste FP Col Status", ""));
    m_list.ReadColumnInfo(s.GetString(kPastePageSection, "Paste FP Col Info", ""));
    m_opened = true;
    CDevice* d = device != -1 ? m_library.FindDeviceById(device) : nullptr;
    if (d && (d->deleted || !d->footprint || d->footprint->deleted))
        d = nullptr;
    CFootPrint* fp = !d && footprint != -1 ? m_library.FindFootPrintById(footprint) : nullptr;
    FillList(fp, d);
}

void CStepPage::FillList(CFootPrint* footprint, CDevice* device)
{
    UiPort().SetPromptText("Loading Footprint/Device list...");
    // The box first, so that the step filters read the set the page then shows.
    FillShapeSets();
    m_list.SetShapeSet(m_record.shapeSet);
    if (device && m_list.IsColumnHidden(kPasteColDevice)) {
        footprint = device->footprint;
        device = nullptr;
    }
    m_list.Fill(footprint, device);
    m_multiRow = false;
    m_footprint = m_list.CurrentFootPrint();
    m_device = m_list.CurrentDevice();
    LoadStepControls();
    UiPort().SetPromptText("...");
}

bool CStepPage::SelectFootPrintById(int number)
{
    CFootPrint* fp = m_library.FindFootPrintById(number);
    if (fp == nullptr || fp->deleted || m_list.FindFootPrintRow(fp) < 0)
        return false;
    m_list.SetCurrent(fp, nullptr);
    m_multiRow = false;
    if (m_setSelection >= 0)
        m_record.shapeSet = static_cast<STRID>(m_setEntries[static_cast<size_t>(m_setSelection)].data);
    MakeFootPrintCurrent(fp);
    return true;
}

bool CStepPage::SelectDeviceById(int number)
{
    CDevice* d = m_library.FindDeviceById(number);
    if (d == nullptr || d->deleted || d->footprint == nullptr || d->footprint->deleted)
        return false;
    if (m_list.FindDeviceRow(d) < 0 && m_list.FindFootPrintRow(d->footprint) < 0)
        return false;
    m_multiRow = false;
    if (m_list.IsColumnHidden(kPasteColDevice)) {
        m_list.SetCurrent(d->footprint, nullptr);
        MakeFootPrintCurrent(d->footprint);
        return true;
    }
    m_list.SetCurrent(d->footprint, d);
    MakeDeviceCurrent(d);
    return true;
}

void CStepPage::SelectionChanged(const std::vector<size_t>& rows)
{
    const auto& all = m_list.Rows();
    std::vector<size_t> valid;
    for (size_t r : rows)
        if (r < all.size())
            valid.push_back(r);
    m_multiRow = valid.size() > 1;
    if (valid.empty()) {
        m_list.SetCurrent(nullptr, nullptr);
        m_footprint = nullptr;
        m_device = nullptr;
        LoadStepControls();
        if (redraw)
            redraw();
        return;
    }
    if (m_multiRow)
        for (size_t r : valid)
            for (CPin& pin : all[r].footprint->pins)
                if (pin.aperture != -1)
                    pin.SetSelected(true);
    const PasteListRow& last = all[valid.back()];
    m_list.SetCurrent(last.footprint, last.device);
    if (last.device)
        MakeDeviceCurrent(last.device);
    else
        MakeFootPrintCurrent(last.footprint);
    if (redraw)
        redraw();
}

std::vector<std::pair<int, std::string>> CStepPage::ContextMenu() const
{
    if (!m_footprint)
        return {};
    return {{40030, "Set Colors..."}};
}

bool CStepPage::ImportStep()
{
    if (!m_footprint)
        return false;
    SaveControls();
    if (!importStepPort.IsInstalled())
        return false;
    CImportStepDlg dialog(m_design, *m_footprint, m_device);
    dialog.SetUp();
    if (!importStepPort.Get().Run(dialog))
        return false;
    const int index = dialog.SourceLayerNumber() - 1;
    CPartBlock* part = dialog.ChosenInstance();
    std::vector<CDbPoly*> found;
    if (!m_design.IsValidLayer(index, false) || !part || !CollectPartPolygons(m_design, *part, index, found))
        return false;
    // Without a record nothing is made: Apply makes one first.
    CStepData* r = GetStepRecord(false);
    if (!r)
        return false;
    TakeSettings(*r, m_record);
    r->flags &= ~CStepData::IMPORTED_POLYGONS;
    r->polygons = PlaceStepInFootPrint(*part, *m_footprint, found);
    r->flags |= CStepData::IMPORTED_POLYGONS;
    LoadStepControls();
    if (redraw)
        redraw();
    return true;
}

bool CStepPage::Ok()
{
    if (m_renaming)
        return false;
    m_design.stepThicknesses = m_thicknesses;
    if (m_opened) {
        CSettingsFile& s = AppSettings();
        s.PutInt(kPastePageSection, "Show", m_list.ShowMode());
        s.PutInt(kPastePageSection, "Sort Column", CPasteFootPrintList::SortColumn(PasteListKind::Step));
        s.PutInt(kPastePageSection, "Sort Direction", CPasteFootPrintList::SortDescending(PasteListKind::Step) ? 1 : 0);
        s.PutInt(kPastePageSection, "No Step Only", m_list.WithoutSteps() ? 1 : 0);
        s.PutInt(kPastePageSection, "Step Only", m_list.WithSteps() ? 1 : 0);
    }
    return true;
}
