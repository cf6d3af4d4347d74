/*
 * Turns a centroid list into centroid parts by running a converter picked by display name from a
 * per-session list. Two ways lead to the conversion: the command path asks through the dialog port
 * and then reads, while the format reader takes its converter from the options or the remembered
 * settings without a dialog. Both need the converter list filled before a dialog model is built,
 * because the model copies the display names out of it. The last list file and converter live in
 * the design environment's centroid settings, which the model reads when built and writes on OK.
 */
#include "io/bom/CentroidImport.h"

#include <algorithm>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "assembly/bom/CentroidRecords.h"
#include "core/Port.h"
#include "core/Session.h"
#include "io/convert/AcrFrontEnd.h"
#include "io/convert/PartConverterEditor.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

std::vector<BomConverterEntry>& CentroidConverterList()
{
    // An empty list doubles as the mark for "not scanned yet", so a folder without converters is
    // scanned again on each use.
    static CSessionValue<std::vector<BomConverterEntry>> list(SessionTier::Domain, "centroidimport.converters");
    return *list;
}

std::string CentroidConverterFolder()
{
    const std::string folder =
        Options().paths.Has("Centroid Converters") ? Options().paths.Text("Centroid Converters") : std::string();
    if (!folder.empty())
        return ToDiskPath(folder);
    return JoinPath(ApplicationDataFolder(), "CentroidConv");
}

std::size_t ScanCentroidConverters()
{
    return ScanConverterFolder(CentroidConverterFolder(), CentroidConverterList(), "centroid", "Use Centroid File");
}

std::string FindCentroidConverterFile(const std::string& display)
{
    // Of two entries with equal display names only the earlier can be reached, whichever of them
    // was selected.
    for (const BomConverterEntry& e : CentroidConverterList())
        if (e.display == display)
            return e.file;
    return {};
}

int ConvertCentroidList(const std::string& listFile, const std::string& converterFile,
                        std::vector<CCentroidPart>& parts, std::string* why)
{
    // Emptied before the run, so a conversion that fails early cannot leave parts of a previous
    // list behind.
    parts.clear();
    return RunListConverter(
        listFile, CentroidConverterFolder(), converterFile, kAcrCentroidList,
        [&parts](const std::string& records) { return LoadCentroidRecords(parts, records); }, why);
}

// ---- Dialog --------------------------------------------------------------------------------------

namespace {

class CHeadlessCentroidDialogs final : public ICentroidImportDialogs {
public:
    bool ShowUseCentroidFile(CUseCentroidFileModel& model) override
    {
        // OK writes back what the constructor found. If the remembered converter is no longer in
        // the list, nothing is selected and the remembered name becomes empty.
        model.Ok();
        return true;
    }
};

constinit TPort<ICentroidImportDialogs, CHeadlessCentroidDialogs> centroidDialogsPort;

}  // namespace

ICentroidImportDialogs::~ICentroidImportDialogs() = default;

ICentroidImportDialogs& CentroidImportDialogs() { return centroidDialogsPort.Get(); }

void SetCentroidImportDialogs(ICentroidImportDialogs* dialogs) { centroidDialogsPort.Install(dialogs); }

CUseCentroidFileModel::CUseCentroidFileModel()
{
    const CCentroidSettings& last = GetDesignEnv().Centroid;
    listFile = last.Text1;
    // An empty name selects nothing, so the choice falls to the remembered display name below;
    // without a match it stays -1.
    Refill({});
    if (selected < 0)
        for (std::size_t i = 0; i < converters.size(); ++i)
            if (converters[i] == last.Text2) {
                selected = static_cast<int>(i);
                break;
            }
}

bool IsBomConverterEditable(const std::string& converterFile)
{
    // The empty name is refused first, since joining it would ask the editor about the folder
    // itself.
    return !converterFile.empty() &&
           IsPartConverterEditable(PartConverterKind::Bom, JoinPath(BomConverterFolder(), converterFile));
}

bool IsCentroidConverterEditable(const std::string& converterFile)
{
    return !converterFile.empty() &&
           IsPartConverterEditable(PartConverterKind::Centroid, JoinPath(CentroidConverterFolder(), converterFile));
}

int RegisterSavedConverter(std::vector<BomConverterEntry>& list, const std::string& savedFile)
{
    // A saved converter is listed under its file name, not under the name and version a scan would
    // give it.
    const BomConverterEntry entry{savedFile, savedFile, 1};
    auto same = std::find_if(list.begin(), list.end(), [&](const BomConverterEntry& e) { return e.display == savedFile; });
    if (same != list.end())
        *same = entry;
    else if (list.size() < kMaxBomConverters)
        list.push_back(entry);
    // Searches by file, not display name. With "Mill 2" of file mill.cnv at index 1 of three
    // entries, saving mill.cnv appends a fourth at index 3, yet 1 is returned. A full list without
    // that file gives -1.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].file == savedFile)
            return static_cast<int>(i);
    return -1;
}

bool CUseCentroidFileModel::DefaultEditable(const std::string& path)
{
    return IsPartConverterEditable(PartConverterKind::Centroid, path);
}

bool CUseCentroidFileModel::EditEnabled() const
{
    const std::string file = ConverterFile();
    // The pointer is tested before the call, as a null one means nothing is editable.
    return !file.empty() && editable && editable(JoinPath(CentroidConverterFolder(), file));
}

std::string CUseCentroidFileModel::EditRefusal()
{
    if (selected >= 0 && selected < static_cast<int>(converters.size()))
        return {};
    // Refusing has a side effect: the remembered converter is forgotten even if the dialog is
    // cancelled afterwards.
    GetDesignEnv().Centroid.Text2.clear();
    return "Please specify a centroid converter.";
}

std::string CUseCentroidFileModel::NewRefusal() const
{
    return listFile.empty() ? "Please specify a centroid list." : std::string();
}

void CUseCentroidFileModel::Refill(const std::string& savedFile)
{
    converters.clear();
    selected = -1;
    for (const BomConverterEntry& e : CentroidConverterList()) {
        // The size before the push is the index this entry is about to get; the test on selected
        // keeps the first match.
        if (!savedFile.empty() && selected < 0 && e.display == savedFile)
            selected = static_cast<int>(converters.size());
        converters.push_back(e.display);
    }
}

std::string CUseCentroidFileModel::BrowseStartFolder() const
{
    const std::string folder = FolderOf(ToDiskPath(listFile));
    if (!folder.empty())
        return folder;
    const std::string setting = AppSettings().GetString("Paths", "Import Centroid List");
    if (setting.empty() || AppSettings().GetInt("Paths", "Track Design", 0) != 0)
        return CurrentFolder();
    return ToDiskPath(setting);
}

void CUseCentroidFileModel::Ok()
{
    CCentroidSettings& last = GetDesignEnv().Centroid;
    last.Text1 = listFile;
    last.Text2 = ConverterName();
}

std::string CUseCentroidFileModel::ConverterName() const
{
    // The range check covers -1 and also an index left over from a longer list.
    return selected >= 0 && selected < static_cast<int>(converters.size()) ? converters[selected] : std::string();
}

std::string CUseCentroidFileModel::ConverterFile() const
{
    // The first entry of the name, as the conversion looks it up.
    return FindCentroidConverterFile(ConverterName());
}

bool ChooseCentroidFile(std::string& listFile, std::string& converterFile)
{
    // Must come before the model is built; a later scan would not reach its copy of the names.
    if (CentroidConverterList().empty())
        ScanCentroidConverters();
    CUseCentroidFileModel model;
    if (!CentroidImportDialogs().ShowUseCentroidFile(model))
        return false;
    listFile = model.listFile;
    converterFile = model.ConverterFile();
    return true;
}

void ReadCentroidFile(const std::string& listFile, const std::string& converterFile,
                      std::vector<CCentroidPart>& parts)
{
    parts.clear();
    std::string why;
    if (converterFile.empty())
        AddLogLine("Use Centroid File: no centroid converter was chosen; no parts were read.", LOG_WARNING);
    else if (ConvertCentroidList(listFile, converterFile, parts, &why) == 0)
        AddLogLine("Use Centroid File: " + why + "; no parts were read.", LOG_WARNING);
}

bool UseCentroidFile(std::vector<CCentroidPart>& parts)
{
    // Cleared ahead of the dialog, so cancelling also leaves the caller with no parts.
    parts.clear();
    std::string listFile, converterFile;
    if (!ChooseCentroidFile(listFile, converterFile))
        return false;
    ReadCentroidFile(listFile, converterFile, parts);
    return true;
}

namespace {

class CCentroidFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "Centroid"; }
    std::vector<std::string> Extensions() const override { return {}; }
    ReadKind Kind() const override { return ReadKind::Parts; }
    // Any list a converter reads: found by name only.
    SniffResult Sniff(const FileProbe& file) const override
    {
        return file.isFolder ? SniffResult::No : SniffResult::Maybe;
    }
    // A list that gives no parts is logged and read all the same: the identification and the
    // comparison go on with none.
    bool Read(const FileProbe& file, CLayerTable&) override
    {
        // The converter and the place for the result are asked for separately: options of the base
        // type choose a converter but cannot take parts back, and those read are then dropped.
        const auto* own = FormatOptionsAs<CListConverterOptions>(file.options);
        const auto* centroid = FormatOptionsAs<CCentroidImportOptions>(file.options);
        std::vector<CCentroidPart> parts;
        ReadCentroidFile(file.path, own ? own->converterFile : LastConverter(), parts);
        // Possible through const options because the parts member is mutable.
        if (centroid)
            centroid->parts = std::move(parts);
        return true;
    }

private:
    static std::string LastConverter()
    {
        if (CentroidConverterList().empty())
            ScanCentroidConverters();
        // The model serves only to look up the remembered converter; without Ok the stored
        // settings stay as they are.
        return CUseCentroidFileModel().ConverterFile();
    }
};

}  // namespace

std::unique_ptr<IFormatReader> MakeCentroidFormatReader() { return std::make_unique<CCentroidFormatReader>(); }
