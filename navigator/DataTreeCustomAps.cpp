// The Custom Apertures branch's items: renaming, adding, copying, deleting, scaling and flattening
// definitions, their highlight, and loading from and saving to custom-aperture libraries.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomApEditorLink.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "commands/edit/CustomApLibrary.h"
#include "commands/edit/CustomApPicker.h"
#include "commands/edit/HighlightMatches.h"
#include "core/AsciiText.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "navigator/DataTree.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "view/ZoomPan.h"

namespace {
enum : int {
    // Base of the pop-up numbers: entries are offsets from it, and the same offset means different
    // things by node kind. Offset 2 is Add New on the root but Copy on a definition.
    kCaCmdFirst = 40000,
    kCaGerberLayers = 0x2ffffc8,
    kCaScaleTextMax = 80,
};

// Null when no design is open. Callers either test for that or hand the result to LiveDefinition,
// which accepts a null list.
CApertureList* CaListOf(const CNavDataTree& owner)
{
    CLayerTable* table = owner.Design();
    return table ? table->GetApertureList() : nullptr;
}

// A definition of the list that is in use by the design (not free, not hidden).
CCustomAp* LiveDefinition(CApertureList* list, int index)
{
    // A negative index stands for "no definition" and gives null without a lookup.
    CCustomAp* def = list && index >= 0 ? list->GetCustomApAt(index) : nullptr;
    return def && !def->IsFree() && !def->IsHidden() ? def : nullptr;
}

void CaWarn(const std::string& text) { ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

// Replaces the first %s by plain text insertion, so percent signs within the name are not taken as
// format directives.
std::string Quoted(const char* format, const std::string& name)
{
    std::string out = format;
    const size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, name);
    return out;
}

// The first custom aperture in D-code order that uses the definition; null for none.
CApCustom* FirstUser(const CApertureList& list, int index)
{
    // dynamic_cast gives null both for an empty D-code and for an aperture of another type, so
    // neither needs a test of its own.
    for (int d = 0; d < kDCodeCount; ++d)
        if (auto* ap = dynamic_cast<CApCustom*>(list.GetAt(d)); ap && ap->GetDefinitionIndex() == index)
            return ap;
    return nullptr;
}

}  // namespace

CCustomApEventHandler::~CCustomApEventHandler()
{
    // A reload of the branch ends an open editing conversation.
    if (m_link)
        EndEditing();
}

// Can be called repeatedly, as it does nothing without a link. The owner's editing handler is
// cleared just when it is this one, so ending an old conversation does not drop one that another
// handler has since registered.
void CCustomApEventHandler::EndEditing()
{
    if (!m_link)
        return;
    m_link->Stop();
    m_link.reset();
    if (Owner().EditingHandler() == this)
        Owner().SetEditingHandler(nullptr);
}

bool CNavDataTree::EditorConnected() const
{
    const CDDEInterface* link = m_editing ? m_editing->EditorLink() : nullptr;
    return link && link->IsConnected();
}

// Starts editing this definition and returns whether the editor is running. It refuses while an
// editor is connected, so there is one conversation at a time in the tree.
bool CCustomApEventHandler::Edit()
{
    CNavDataTree& owner = Owner();
    CApertureList* list = CaListOf(owner);
    if (NodeKind() != 1 || !LiveDefinition(list, Definition()) || owner.EditorConnected())
        return false;
    // Reached when the other handler's link is no longer, or not yet, connected. That link is
    // closed before this handler takes its place.
    if (CCustomApEventHandler* other = owner.EditingHandler(); other && other != this)
        other->EndEditing();
    if (!m_link)
        m_link = std::make_unique<CDDEInterface>();
    // Registered before the start so that EditorConnected can find the link; if the start fails,
    // EndEditing below undoes both the registration and the link.
    owner.SetEditingHandler(this);
    const bool running = StartCustomApertureEditor(*m_link, *list, Definition(), ExecutableFolder());
    if (!m_link->IsStarted())
        EndEditing();
    return running;
}

// Polls the editor and has three outcomes: nothing new, so it waits; the editor is gone, so the
// conversation ends; or data has arrived, so it is read in and the branches are rebuilt.
void CCustomApEventHandler::Refresh(INavTree&)
{
    if (!m_link)
        return;
    m_link->Poll();
    if (!m_link->DataReceived()) {
        if (m_link->EditorGone())
            EndEditing();
        return;
    }
    m_link->ClearDataReceived();
    // Held as a local because the reloads below can destroy this handler, after which Owner() may
    // not be called.
    CNavDataTree& owner = Owner();
    CApertureList* list = CaListOf(owner);
    // The definition may have been deleted while the editor was open. The returned data is then
    // not read, but the conversation still ends.
    if (LiveDefinition(list, m_link->DefinitionIndex()))
        m_link->ReadTempFile(*list);
    // Ended while the handler is still alive, and after the temporary file has been read through
    // the link.
    EndEditing();
    // Both branches are rebuilt; a definition item's handler (this one) goes with its item.
    owner.LoadApertures();
    owner.LoadCustomApertures();
    LayerBarChanged();
    RedrawView(false);
}

// Returns 1 to accept the edit and 0 to refuse it. The checks run from an empty or unchanged name
// through spaces and a leading digit to a clash with another definition.
int CCustomApEventHandler::OnEndLabelEdit(const TreeLabelRecord& record, INavTree&)
{
    if (NodeKind() != 1 || !record.text)
        return 0;
    CApertureList* list = CaListOf(Owner());
    CCustomAp* def = LiveDefinition(list, Definition());
    if (!def)
        return 0;
    const std::string& text = *record.text;
    if (text.empty() || SameNoCase(text, def->name)) {
        LayerBarChanged();
        return 1;
    }
    if (text.find(' ') != std::string::npos) {
        CaWarn("Spaces not allowed in name.");
        return 0;
    }
    // The empty case was dealt with above, so text[0] exists. The cast matters because isdigit is
    // undefined for negative char values.
    if (std::isdigit(static_cast<unsigned char>(text[0]))) {
        CaWarn("Numbers not allowed as first character in name.");
        return 0;
    }
    const int other = list->FindCustomAp(text);
    // Finding the definition itself is no clash, so its own index is let through.
    if (other >= 0 && other != Definition()) {
        CaWarn(Quoted("Custom aperture name \"%s\" already in use.", text));
        return 0;
    }
    def->name = text;
    list->SetModified(true);
    LayerBarChanged();
    return 1;
}

int CCustomApEventHandler::OnContextMenu(const TreeHit& hit, INavTree& tree)
{
    return PopupAndRun(Menu(), tree, hit.item);
}

// Offsets must match the cases in RunMenuCommand. Kinds without a case get an empty menu.
std::vector<PopupMenuEntry> CCustomApEventHandler::Menu() const
{
    std::vector<PopupMenuEntry> menu;
    switch (NodeKind()) {
    case 0:
        menu.push_back(DataMenuEntry(kCaCmdFirst, "Expand"));
        menu.push_back(DataMenuEntry(kCaCmdFirst + 1, "Show Unused", Owner().showUnusedCustomAps));
        menu.push_back(DataMenuEntry(kCaCmdFirst + 2, "Add New"));
        menu.push_back(DataMenuEntry(kCaCmdFirst + 3, "Load From Lib..."));
        menu.push_back(DataMenuEntry(kCaCmdFirst + 4, "Save To Lib..."));
        menu.push_back(DataMenuEntry(kCaCmdFirst + 5, "Flatten..."));
        break;
    case 1:
        menu.push_back(DataMenuEntry(kCaCmdFirst, "Highlight"));
        // Edit is left out while an editor is connected. The later entries have fixed offsets, so
        // they keep their meaning either way.
        if (!Owner().EditorConnected())
            menu.push_back(DataMenuEntry(kCaCmdFirst + 1, "Edit..."));
        menu.push_back(DataMenuEntry(kCaCmdFirst + 2, "Copy"));
        menu.push_back(DataMenuEntry(kCaCmdFirst + 3, "Delete"));
        menu.push_back(DataMenuEntry(kCaCmdFirst + 4, "Rename..."));
        menu.push_back(DataMenuEntry(kCaCmdFirst + 5, "Scale..."));
        menu.push_back(DataMenuEntry(kCaCmdFirst + 6, "Flatten"));
        menu.push_back(DataMenuEntry(kCaCmdFirst + 7, "Save To Lib..."));
        break;
    case 3:
        menu.push_back(DataMenuEntry(kCaCmdFirst, "Highlight"));
        break;
    default:
        break;
    }
    return menu;
}

void CCustomApEventHandler::RunMenuCommand(int command, INavTree& tree, TreeItem item)
{
    CNavDataTree& owner = Owner();
    const int local = command - kCaCmdFirst;
    if (NodeKind() == 0) {
        switch (local) {
        case 0:
            owner.ExpandBranch(owner.RootItem(CNavDataTree::kRootCustomApertures));
            return;
        case 1:
            owner.showUnusedCustomAps = !owner.showUnusedCustomAps;
            owner.LoadCustomApertures();
            return;
        case 2:
            AddDefinition("New_Custom", -1);
            return;
        case 3:
            LoadFromLibrary();
            return;
        case 4:
            SaveToLibrary(-1);
            return;
        case 5:
            FlattenChosen();
            return;
        default:
            return;
        }
    }
    if (NodeKind() == 3) {
        if (local == 0)
            Highlight();
        return;
    }
    if (NodeKind() != 1)
        return;
    CApertureList* list = CaListOf(owner);
    // Looked up again because the definition can have gone since the menu was built; the cases
    // below dereference it.
    CCustomAp* def = LiveDefinition(list, Definition());
    if (!def)
        return;
    switch (local) {
    case 0:
        Highlight();
        return;
    case 1:
        Edit();
        return;
    case 2:
        // "Star" is copied as "Copy_of_Star". Copying it again before that copy is renamed is
        // refused by AddDefinition, because the name is taken.
        AddDefinition("Copy_of_" + def->name, Definition());
        return;
    case 3:
        // Delete, Scale and AddDefinition can reload the branch and destroy this handler, so their
        // cases return at once.
        Delete();
        return;
    case 4:
        tree.StartLabelEdit(item);
        return;
    case 5:
        Scale();
        return;
    case 6:
        UiPort().SetBusy(true, false);
        def->Flatten(*list);
        UiPort().SetBusy(false, false);
        return;
    case 7:
        SaveToLibrary(Definition());
        return;
    default:
        return;
    }
}

void CCustomApEventHandler::Highlight() const
{
    CApertureList* list = CaListOf(Owner());
    if (!list)
        return;
    // Definitions are highlighted through the D-codes that use them. With no such D-code there is
    // nothing to match, so no filter is built.
    std::vector<int> codes;
    list->DCodesUsingCustomAp(codes, Definition());
    if (codes.empty())
        return;
    CSelectFilter filter;
    filter.SetDCodesFromList(codes, list);
    filter.SetLayersByFilter(kCaGerberLayers);
    HighlightMatches(&filter, false);
}

// Creates a definition, blank for source -1 or copied from a live one, and returns its index, or
// -1 on failure.
int CCustomApEventHandler::AddDefinition(const std::string& name, int source)
{
    CNavDataTree& owner = Owner();
    CApertureList* list = CaListOf(owner);
    if (!list)
        return -1;
    // Checked before a slot is requested, so a refused name leaves the list as it was.
    if (list->FindCustomAp(name) >= 0) {
        ShowMessage(MsgOk | MsgIconInformation, "Note", Quoted("Custom aperture name \"%s\" already in use.", name));
        return -1;
    }
    const CCustomAp* from = source >= 0 ? LiveDefinition(list, source) : nullptr;
    const int slot = list->NewCustomApIndex();
    CCustomAp* def = slot >= 0 ? list->GetCustomApAt(slot) : nullptr;
    if (!def) {
        CaWarn("Couldn't create new custom aperture.");
        return -1;
    }
    def->name = name;
    // The graphic is copied, not shared, so a later edit or scaling of one definition leaves the
    // other unchanged.
    def->SetGraphic(from && from->graphic ? new CGraphic(*from->graphic) : new CGraphic());
    if (from)
        def->drawMode = from->drawMode;
    list->SetModified(true);
    // No aperture uses the new definition yet, so it would be hidden from the branch with Show
    // Unused off.
    owner.showUnusedCustomAps = true;
    // The branch is rebuilt; a definition item's handler goes with it.
    owner.LoadCustomApertures();
    return slot;
}

bool CCustomApEventHandler::Delete()
{
    CNavDataTree& owner = Owner();
    CApertureList* list = CaListOf(owner);
    if (!LiveDefinition(list, Definition()))
        return false;
    // Apertures refer to definitions by index, so deleting one in use would leave them pointing at
    // a freed entry. The message names the first user in D-code order.
    if (const CApCustom* ap = FirstUser(*list, Definition())) {
        CaWarn(Quoted("\"%s\" is being used by one or more apertures.", ap->GetSizeText(true, true)));
        return false;
    }
    list->DeleteCustomAp(Definition());
    list->SetModified(true);
    owner.LoadCustomApertures();
    return true;
}

// Returns true once the definition has been scaled; cancelling, a factor of 1 or declining the
// warning returns false with nothing changed.
bool CCustomApEventHandler::Scale()
{
    CNavDataTree& owner = Owner();
    CApertureList* list = CaListOf(owner);
    CCustomAp* def = LiveDefinition(list, Definition());
    if (!def || !def->graphic)
        return false;
    double factor = 0;
    for (;;) {
        auto text = PromptForString("Scale...", "Enter scale factor", "1.0", kCaScaleTextMax);
        if (!text)
            return false;
        // atof gives 0 for text that is not a number, so "abc" is turned down along with 0 and
        // negative values, and the prompt appears again.
        factor = std::atof(text->c_str());
        if (factor > 0)
            break;
        CaWarn("Scale too small!");
    }
    if (factor == 1.0)
        return false;
    if (const CApCustom* ap = FirstUser(*list, Definition())) {
        if (ShowMessage(MsgYesNo | MsgIconWarning, "Confirm",
                        Quoted("\"%s\" is being used by one or more apertures.\nContinue?", ap->GetSizeText(true, true))) !=
            IdYes)
            return false;
    }
    // The work is done on a copy that is then handed over whole; release() passes ownership to the
    // definition.
    auto scaled = std::make_unique<CGraphic>(*def->graphic);
    scaled->Scale(factor, factor);
    // Has to precede the loop below, where apertures take their size from the definition.
    scaled->UpdateSize();
    def->SetGraphic(scaled.release());
    for (int d = 0; d < kDCodeCount; ++d)
        if (auto* ap = dynamic_cast<CApCustom*>(list->GetAt(d)); ap && ap->GetDefinitionIndex() == Definition()) {
            // The aperture's own graphic was made from the old shape, so it is dropped and the
            // size taken anew. This must follow SetGraphic, or the old size would be read back.
            ap->FreeGraphic();
            ap->UpdateSizeFromDefinition();
        }
    list->SetModified(true);
    // Aperture sizes have changed too, so both branches are rebuilt. The calls go through the
    // local owner because this handler may be gone after the second.
    owner.LoadApertures();
    owner.LoadCustomApertures();
    LayerBarChanged();
    RedrawView(false);
    return true;
}

void CCustomApEventHandler::FlattenChosen()
{
    CApertureList* list = CaListOf(Owner());
    if (!list)
        return;
    const auto chosen = PickCustomAps(*list, "Flatten", true, false, COpenCustomApDialog::kAll);
    if (!chosen)
        return;
    UiPort().SetBusy(true, false);
    // Stops at the first entry that is not live or fails to flatten. With 3, 5 and 7 chosen and 5
    // failing, 3 stays flattened and 7 is not touched. Using break instead of return makes sure
    // the busy state is switched off.
    for (int i : *chosen) {
        CCustomAp* def = LiveDefinition(list, i);
        if (!def || !def->Flatten(*list))
            break;
    }
    UiPort().SetBusy(false, false);
}

int CCustomApEventHandler::LoadFromLibrary()
{
    CNavDataTree& owner = Owner();
    CApertureList* list = CaListOf(owner);
    if (!list)
        return 0;
    const int loaded = LoadCustomApLibrary(*list);
    // A load that brought in nothing leaves the branch, and with it this handler, in place.
    if (loaded)
        owner.LoadCustomApertures();
    return loaded;
}

bool CCustomApEventHandler::SaveToLibrary(int index)
{
    CApertureList* list = CaListOf(Owner());
    // A negative index skips the liveness test and is passed on as it is; the root's Save To Lib
    // uses -1, while a definition item passes its own index.
    if (!list || (index >= 0 && !LiveDefinition(list, index)))
        return false;
    return SaveCustomApLibrary(*list, index) == CustomApSaveResult::kSaved;
}
