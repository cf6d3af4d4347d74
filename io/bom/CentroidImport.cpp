#include "io/bom/CentroidImport.h"

#include <algorithm>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "assembly/bom/CentroidRecords.h"
#include "core/Session.h"
#include "io/convert/AcrFrontEnd.h"
#include "io/convert/PartConverterEditor.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

std::vector<BomConverterEntry>& CentroidConverterList()
{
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
    for (const BomConverterEntry& e : CentroidConverterList())
        if (e.display == display)
            return e.file;
    return {};
}

int ConvertCentroidList(const std::string& listFile, const std::string& converterFile,
                        std::vector<CCentroidPart>& parts, std::string* why)
{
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
        model.Ok();
        return true;
    }
};

ICentroidImportDialogs* g_centroidDialogs = nullptr;

}  // namespace

ICentroidImportDialogs::~ICentroidImportDialogs() = default;

ICentroidImportDialogs& CentroidImportDialogs()
{
    static CHeadlessCentroidDialogs headless;
    return g_centroidDialogs ? *g_centroidDialogs : headless;
}

void SetCentroidImportDialogs(ICentroidImportDialogs* dialogs) { g_centroidDialogs = dialogs; }

CUseCentroidFileModel::CUseCentroidFileModel()
{
    const CCentroidSettings& last = GetDesignEnv().Centroid;
    listFile = last.Text1;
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
    const BomConverterEntry entry{savedFile, savedFile, 1};
    auto same = std::find_if(list.begin(), list.end(), [&](const BomConverterEntry& e) { return e.display == savedFile; });
    if (same != list.end())
        *same = entry;
    else if (list.size() < kMaxBomConverters)
        list.push_back(entry);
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
    return !file.empty() && editable && editable(JoinPath(CentroidConverterFolder(), file));
}

std::string CUseCentroidFileModel::EditRefusal()
{
    if (selected >= 0 && selected < static_cast<int>(converters.size()))
        return {};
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
    return selected >= 0 && selected < static_cast<int>(converters.size()) ? converters[selected] : std::string();
}

std::string CUseCentroidFileModel::ConverterFile() const
{
    // The first entry of the name, as the conversion looks it up.
    return FindCentroidConverterFile(ConverterName());
}

bool UseCentroidFile(std::vector<CCentroidPart>& parts)
{
    parts.clear();
    if (CentroidConverterList().empty())
        ScanCentroidConverters();
    CUseCentroidFileModel model;
    if (!CentroidImportDialogs().ShowUseCentroidFile(model))
        return false;
    const std::string file = model.ConverterFile();
    std::string why;
    if (file.empty())
        AddLogLine("Use Centroid File: no centroid converter was chosen; no parts were read.", LOG_WARNING);
    else if (ConvertCentroidList(model.listFile, file, parts, &why) == 0)
        AddLogLine("Use Centroid File: " + why + "; no parts were read.", LOG_WARNING);
    return true;
}
