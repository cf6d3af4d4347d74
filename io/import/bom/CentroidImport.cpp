/*
 * Turns a centroid list into parts by running a converter from a configurable folder and loading
 * the records it hands back. The scan fills a session-wide list of converters, and the lookup by
 * display name searches only that list, so a name is found only after a scan. The conversion takes
 * the converter's file name directly and does not consult the list.
 */
#include "io/import/bom/CentroidImport.h"

#include "appsvc/Options.h"
#include "assembly/bom/CentroidRecords.h"
#include "core/Session.h"
#include "io/convert/AcrFrontEnd.h"
#include "platform/Paths.h"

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
    // Emptied first, so a run that stops before the loader is called leaves none of the caller's
    // old parts.
    parts.clear();
    return RunListConverter(
        listFile, CentroidConverterFolder(), converterFile, kAcrCentroidList,
        [&parts](const std::string& records) { return LoadCentroidRecords(parts, records); }, why);
}
