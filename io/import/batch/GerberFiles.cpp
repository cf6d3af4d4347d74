/*
 * Turns one multi-select file dialog into a batch import. The zero-separated name list is counted
 * and split, each name is sniffed for a format, and the formats are compared pairwise. The winner
 * is written into the environment's Gerber input format, which the user confirms and every record
 * then copies. ImportGerberFilesCommand drives these steps in order, and any refusal ends it
 * before RunBatchImport touches the layers. The names stay views into the dialog's answer, so that
 * string has to live as long as they are used.
 */
#include "io/import/batch/GerberFiles.h"

#include <algorithm>
#include <new>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "io/gerber/FormatDialogs.h"
#include "io/gerber/Sniffer.h"
#include "io/import/batch/BatchImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

// Stops at the first empty name or at the end of the view, so "a\0b\0\0" gives 2, and a last name
// without its zero still counts.
int CountNameList(std::string_view list)
{
    int count = 0;
    std::size_t pos = 0;
    while (pos < list.size() && list[pos] != '\0') {
        const std::size_t end = list.find('\0', pos);
        ++count;
        // Without this exit pos would become npos + 1, which wraps to 0, and the walk would start
        // over.
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
    }
    return count;
}

// Skips j names and returns a view into the list, not a copy. For "a\0b\0\0", j = 1 gives "b" and
// j = 2 lands on the closing zero and gives an empty name.
std::string_view GetNameFromList(std::string_view list, int j)
{
    std::size_t pos = 0;
    for (int i = 0; i < j && pos < list.size() && list[pos] != '\0'; ++i) {
        const std::size_t end = list.find('\0', pos);
        pos = end == std::string_view::npos ? list.size() : end + 1;
    }
    if (pos >= list.size())
        return {};
    const std::size_t end = list.find('\0', pos);
    return list.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
}

// Two null pointers do not count as equal. Fields outside this list, the flags among them, may
// differ without making the formats different.
bool IsSameGerberFormat(const tagFILEFORMAT* a, const tagFILEFORMAT* b)
{
    return a && b && a->integerDigits == b->integerDigits && a->decimalDigits == b->decimalDigits &&
        a->dialect == b->dialect && a->mode == b->mode && a->zeroSuppression == b->zeroSuppression &&
        a->metric == b->metric;
}

std::unique_ptr<tagFILEFORMAT> CopyAssumedGerberFormat(const tagFILEFORMAT& format)
{
    auto copy = std::make_unique<tagFILEFORMAT>(format);
    copy->SetFlag(kFmtOwnCopy, true);
    return copy;
}

// Counts for each format how many others agree with it. For formats A, B, B the counts are 0, 1,
// 1, so index 1 is chosen. The strict comparison below keeps the earlier index on a tie.
int ChooseCommonGerberFormat(const std::vector<const tagFILEFORMAT*>& formats, std::string_view names, int count,
                             bool ask, const FormatsDifferView& show)
{
    // Capped so that the indexes below stay inside the vector even when the name list is longer.
    count = std::min<int>(count, static_cast<int>(formats.size()));
    if (count <= 0)
        return -1;
    if (count == 1)
        return 0;
    int chosen = 0, best = 0;
    bool differ = false;
    for (int i = 0; i < count; ++i) {
        int same = 0;
        for (int j = 0; j < count; ++j)
            if (j != i) {
                if (IsSameGerberFormat(formats[static_cast<std::size_t>(i)], formats[static_cast<std::size_t>(j)]))
                    ++same;
                else
                    differ = true;
            }
        if (same > best) {
            best = same;
            chosen = i;
        }
    }
    // One disagreeing pair is enough to ask. The computed choice goes in as the preselected row.
    if (differ && ask) {
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i)
            files.emplace_back(GetNameFromList(names, i));
        if (!ShowFormatsDiffer(files, formats, chosen, show))
            return -1;
    }
    return chosen;
}

namespace {

// Puts the current folder back when the command ends, whichever way.
struct tagFOLDERGUARD {
    // Read when the guard is constructed, so the guard has to be declared before anything that may
    // change the folder.
    std::string folder = CurrentFolder();
    ~tagFOLDERGUARD()
    {
        if (!folder.empty())
            SetCurrentFolder(folder);
    }
};

constexpr const char* kNoAperturesText =
    "No apertures are currently defined.\n\nIf you are importing standard Gerber(274D) files,\nyou must import an "
    "external aperture list also.\n\nImport external aperture list at this time?";

// The RS-274-D question: false when the command must end (Yes and an aperture-list import that
// was not confirmed); startFolder becomes the aperture lists' folder after a confirmed one.
bool AskForApertures(CLayerTable& design, const tagGERBERFILESVIEWS& views, bool& asked, std::string* startFolder)
{
    // The flag limits the question to once per command, and only a default dialect of RS-274-D
    // raises it. Answering No returns true, so the import goes on without apertures.
    if (asked || EnvFormats().Input(kFormatKindGerber).dialect != kDialectRS274D)
        return true;
    const CApertureList* apertures = design.GetApertureList();
    if (apertures && !apertures->HasNoApertures())
        return true;
    asked = true;
    if (ShowMessage(MsgYesNo | MsgIconQuestion, "No Apertures Warning", kNoAperturesText) != IdYes)
        return true;
    if (!views.importApertureList || !views.importApertureList())
        return false;
    // Only the first call passes a folder, because by the second one the file dialog has already
    // run.
    if (startFolder)
        *startFolder = Options().paths.Text("Import Aperture List");
    return true;
}

}  // namespace

bool ImportGerberFilesCommand(CLayerTable& design, const tagGERBERFILESVIEWS& views)
{
    tagFOLDERGUARD restore;
    ProgramOptions& options = Options();
    std::string start = options.paths.Text("Import Gerber");
    if (options.paths.Int("Track Design") != 0 || start.empty())
        start = CurrentFolder();

    bool asked = false;
    if (!AskForApertures(design, views, asked, &start))
        return false;

    std::string folder;
    const std::optional<std::string> chosen =
        RunFileDialog("Select One or More Gerber Files", start, FileFilters().Gerber, "",
                      FirstListItem(GetEnvironment().ExtensionSettings.Lists[kExtGerber]),
                      kFileDialogOpen | kFileDialogMultiSelect, &folder);
    if (!chosen)
        return false;
    // Refers into the optional, which therefore has to stay alive until the last name has been
    // read.
    const std::string& names = *chosen;
    const int n = CountNameList(names);
    if (n <= 0)
        return false;
    // The same limit as the map's, so Add cannot run out of room in the record loop below.
    if (n > static_cast<int>(ImportFileMap::kMaxRecords)) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Memory allocation failure.");
        return false;
    }
    if (!folder.empty())
        options.paths.SetText("Import Gerber", folder);

    // Checked before any file is sniffed or the default format is changed.
    if (FindEmptyLayerRun(design, n) < 0) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning",
                    "Need " + std::to_string(n) + " contiguous empty layers.\nImport aborted.");
        return false;
    }

    const tagFILEFORMAT& standard = EnvFormats().Input(kFormatKindGerber);
    std::vector<std::unique_ptr<tagFILEFORMAT>> detected;
    detected.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const std::string name(GetNameFromList(names, i));
        const std::string path = folder.empty() ? name : folder + "/" + name;
        std::unique_ptr<tagFILEFORMAT> format = SniffFileFormat(path, kFormatKindGerber, false, nullptr);
        const bool gerber = format && format->kind == kFormatKindGerber;
        if (!gerber || format->HasFlag(kFmtNotDetermined)) {
            const std::string text = "Unable to determine complete file format for \"" + path + "\".\nContinue?";
            if (ShowMessage(MsgYesNo | MsgIconWarning, "Warning", text) != IdYes)
                return false;
            // The user accepted an incomplete Gerber format, so it is kept with its mark cleared.
            // A file with no Gerber format at all takes a copy of the standard one instead.
            if (gerber)
                format->SetFlag(kFmtNotDetermined, false);
            else
                format = CopyAssumedGerberFormat(standard);
        }
        detected.push_back(std::move(format));
    }

    std::vector<const tagFILEFORMAT*> formats;
    // Borrowed pointers: detected owns the descriptors and must outlive this vector.
    for (const auto& f : detected)
        formats.push_back(f.get());
    const int common = ChooseCommonGerberFormat(formats, names, n, true, views.formatsDiffer);
    if (common < 0)
        return false;

    // The agreed format becomes the default import format, confirmed in its dialog.
    tagFILEFORMAT& defaults = EnvFormats().Input(kFormatKindGerber);
    // The candidates are separate objects, so overwriting the environment's descriptor does not
    // alter them.
    defaults = *formats[static_cast<std::size_t>(common)];
    {
        CGerberImportFormatModel dialog(defaults);
        const std::string first(GetNameFromList(names, 0));
        dialog.SetFile(folder.empty() ? first : folder + "/" + first, folder, true, n);
        dialog.ReadSample();
        if (!views.importFormat || !views.importFormat(dialog))
            return false;
        dialog.Ok();
    }
    // Asked again because the agreed format may have turned the default dialect into RS-274-D
    // since the first call. If the question was already put, this passes straight through.
    if (!AskForApertures(design, views, asked, nullptr))
        return false;

    ImportFileMap map;
    map.folder = folder;
    for (int j = 0; j < n; ++j) {
        ImportFileRecord record;
        record.name = std::string(GetNameFromList(names, j));
        // The confirmed format replaces whatever was sniffed for the single file.
        record.format = defaults;
        record.format.kind = kImportGerber;
        record.loadOrder = j;
        record.assignedList = -1;
        record.selected = true;
        map.Add(std::move(record));
    }
    if (!RunBatchImport(design, map))
        return false;
    // The run gave the files contiguous layers in load order; a file that failed left its layer
    // without a name.
    if (views.imported) {
        // Moves past each matched layer, so two files with the same name are reported on
        // successive layers. A file without a match leaves it where it was.
        int from = 0;
        for (const ImportFileRecord& record : map.records)
            for (int l = from; l < design.GetCount(); ++l) {
                const CLayer* layer = design.GetLayer(l);
                if (layer && layer->File == record.name) {
                    views.imported(folder.empty() ? record.name : folder + "/" + record.name, l);
                    from = l + 1;
                    break;
                }
            }
    }
    return true;
}
