/*
 * Edits the panel records of the design environment as texts and check-box values; record 0 is the
 * standard panel, records from 1 up are virtual panels. Load turns the selected record into
 * control values and StorePanel turns them back, straight into the design's own record. A change
 * of selection passes through OfferSave while the old selection still stands, because validation
 * reads it. The constructor backs up the records and the layer sets together, since a record
 * refers to its set by index; OnOK keeps the edits, while OnCancel or the destructor puts both
 * back.
 */
#include "panel/PanelizeDialog.h"

#include <algorithm>
#include <cstdio>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "appsvc/VirtualPanelRule.h"
#include "core/Log.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "panel/VirtualPanels.h"
#include "platform/UiPort.h"

namespace {

// A length field in database units; a text that is no number reads as 0, as the edit fields do.
int PanelizeLength(const std::string& text)
{
    double value = 0;
    if (!ParseNumber(text, value))
        return 0;
    const tagDESIGNENV& env = GetDesignEnv();
    int out = 0;
    // A number that the conversion refuses gives 0 too, so callers cannot tell it from a typed
    // zero.
    return ToDbUnitsChecked(value, env.ViewMetric != 0, env.Units, out) ? out : 0;
}

int PanelizeInteger(const std::string& text)
{
    long long value = 0;
    if (!ParseInteger(text, value))
        return 0;
    // Saturates instead of wrapping: 3000000000 becomes 2147483647, where a bare cast would turn
    // it into a negative count.
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

void PanelizeWarning(const char* text) { ReportError(text, -3); }

bool PanelizeAsk(const std::string& text, const char* caption, unsigned icon)
{
    return ShowMessage(MsgYesNo | icon, caption, text) == IdYes;
}

}  // namespace

CPanelizeDlg::CPanelizeDlg(CLayerTable& design, int currentPanel) : m_design(design)
{
    tagDESIGNENV& env = GetDesignEnv();
    // Taken before any edit, as later stores, adds and deletes write directly into env.Panels.
    m_backup = env.Panels;
    m_backupCount = env.PanelCount;
    if (CLayerSetList* sets = m_design.GetLayerSets())
        sets->MakeBackup();
    // An inactive current panel falls back to record 0. The index must be set before Load, because
    // Record() uses it.
    m_selected = IsVirtualPanelActive(env, currentPanel) ? currentPanel : 0;
    Virtual = m_selected != 0;
    Load(Record());
}

CPanelizeDlg::~CPanelizeDlg()
{
    // A dialog destroyed without OK or Cancel counts as cancelled, so half-made edits never stay
    // in the design.
    if (!m_closed)
        OnCancel();
}

// The stored count is clamped so that loops from 1 to PanelCount() stay inside the virtual panel
// range.
int CPanelizeDlg::PanelCount() const { return std::clamp(GetDesignEnv().PanelCount, 0, kMaxVirtualPanelNumber); }

// A reference into the design's table, not a copy: writing through it changes the design, and its
// contents change when DeletePanel shifts the records.
tagPANEL& CPanelizeDlg::Record() const { return GetDesignEnv().Panels[static_cast<std::size_t>(m_selected)]; }

const CLayerSet* CPanelizeDlg::PanelSet(const tagPANEL& record) const
{
    const CLayerSetList* sets = m_design.GetLayerSets();
    // A negative index means that no set is assigned and is not logged; an index that leads to no
    // set, or to a set of another kind, is.
    if (!sets || record.LayerSet < 0)
        return nullptr;
    const CLayerSet* set = sets->GetAt(record.LayerSet);
    if (!set || set->kind != LSK_PANEL) {
        LogAssume("PanelizeDialog", __LINE__);
        return nullptr;
    }
    return set;
}

std::vector<std::string> CPanelizeDlg::PanelNames() const
{
    std::vector<std::string> names;
    const tagDESIGNENV& env = GetDesignEnv();
    for (int n = 1; n <= PanelCount(); ++n) {
        const tagPANEL& p = env.Panels[static_cast<std::size_t>(n)];
        const CLayerSet* set = PanelSet(p);
        // A panel without its set still gets an entry with an empty name, so that entry n - 1
        // always belongs to panel n.
        names.push_back(std::string(set ? set->GetNameText() : "") + (p.InUse ? "" : " (Inactive)"));
    }
    return names;
}

bool CPanelizeDlg::ParametersEnabled() const
{
    // Only the index is tested here; whether it leads to a real panel set is checked by PanelSet
    // in CanDeleteOrModify and Validate.
    return !Virtual || (m_selected != 0 && Record().LayerSet >= 0);
}

std::string CPanelizeDlg::SelectedSetName() const
{
    const CLayerSet* set = m_selected != 0 ? PanelSet(Record()) : nullptr;
    return set ? set->GetNameText() : "";
}

tagPANEL CPanelizeDlg::PreviewRecord() const
{
    tagPANEL p = Record();
    // Stores into the copy, so unsaved and even invalid values can be previewed while the design's
    // record stays as it is.
    StorePanel(p);
    return p;
}

bool CPanelizeDlg::CanDeleteOrModify() const { return Virtual && m_selected != 0 && PanelSet(Record()) != nullptr; }

void CPanelizeDlg::Load(const tagPANEL& p)
{
    AutoCopies = (p.Options & 0x1) != 0;
    AutoVent = (p.Options & 0x2) != 0;
    Cols = std::to_string(p.Columns);
    Rows = std::to_string(p.Rows);
    OffsetX = FormatCoord(p.ImageOffsetX);
    OffsetY = FormatCoord(p.ImageOffsetY);
    MinSpaceX = FormatCoord(p.ImageSpacingX);
    MinSpaceY = FormatCoord(p.ImageSpacingY);
    FilmSpaceX = FormatCoord(p.FilmBoxSpacingX);
    FilmSpaceY = FormatCoord(p.FilmBoxSpacingY);
    VentImageSpacing = FormatCoord(p.VentToImage);
    VentPitchX = FormatCoord(p.VentSpacingX);
    VentPitchY = FormatCoord(p.VentSpacingY);
    VentDcode = std::to_string(p.VentDcode);
    // The record counts layers from 0 and the control from 1. An unset vent layer of -1 therefore
    // shows as "0", and StorePanel turns it back into -1.
    VentLayer = std::to_string(p.VentLayer + 1);
}

void CPanelizeDlg::TakeVentDcode(int dcode)
{
    VentDcode = std::to_string(dcode);
    const CApertureList* apertures = m_design.GetApertureList();
    const CAperture* ap = apertures && apertures->IsDefined(dcode) ? apertures->GetAperture(dcode) : nullptr;
    // One zero or unreadable pitch is enough to replace both, so a valid value in the other axis
    // is overwritten as well. An undefined D-code leaves the pitches alone.
    if (ap && (PanelizeLength(VentPitchX) == 0 || PanelizeLength(VentPitchY) == 0)) {
        VentPitchX = FormatCoord(ap->GetWidth());
        VentPitchY = FormatCoord(ap->GetHeight());
    }
}

bool CPanelizeDlg::IsChanged(const tagPANEL& p) const
{
    // Only the fields that the current mode uses are compared: spacings when copies are automatic,
    // counts and offsets otherwise. An edit to the unused group alone raises no save question.
    if (AutoCopies) {
        if (PanelizeLength(MinSpaceX) != p.ImageSpacingX || PanelizeLength(MinSpaceY) != p.ImageSpacingY ||
            PanelizeLength(FilmSpaceX) != p.FilmBoxSpacingX || PanelizeLength(FilmSpaceY) != p.FilmBoxSpacingY)
            return true;
    } else if (PanelizeInteger(Cols) != p.Columns || PanelizeInteger(Rows) != p.Rows ||
               PanelizeLength(OffsetX) != p.ImageOffsetX || PanelizeLength(OffsetY) != p.ImageOffsetY) {
        return true;
    }
    // Only the two option bits that the dialog owns are compared; StorePanel likewise keeps the
    // other bits of Options.
    const std::uint32_t flags = (AutoCopies ? 0x1u : 0u) | (AutoVent ? 0x2u : 0u);
    return PanelizeInteger(VentDcode) != p.VentDcode || PanelizeInteger(VentLayer) != p.VentLayer + 1 ||
        PanelizeLength(VentImageSpacing) != p.VentToImage || PanelizeLength(VentPitchX) != p.VentSpacingX ||
        PanelizeLength(VentPitchY) != p.VentSpacingY || flags != (p.Options & 0x3u);
}

// Writes the values without checking them, so callers that store for good run Validate first. It
// clears InUse, which makes a saved panel inactive until Panelize runs on it again. The result is
// true in every case, which lets callers return it directly.
bool CPanelizeDlg::StorePanel(tagPANEL& p) const
{
    p.Columns = PanelizeInteger(Cols);
    p.Rows = PanelizeInteger(Rows);
    p.ImageOffsetX = PanelizeLength(OffsetX);
    p.ImageOffsetY = PanelizeLength(OffsetY);
    p.ImageSpacingX = PanelizeLength(MinSpaceX);
    p.ImageSpacingY = PanelizeLength(MinSpaceY);
    p.FilmBoxSpacingX = PanelizeLength(FilmSpaceX);
    p.FilmBoxSpacingY = PanelizeLength(FilmSpaceY);
    p.VentToImage = PanelizeLength(VentImageSpacing);
    p.VentSpacingX = PanelizeLength(VentPitchX);
    p.VentSpacingY = PanelizeLength(VentPitchY);
    p.VentDcode = PanelizeInteger(VentDcode);
    p.VentLayer = PanelizeInteger(VentLayer) - 1;
    p.Options = (p.Options & ~0x3u) | (AutoCopies ? 0x1u : 0u) | (AutoVent ? 0x2u : 0u);
    p.InUse = 0;
    return true;
}

bool CPanelizeDlg::OfferSave()
{
    if (!IsChanged(Record()))
        return true;
    // Answering No reloads the record, which throws the edits away and lets the change of
    // selection go on.
    if (!PanelizeAsk("Panel settings have been changed.\n\nSave new settings?", "Confirm", MsgIconQuestion)) {
        Load(Record());
        return true;
    }
    // Answering Yes with invalid values refuses the change and keeps the texts, so the user can
    // correct them.
    if (!Validate())
        return false;
    return StorePanel(Record());
}

bool CPanelizeDlg::Validate()
{
    if (Virtual) {
        // With no virtual panel to check, the user's answer is the result: Yes passes validation,
        // No keeps the dialog open.
        if (PanelCount() == 0 || m_selected == 0)
            return PanelizeAsk("No virtual panels setup and/or selected.\n\nClose anyway?", "Confirm",
                               MsgIconQuestion);
        const CLayerSet* set = PanelSet(Record());
        if (!set || set->Members().empty()) {
            PanelizeWarning("Virtual panel selected has no layers assigned.");
            return false;
        }
        const int layer = PanelizeInteger(VentLayer) - 1;
        const auto& m = set->Members();
        // A vent layer outside the set is allowed once the user accepts the warning; Cancel fails
        // the validation.
        if (AutoVent && std::find(m.begin(), m.end(), layer) == m.end() &&
            ShowMessage(MsgOkCancel | MsgIconWarning, "Warning",
                        "The vent layer is not part of virtual panel layer set, the vent\npattern will not be "
                        "positioned relative to the panel data.") != IdOk)
            return false;
    }
    // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and be refused. A
    // single image, 1 by 1, is refused because there is nothing to copy.
    if (!AutoCopies && 1LL * PanelizeInteger(Cols) * PanelizeInteger(Rows) <= 1) {
        PanelizeWarning("Copies calculated to be less than or equal to 1.");
        return false;
    }
    return !AutoVent || ValidateVent();
}

bool CPanelizeDlg::ValidateVent()
{
    const int pitchX = PanelizeLength(VentPitchX), pitchY = PanelizeLength(VentPitchY);
    // A negative pitch never reaches the far side of the film box either.
    if (pitchX <= 0 || pitchY <= 0) {
        PanelizeWarning("Vent spacing not valid.\nSpacing of zero in either axis will result in an infinite number "
                        "of flashes.");
        return false;
    }
    const int layer = PanelizeInteger(VentLayer) - 1;
    // An unset or unreadable vent layer arrives here as -1 and is refused.
    if (layer < 0 || layer >= m_design.GetCount()) {
        PanelizeWarning("Vent layer specified is not valid.\nPlease choose another.");
        return false;
    }
    const CApertureList* apertures = m_design.GetApertureList();
    if (!apertures || !apertures->IsDefined(PanelizeInteger(VentDcode))) {
        PanelizeWarning("Vent dcode specified is not valid.\nPlease choose another.");
        return false;
    }
    constexpr int kInch = 2540000;
    // Whole flashes per inch in each axis, multiplied. A pitch of 100000 both ways gives 25 * 25 =
    // 625 per square inch, which asks; in metric that is 625 / 6.4516, about 96.9 per square
    // centimeter, which asks too. A pitch over one inch gives 0 and passes.
    double density = static_cast<double>(kInch / pitchY) * static_cast<double>(kInch / pitchX);
    const bool metric = GetDesignEnv().ViewMetric != 0;
    bool ask = density > 400;
    if (metric) {
        density /= 6.4516;
        ask = density > 65;
    }
    if (!ask)
        return true;
    char text[256];
    // The pitch texts are typed by the user and may be long, so each is cut to 60 characters to
    // leave room for the rest of the message.
    std::snprintf(text, sizeof text, "Vent Spacings of %s and %s \n will result in %-.2lf flashes per square %s.\n Continue?",
                  VentPitchX.substr(0, 60).c_str(), VentPitchY.substr(0, 60).c_str(), density,
                  metric ? "centimeter" : "inch");
    return PanelizeAsk(text, "Warning", MsgIconQuestion);
}

bool CPanelizeDlg::SelectStandard()
{
    if (!Virtual)
        return true;
    // With no panel selected the controls belong to no virtual record, so there is nothing to
    // save.
    if (m_selected != 0 && !OfferSave())
        return false;
    // Changed only after OfferSave, which validates and stores by the old Virtual and m_selected.
    Virtual = false;
    m_selected = 0;
    Load(Record());
    return true;
}

bool CPanelizeDlg::SelectVirtual()
{
    if (Virtual)
        return true;
    if (!OfferSave())
        return false;
    Virtual = true;
    // With no virtual panels yet, the selection stays 0 and the controls keep the standard panel's
    // values until AddPanel makes one.
    m_selected = PanelCount() >= 1 ? 1 : 0;
    if (m_selected != 0)
        Load(Record());
    return true;
}

bool CPanelizeDlg::SelectPanel(int panel)
{
    if (!Virtual || panel < 1 || panel > PanelCount())
        return false;
    // Choosing the selected panel again does not reload it, so unsaved edits survive.
    if (panel == m_selected)
        return true;
    if (m_selected != 0 && !OfferSave())
        return false;
    m_selected = panel;
    Load(Record());
    return true;
}

bool CPanelizeDlg::AddPanel(const std::string& setName, const std::vector<int>& layers)
{
    if (!Virtual || (m_selected != 0 && !OfferSave()))
        return false;
    if (PanelCount() >= kMaxVirtualPanelNumber) {
        PanelizeWarning("No more virtual panels can be added: 99 are set up.");
        return false;
    }
    CLayerSetList* sets = m_design.GetLayerSets();
    // The name must be new among the layer sets; an empty or used name is refused before the table
    // changes.
    if (!sets || setName.empty() || sets->FindByNameText(setName.c_str()))
        return false;
    CLayerSet* set = sets->Create(LSK_PANEL, setName.c_str());
    if (!set)
        return false;
    for (int l : layers)
        if (l >= 0 && l < m_design.GetCount())
            set->AddLayer(l);
    set->SyncIds(false);
    tagDESIGNENV& env = GetDesignEnv();
    const int n = PanelCount() + 1;
    env.PanelCount = n;
    tagPANEL& p = env.Panels[static_cast<std::size_t>(n)];
    // The slot is reset first, so the new panel inherits no values from a record that stood there
    // before.
    p = tagPANEL();
    p.VentLayer = -1;
    // The record refers to its set by place in the list, taken here as the last one. DeletePanel
    // has to renumber these indexes.
    p.LayerSet = static_cast<std::int16_t>(sets->GetCount() - 1);
    m_selected = n;
    Load(p);
    return true;
}

bool CPanelizeDlg::DeletePanel()
{
    const CLayerSet* set = CanDeleteOrModify() ? PanelSet(Record()) : nullptr;
    if (!set)
        return false;
    char text[300];
    // The name is cut to 256 characters: with the 24 around it the text has 280 and fits the
    // buffer.
    std::snprintf(text, sizeof text, "Delete Virtual Panel \"%s\"?", std::string(set->GetNameText()).substr(0, 256).c_str());
    if (!PanelizeAsk(text, "Confirm", MsgIconWarning))
        return false;
    tagDESIGNENV& env = GetDesignEnv();
    CLayerSetList* sets = m_design.GetLayerSets();
    // Read before the shift below, because afterwards Record() shows the next panel's data.
    const int removed = Record().LayerSet;
    const int count = PanelCount();
    // Closes the gap: deleting panel 2 of 4 moves 3 to 2 and 4 to 3, then slot 4 is blanked.
    for (int n = m_selected; n < count; ++n)
        env.Panels[static_cast<std::size_t>(n)] = env.Panels[static_cast<std::size_t>(n + 1)];
    env.Panels[static_cast<std::size_t>(count)] = tagPANEL();
    env.Panels[static_cast<std::size_t>(count)].VentLayer = -1;
    sets->Remove(sets->GetAt(removed));
    // The sets after the removed one move down a place.
    for (int n = 1; n < count; ++n) {
        tagPANEL& p = env.Panels[static_cast<std::size_t>(n)];
        // With set 5 removed, a record pointing at set 7 must now point at 6; lower indexes stay
        // valid.
        if (p.LayerSet > removed)
            --p.LayerSet;
    }
    env.PanelCount = std::min(count - 1, sets->CountByKind(LSK_PANEL));
    // The same number stays selected, which is now the following panel; after deleting the last of
    // 4, panel 3 is selected.
    m_selected = std::max(1, std::min(m_selected, PanelCount()));
    if (PanelCount() == 0)
        m_selected = 0;
    if (m_selected != 0)
        Load(Record());
    return true;
}

bool CPanelizeDlg::ModifyPanel(const std::vector<int>& layers)
{
    const CLayerSet* found = CanDeleteOrModify() ? PanelSet(Record()) : nullptr;
    if (!found)
        return false;
    CLayerSet* set = m_design.GetLayerSets()->GetAt(Record().LayerSet);
    // The set is emptied and refilled rather than replaced, so its index in the record stays
    // valid.
    while (!set->Members().empty())
        set->RemoveLayer(set->Members().front());
    for (int l : layers)
        if (l >= 0 && l < m_design.GetCount())
            set->AddLayer(l);
    set->SyncIds(false);
    return StorePanel(Record());
}

int CPanelizeDlg::OnOK()
{
    if (!Validate())
        return -1;
    // Virtual with nothing selected stores nothing, because Record() would then be the standard
    // panel's record.
    if (!Virtual || m_selected != 0)
        StorePanel(Record());
    if (CLayerSetList* sets = m_design.GetLayerSets())
        sets->DiscardBackup();
    m_closed = true;
    m_chosen = Virtual ? m_selected : 0;
    return m_chosen;
}

void CPanelizeDlg::OnCancel()
{
    // Once closed the backup is gone: a second Cancel (the window's and its caller's) keeps the
    // tables as the first left them.
    if (m_closed)
        return;
    // Sets and records go back together; restoring only one would leave records pointing at the
    // wrong sets.
    if (CLayerSetList* sets = m_design.GetLayerSets())
        sets->RestoreBackup();
    tagDESIGNENV& env = GetDesignEnv();
    env.Panels = m_backup;
    env.PanelCount = m_backupCount;
    m_closed = true;
}
