/*
 * Builds the wizard's file map in two passes over a folder. The first pass types each regular file
 * by content, tries converters on foreign lists and preselects what can be imported; the second,
 * after sorting by name, fills in the format details that need another look into the file. The
 * record's kind set by the first pass decides what the second one reads. The DXF pre-read is also
 * open to other callers and works from the file name in the settings alone.
 */
#include "io/import/wizard/ImportFolderScan.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/Sniffer.h"
#include "io/import/batch/ImportSniffing.h"
#include "io/dxf/read/DxfQuickScan.h"
#include "platform/UiPort.h"

namespace fs = std::filesystem;

namespace {

// A time that cannot be read becomes 0 and does not stop the scan.
std::int64_t WriteTimeOf(const fs::directory_entry& e)
{
    std::error_code ec;
    const fs::file_time_type t = e.last_write_time(ec);
    if (ec)
        return 0;
    // Seconds since 1970: the file clock's own epoch is another.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(t).time_since_epoch())
        .count();
}

// The record of a file by its detected type; false when a converter trial was aborted.
bool FillFileRecord(ImportFileRecord& r, const std::string& path, int type, int code, bool& logTried)
{
    r.format.characterSet = code;
    r.selected = false;
    int stored = type;
    // The test relies on the order of the type constants: everything from kImportGerber to
    // kImportDxf is preselected.
    if (type >= kImportGerber && type <= kImportDxf) {
        r.selected = true;
    } else if (type == kImportSiblingDesign || type == kImportCam350 ||
               (type >= kImportLaserDrill && type <= kImportPadsAscii)) {
        r.selected = false;
    } else if (type == kImportApertureList) {
        r.selected = true;
        // This -2 is the dialect that goes with kImportApertureList; the -2 returned by the
        // converter searches below means an aborted trial instead.
        r.format.dialect = -2;
    } else if (type == kImportConvertedApertureList) {
        // The converter log is prepared at the first list that needs it, once a scan; logTried
        // also tells the caller to release it.
        if (!logTried) {
            logTried = true;
            PrepareConverterLog();
        }
        // Without a log path no converter is tried: the -1 turns the record into an unselected
        // file of unknown type.
        const int found = ConverterLogPath().empty() ? -1 : FindApertureListConverter(path, ConverterLogPath(), false);
        if (found == -2)
            return false;
        stored = found >= 0 ? static_cast<int>(kImportConvertedApertureList) : static_cast<int>(kImportUnknown);
        r.selected = found >= 0;
        r.format.dialect = found >= 0 ? found : 0;
    } else if (type == kImportToolList) {
        const int found = FindToolListConverter(path);
        if (found == -2)
            return false;
        stored = found >= 0 ? static_cast<int>(kImportToolList) : static_cast<int>(kImportUnknown);
        r.selected = found >= 0;
        r.format.dialect = found >= 0 ? found : 0;
    } else {
        stored = kImportUnknown;
    }
    r.format.kind = stored;
    return true;
}

void CompleteFormat(ImportFileRecord& r, const std::string& path)
{
    const int kind = r.format.kind;
    const int code = r.format.characterSet;
    if (kind == kImportGerber) {
        // The dialect is detected on its own and put back after the assignment below, which
        // replaces the whole format.
        const int dialect = DetectGerberDialect(path, code);
        std::unique_ptr<tagFILEFORMAT> sniffed = SniffFileFormat(path, kFormatKindGerber, false, &r.format);
        if (sniffed && sniffed->kind == kFormatKindGerber) {
            r.format = *sniffed;
            r.format.dialect = dialect;
        } else {
            r.format = EnvFormats().Input(kFormatKindGerber);
        }
        // The assignment brought in a kind of the format constants and another character set; the
        // record needs the import type and the detected set again.
        r.format.kind = kImportGerber;
        r.format.characterSet = code;
    } else if (kind == kImportNc) {
        // The program's own header (METRIC, INCH, its digits) is read here.
        std::unique_ptr<tagFILEFORMAT> sniffed = SniffFileFormat(path, kFormatKindDrill, false, nullptr);
        r.format = sniffed && sniffed->kind == kFormatKindDrill ? *sniffed : EnvFormats().Input(kFormatKindDrill);
        r.format.kind = kImportNc;
        r.format.characterSet = code;
    } else if (kind == kImportHpgl || kind == kImportHpgl2) {
        r.format.hpglIn = GetDesignEnv().HpglIn;
    } else if (kind == kImportDxf) {
        // The settings start from the environment's and then get this file's name, which the
        // pre-read opens. When that read fails it returns before changing anything, so the
        // environment's values stand.
        r.format.dxfImport = GetDesignEnv().DxfImport;
        r.format.dxfImport.FileName = path;
        r.format.dxfImport.ReportFile.clear();
        PreReadDxfLayers(r.format.dxfImport);
    }
}

}  // namespace

bool PreReadDxfLayers(tagDXFIMPORT& settings)
{
    tagDXFLAYERMAP map;
    DxfExtents extents;
    if (!ScanDXFLayers(settings.FileName, map, true, &extents))
        return false;
    // Map entries count from 0 and target layers from 1: three DXF layers get the targets 1, 2 and
    // 3.
    for (int i = 0; i < map.Count(); ++i)
        map.Assign(i, i + 1);
    settings.LayerMap = map;
    const bool metric = settings.Metric != 0;
    // The scale is settled first because the origin offsets below are computed with it.
    settings.Scale = DxfAutoScale(extents.Largest(), metric);
    // The design origin in inches, as the DXF import dialog takes it.
    constexpr double kScanDbPerInch = 2540000.0;
    // The offset is held in database units, so 2540000 becomes 1.0 inch in the call below.
    const int* origin = GetDesignEnv().DesignOffset;
    const auto [x, y] = DxfOriginOffsets(settings.PlaceAtOrigin != 0, settings.Scale, extents,
                                         origin[0] / kScanDbPerInch, origin[1] / kScanDbPerInch);
    settings.OriginX = x;
    settings.OriginY = y;
    return true;
}

std::unique_ptr<ImportFileMap> ScanImportFolder(const std::string& folder)
{
    auto map = std::make_unique<ImportFileMap>();
    map->folder = folder;
    std::error_code ec;
    std::vector<fs::directory_entry> files;
    std::size_t leftOut = 0;
    // The error-code forms keep the iteration from throwing; an error ends the loop with the files
    // found so far, and an unreadable folder simply gives none.
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        // Hidden files and anything but a regular file (a folder, a FIFO, a device) are passed over.
        if (name.empty() || name[0] == '.' || !it->is_regular_file(typeError) || typeError)
            continue;
        // Files beyond the limit are only counted, so that one log line can report them all.
        if (files.size() >= ImportFileMap::kMaxRecords) {
            ++leftOut;
            continue;
        }
        files.push_back(*it);
    }
    if (leftOut > 0)
        AddLogLine(std::to_string(leftOut) + " files of " + folder + " were left out: the import takes " +
                       std::to_string(ImportFileMap::kMaxRecords) + ".",
                   LOG_WARNING);
    bool logTried = false;
    bool aborted = false;
    for (const fs::directory_entry& e : files) {
        ImportFileRecord r;
        r.name = e.path().filename().string();
        r.format = EnvFormats().Input(kFormatKindGerber);
        r.writeTime = WriteTimeOf(e);
        std::error_code sizeError;
        r.length = e.file_size(sizeError);
        int code = 0;
        const std::string path = e.path().string();
        const int type = DetectImportFileType(path, code);
        if (!FillFileRecord(r, path, type, code, logTried)) {
            // An abort leaves the loop rather than the function, so that the converter log is
            // still released below.
            aborted = true;
            break;
        }
        map->Add(std::move(r));
    }
    if (logTried)
        ReleaseConverterLog();
    if (aborted)
        return nullptr;
    // Files of unknown type are in the map too, so this is reached only when the folder gave no
    // file at all.
    if (map->records.empty()) {
        ShowMessage(MsgOk | MsgIconInformation, "Note", "No importable files found in folder: " + folder);
        return nullptr;
    }
    std::sort(map->records.begin(), map->records.end(),
              [](const ImportFileRecord& a, const ImportFileRecord& b) { return a.name < b.name; });
    // The formats are completed last, so an aborted scan never spends time on them.
    for (ImportFileRecord& r : map->records)
        CompleteFormat(r, (fs::path(folder.empty() ? "." : folder) / r.name).string());
    return map;
}
