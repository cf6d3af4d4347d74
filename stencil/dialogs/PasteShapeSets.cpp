/*
 * Supplies the paste page with chooser lists, name proposals, the user questions about shape
 * assignments and the writing of a set to a file. Use counts taken from the library's live devices
 * feed the chooser texts. Assignments to a footprint first look for devices with a differing shape
 * of their own, ask what to do with them, and only then change any table. The remembered answers
 * live in file-wide flags, so they hold across footprints and sets until they are reset.
 */
#include "stencil/dialogs/PasteShapeSets.h"

#include <algorithm>
#include <set>

#include "appsvc/Messages.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "platform/AtomicFile.h"
#include "platform/UiPort.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"

namespace {

// Set from the question's check box: while true, the Keep/Overwrite question is skipped unless
// Shift is held.
bool g_overrideQuiet = false;
// The last Keep/Overwrite answer, which the assignment reuses when the question is skipped.
bool g_overwrite = false;
bool g_sharedQuiet = false;

// A zero id or an id without text gives an empty string, since a std::string must not be built
// from a null pointer.
std::string ShapeText(STRID id)
{
    const char* text = id ? StringPtr(id) : nullptr;
    return text ? std::string(text) : std::string();
}

void ShapeWarn(const std::string& text)
{
    MessageRequest r;
    r.caption = "Warning";
    r.text = text;
    r.buttons = MsgButtons::Ok;
    r.icon = MsgIcon::Warning;
    UiPort().MessageBox(r);
}

// The range test comes first so that a pin number outside the footprint never indexes the pin
// array; an aperture of -1 counts as no pad.
bool ShapePinHasPad(const CFootPrint& fp, int pin)
{
    return pin >= 0 && pin < fp.GetPinCount() && fp.pins[static_cast<size_t>(pin)].aperture != -1;
}

int ShapeLiveDevices(const CFootPrint& fp)
{
    return static_cast<int>(
        std::count_if(fp.devices.begin(), fp.devices.end(), [](const auto& d) { return !d->deleted; }));
}

}  // namespace

// An empty library gives "<None>", "<New>"; one with sets A and B gives "<New>", "<Copy>", "A",
// "B". The item positions therefore shift with the library's state, and a caller should go by text
// rather than by a fixed index.
std::vector<std::string> ShapeSetChooserItems(const CFootPrintLibrary& library)
{
    std::vector<std::string> items;
    if (library.shapeSets.empty())
        items.push_back("<None>");
    items.push_back("<New>");
    if (!library.shapeSets.empty())
        items.push_back("<Copy>");
    for (const auto& set : library.shapeSets)
        items.push_back(set->name);
    return items;
}

bool ShapeSetButtonsEnabled(const CFootPrintLibrary& library) { return !library.shapeSets.empty(); }

// Counts go by live device, so a footprint without live devices adds nothing, even if its own
// table assigns shapes.
std::map<STRID, int> ShapeUseCounts(const CFootPrintLibrary& library, STRID shapeSet)
{
    std::map<STRID, int> counts;
    std::vector<STRID> shapes;
    for (const auto& fp : library.footprints) {
        if (fp->deleted)
            continue;
        for (const auto& device : fp->devices) {
            if (device->deleted)
                continue;
            // A device that never had a table of its own reads its footprint's.
            CollectTableShapes(device->pasteShapes.HasLists() ? device->pasteShapes : fp->pasteShapes, shapeSet,
                               shapes);
            for (STRID s : shapes)
                ++counts[s];
        }
    }
    return counts;
}

// Items and shapes are parallel lists and must grow together. With two shapes, indices 0 to 2 are
// the fixed entries, 3 and 4 the shapes and 5 "<Multiple>". Id 0 stands for several entries, so
// the id alone does not tell "<None>", "<New>" and "<Multiple>" apart.
ShapeChooser BuildShapeChooser(const CFootPrintLibrary& library, const CStencilShapeSet* working, STRID select)
{
    ShapeChooser c;
    if (library.shapeSets.empty() || working == nullptr) {
        c.items = {"<None>"};
        c.shapes = {0};
        return c;
    }
    c.enabled = true;
    c.items = {"<None>", "<New>", "<No Paste>"};
    c.shapes = {0, 0, NoPasteShapeId()};
    const std::map<STRID, int> counts = ShapeUseCounts(library, StringId(working->name));
    std::vector<const CStencilShape*> shapes;
    shapes.reserve(working->shapes.size());
    for (const auto& s : working->shapes)
        shapes.push_back(s.get());
    // Sorts pointers, which leaves the order of the working set itself untouched.
    std::sort(shapes.begin(), shapes.end(), [](const CStencilShape* a, const CStencilShape* b) {
        return CompareNatural(ShapeText(a->name), ShapeText(b->name)) < 0;
    });
    c.items.reserve(shapes.size() + 4);
    for (const CStencilShape* s : shapes) {
        // The shapes come from the working set but the counts from the library, so a shape no
        // device uses has no entry and shows "(0)".
        const auto it = counts.find(s->name);
        c.items.push_back(ShapeText(s->name) + " (" + std::to_string(it == counts.end() ? 0 : it->second) + ")");
        c.shapes.push_back(s->name);
        // A zero selection matches no shape, and the chooser then keeps its default item.
        if (s->name == select && select != 0)
            c.selected = static_cast<int>(c.items.size()) - 1;
    }
    c.items.push_back("<Multiple>");
    c.shapes.push_back(0);
    return c;
}

// Takes the lowest free number from 1 up: with base "S" and shapes S1 and S3 present, the result
// is S2.
std::string ProposeShapeName(const CStencilShapeSet& set, const std::string& base)
{
    for (int n = 1;; ++n) {
        const std::string name = base + std::to_string(n);
        const STRID id = StringPresent(name);
        // A text without an id cannot name a shape, so the set is searched only for a nonzero id.
        if (id == 0 || set.FindShape(id) == nullptr)
            return name;
    }
}

std::string ProposeShapeSetName(const CFootPrintLibrary& library, const std::string& base)
{
    for (int n = 1;; ++n) {
        const std::string name = base + std::to_string(n);
        const STRID id = StringPresent(name);
        if (id == 0 || FindShapeSet(library.shapeSets, id) == nullptr)
            return name;
    }
}

// Repeats until the name is usable or the user cancels. After a duplicate the dialog starts with
// the rejected name for editing; after an empty answer it starts with the previous proposal again.
std::optional<std::string> AskNewShapeName(const CStencilShapeSet& set, const std::string& base)
{
    std::string initial = ProposeShapeName(set, base);
    for (;;) {
        StringDialogRequest r;
        r.title = "New Shape Name";
        r.prompt = "New Shape Name";
        r.initial = initial;
        r.maxLength = 80;
        const std::optional<std::string> answer = UiPort().StringDialog(r);
        if (!answer)
            return std::nullopt;
        if (answer->empty()) {
            ShapeWarn("A Shape name must be provided.");
            continue;
        }
        const STRID id = StringPresent(*answer);
        if (id != 0 && set.FindShape(id) != nullptr) {
            ShapeWarn("The Shape name must be unique.");
            initial = *answer;
            continue;
        }
        return answer;
    }
}

// Lists devices whose own shape on a selected pin differs from the shown one. With fewer than two
// live devices the list is empty, so no question follows.
std::vector<CDevice*> OverridingDevices(const CFootPrint& footprint, const std::vector<int>& pins, STRID shapeSet,
                                        STRID shown)
{
    std::vector<CDevice*> out;
    if (ShapeLiveDevices(footprint) < 2)
        return out;
    for (const auto& device : footprint.devices) {
        if (device->deleted)
            continue;
        for (int pin : pins) {
            if (!ShapePinHasPad(footprint, pin))
                continue;
            const STRID own = device->pasteShapes.GetOwnShape(pin, shapeSet);
            if (own != 0 && own != shown) {
                out.push_back(device.get());
                // One differing pin is enough; going on would list the device twice.
                break;
            }
        }
    }
    return out;
}

std::string OverrideQuestion(const std::vector<std::string>& names)
{
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) {
        // The last name is joined with "and": three names give "A, B and C", two give "A and B".
        if (i > 0)
            joined += i + 1 == names.size() ? " and " : ", ";
        joined += names[i];
    }
    const char* const tail =
        " other shape(s) assigned to one or more of the selected pins. Keep the existing device shape "
        "assignment(s) or overwrite with this shape?";
    return (names.size() == 1 ? "The device " + joined + " has" : "The devices " + joined + " have") + tail;
}

// Returns false only on cancel, before any table or remembered answer has changed.
bool AssignFootPrintShape(CFootPrint& footprint, const std::vector<int>& pins, STRID shapeSet, STRID shown,
                          STRID shape, bool shiftHeld)
{
    const std::vector<CDevice*> listed = OverridingDevices(footprint, pins, shapeSet, shown);
    // Holding Shift brings the question back after it was silenced.
    if (!listed.empty() && (!g_overrideQuiet || shiftHeld)) {
        std::vector<std::string> names;
        for (const CDevice* d : listed)
            names.push_back(d->name);
        MessageRequest r;
        r.caption = "Confirm";
        r.text = OverrideQuestion(names);
        r.buttons = MsgButtons::Custom;
        r.customButtons = {"Keep", "Overwrite", "Cancel"};
        r.icon = MsgIcon::Question;
        r.showCheckBox = true;
        r.checkState = g_overrideQuiet;
        const MessageReply reply = UiPort().MessageBox(r);
        // As read here, IdYes is "Keep" and IdNo is "Overwrite"; any other reply, such as a closed
        // window, cancels.
        if (reply.answer != IdYes && reply.answer != IdNo)
            return false;
        g_overrideQuiet = reply.checkState;
        g_overwrite = reply.answer == IdNo;
    }
    if (ShapeLiveDevices(footprint) >= 2)
        for (const auto& device : footprint.devices) {
            if (device->deleted)
                continue;
            for (int pin : pins) {
                if (!ShapePinHasPad(footprint, pin))
                    continue;
                const STRID own = device->pasteShapes.GetOwnShape(pin, shapeSet);
                // A device entry equal to the shown shape is cleared without asking, while a
                // differing one goes only on overwrite. Clearing must precede the footprint
                // assignment below, because it compares with the shape shown before the change.
                if (own != 0 && (own == shown || g_overwrite))
                    device->pasteShapes.SetShape(pin, shapeSet, 0);
            }
        }
    for (int pin : pins)
        SetFootPrintPinShape(footprint, pin, shapeSet, shape);
    return true;
}

// Gives the shape to each pin of each row, without a question and without the pad test used for
// selected pins.
void AssignShapeToRows(const std::vector<PasteListRow>& rows, STRID shapeSet, STRID shape)
{
    for (const PasteListRow& r : rows) {
        if (r.IsDeviceRow()) {
            for (int pin = 0; pin < r.footprint->GetPinCount(); ++pin)
                SetDevicePinShape(*r.device, pin, shapeSet, shape);
        } else {
            for (int pin = 0; pin < r.footprint->GetPinCount(); ++pin)
                SetFootPrintPinShape(*r.footprint, pin, shapeSet, shape);
        }
    }
}

// The use count includes the current device, so 2 gives "1 other device." and 3 gives "2 other
// devices."
std::string SharedShapeQuestion(const std::string& name, int useCount)
{
    const int others = useCount - 1;
    return "Apply changes to \"" + name + "\"? The changes will affect " + std::to_string(others) +
           (others == 1 ? " other device." : " other devices.");
}

// Returns true when the change may stand. The set is expected to hold the changed shape already,
// so a refusal puts the earlier copy back.
bool ConfirmSharedShapeChange(CStencilShapeSet& set, const CStencilShape& before, int useCount, bool& shared,
                              bool shiftHeld)
{
    if (!shared || useCount < 2 || (g_sharedQuiet && !shiftHeld))
        return true;
    // Cleared before asking, so further changes pass without a question until the caller sets the
    // flag again.
    shared = false;
    MessageRequest r;
    r.caption = "Shape Change Warning";
    r.text = SharedShapeQuestion(ShapeText(before.name), useCount);
    r.buttons = MsgButtons::YesNo;
    r.icon = MsgIcon::Question;
    r.showCheckBox = true;
    r.checkState = g_sharedQuiet;
    const MessageReply reply = UiPort().MessageBox(r);
    // The check box is taken over for either answer, so a refusal can also silence later
    // questions.
    g_sharedQuiet = reply.checkState;
    if (reply.answer == IdYes)
        return true;
    set.AddOrUpdateShape(before, true);
    return false;
}

bool SaveShapeSetFile(const CStencilShapeSet& set, const std::string& folder)
{
    if (set.shapes.empty()) {
        ShapeWarn("No shapes defined in current shape set, nothing to save.");
        return false;
    }
    FileDialogRequest r;
    r.title = "Save Stencil Shape Set File";
    r.folder = folder;
    r.filter = "Stencil Shape Set Files (*.shp;*.rul;*.ini)|*.shp;*.rul;*.ini||";
    r.fileName = "*.shp";
    r.defaultExtension = "shp";
    r.save = true;
    r.overwritePrompt = true;
    const std::optional<std::string> path = UiPort().FileDialog(r);
    if (!path)
        return false;
    CAtomicFile file;
    // The steps run in order and stop at the first failure; opening, writing and committing share
    // one warning.
    if (!file.Open(*path) || !file.Write(set.Write("", true, true)) || !file.Commit()) {
        ShapeWarn("Can't open " + *path);
        return false;
    }
    return true;
}

// Forgets the silenced questions and the last choice, so the next conflict is asked about again.
void ResetShapeQuestions()
{
    g_overrideQuiet = false;
    g_overwrite = false;
    g_sharedQuiet = false;
}

bool LastOverwriteChoice() { return g_overwrite; }
