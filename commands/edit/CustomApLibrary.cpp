/*
 * Moves custom-aperture definitions between library files and an aperture list, with the user
 * choosing both through dialogs. Both loads share one step, which reads the whole file into a
 * throwaway list, shows that list in the picker and hands back the file with the chosen ordinals;
 * the caller then reads those ordinals again into the real list. Saving asks for the target path
 * first, then for the definitions, and writes the library in one go. The last folder used is kept
 * in the settings, under a separate key for NC patterns.
 */
#include "commands/edit/CustomApLibrary.h"

#include <optional>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Messages.h"
#include "commands/edit/CustomApPicker.h"
#include "io/native/DesignFile.h"
#include "layers/NavigatorUpdates.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kLibFilterName = "Custom Aperture Libraries";
constexpr const char* kLibPathsSection = "Paths";
constexpr const char* kLibPathsKey = "Custom Aperture Libraries";
constexpr const char* kNcLibPathsKey = "NC Custom Aperture Libraries";

// Fills the first "%s" only, so a message with two of them is passed through twice. A format
// without one comes back unchanged.
std::string LibWithPath(const char* format, const std::string& text)
{
    std::string out = format;
    if (const size_t at = out.find("%s"); at != std::string::npos)
        out.replace(at, 2, text);
    return out;
}

void LibWarn(const std::string& text) { ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

// The folder a library dialog starts in; the design's pattern loads keep theirs under an entry of
// their own.
std::string LibFolder(const char* key = kLibPathsKey) { return AppSettings().GetString(kLibPathsSection, key); }

// Keeps what stands before the last slash: "/libs/nc/a.pxlb" stores "/libs/nc". A path with no
// slash, or with its only slash in front, leaves the stored folder as it was.
void RememberLibFolder(const std::string& path, const char* key = kLibPathsKey)
{
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        AppSettings().PutString(kLibPathsSection, key, path.substr(0, slash));
}

// A null, free or hidden entry is not listed. The load counts its ordinals with this test, so it
// has to agree with the way the reader counts definitions, or another definition than the chosen
// one would be loaded.
bool LibDefinitionListed(const CApertureList& list, int index)
{
    const CCustomAp* def = list.GetCustomApAt(index);
    return def && !def->IsFree() && !def->IsHidden();
}

}  // namespace

namespace {

// A library file chosen and its definitions offered to the picker: the file and the chosen
// definitions' places in it (counted from 1, as the reader counts them).
struct tagLIBRARYPICK {
    CApTextFile file;
    std::vector<int> ordinals;
};

std::optional<tagLIBRARYPICK> PickFromLibrary(const char* folderKey, bool several)
{
    const auto path = RunFileDialog("Open Custom Aperture Library", LibFolder(folderKey),
                                    BuildFileFilter(kLibFilterName, "pxlb;bxd"), "", ".pxlb",
                                    kFileDialogOpen | kFileDialogMustExist);
    if (!path)
        return std::nullopt;
    RememberLibFolder(*path, folderKey);
    auto file = CApTextFile::Open(*path);
    if (!file) {
        LibWarn(LibWithPath("Can't open %s", *path));
        return std::nullopt;
    }
    // The file's definitions read into a list of their own only to be offered.
    CApertureList scratch(false);
    if (ReadCustomApertures(*file, scratch) <= 0)
        return std::nullopt;
    // Maps an index in the scratch list to its ordinal, with 0 for entries not listed. Three
    // definitions with the second hidden give 1, 0, 2.
    std::vector<int> ordinal(static_cast<size_t>(scratch.GetCustomApCount()), 0);
    int live = 0;
    for (int i = 0; i < scratch.GetCustomApCount(); ++i)
        if (LibDefinitionListed(scratch, i))
            ordinal[static_cast<size_t>(i)] = ++live;
    if (live == 0)
        return std::nullopt;
    const auto chosen = PickCustomAps(scratch, "Load", several, false, COpenCustomApDialog::kAll);
    if (!chosen)
        return std::nullopt;
    // Only the file and the ordinals outlive this function; scratch indexes mean nothing in the
    // caller's list.
    tagLIBRARYPICK pick{std::move(*file), {}};
    for (int i : *chosen)
        if (i >= 0 && i < static_cast<int>(ordinal.size()) && ordinal[static_cast<size_t>(i)] > 0)
            pick.ordinals.push_back(ordinal[static_cast<size_t>(i)]);
    return pick;
}

}  // namespace

int LoadCustomApLibrary(CApertureList& list)
{
    auto pick = PickFromLibrary(kLibPathsKey, true);
    if (!pick)
        return 0;
    int loaded = 0;
    // Each ordinal is a separate read from the same file object. One that brings nothing is not
    // counted, and the others still load.
    for (int ordinal : pick->ordinals)
        loaded += ReadCustomApertures(pick->file, list, ordinal) > 0 ? 1 : 0;
    if (loaded)
        list.SetModified(true);
    return loaded;
}

int LoadNcPatternFromLibrary(CApertureList& list)
{
    auto pick = PickFromLibrary(kNcLibPathsKey, false);
    // An accepted picker can still leave no ordinals, and front() below needs one.
    if (!pick || pick->ordinals.empty())
        return -1;
    // Found again by the name it was read under: a clashing name has been renamed.
    std::string name;
    if (ReadCustomApertures(pick->file, list, pick->ordinals.front(), &name) <= 0)
        return -1;
    list.SetModified(true);
    UpdateNavigatorCustomApertures();
    return list.FindCustomAp(name);
}

CustomApSaveResult SaveCustomApLibrary(CApertureList& list, int index)
{
    // A given index is checked before any dialog opens; a negative one leaves the choice to the
    // picker further down.
    if (index >= 0 && !LibDefinitionListed(list, index))
        return CustomApSaveResult::kCancelled;
    const auto path = RunFileDialog("Save Custom Aperture Library", LibFolder(), BuildFileFilter(kLibFilterName, "pxlb"),
                                    "", ".pxlb", kFileDialogSave | kFileDialogNoOverwritePrompt);
    if (!path)
        return CustomApSaveResult::kCancelled;
    RememberLibFolder(*path);
    // The dialog runs with its own overwrite prompt off, so this question is asked here, and just
    // for design files.
    if (IsDesignFile(*path)) {
        std::string text = LibWithPath("\"%s\" is a %s design file.\nSaving to this file will DESTROY all existing\n"
                                       "layer and aperture data!\n\nContinue anyway?",
                                       *path);
        text = LibWithPath(text.c_str(), "Pradelix");
        if (ShowMessage(MsgYesNo | MsgIconWarning, "Warning", text) != IdYes)
            return CustomApSaveResult::kDeclined;
    }
    std::vector<int> indexes;
    if (index >= 0) {
        indexes.push_back(index);
    } else {
        const auto chosen = PickCustomAps(list, "Save", true, false, COpenCustomApDialog::kAll);
        if (!chosen)
            return CustomApSaveResult::kCancelled;
        for (int i : *chosen)
            if (LibDefinitionListed(list, i))
                indexes.push_back(i);
    }
    // Written whole beside the target and renamed: a failure leaves the old library and says so.
    std::string error;
    if (!WriteCustomApLibrary(list, indexes, *path, &error)) {
        // The writer's own error text goes on a second line when it gave one.
        LibWarn(LibWithPath("Can't open %s", *path) + (error.empty() ? std::string() : "\n" + error));
        return CustomApSaveResult::kFailed;
    }
    return CustomApSaveResult::kSaved;
}
