// The IMPORTODB block: its opener starts from the defaults, FILE finds the job (an archive is
// unpacked into a folder of the session), STEP, DATALEVEL and ASSIGNEXNETS fill the record, GO
// counts or lists the steps or imports the job. Only a folder the unpacking made and recorded is
// ever deleted: at the block's END, at the next FILE, and when the outermost run ends.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Session.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"
#include "macro/MacroState.h"

namespace odbimport {
namespace {

constexpr int kImportOdbBlock = 0xB027;
constexpr int kDataLevelEda = 1;
constexpr int kDataLevelLast = 2;

struct tagMACODBIMPORT {
    std::string file;  // as given
    std::string job;  // the job folder read
    std::string step;
    int dataLevel = kDataLevelEda;
    bool assignNets = false;
    std::string unpacked;  // the folder the unpacking made for this block; empty: none
};

tagMACODBIMPORT& Record()
{
    static CSessionValue<tagMACODBIMPORT> record(SessionTier::Commands, "macro.odbImport");
    return *record;
}

// The unpacked folder goes, and the run forgets it.
void DropUnpacked()
{
    tagMACODBIMPORT& r = Record();
    if (r.unpacked.empty())
        return;
    MacroShell().DeleteOdbFolder(r.unpacked);
    tagMACRUN& run = MacroRun();
    if (run.tempFolder == r.unpacked)
        run.tempFolder.clear();
    r.unpacked.clear();
    r.job.clear();
}

bool Open(const tagMACKEYWORD&, std::string_view)
{
    DropUnpacked();
    Record() = tagMACODBIMPORT();
    return true;
}

bool End(const tagMACKEYWORD&, std::string_view)
{
    DropUnpacked();
    return true;
}

// FILE "<job>": a job folder, or an archive of one; what is no job is the data error.
bool File(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    DropUnpacked();
    tagMACODBIMPORT& r = Record();
    r.file = list.params[0].value;
    std::string unpacked;
    const std::string job = MacroShell().ResolveOdbJob(r.file, unpacked);
    if (job.empty())
        MacroError(kMacroDataError, "Not an ODB++ job: " + r.file);
    r.job = job;
    r.unpacked = unpacked;
    // Should the block never reach its END, the run's end removes the folder.
    if (!unpacked.empty())
        MacroRun().tempFolder = unpacked;
    return true;
}

bool Step(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    Record().step = list.params[0].value;
    return true;
}

// DATALEVEL 0 CADnet netlist, 1 EDA data, 2 graphics only.
bool DataLevel(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = RoundMacroValue(s.number);
    if (!s.given || s.isText || n < 0 || n > kDataLevelLast)
        MacroError(kMacroSyntax, "IMPORTODB: Invalid 'DATALEVEL' value");
    Record().dataLevel = static_cast<int>(n);
    return true;
}

bool AssignNets(const tagMACKEYWORD&, std::string_view args)
{
    Record().assignNets = FirstMacroSetting(args).truth;
    return true;
}

// GO [mode[, result variable]]: 0 the number of steps into $STATUS, 1 the step names into the
// variable, 2 or none the import ($STATUS 1 when the job was opened as the design).
bool Go(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgAnyValue, kVarString});
    const int given = args.empty() ? 0 : ParseMacroArguments(list, args);
    if (given > 2)
        MacroError(kMacroSyntax);
    const tagMACODBIMPORT& r = Record();
    const std::int64_t mode = given >= 1 ? RoundMacroValue(list.params[0].number) : 2;
    if (mode == 0) {
        SetMacroStatus(static_cast<double>(MacroShell().OdbSteps(r.job).size()));
    } else if (mode == 1) {
        if (given < 2 || list.params[1].variable < 0)
            MacroError(kMacroSyntax);
        SetMacroStepNames(list.params[1].variable, MacroShell().OdbSteps(r.job));
    } else if (mode == 2) {
        const bool opened = !r.job.empty() && MacroShell().ImportOdb(r.job, r.step, r.dataLevel, r.assignNets);
        SetMacroStatus(opened ? 1 : 0);
        SetDesignNameVariable(MacroShell().DesignPath());
    } else {
        MacroError(kMacroSyntax);
    }
    return true;
}

}  // namespace
}  // namespace odbimport

void RegisterOdbImportBodies()
{
    AddMacroBody("IMPORTODB", odbimport::Open);
    AddBlockBody(odbimport::kImportOdbBlock, "FILE", odbimport::File);
    AddBlockBody(odbimport::kImportOdbBlock, "STEP", odbimport::Step);
    AddBlockBody(odbimport::kImportOdbBlock, "DATALEVEL", odbimport::DataLevel);
    AddBlockBody(odbimport::kImportOdbBlock, "ASSIGNEXNETS", odbimport::AssignNets);
    AddBlockBody(odbimport::kImportOdbBlock, "GO", odbimport::Go);
    AddBlockBody(odbimport::kImportOdbBlock, "END", odbimport::End);
}
