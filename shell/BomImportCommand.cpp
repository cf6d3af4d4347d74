/*
 * Registers the commands that bring assembly data into the current design or compare it with a
 * list. Imports pass a file and a converter to a named reader in the format registry, while the
 * comparisons first load entries into a local vector and then hand it to the compare function.
 * Each handler fetches the design when it is invoked, not when it is registered, and does nothing
 * unless one is open.
 */
#include "io/FormatRegistry.h"
#include "shell/BomImportCommand.h"

#include <string>
#include <utility>
#include <vector>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "assembly/bom/BomRecords.h"
#include "assembly/bom/CentroidPart.h"
#include "assembly/bom/PartCompare.h"
#include "assembly/identify/IpcIdentify.h"
#include "io/FormatReader.h"
#include "io/bom/BomImport.h"
#include "io/bom/CentroidImport.h"
#include "layers/LayerTable.h"
#include "shell/FiducialIdentifyCommand.h"
#include "shell/PartsFromCentroidsCommand.h"
#include "shell/PartsFromSilkscreenCommand.h"
#include "shell/Dispatcher.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"

namespace {

constexpr int kCmdIpcIdentification = 3120;
constexpr int kCmdImportBom = 3190;
constexpr int kCmdCentroidComparison = 3197;
constexpr int kCmdBomComparison = 3198;

// The BOM file and converter chosen, its entries read; false when cancelled or nothing was read
// (the box says why).
bool LoadBomForComparison(std::vector<CBOMPart>& entries)
{
    // Converters are scanned for only while the list is empty, so later comparisons reuse what was
    // found.
    if (BomConverterList().empty())
        ScanBomConverters();
    CImportBomFileModel file;
    if (!BomImportDialogs().ShowImportFile(file))
        return false;
    std::string why;
    // Zero entries counts as failure, which keeps the design from being compared with an empty
    // BOM; the reason goes to both the box and the log.
    if (ConvertBomFile(file.listFile, file.ConverterFile(), entries, &why) == 0) {
        ShowMessage(48, "BOM Comparison", "No BOM entry was read from \"" + file.listFile + "\": " + why + ".");
        AddLogLine("BOM Comparison: no entry read from \"" + file.listFile + "\" (" + why + ").", LOG_WARNING);
        return false;
    }
    return true;
}

// The command's number is current while it runs, none afterwards.
class CComparisonCommandNumber {
public:
    explicit CComparisonCommandNumber(int number) { SetCurrentCommand(number); }
    // Runs on every way out of the handler. It sets -1 and does not restore an earlier number, so
    // two of these should not be nested.
    ~CComparisonCommandNumber() { SetCurrentCommand(-1); }
    CComparisonCommandNumber(const CComparisonCommandNumber&) = delete;
    CComparisonCommandNumber& operator=(const CComparisonCommandNumber&) = delete;
};

}  // namespace

bool UseCentroidFileOf(CLayerTable& design, std::vector<CCentroidPart>& parts)
{
    // Cleared first, so a cancelled dialog or a failed import leaves the caller an empty list and
    // not its old parts.
    parts.clear();
    std::string listFile, converterFile;
    if (!ChooseCentroidFile(listFile, converterFile))
        return false;
    // The reader gets these options by pointer and leaves its parts in them, so they must live
    // until the import has returned and the parts are taken out.
    const CCentroidImportOptions options(converterFile);
    FileProbe request;
    request.path = listFile;
    request.options = &options;
    request.interactive = true;
    if (FileFormats().Import("Centroid", request, design, OpenRefusal::Reader))
        parts = std::move(options.parts);
    return true;
}

void RegisterBomImportCommands()
{
    RegisterCommandOperation(kCmdImportBom, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        std::string listFile, converterFile;
        if (!ChooseBomFile(listFile, converterFile))
            return;
        // The request holds only a pointer to these options, so they have to outlive the import
        // call below.
        const CListConverterOptions options(converterFile);
        FileProbe request;
        request.path = listFile;
        request.options = &options;
        request.interactive = true;
        if (FileFormats().Import("BOM", request, *design, OpenRefusal::Reader))
            AutoRedraw();
    });
    RegisterCentroidIdentifyCommand();
    RegisterSilkscreenPartIdCommand();
    RegisterFiducialIdentifyCommand();
    RegisterCommandOperation(kCmdIpcIdentification, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        // Redrawn only if at least one part was built; otherwise the view is left as it is.
        if (IdentifyPartsFromIPC(*design).built > 0)
            AutoRedraw();
    });
    RegisterCommandOperation(kCmdBomComparison, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        // Refused before the file is asked for, as the comparison itself would refuse it.
        if (!design->ContainsPartBlocks()) {
            // The empty list is never compared: the call is made so that the comparison gives its
            // own refusal.
            CompareBom(*design, {});
            return;
        }
        std::vector<CBOMPart> entries;
        if (!LoadBomForComparison(entries))
            return;
        // Set only once the entries are loaded, so a cancelled or empty load leaves the current
        // command number untouched.
        const CComparisonCommandNumber current(kCmdBomComparison);
        CompareBom(*design, entries);
    });
    RegisterCommandOperation(kCmdCentroidComparison, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        if (!design->ContainsPartBlocks()) {
            CompareCentroids(*design, {});
            return;
        }
        std::vector<CCentroidPart> entries;
        // Only a cancelled dialog stops here. Unlike the BOM comparison, a file that yielded no
        // parts still goes on to be compared, as an empty list.
        if (!UseCentroidFileOf(*design, entries))
            return;
        const CComparisonCommandNumber current(kCmdCentroidComparison);
        CompareCentroids(*design, entries);
    });
}
