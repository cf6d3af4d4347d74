// The GenCAD import and its reader in the open chain.
#include "io/gencad/read/GenCADImport.h"

#include <string>
#include <string_view>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "io/import/cad/ApertureCallbacks.h"
#include "io/import/cad/CadImportSteps.h"
#include "io/import/cad/EdaImport.h"
#include "io/native/DesignContext.h"
#include "libs/gencad/Ambery.h"
#include "libs/writer/Kelvane.h"
#include "platform/UiPort.h"
#include "pxdb/Domain.h"

namespace {

bool HasGenCADHeader(std::string_view head)
{
    // "$HEADER" on the first non-empty line and "GENCAD" opening the next one.
    std::string_view line = FirstNonEmptyCadLine(head);
    // substr cuts to what the line has, so a short or empty first line compares unequal and needs
    // no length test.
    if (line.substr(0, 7) != "$HEADER")
        return false;
    const std::size_t at = head.find("$HEADER");
    const std::size_t end = head.find('\n', at);
    // The second line can be judged only when the probed head reaches past the line end after
    // "$HEADER"; a head that stops earlier is not taken for GenCAD.
    if (end == std::string_view::npos)
        return false;
    line = FirstNonEmptyCadLine(head.substr(end + 1));
    return line.substr(0, 6) == "GENCAD";
}

}  // namespace

namespace {

// The GenCAD file through the reader library into the temporary design; false (logged, with the
// failure's box) when it cannot be.
bool RunGenCADImport(const std::string& file, const std::string& temp)
{
    TList<pxdb::CPcbDomain*> domains;
    const bool imported = RunImportGuarded("GenCAD import", [&] {
        SetApertureCallbacks();
        const bool parsed = ParseGenCADFile(domains, file.c_str(), true);
        // An empty list gives a null domain, which the test below treats like a failed parse.
        pxdb::CPcbDomain* domain = domains.GetCount() ? *domains.GetFirst() : nullptr;
        // The walk must take its first step before it shows an object.
        if (!parsed || !domain || !domain->GetFirstObject()()) {
            LogAllDomains(domains);
            throw CCommandAbortException(kImportFailedSeeLog, "Warning", MsgIconWarning, LOG_WARNING);
        }
        domain->PostLoadFixup();
        if (!EmitBXD(domain, temp.c_str(), &domains)) {
            LogDomain(domain);
            throw CCommandAbortException(kImportFailedSeeLog, "Warning", MsgIconWarning, LOG_WARNING);
        }
        // The log is appended to the file EmitBXD has just written, so this step has to follow it.
        if (!AppendLogData(temp, domain)) {
            LogDomain(domain);
            const std::string text = "Can't open " + temp;
            throw CCommandAbortException(text.c_str(), "Warning", MsgIconWarning, LOG_WARNING);
        }
        return true;
    });
    // The steps above emit from the domains and log them on failure, so they are deleted only
    // after the guarded run has returned, for a failed import as well as a good one.
    DeleteDomains(domains);
    if (!imported)
        AddLogLine("Import Failed.", LOG_WARNING);
    return imported;
}

}  // namespace

std::optional<std::string> ChooseGenCADFile()
{
    return RunFileDialog("Import GenCAD File", CadImportFolder("Import GenCAD"), "GenCAD Files (*.cad)|*.cad", "",
                         "cad");
}

bool RunGenCADImportCommand(const std::string& file, bool openedByDocument)
{
    const std::string temp = ImportTempPath("$$GENCAD2BX$$.prdx");
    SetBusy(true, true);
    SetPrompt("Import GenCAD", nullptr);
    AddTimedLogLine("Begin Import GenCAD", LOG_INFORMATION);
    const bool imported = RunGenCADImport(file, temp);
    // The temporary design is opened only after a successful import, so a failed one does not open
    // what an earlier run may have left under the same temporary name.
    const bool ok = imported && OpenImportedDesign(temp, file, openedByDocument);
    AddTimedLogLine("End Import GenCAD", LOG_INFORMATION);
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return ok;
}

bool ImportGenCAD(const std::string* path)
{
    // A given path counts as opened by the document. Without one the user chooses, and a cancelled
    // dialog returns false before any import step or log line.
    if (path)
        return RunGenCADImportCommand(*path, true);
    const auto chosen = ChooseGenCADFile();
    return chosen && RunGenCADImportCommand(*chosen, false);
}

namespace {

class CGenCADFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "GenCAD"; }
    std::vector<std::string> Extensions() const override { return {"cad"}; }
    SniffResult Sniff(const FileProbe& file) const override
    {
        return !file.isFolder && HasGenCADHeader(file.head) ? SniffResult::Sure : SniffResult::No;
    }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        // Options of the command's own type switch to the command's path, which makes the file the
        // current design and leaves the table passed in unused. Without them the file is read into
        // that table, with no busy state or prompt set here.
        if (const auto* command = FormatOptionsAs<CGenCADImportOptions>(file.options))
            return RunGenCADImportCommand(file.path, command->openedByDocument);
        const std::string temp = ImportTempPath("$$GENCAD2BX$$.prdx");
        AddTimedLogLine("Begin Import GenCAD", LOG_INFORMATION);
        // The table is touched only when the temporary design was written; otherwise the read
        // stops before ReadTempCadDesignInto.
        const bool ok = RunGenCADImport(file.path, temp) && ReadTempCadDesignInto(file, temp, design, kSourceGenCad);
        AddTimedLogLine("End Import GenCAD", LOG_INFORMATION);
        return ok;
    }
};

}  // namespace

std::unique_ptr<IFormatReader> MakeGenCADFormatReader() { return std::make_unique<CGenCADFormatReader>(); }
