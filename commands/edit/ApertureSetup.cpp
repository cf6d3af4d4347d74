/*
 * Runs an editing session on an aperture list: the constructor saves a backup, edits go straight
 * into the list, Ok drops the backup and Cancel restores it. The selection is one D-code in
 * m_current or a group in m_group, represented by m_groupAperture. Selecting loads the page of
 * that shape and builds a preview from it; ApplyPage writes the page's aperture back. The preview
 * and group pointers can point into the list, so they must be dropped or fetched again when an
 * entry is replaced. The custom aperture commands work on definitions by index, which packing
 * changes.
 */
#include "commands/edit/ApertureSetup.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "apertures/ApShapes.h"
#include "apertures/ConvertTolerance.h"
#include "apertures/IntrinsicMatcher.h"
#include "appsvc/LogList.h"
#include "commands/edit/CustomApLibrary.h"
#include "commands/edit/CustomApPicker.h"
#include "commands/edit/Dimension.h"
#include "commands/edit/Undo.h"
#include "core/AsciiText.h"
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

// Length of the flag array that AddDCode fills from the typed list; its loop looks at codes 0 to
// 29999.
constexpr int kSetupRangeFlags = 30000;

void SetupAssume(int line) { LogAssume("ApertureSetupDialog.cpp", line); }

}  // namespace

CApertureSetupModel::CApertureSetupModel(CApertureList& apertures, int dcode)
    : m_apertures(apertures), m_tree(apertures, *this)
{
    // The backup comes before packing and marking, so it holds the list as it was when the session
    // began. Its apertures therefore lack the marks set below, and Reset has to stamp the copies
    // it takes from there.
    m_apertures.SaveBackup();
    PackCustomAps();
    MarkWorkDCodes();
    // An undefined starting D-code becomes -1, the value for "no single D-code selected".
    m_current = m_apertures.IsDefined(dcode) ? dcode : -1;
    // Pages are created in shape code order, so a shape code serves directly as the index into
    // m_pages.
    for (int shape = 0; shape < kPageCount; ++shape)
        m_pages.push_back(MakeShapePage(shape, m_apertures));
    m_autoApply = ProfileGetInt("Settings", "ApSetupAutoApply", 0) != 0;
    m_controls.apply = !m_autoApply;
}

CApertureSetupModel::~CApertureSetupModel()
{
    // The editor link is stopped before Cancel, which would otherwise ask the user about an open
    // editor while the model is being destroyed. A session that Ok or Cancel has already ended is
    // left as it is.
    m_editorLink.Stop();
    if (!m_ended)
        Cancel();
}

// Stamps each aperture with its own D-code, so that code holding only a pointer, such as AddSource
// with the group's aperture, can get back to the number. The walk ends at the first code that is
// not defined.
void CApertureSetupModel::MarkWorkDCodes()
{
    for (int d = m_apertures.GetFirstDCode(); m_apertures.IsDefined(d); d = m_apertures.NextDCodeAfter(d))
        m_apertures.GetAperture(d)->SetWorkMark(d);
}

void CApertureSetupModel::Start()
{
    m_shapeTab = ApShapeRound;
    RefreshViews(false);
    if (m_apertures.IsDefined(m_current)) {
        SelectInViews(m_current);
        const int dcode = m_current;
        // SelectDCode first applies a modified page to the present selection. Clearing m_current
        // leaves that step without a target, so nothing is written to the aperture about to be
        // loaded.
        m_current = -1;
        SelectDCode(dcode);
    } else {
        // RefreshViews has just enabled the controls if the list has a first D-code; with nothing
        // selected they are turned off again, so this must come after it.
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

// An explicit preview wins over the selected aperture, so a shape built from a page can be shown
// before it is applied. The result is null when there is neither a preview nor a selection.
const CAperture* CApertureSetupModel::PreviewAperture() const
{
    if (m_preview)
        return m_preview;
    return SelectionAperture();
}

// A defined m_current takes precedence over the group's aperture; the latter may be null.
CAperture* CApertureSetupModel::SelectionAperture() const
{
    if (m_apertures.IsDefined(m_current))
        return m_apertures.GetAperture(m_current);
    return m_groupAperture;
}

void CApertureSetupModel::ToggleAutoApply()
{
    m_autoApply = !m_autoApply;
    // The Apply button is the opposite of auto-apply, and is offered only while editing is
    // enabled. The setting is stored at once, so a later Cancel of the window does not put it
    // back.
    m_controls.apply = m_controls.edit && !m_autoApply;
    ProfilePutInt("Settings", "ApSetupAutoApply", m_autoApply ? 1 : 0);
}

// Shows an aperture owned elsewhere. The model's own preview is freed unless it is the very object
// passed in, since freeing that one would leave m_preview pointing at nothing.
void CApertureSetupModel::SetPreview(const CAperture* aperture)
{
    if (m_ownedPreview && m_ownedPreview.get() != aperture)
        m_ownedPreview.reset();
    m_preview = aperture;
}

// Takes ownership of a preview that is not in the list; the previous owned one is freed by the
// assignment, and m_preview follows the new object.
void CApertureSetupModel::SetPreview(std::unique_ptr<CAperture> aperture)
{
    m_ownedPreview = std::move(aperture);
    m_preview = m_ownedPreview.get();
}

void CApertureSetupModel::ShowPageMessage(const std::string& text)
{
    m_pageMessage = text;
    // The round page is the one that displays list messages, so the tab moves there; the cast
    // relies on the page at ApShapeRound being a CShpRoundPropPage.
    m_shapeTab = ApShapeRound;
    static_cast<CShpRoundPropPage&>(Page(ApShapeRound)).ShowListMessage(text);
}

void CApertureSetupModel::EnableEditControls(bool enable)
{
    m_controls.edit = enable;
    // Find stays available without a selection as long as the list has entries, since it is one of
    // the ways to get a selection.
    m_controls.find = enable || !m_apertures.IsEmpty();
    m_controls.apply = enable && !m_autoApply;
}

void CApertureSetupModel::SelectInViews(int dcode)
{
    if (m_apertures.IsDefined(dcode))
        m_tree.SelectDCode(dcode);
}

// Makes one D-code the selection, ending any group. The order matters: pending page edits are
// applied while m_current and m_group still name the old selection, and only then are they
// changed. With auto-apply off, ApplyPage(false) returns at once and the edits are not written.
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
    // A shape without a page is shown only if the D-code has uses, and then on the round page. An
    // unused one returns early, leaving the tab and controls as they were; m_current stays set
    // only if the code is defined.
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

// Selects several D-codes edited as one. The first stands for them: its shape picks the tab and
// its values fill the page, while ApplyPage later writes the page to the whole group.
void CApertureSetupModel::SelectGroup(const std::vector<int>& dcodes)
{
    CShpPropPage* page = CurrentPage();
    if (page && page->IsModified())
        ApplyPage(false);
    SetPreview(static_cast<const CAperture*>(nullptr));
    m_group = dcodes;
    m_selectionText.clear();
    // Joins the codes for display: 10, 11 and 15 give "D10, D11, D15".
    for (int d : m_group)
        m_selectionText += (m_selectionText.empty() ? "D" : ", D") + std::to_string(d);
    CAperture* aperture = m_group.empty() ? nullptr : m_apertures.GetAt(m_group.front());
    if (!aperture || aperture->GetShapeType() < 0 || aperture->GetShapeType() >= kPageCount)
        return;
    // ApplyPage and SelectionAperture look at m_current first, so it has to be -1 for the group to
    // take effect.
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
    // The custom tab cannot be entered while m_customTab is false; the current tab then stays.
    if (shape < 0 || shape >= kPageCount || (shape == ApShapeCustom && !m_customTab))
        return;
    m_shapeTab = shape;
    LoadCurrentPage();
    const CAperture* from = SelectionAperture();
    // The preview is built from the page in the new shape, without touching the list. Rotation,
    // mirroring and draw mode come from the selected aperture, or the neutral values when there is
    // none.
    std::unique_ptr<CAperture> built = CurrentPage()->BuildAperture();
    if (built) {
        built->SetRotation(from ? from->GetRotation() : 0);
        built->SetMirror(from ? from->IsMirrored() : false);
        built->SetNegDrawMode(from ? from->GetNegDrawMode() : AP_DRAW_TRANSPARENT);
        SetPreview(std::move(built));
    }
    if (!byUser)
        return;
    // Only a tab change by the user may alter the selected apertures, and only with auto-apply on;
    // a change made by SelectDCode or SelectGroup stops above, so that merely selecting never
    // applies a shape.
    ApplyPage(false);
    if (m_autoApply) {
        // The new shape can move the D-codes to another branch of the tree, so it is rebuilt and
        // the selection set again.
        RebuildShapeTree(true);
        if (m_apertures.IsDefined(m_current))
            m_tree.SelectDCode(m_current);
        else if (!m_group.empty())
            m_tree.SelectGroupOf(m_group.front());
    }
}

// Replaces one list entry with the aperture built from the current page. What is copied from the
// old entry below would otherwise be lost with it, including the use count, which Delete relies on
// to refuse a D-code in use.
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
    // The type survives when the shape is unchanged, when the new aperture is custom, or when a
    // group is applied. A single D-code changed from one intrinsic shape to another keeps the type
    // that the page gave it.
    if (keepTypeAlways || built->IsCustom() || built->GetShapeType() == old->GetShapeType())
        built->SetType(old->GetType());
    built->SetUseCount(old->GetUseCount());
    // The list takes ownership of the new aperture; pointers to the old entry must not be used
    // after this.
    m_apertures.SetAperture(dcode, built.release());
    m_tree.UpdateDCodeItem(dcode);
    RefreshDCodeList();
}

// Writes the page to the selection: to m_current if defined, else to each D-code of the group.
// Without force it acts only under auto-apply, which lets callers use it to flush pending edits;
// with force it also rebuilds the tree.
void CApertureSetupModel::ApplyPage(bool force)
{
    if (!force && !m_autoApply)
        return;
    // The preview may point at the very entry that ApplyTo is about to replace, so it is dropped
    // first and set again from the list afterwards.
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
        // ApplyTo has replaced the group's first aperture, so the old m_groupAperture pointer is
        // stale and is fetched again before the preview and page use it.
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
    // The sorted table is cached between calls; false reuses it, unless it is empty. Pass true
    // after a change to the list, or the tree shows the earlier entries.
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
    // Editing is enabled here by the list having a first D-code, not by a selection; callers with
    // nothing selected must turn it off afterwards.
    EnableEditControls(m_apertures.IsDefined(m_apertures.GetFirstDCode()));
}

// The D-code a command starts from: the single selection, else the code stamped on the group's
// aperture by its work mark, else -1.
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

// Adds the D-codes typed by the user, each a copy of source or, without a defined source, a round
// aperture of zero size. Returns the last code handled, or -1 if cancelled or none was given.
// Codes added before an error stay in the list.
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
        // Set before the check, so a refused code is returned too. With 20, 21 and 22 typed and
        // D21 defined, 20 is added, 21 is reported and returned, and 22 is not tried;
        // AddDCodeCommand then selects the existing D21.
        last = i;
        if (m_apertures.IsDefined(i) || !CApertureList::InRange(i, false)) {
            ReportError(kApSetupInUseOrRange, -3);
            break;
        }
        CAperture* aperture = nullptr;
        if (m_apertures.IsDefined(source)) {
            aperture = m_apertures.GetAperture(source)->Clone();
            // A copy begins with the default type and no uses, since nothing in the design refers
            // to the new code yet.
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
    // Text that is not a number reads as 0, which then has to pass the same test for a defined
    // D-code.
    const int dcode = std::atoi(answer->c_str());
    if (!m_apertures.IsDefined(dcode)) {
        ReportError(kApSetupNotFound, -3);
        return;
    }
    if (m_apertures.GetUseCount(dcode) >= 1) {
        ReportError(kApTreeDCodeInUse, -3);
        return;
    }
    // The preview can point at the entry being removed, so it goes first; the selection is cleared
    // before the views are refreshed for the same reason.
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

// With auto-apply off this leaves the list unchanged, because ApplyPage(false) then does nothing.
void CApertureSetupModel::ApplyPendingEdits()
{
    if (CShpPropPage* page = CurrentPage(); page && page->IsModified())
        ApplyPage(false);
}

void CApertureSetupModel::UnitsChanged()
{
    RefreshViews(true);
    LoadCurrentPage();
    // A group is reduced to its first D-code here, and with no selection the first D-code of the
    // list is taken. The choice is made again through SelectDCode so that page, preview and text
    // agree.
    int d = m_apertures.IsDefined(m_current) ? m_current
            : m_groupAperture                 ? static_cast<int>(m_groupAperture->GetWorkMark())
                                              : m_apertures.GetFirstDCode();
    if (!m_apertures.IsDefined(d))
        return;
    SelectDCode(d);
    SelectInViews(d);
}

void CApertureSetupModel::Compact()
{
    CShpPropPage* page = CurrentPage();
    if (page && page->IsModified())
        ApplyPage(false);
    SetPreview(static_cast<const CAperture*>(nullptr));
    tagCOMPACTRESULT result;
    const bool changed = m_apertures.CompactApertureList(result, -1);
    // Once set, the flag stays: if a first compaction moves used D-codes and a second moves none,
    // the layers still have to be remapped in Ok.
    m_remapRequired = m_remapRequired || result.usedMoved;
    if (!changed)
        return;
    m_compacted = true;
    m_controls.compact = false;
    // D-codes may have new numbers now, so the old selection could name another aperture; it is
    // cleared and the first D-code selected instead.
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
    // From a group, stepping starts at the code of its representative aperture and ends in a
    // single selection. Next works the same way in the other direction.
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

// Puts the selected D-codes back to their state in the backup. One that the backup does not define
// was added during the session and is removed. A reset group ends as a single selection of its
// first code, or as no selection if that code was removed.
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
            // A clone is installed, so the backup keeps its own aperture for a later Reset or
            // Cancel.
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
    // The entries behind this pointer have been replaced or removed above.
    m_groupAperture = nullptr;
    if (single) {
        if (deleted) {
            m_current = -1;
            RefreshViews(true);
        }
    } else {
        // The group becomes a single selection; if its first D-code is gone, the last branch below
        // turns this into -1.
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

// Meant to be called repeatedly: polls the editor link and, when data has come, reads the editor's
// file into the list. Returns false when there was nothing to read or the reading failed. The
// page's edits are flushed first, as the views are rebuilt afterwards either way.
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

// Returns false when the user wants to keep the editor, which makes Ok and Cancel stop. A link
// that was started but never connected is stopped without a question.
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

// Ends the session by keeping the edits. False means that the window must stay open: the user kept
// the custom editor or declined the remapping. The backup is still there in both cases, so Cancel
// remains possible.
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
        // Layer remapping cannot be undone, so existing undo information is cleared before the
        // D-codes in the layers change.
        if (GetDesignEnv().Undo != 0)
            ResetUndo();
        RemapLayerDCodes();
        ShowMessage(MsgOk | MsgIconInformation, "Note", "Aperture list compaction complete.");
    }
    // Dimensions are remapped after any compaction that changed the list, even if no used D-code
    // moved and the layers needed nothing.
    if (m_compacted)
        if (CLayerTable* design = GetLayerTable())
            RemapDimensionDCodes(*design);
    // From here there is no way back to the old list. Use counts and the last D-code are brought
    // up to date before the navigator is told to refresh.
    m_apertures.DropBackup();
    m_apertures.CountUsage();
    m_apertures.AnyApertureNormalised();
    m_apertures.UpdateLastDCode();
    UpdateNavigatorApertures();
    UpdateNavigatorCustomApertures();
    // Keeps the destructor from calling Cancel on the accepted list.
    m_ended = true;
    return true;
}

bool CApertureSetupModel::Cancel()
{
    if (!CloseEditorLink())
        return false;
    // Pointers into the edited list are dropped before the backup replaces it.
    SetPreview(static_cast<const CAperture*>(nullptr));
    m_groupAperture = nullptr;
    m_apertures.RestoreBackup();
    m_ended = true;
    return true;
}

// ---------------------------------------------------------------------------------------
// the custom aperture menu

namespace {

constexpr int kCustomNameMax = 80;

// Inserts the text as plain characters, not as a format argument, so a percent sign in an aperture
// name stays as typed. Only the first "%s" is replaced; a format without one is returned
// unchanged.
std::string SetupWithText(const char* format, const std::string& text)
{
    std::string out = format;
    if (const size_t at = out.find("%s"); at != std::string::npos)
        out.replace(at, 2, text);
    return out;
}

PopupMenuEntry SetupMenuEntry(int id, const char* text, bool enabled = true)
{
    PopupMenuEntry e;
    e.id = id;
    e.text = text;
    e.enabled = enabled;
    return e;
}

}  // namespace

std::vector<PopupMenuEntry> CApertureSetupModel::CustomApMenu()
{
    return {
        SetupMenuEntry(kCustomEdit, "&Edit..."),
        SetupMenuEntry(kCustomCopy, "&Copy..."),
        SetupMenuEntry(kCustomNew, "&New..."),
        SetupMenuEntry(kCustomDelete, "&Delete..."),
        SetupMenuEntry(kCustomRename, "&Rename..."),
        SetupMenuEntry(kCustomScale, "Sc&ale..."),
        SetupMenuEntry(kCustomFlatten, "&Flatten..."),
        SetupMenuEntry(kCustomConvert, "Convert to &Intrinsic..."),
        PopupMenuEntry::Separator(),
        SetupMenuEntry(kCustomLoad, "&Load From Lib..."),
        SetupMenuEntry(kCustomSave, "&Save To Lib..."),
    };
}

void CApertureSetupModel::CustomApButton(CPoint at)
{
    PopupMenuRequest request;
    request.entries = CustomApMenu();
    request.at = at;
    const int chosen = UiPort().PopupMenu(request);
    // An id that matches no enabled entry, such as the result of a dismissed menu, runs nothing.
    if (const PopupMenuEntry* entry = request.Find(chosen); entry && entry->enabled)
        RunCustomApCommand(chosen);
}

void CApertureSetupModel::RunCustomApCommand(int command)
{
    switch (command) {
    case kCustomEdit:
        CustomEdit();
        break;
    case kCustomCopy: {
        const auto chosen = PickCustomAps(m_apertures, "Copy", false, false, COpenCustomApDialog::kAll);
        // Copy is a CustomNew with a source definition; -1 below means starting from an empty
        // graphic.
        if (chosen && !chosen->empty())
            CustomNew(chosen->front());
        break;
    }
    case kCustomNew:
        CustomNew(-1);
        break;
    case kCustomDelete:
        CustomDelete();
        break;
    case kCustomRename:
        CustomRename();
        break;
    case kCustomScale:
        CustomScale();
        break;
    case kCustomFlatten:
        CustomFlatten();
        break;
    case kCustomConvert:
        CustomConvert();
        break;
    case kCustomLoad:
        CustomLoad();
        break;
    case kCustomSave:
        if (!CustomSave())
            return;
        break;
    default:
        return;
    }
    // Commands may have replaced apertures or definitions, so the cached table is read again and
    // the work marks restamped. CustomConvert, for one, installs clones without setting their
    // marks.
    FetchTable();
    MarkWorkDCodes();
}

// The custom tab exists only while the count is above zero. If it disappears while it is the
// current tab, the round page takes its place, since SwitchShapeTab would refuse the custom one.
void CApertureSetupModel::UpdateCustomTab()
{
    m_customTab = m_apertures.CountCustomAps(true) > 0;
    if (m_customTab)
        static_cast<CShpCustomPropPage&>(Page(ApShapeCustom)).RefreshNames();
    else if (m_shapeTab == ApShapeCustom)
        m_shapeTab = ApShapeRound;
    ++m_pageRepaints;
}

// Lets go of the aperture copies held by the page and the preview before definitions are flattened
// or converted. Callers load the page again afterwards with LoadCurrentPage.
void CApertureSetupModel::ReleasePageAperture()
{
    if (CShpPropPage* page = CurrentPage(); page && page->IsModified())
        ApplyPage(false);
    SetPreview(static_cast<const CAperture*>(nullptr));
    if (CShpPropPage* page = CurrentPage())
        page->DropLoadedCopy();
}

void CApertureSetupModel::CustomEdit()
{
    const auto chosen = PickCustomAps(m_apertures, "Edit", false, false, COpenCustomApDialog::kAll);
    if (chosen && !chosen->empty())
        EditCustomAperture(chosen->front());
}

void CApertureSetupModel::CustomNew(int source)
{
    std::string text;
    // Asks until the name is acceptable or the user cancels. The last text is offered again, with
    // spaces already replaced: "my pad" comes back as "my-pad".
    for (;;) {
        const auto answer = PromptForString("New Custom Aperture Name", "New Custom Aperture Name", text, kCustomNameMax);
        if (!answer) {
            UpdateCustomTab();
            return;
        }
        text = *answer;
        // a definition without a name is dropped by the next pack
        if (text.empty())
            continue;
        if (text.find(' ') != std::string::npos) {
            ShowMessage(MsgOk | MsgIconWarning, "Warning", "Spaces not allowed in name.");
            for (char& c : text)
                if (c == ' ')
                    c = '-';
            continue;
        }
        // The cast is needed because isdigit is undefined for negative char values, which
        // non-ASCII letters can give.
        if (std::isdigit(static_cast<unsigned char>(text[0]))) {
            ShowMessage(MsgOk | MsgIconWarning, "Warning", "Numbers not allowed as first character in name.");
            continue;
        }
        if (m_apertures.FindCustomAp(text) >= 0) {
            ShowMessage(MsgOk | MsgIconInformation, "Note", SetupWithText("Custom aperture name \"%s\" already in use.", text));
            continue;
        }
        break;
    }
    const CCustomAp* from = source >= 0 ? m_apertures.GetCustomApAt(source) : nullptr;
    CCustomAp* def = m_apertures.NewCustomAp();
    if (!def) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Couldn't create new custom aperture.");
        return;
    }
    def->name = text;
    if (from && from->graphic) {
        // The copy gets a graphic of its own, so editing it leaves the source definition
        // unchanged.
        def->SetGraphic(new CGraphic(*from->graphic));
        def->drawMode = from->drawMode;
    } else {
        def->SetGraphic(new CGraphic());
    }
    m_apertures.SetModified(true);
    // Only a new, empty definition is opened in the editor; a copy is complete already. Packing
    // follows afterwards and corrects the index that the editor link holds.
    if (source < 0)
        EditCustomAperture(m_apertures.FindCustomAp(text));
    UpdateCustomTab();
    PackCustomAps();
}

void CApertureSetupModel::PackCustomAps()
{
    // A pack moves definitions down; an open editor's save must still reach the one it edits.
    const int edited = m_editorLink.DefinitionIndex();
    int moved = -1;
    // Counts the definitions that will stay before the edited one, using the list as it is before
    // the pack. If 0 stays, 1 has neither graphic nor name and 2 is being edited, kept is 1 at
    // that point, so index 2 becomes 1. An edited definition that does not stay gives -1.
    for (int i = 0, kept = 0; edited >= 0 && i < m_apertures.GetCustomApCount(); ++i) {
        const CCustomAp* d = m_apertures.GetCustomApAt(i);
        const bool stays = d && (d->graphic || !d->name.empty());
        if (i == edited) {
            moved = stays ? kept : -1;
            break;
        }
        kept += stays ? 1 : 0;
    }
    m_apertures.PackCustomAps();
    if (edited >= 0)
        m_editorLink.SetDefinitionIndex(moved);
}

void CApertureSetupModel::CustomDelete()
{
    const auto chosen = PickCustomAps(m_apertures, "Delete", true, false, COpenCustomApDialog::kUnusedOnly);
    if (!chosen || chosen->empty())
        return;
    for (int i : *chosen) {
        std::vector<int> users;
        // Users are looked up again for each definition, and one that a D-code uses is kept.
        // Packing waits until the loop is over, because chosen holds indexes that a pack would
        // shift.
        m_apertures.DCodesUsingCustomAp(users, i);
        if (users.empty())
            m_apertures.DeleteCustomAp(i);
    }
    UpdateCustomTab();
    PackCustomAps();
}

void CApertureSetupModel::CustomRename()
{
    COpenCustomApDialog dialog(&m_apertures, "Rename", false, false, COpenCustomApDialog::kAll);
    if (!dialog.DoModal())
        return;
    bool changed = false;
    std::string name;
    // A negative index ends the walk through the renamed entries. Empty names and names equal to
    // the old one apart from case are passed over.
    for (int i = dialog.NextRenamed(name); i >= 0; i = dialog.NextRenamed(name)) {
        CCustomAp* def = m_apertures.GetCustomApAt(i);
        if (!def || name.empty() || SameNoCase(name, def->name))
            continue;
        // two definitions of one name: the second could never be found again
        const int other = m_apertures.FindCustomAp(name);
        if (other >= 0 && other != i) {
            ShowMessage(MsgOk | MsgIconInformation, "Note", SetupWithText("Custom aperture name \"%s\" already in use.", name));
            continue;
        }
        def->name = name;
        changed = true;
    }
    if (!changed)
        return;
    m_apertures.SetModified(true);
    UpdateCustomTab();
    PackCustomAps();
}

void CApertureSetupModel::CustomScale()
{
    const auto chosen = PickCustomAps(m_apertures, "Scale", true, false, COpenCustomApDialog::kAll);
    if (!chosen || chosen->empty())
        return;
    double factor = 0;
    for (;;) {
        const auto answer = PromptForString("Scale", "Enter scale factor", "1.0", kCustomNameMax);
        if (!answer)
            return;
        // Text that is not a number reads as 0 and is refused like a negative factor, after which
        // the question comes again.
        factor = std::atof(answer->c_str());
        if (factor > 0)
            break;
        ReportError("Scale too small!", -3);
    }
    if (factor == 1.0)
        return;
    bool any = false;
    for (int i : *chosen) {
        CCustomAp* def = m_apertures.GetCustomApAt(i);
        if (!def || !def->graphic)
            continue;
        std::vector<int> users;
        m_apertures.DCodesUsingCustomAp(users, i);
        // Declining skips this definition alone; the others chosen are still handled.
        if (!users.empty() &&
            ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm",
                        SetupWithText("\"%s\" is being used by one or more apertures.\nContinue?", def->name)) != IdYes)
            continue;
        // The scaling is done on a copy, which replaces the definition's graphic only when its
        // size is up to date.
        auto scaled = std::make_unique<CGraphic>(*def->graphic);
        scaled->Scale(factor, factor);
        scaled->UpdateSize();
        def->SetGraphic(scaled.release());
        // the apertures on it keep a graphic and sizes of their own
        for (int d : users)
            if (auto* ap = dynamic_cast<CApCustom*>(m_apertures.GetAt(d))) {
                // Dropping the aperture's own graphic comes first, then its sizes are taken from
                // the scaled definition and its tree item is refreshed.
                ap->FreeGraphic();
                ap->UpdateSizeFromDefinition();
                m_tree.UpdateDCodeItem(d);
            }
        any = true;
    }
    if (!any)
        return;
    m_apertures.SetModified(true);
    SetPreview(static_cast<const CAperture*>(nullptr));
    PackCustomAps();
    RefreshDCodeList();
}

void CApertureSetupModel::CustomFlatten()
{
    const auto chosen = PickCustomAps(m_apertures, "Flatten", true, false, COpenCustomApDialog::kAll);
    if (!chosen || chosen->empty())
        return;
    // The page and preview must not hold on to graphics that flattening replaces. The first
    // definition that fails ends the loop; those already flattened stay so.
    ReleasePageAperture();
    UiPort().SetBusy(true, false);
    for (int i : *chosen)
        if (!m_apertures.FlattenCustomAps(i))
            break;
    UiPort().SetBusy(false, false);
    LoadCurrentPage();
}

// Tries to recognise each chosen definition as an intrinsic shape, and replaces the D-codes that
// use it with clones of the match. The definitions themselves are left in place. Each affected
// custom is logged, followed by a summary.
void CApertureSetupModel::CustomConvert()
{
    const auto chosen = PickCustomAps(m_apertures, "Convert", true, false, COpenCustomApDialog::kAll);
    if (!chosen || chosen->empty())
        return;
    ReleasePageAperture();
    CIntrinsicMatcher matcher;
    matcher.tolerance = CustomToIntrinsicTolerance();
    matcher.SetAngleTolerance();
    matcher.Reset();
    UiPort().SetBusy(true, false);
    UiPort().ProgressBegin("Converting customs to intrinsics:");
    const int picked = static_cast<int>(chosen->size());
    int identified = 0, converted = 0, k = 0;
    for (int index : *chosen) {
        ++k;
        CCustomAp* def = m_apertures.GetCustomApAt(index);
        std::unique_ptr<CAperture> found(def ? matcher.MatchCustomWithSettings(*def, false) : nullptr);
        // Progress is a percentage of the definitions looked at, matched or not: the second of
        // four gives 50.
        UiPort().ProgressSet(100 * k / picked);
        if (!found)
            continue;
        ++identified;
        std::string text;
        for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d) {
            auto* custom = dynamic_cast<CApCustom*>(m_apertures.GetAt(d));
            if (!custom || custom->GetDefinitionIndex() != index)
                continue;
            CAperture* clone = found->Clone();
            // The matched shape can have a rotation of its own, so the two add up: a custom turned
            // by 90 whose match is turned by 45 becomes 135. Mirroring and draw mode are taken
            // from the replaced aperture.
            clone->SetRotation(custom->GetRotation() + clone->GetRotation());
            clone->SetMirror(custom->IsMirrored());
            clone->SetNegDrawMode(custom->GetNegDrawMode());
            m_apertures.SetAperture(d, clone);
            text += text.empty() ? std::to_string(d) : ", " + std::to_string(d);
            ++converted;
        }
        // A comma means that more than one D-code was converted, which picks the plural wording:
        // "10, 11" against "10". A match that no D-code uses leaves the text empty and logs
        // nothing here.
        if (text.find(',') != std::string::npos)
            AddLogLine("DCodes " + text + " converted from custom \"" + def->name + "\" to intrinsic apertures.",
                       LOG_INFORMATION);
        else if (!text.empty())
            AddLogLine("DCode " + text + " converted from custom \"" + def->name + "\" to an intrinsic aperture.",
                       LOG_INFORMATION);
    }
    std::string summary;
    if (converted > 0) {
        RefreshViews(false);
        summary = "Identified intrinsics in " + std::to_string(identified) + " of " + std::to_string(picked) +
            " customs, converted " + std::to_string(converted) + " apertures to intrinsic apertures.";
    } else
        summary = "Unable to identify any intrinsics in " + std::to_string(picked) + " customs checked.";
    AddLogLine(summary, LOG_INFORMATION);
    // The message box is left out while a macro runs, so the macro is not held up; the log line
    // above is written in either case.
    if (GetDesignEnv().MacroRunning == 0)
        ShowMessage(MsgOk | MsgIconInformation, "Note", summary);
    UiPort().ProgressEnd();
    UiPort().SetBusy(false, false);
    LoadCurrentPage();
}

void CApertureSetupModel::CustomLoad()
{
    // A result of zero or less leaves the tab and the definitions as they are.
    if (LoadCustomApLibrary(m_apertures) <= 0)
        return;
    UpdateCustomTab();
    PackCustomAps();
}

// Only a declined save gives false, which makes RunCustomApCommand return without refreshing; any
// other result, even a failed one, counts as done.
bool CApertureSetupModel::CustomSave() { return SaveCustomApLibrary(m_apertures) != CustomApSaveResult::kDeclined; }
