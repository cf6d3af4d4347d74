#include "commands/edit/ApertureSetup.h"

#include <cstdlib>
#include <string>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "commands/edit/Dimension.h"
#include "commands/edit/Undo.h"
#include "core/Log.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "model/Browse.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

const char* const kApSetupSelectDCode = "Select D-Code to begin editing.";
const char* const kApSetupListEmpty = "Aperture list is empty!\nClick Add D-Code button.";
const char* const kApSetupInUseOrRange = "D-Code in use or out of range...";
const char* const kApSetupNotFound = "Dcode not found.";

namespace {

constexpr int kSetupRangeFlags = 30000;

void SetupAssume(int line) { LogAssume("ApertureSetupDialog.cpp", line); }

}  // namespace

CApertureSetupModel::CApertureSetupModel(CApertureList& apertures, int dcode)
    : m_apertures(apertures), m_tree(apertures, *this)
{
    m_apertures.SaveBackup();
    m_apertures.PackCustomAps();
    for (int d = m_apertures.GetFirstDCode(); m_apertures.IsDefined(d); ) {
        m_apertures.GetAperture(d)->SetWorkMark(d);
        const int next = m_apertures.GetNextDCode(d);
        if (next <= d)
            break;
        d = next;
    }
    m_current = m_apertures.IsDefined(dcode) ? dcode : -1;
    for (int shape = 0; shape < kPageCount; ++shape)
        m_pages.push_back(MakeShapePage(shape, m_apertures));
    m_autoApply = ProfileGetInt("Settings", "ApSetupAutoApply", 0) != 0;
    m_controls.apply = !m_autoApply;
}

CApertureSetupModel::~CApertureSetupModel()
{
    m_editorLink.Stop();
    if (!m_ended)
        Cancel();
}

void CApertureSetupModel::Start()
{
    m_shapeTab = ApShapeRound;
    RefreshViews(false);
    if (m_apertures.IsDefined(m_current)) {
        SelectInViews(m_current);
        const int dcode = m_current;
        m_current = -1;
        SelectDCode(dcode);
    } else {
        EnableEditControls(false);
        if (!m_apertures.IsEmpty())
            ShowPageMessage(kApSetupSelectDCode);
    }
    if (m_apertures.GetCustomApCount() == 0) {
        m_customTab = false;
        m_reselectPending = true;
    }
    if (m_reselectPending) {
        // The first idle pass of the window.
        m_reselectPending = false;
        if (m_apertures.IsDefined(m_current))
            SelectDCode(m_current);
        else
            m_shapeTab = ApShapeRound;
    }
}

CShpPropPage* CApertureSetupModel::CurrentPage()
{
    if (m_shapeTab < 0 || m_shapeTab >= kPageCount)
        return nullptr;
    return m_pages[static_cast<size_t>(m_shapeTab)].get();
}

const CAperture* CApertureSetupModel::PreviewAperture() const
{
    if (m_preview)
        return m_preview;
    return SelectionAperture();
}

CAperture* CApertureSetupModel::SelectionAperture() const
{
    if (m_apertures.IsDefined(m_current))
        return m_apertures.GetAperture(m_current);
    return m_groupAperture;
}

void CApertureSetupModel::ToggleAutoApply()
{
    m_autoApply = !m_autoApply;
    m_controls.apply = m_controls.edit && !m_autoApply;
    ProfilePutInt("Settings", "ApSetupAutoApply", m_autoApply ? 1 : 0);
}

void CApertureSetupModel::SetPreview(const CAperture* aperture)
{
    if (m_ownedPreview && m_ownedPreview.get() != aperture)
        m_ownedPreview.reset();
    m_preview = aperture;
}

void CApertureSetupModel::SetPreview(std::unique_ptr<CAperture> aperture)
{
    m_ownedPreview = std::move(aperture);
    m_preview = m_ownedPreview.get();
}

void CApertureSetupModel::ShowPageMessage(const std::string& text)
{
    m_pageMessage = text;
    m_shapeTab = ApShapeRound;
    static_cast<CShpRoundPropPage&>(Page(ApShapeRound)).ShowListMessage(text);
}

void CApertureSetupModel::EnableEditControls(bool enable)
{
    m_controls.edit = enable;
    m_controls.find = enable || !m_apertures.IsEmpty();
    m_controls.apply = enable && !m_autoApply;
}

void CApertureSetupModel::SelectInViews(int dcode)
{
    if (m_apertures.IsDefined(dcode))
        m_tree.SelectDCode(dcode);
}

void CApertureSetupModel::SelectDCode(int dcode)
{
    CShpPropPage* page = CurrentPage();
    if (page && page->IsModified())
        ApplyPage(false);
    SetPreview(static_cast<const CAperture*>(nullptr));
    m_current = dcode;
    m_groupAperture = nullptr;
    m_group.clear();
    int shape = m_apertures.IsDefined(dcode) ? m_apertures.GetShape(dcode) : -1;
    if (shape < 0 || shape >= kPageCount) {
        if (m_apertures.GetUseCount(dcode) <= 0) {
            if (!m_apertures.IsDefined(dcode))
                m_current = -1;
            return;
        }
        shape = ApShapeRound;
    }
    m_pageMessage.clear();
    SwitchShapeTab(shape, false);
    m_selectionText = "D" + std::to_string(dcode);
    EnableEditControls(true);
}

void CApertureSetupModel::SelectGroup(const std::vector<int>& dcodes)
{
    CShpPropPage* page = CurrentPage();
    if (page && page->IsModified())
        ApplyPage(false);
    SetPreview(static_cast<const CAperture*>(nullptr));
    m_group = dcodes;
    m_selectionText.clear();
    for (int d : m_group)
        m_selectionText += (m_selectionText.empty() ? "D" : ", D") + std::to_string(d);
    CAperture* aperture = m_group.empty() ? nullptr : m_apertures.GetAt(m_group.front());
    if (!aperture || aperture->GetShapeType() < 0 || aperture->GetShapeType() >= kPageCount)
        return;
    m_current = -1;
    m_groupAperture = aperture;
    m_pageMessage.clear();
    SwitchShapeTab(aperture->GetShapeType(), false);
    EnableEditControls(true);
}

void CApertureSetupModel::LoadCurrentPage()
{
    CShpPropPage* page = CurrentPage();
    const CAperture* from = SelectionAperture();
    if (page && from)
        page->LoadAperture(*from);
}

void CApertureSetupModel::SwitchShapeTab(int shape, bool byUser)
{
    if (shape < 0 || shape >= kPageCount || (shape == ApShapeCustom && !m_customTab))
        return;
    m_shapeTab = shape;
    LoadCurrentPage();
    const CAperture* from = SelectionAperture();
    std::unique_ptr<CAperture> built = CurrentPage()->BuildAperture();
    if (built) {
        built->SetRotation(from ? from->GetRotation() : 0);
        built->SetMirror(from ? from->IsMirrored() : false);
        built->SetNegDrawMode(from ? from->GetNegDrawMode() : AP_DRAW_TRANSPARENT);
        SetPreview(std::move(built));
    }
    if (!byUser)
        return;
    ApplyPage(false);
    if (m_autoApply) {
        RebuildShapeTree(true);
        if (m_apertures.IsDefined(m_current))
            m_tree.SelectDCode(m_current);
        else if (!m_group.empty())
            m_tree.SelectGroupOf(m_group.front());
    }
}

void CApertureSetupModel::ApplyTo(int dcode, bool keepTypeAlways)
{
    CShpPropPage* page = CurrentPage();
    CAperture* old = m_apertures.GetAt(dcode);
    if (!page || !old) {
        SetupAssume(__LINE__);
        return;
    }
    std::unique_ptr<CAperture> built = page->BuildAperture();
    if (!built) {
        SetupAssume(__LINE__);
        return;
    }
    built->SetWorkMark(dcode);
    built->SetRotation(old->GetRotation());
    built->SetMirror(old->IsMirrored());
    built->SetNegDrawMode(old->GetNegDrawMode());
    if (keepTypeAlways || built->IsCustom() || built->GetShapeType() == old->GetShapeType())
        built->SetType(old->GetType());
    built->SetUseCount(old->GetUseCount());
    m_apertures.SetAperture(dcode, built.release());
    m_tree.UpdateDCodeItem(dcode);
    RefreshDCodeList();
}

void CApertureSetupModel::ApplyPage(bool force)
{
    if (!force && !m_autoApply)
        return;
    SetPreview(static_cast<const CAperture*>(nullptr));
    CShpPropPage* page = CurrentPage();
    if (!page)
        return;
    if (m_apertures.IsDefined(m_current)) {
        ApplyTo(m_current, false);
        SetPreview(m_apertures.GetAperture(m_current));
        LoadCurrentPage();
    } else if (!m_group.empty()) {
        for (int d : m_group) {
            if (!m_apertures.IsDefined(d)) {
                SetupAssume(__LINE__);
                continue;
            }
            ApplyTo(d, true);
        }
        m_groupAperture = m_apertures.GetAperture(m_group.front());
        SetPreview(m_groupAperture);
        LoadCurrentPage();
        m_tree.UpdateDCodeItem(m_group.front());
    } else {
        return;
    }
    if (force) {
        RebuildShapeTree(true);
        if (m_apertures.IsDefined(m_current))
            m_tree.SelectDCode(m_current);
        else if (!m_group.empty())
            m_tree.SelectGroupOf(m_group.front());
    }
}

void CApertureSetupModel::FetchTable() { m_sorted = SortedShapeEntries(m_apertures.GetInfoTable()); }

void CApertureSetupModel::RebuildShapeTree(bool rebuildTable)
{
    if (rebuildTable || m_sorted.empty())
        FetchTable();
    m_tree.Populate(m_sorted);
}

void CApertureSetupModel::RefreshViews(bool rebuild)
{
    RebuildShapeTree(rebuild);
    RefreshDCodeList();
    if (m_apertures.IsEmpty())
        ShowPageMessage(kApSetupListEmpty);
    EnableEditControls(m_apertures.IsDefined(m_apertures.GetFirstDCode()));
}

int CApertureSetupModel::AddSource() const
{
    if (m_apertures.IsDefined(m_current))
        return m_current;
    if (m_groupAperture)
        return static_cast<int>(m_groupAperture->GetWorkMark());
    return -1;
}

int CApertureSetupModel::AddDCodeCommand()
{
    const int result = AddDCode(AddSource());
    if (m_apertures.IsDefined(result)) {
        RefreshViews(true);
        SelectDCode(result);
        SelectInViews(result);
    }
    return result;
}

int CApertureSetupModel::AddDCode(int source)
{
    const std::optional<std::string> answer =
        PromptForString("New D-Code", "New D-Code", std::to_string(m_apertures.GetFreeDCode()), 255);
    if (!answer)
        return -1;
    std::vector<int> flags(kSetupRangeFlags, 0);
    ParseListText(*answer, flags, false);
    int last = -1;
    for (int i = 0; i < kSetupRangeFlags; ++i) {
        if (!flags[static_cast<size_t>(i)])
            continue;
        last = i;
        if (m_apertures.IsDefined(i) || !CApertureList::InRange(i, false)) {
            ReportError(kApSetupInUseOrRange, -3);
            break;
        }
        CAperture* aperture = nullptr;
        if (m_apertures.IsDefined(source)) {
            aperture = m_apertures.GetAperture(source)->Clone();
            aperture->SetDefaultType();
            aperture->SetUseCount(0);
        } else {
            aperture = m_apertures.CreateAperture(ApShapeRound, 0, 0, 0, -1);
        }
        if (!aperture) {
            SetupAssume(__LINE__);
            break;
        }
        aperture->SetWorkMark(i);
        m_apertures.SetAperture(i, aperture);
    }
    return last;
}

void CApertureSetupModel::DeleteDCodeCommand()
{
    const int proposed = AddSource();
    if (proposed < 0)
        return;
    const std::optional<std::string> answer =
        PromptForString("Delete D-Code", "Delete D-Code", std::to_string(proposed), 99);
    if (!answer)
        return;
    const int dcode = std::atoi(answer->c_str());
    if (!m_apertures.IsDefined(dcode)) {
        ReportError(kApSetupNotFound, -3);
        return;
    }
    if (m_apertures.GetUseCount(dcode) >= 1) {
        ReportError(kApTreeDCodeInUse, -3);
        return;
    }
    SetPreview(static_cast<const CAperture*>(nullptr));
    m_apertures.SetAperture(dcode, nullptr);
    m_current = -1;
    m_group.clear();
    m_groupAperture = nullptr;
    RefreshViews(true);
    const int next = m_apertures.GetNextDCode(dcode);
    if (m_apertures.IsDefined(next)) {
        SelectDCode(next);
        SelectInViews(next);
    } else {
        m_selectionText.clear();
    }
}

bool CApertureSetupModel::FindDCode(int dcode)
{
    if (!m_apertures.IsDefined(dcode)) {
        ReportError(kApSetupNotFound, -3);
        return false;
    }
    SelectDCode(dcode);
    SelectInViews(dcode);
    return true;
}

void CApertureSetupModel::Compact()
{
    CShpPropPage* page = CurrentPage();
    if (page && page->IsModified())
        ApplyPage(false);
    SetPreview(static_cast<const CAperture*>(nullptr));
    tagCOMPACTRESULT result;
    const bool changed = m_apertures.CompactApertureList(result, -1);
    m_remapRequired = m_remapRequired || result.usedMoved;
    if (!changed)
        return;
    m_compacted = true;
    m_controls.compact = false;
    m_current = -1;
    m_group.clear();
    m_groupAperture = nullptr;
    RefreshViews(true);
    const int first = m_apertures.GetFirstDCode();
    if (m_apertures.IsDefined(first)) {
        SelectDCode(first);
        SelectInViews(first);
    }
}

void CApertureSetupModel::Previous()
{
    const int from = m_apertures.IsDefined(m_current) ? m_current
                     : m_groupAperture                 ? static_cast<int>(m_groupAperture->GetWorkMark())
                                                       : -1;
    if (from < 0)
        return;
    const int d = m_apertures.GetPrevDCode(from);
    SelectDCode(d);
    SelectInViews(d);
}

void CApertureSetupModel::Next()
{
    const int from = m_apertures.IsDefined(m_current) ? m_current
                     : m_groupAperture                 ? static_cast<int>(m_groupAperture->GetWorkMark())
                                                       : -1;
    if (from < 0)
        return;
    const int d = m_apertures.GetNextDCode(from);
    SelectDCode(d);
    SelectInViews(d);
}

void CApertureSetupModel::Reset()
{
    if (!CurrentPage())
        return;
    SetPreview(static_cast<const CAperture*>(nullptr));
    const CApertureList* backup = m_apertures.Backup();
    std::vector<int> dcodes;
    const bool single = m_apertures.IsDefined(m_current);
    if (single)
        dcodes.push_back(m_current);
    else
        dcodes = m_group;
    if (dcodes.empty()) {
        SetupAssume(__LINE__);
        return;
    }
    bool deleted = false;
    for (int d : dcodes) {
        if (!m_apertures.IsDefined(d)) {
            SetupAssume(__LINE__);
            continue;
        }
        if (backup && backup->IsDefined(d)) {
            CAperture* copy = backup->GetAperture(d)->Clone();
            copy->SetWorkMark(d);
            m_apertures.SetAperture(d, copy);
            if (single)
                m_tree.UpdateDCodeItem(d);
        } else {
            m_apertures.SetAperture(d, nullptr);
            deleted = true;
        }
        RefreshDCodeList();
    }
    m_groupAperture = nullptr;
    if (single) {
        if (deleted) {
            m_current = -1;
            RefreshViews(true);
        }
    } else {
        m_current = dcodes.front();
        m_group.clear();
        if (deleted) {
            RefreshViews(true);
        } else {
            RebuildShapeTree(true);
            if (m_apertures.IsDefined(m_current))
                m_tree.SelectDCode(m_current);
        }
    }
    if (m_apertures.IsDefined(m_current)) {
        const int d = m_current;
        SelectDCode(d);
    } else {
        m_current = -1;
        m_selectionText.clear();
        ShowPageMessage(kApSetupSelectDCode);
        EnableEditControls(false);
    }
}

bool CApertureSetupModel::EditCustomAperture(int definition)
{
    return StartCustomApertureEditor(m_editorLink, m_apertures, definition, ExecutableFolder());
}

bool CApertureSetupModel::Idle()
{
    m_editorLink.Poll();
    if (!m_editorLink.DataReceived())
        return false;
    m_editorLink.ClearDataReceived();
    if (CShpPropPage* page = CurrentPage(); page && page->IsModified())
        ApplyPage(false);
    // the preview's own copy holds the old graphic too
    if (m_ownedPreview)
        m_ownedPreview->FreeGraphic();
    const bool read = m_editorLink.ReadTempFile(m_apertures);
    RefreshViews(true);
    return read;
}

bool CApertureSetupModel::CloseEditorLink()
{
    if (!m_editorLink.IsStarted())
        return true;
    if (m_editorLink.IsConnected() &&
        ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", "Abort Custom Aperture Editor and lose any changes?") != IdYes)
        return false;
    m_editorLink.Stop();
    return true;
}

bool CApertureSetupModel::Ok()
{
    if (!CloseEditorLink())
        return false;
    CShpPropPage* page = CurrentPage();
    if (page && page->IsModified())
        ApplyPage(false);
    if (m_remapRequired) {
        const int answer = ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm",
                                       "To complete your requested Aperture List compaction\none or more layers "
                                       "require D-Code remapping.\n\nThis change can NOT be canceled or un-done!\n"
                                       "All existing UNDO information will be lost!\n\nContinue?");
        if (answer != IdYes)
            return false;
        if (GetDesignEnv().Undo != 0)
            ResetUndo();
        RemapLayerDCodes();
        ShowMessage(MsgOk | MsgIconInformation, "Note", "Aperture list compaction complete.");
    }
    if (m_compacted)
        if (CLayerTable* design = GetLayerTable())
            RemapDimensionDCodes(*design);
    m_apertures.DropBackup();
    m_apertures.CountUsage();
    m_apertures.AnyApertureNormalised();
    m_apertures.UpdateLastDCode();
    UpdateNavigatorApertures();
    UpdateNavigatorCustomApertures();
    m_ended = true;
    return true;
}

bool CApertureSetupModel::Cancel()
{
    if (!CloseEditorLink())
        return false;
    SetPreview(static_cast<const CAperture*>(nullptr));
    m_groupAperture = nullptr;
    m_apertures.RestoreBackup();
    m_ended = true;
    return true;
}
