// The steps the CAD database imports share.
#include "io/import/cad/CadImportSteps.h"

#include <cstdio>
#include <string>
#include <string_view>

#include <unistd.h>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "core/Log.h"
#include "io/import/cad/ApertureCallbacks.h"
#include "io/import/cad/EdaImport.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/native/NetlistOnlyRead.h"
#include "layers/LayerTable.h"
#include "libs/writer/Kelvane.h"
#include "netlist/NetFollowUps.h"
#include "platform/UiPort.h"
#include "pxdb/Domain.h"

namespace {

// A warning look with a lone OK button, used by both message boxes of ImportFirstCadDomain.
constexpr unsigned kCadWarningBox = MsgOk | MsgIconWarning;

}  // namespace

// Runs the netlist steps after an opened import; true when a netlist was generated.
bool RunCadNetSteps(const CadNetSteps& steps, int commandNumber)
{
    // Each step needs the one before it. With assign on and generate off the nets still become
    // external, but the result is false, because true stands for a generated netlist and not for a
    // completed run.
    if (!steps.assign || !ConvertNetsToExternal(nullptr, 0))
        return false;
    if (!steps.generate || !GenerateNetlist(commandNumber))
        return false;
    // The compare comes last since it follows a freshly generated netlist; its outcome does not
    // change the return value.
    if (steps.compare)
        RunNetlistCompare();
    return true;
}

std::string CadImportFolder(const char* key)
{
    const std::string& folder = Options().paths.Text(key);
    if (!folder.empty())
        return folder;
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? cwd : ".";
}

// Parse, complete, callbacks, write and log of the one-domain readers (PADS ASCII, ODB++(X)).
bool ImportFirstCadDomain(const std::function<bool(TList<pxdb::CPcbDomain*>&)>& parse, const std::string& temp,
                       const char* operation)
{
    // The list lives outside the guarded work, so whatever parse had put into it before a failure
    // or an exception can still be logged and deleted below.
    TList<pxdb::CPcbDomain*> domains;
    bool ok = RunImportGuarded(operation, [&] {
        if (!parse(domains))
            return false;
        // Only the first domain is written. Further ones are merely deleted at the end, and an
        // empty list or a null first entry fails the import.
        pxdb::CPcbDomain* domain = domains.GetCount() ? *domains.GetFirst() : nullptr;
        if (!domain) {
            TRELIS_LOG_ASSUME();
            return false;
        }
        domain->PostLoadFixup();
        // The writer keeps these callbacks and asks them about apertures, so they are set before
        // EmitBXD runs.
        SetApertureCallbacks();
        if (!EmitBXD(domain, temp.c_str(), nullptr))
            return false;
        // This comes after EmitBXD because AppendLogData opens an existing file and never creates
        // one. On success the reader's messages travel in the design file, which is why the
        // program's log gets them only on failure.
        if (!AppendLogData(temp, domain)) {
            ShowMessage(kCadWarningBox, "Warning", "Can't open " + temp);
            return false;
        }
        return true;
    });
    if (!ok && !domains.IsEmpty()) {
        // What the reader said reaches the user although no design file carries it.
        LogAllDomains(domains);
    }
    // The domains own the log lines, so they are deleted only after LogAllDomains has run.
    DeleteDomains(domains);
    if (!ok) {
        ShowMessage(kCadWarningBox, "Warning", "Import Failed.");
        AddLogLine("Import Failed.", LOG_WARNING);
    }
    return ok;
}

bool ReadTempDesignNets(const std::string& temp)
{
    // The design is read into a scratch layer table with its own aperture list, not into the open
    // design. The table must outlive the conversion below, which takes the nets from it.
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    CDesignFileContext ctx(&table);
    if (!ReadDesignFileNetsOnly(ctx, temp, true))
        return false;
    return ConvertNetsToExternal(&table, 0);
}

// CR and LF each end a line, so a CR LF pair just gives one more empty line to skip. "\r\n \tABC
// \r\n" gives "ABC ": leading blanks go, trailing ones stay. The result points into the caller's
// text and is valid only as long as that is; text with nothing but blanks gives an empty view.
std::string_view FirstNonEmptyCadLine(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (!line.empty())
            return line;
        at = end + 1;
    }
    return {};
}

// Reads the written temporary design into the design the open chain fills, marked as an import.
bool ReadTempCadDesignInto(const FileProbe& file, const std::string& temp, CLayerTable& design, int source)
{
    file.BeforeFill();
    CDesignFileContext ctx(&design);
    ctx.sourceFormat = source;
    // Any source other than PADS ASCII and GenCAD is marked as an ODB++(X) import, so a new source
    // format needs its own branch here.
    if (source == kSourcePadsAscii)
        ctx.padsImport = true;
    else if (source == kSourceGenCad)
        ctx.gencadImport = true;
    else
        ctx.odbxImport = true;
    const bool ok = ReadDesignFile(ctx, temp) == 1;
    // The lock is released whether or not the read succeeded, and before the file is removed.
    // After a failed read the temporary file stays on disk.
    ctx.ReleaseLock(false);
    if (ok)
        std::remove(temp.c_str());
    return ok;
}

