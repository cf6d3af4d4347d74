/*
 * Reads an ODB++ job in two stages: the job is parsed into a list of domains and the first is
 * emitted as a temporary design, then that temporary is read into the caller's layer table. The
 * format reader drives both stages and removes what they leave on disk, the unpacked job folder
 * and the temporary. A failure in the first stage cleans up after itself, so the second stage runs
 * only on a temporary that was completely written.
 */
#include "io/import/eda/OdbImport.h"

#include <cstdio>
#include <string>

#include "appsvc/LogList.h"
#include "core/Log.h"
#include "io/import/eda/ApertureCallbacks.h"
#include "io/import/eda/EdaImport.h"
#include "io/import/eda/OdbJobArchive.h"
#include "io/import/eda/StepChooser.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "libs/odb/Quenby.h"
#include "libs/writer/Kelvane.h"
#include "platform/UiPort.h"
#include "pxdb/Domain.h"

namespace {

constexpr int kOdbDesignSource = 4;

// Reads the job into the first domain's temporary design; the domains are freed.
bool WriteOdbJobDesign(const std::string& job, const std::string& temp)
{
    TList<pxdb::CPcbDomain*> domains;
    // The parser asks for the step through this globally set chooser; it is taken down after the
    // guarded run whatever the result, so that no later parse meets it.
    SetOdbStepChooser([](const std::vector<std::string>& entries) { return CChooseStep::Run(UiPort(), entries); });
    const bool ok = RunImportGuarded("ODB++ import", [&] {
        if (!ParseODBFile(domains, job.c_str(), nullptr, false, true, true))
            return false;
        // Only the first domain is written; a parse that succeeds but yields no domain counts as a
        // failure.
        pxdb::CPcbDomain* domain = domains.GetCount() ? *domains.GetFirst() : nullptr;
        if (!domain)
            return false;
        domain->PostLoadFixup();
        SetApertureCallbacks();
        return EmitBXD(domain, temp.c_str(), nullptr) && AppendLogData(temp, domain);
    });
    SetOdbStepChooser(nullptr);
    // The domains carry the log of a failed run, so they are logged before they are deleted.
    if (!ok && !domains.IsEmpty())
        LogAllDomains(domains);
    DeleteDomains(domains);
    if (!ok) {
        std::remove(temp.c_str());
        AddLogLine("Import Failed.", LOG_WARNING);
    }
    return ok;
}

class COdbFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "ODB++"; }
    std::vector<std::string> Extensions() const override { return {"tgz", "tar", "gz", "bz2", "z", "zip"}; }
    SniffResult Sniff(const FileProbe& file) const override
    {
        return IsODBArchive(file.path) ? SniffResult::Sure : SniffResult::No;
    }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        std::string unpacked;
        const std::string job = ResolveODBJobFolder(file.path, &unpacked);
        if (job.empty())
            return false;
        const std::string temp = ImportTempPath("$$ODB2BX$$.prdx");
        bool ok = WriteOdbJobDesign(job, temp);
        // Only what this read unpacked goes again.
        if (!unpacked.empty())
            DeleteDirectory(unpacked.c_str(), true);
        if (ok) {
            CDesignFileContext ctx(&design);
            ctx.sourceFormat = kOdbDesignSource;
            ctx.odbImport = true;
            // Any result other than 1 counts as a failed read; the lock is released and the
            // temporary removed either way.
            ok = ReadDesignFile(ctx, temp) == 1;
            ctx.ReleaseLock(false);
            std::remove(temp.c_str());
        }
        return ok;
    }
};

}  // namespace

std::unique_ptr<IFormatReader> MakeOdbFormatReader() { return std::make_unique<COdbFormatReader>(); }
