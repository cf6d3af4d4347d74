#include "commands/edit/CustomApLibrary.h"

#include <optional>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Messages.h"
#include "commands/edit/CustomApPicker.h"
#include "io/native/DesignFile.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kLibFilterName = "Custom Aperture Libraries";
constexpr const char* kLibPathsSection = "Paths";
constexpr const char* kLibPathsKey = "Custom Aperture Libraries";

std::string LibWithPath(const char* format, const std::string& text)
{
    std::string out = format;
    if (const size_t at = out.find("%s"); at != std::string::npos)
        out.replace(at, 2, text);
    return out;
}

void LibWarn(const std::string& text) { ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

std::string LibFolder() { return AppSettings().GetString(kLibPathsSection, kLibPathsKey); }

void RememberLibFolder(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        AppSettings().PutString(kLibPathsSection, kLibPathsKey, path.substr(0, slash));
}

bool LibDefinitionListed(const CApertureList& list, int index)
{
    const CCustomAp* def = list.GetCustomApAt(index);
    return def && !def->IsFree() && !def->IsHidden();
}

}  // namespace

int LoadCustomApLibrary(CApertureList& list)
{
    const auto path = RunFileDialog("Open Custom Aperture Library", LibFolder(),
                                    BuildFileFilter(kLibFilterName, "pxlb;bxd"), "", ".pxlb",
                                    kFileDialogOpen | kFileDialogMustExist);
    if (!path)
        return 0;
    RememberLibFolder(*path);
    auto file = CApTextFile::Open(*path);
    if (!file) {
        LibWarn(LibWithPath("Can't open %s", *path));
        return 0;
    }
    // The file's definitions read into a list of their own only to be offered.
    CApertureList scratch(false);
    if (ReadCustomApertures(*file, scratch) <= 0)
        return 0;
    // The reader counts the file's definitions from 1 in the order they were read.
    std::vector<int> ordinal(static_cast<size_t>(scratch.GetCustomApCount()), 0);
    int live = 0;
    for (int i = 0; i < scratch.GetCustomApCount(); ++i)
        if (LibDefinitionListed(scratch, i))
            ordinal[static_cast<size_t>(i)] = ++live;
    if (live == 0)
        return 0;
    const auto chosen = PickCustomAps(scratch, "Load", true, false, COpenCustomApDialog::kAll);
    if (!chosen)
        return 0;
    int loaded = 0;
    for (int i : *chosen)
        if (i >= 0 && i < static_cast<int>(ordinal.size()) && ordinal[static_cast<size_t>(i)] > 0)
            loaded += ReadCustomApertures(*file, list, ordinal[static_cast<size_t>(i)]) > 0 ? 1 : 0;
    if (loaded)
        list.SetModified(true);
    return loaded;
}

CustomApSaveResult SaveCustomApLibrary(CApertureList& list, int index)
{
    if (index >= 0 && !LibDefinitionListed(list, index))
        return CustomApSaveResult::kCancelled;
    const auto path = RunFileDialog("Save Custom Aperture Library", LibFolder(), BuildFileFilter(kLibFilterName, "pxlb"),
                                    "", ".pxlb", kFileDialogSave | kFileDialogNoOverwritePrompt);
    if (!path)
        return CustomApSaveResult::kCancelled;
    RememberLibFolder(*path);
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
        LibWarn(LibWithPath("Can't open %s", *path) + (error.empty() ? std::string() : "\n" + error));
        return CustomApSaveResult::kFailed;
    }
    return CustomApSaveResult::kSaved;
}
