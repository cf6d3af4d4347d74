// The shared frame of the CAD database imports.
#include "io/import/cad/EdaImport.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/StandardCatch.h"
#include "core/Port.h"
#include "core/StringTable.h"
#include "io/native/DesignContext.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/ItemStore.h"
#include "panel/PanelData.h"
#include "platform/Paths.h"
#include "pxdb/Domain.h"

namespace {

// Stands in while no host is installed: it opens nothing and returns a path unchanged.
// ImportedDesignHost gives null in that state, so its callers test for null and do not meet this
// object.
class CNoImportedDesignHost final : public IImportedDesignHost {
public:
    bool OpenDesignFile(const std::string&) override { return false; }
    std::string UniqueDesignPath(const std::string& path) override { return path; }
};

constinit TPort<IImportedDesignHost, CNoImportedDesignHost> hostPort;

// write may take only part of the text, so the loop drops what was taken and goes on with the
// rest. A call interrupted by a signal is repeated; any other error ends with false, possibly
// after part of the text has been written.
bool WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix((std::size_t)n);
    }
    return true;
}

}  // namespace

IImportedDesignHost::~IImportedDesignHost() = default;

void SetImportedDesignHost(IImportedDesignHost* host) { hostPort.Install(host); }
IImportedDesignHost* ImportedDesignHost() { return hostPort.IsInstalled() ? &hostPort.Get() : nullptr; }

std::string ImportTempPath(const char* bareName)
{
    std::string path = SessionTempPath(bareName);
    // Never the current folder instead: that is the user's job folder. The empty path makes the
    // import fail where it writes.
    if (path.empty())
        AddLogLine("No session folder for the temporary design " + std::string(bareName) + ".", LOG_ERROR);
    return path;
}

void LogDomain(pxdb::CPcbDomain* domain)
{
    if (!domain)
        return;
    for (auto it = domain->GetFirstLogEntry(); it; ++it) {
        const char* line = StringPtr(*it);
        const std::string_view text = line ? line : "";
        const LOGENTRYTYPE type = text.find("Error") != std::string_view::npos ? LOG_ERROR : LOG_WARNING;
        AddLogLine(WithoutOwnTypeName(text, type), type);
    }
}

void LogAllDomains(TList<pxdb::CPcbDomain*>& domains)
{
    for (auto it = domains.GetFirst(); it; ++it)
        LogDomain(*it);
}

void DeleteDomains(TList<pxdb::CPcbDomain*>& domains)
{
    for (auto it = domains.GetFirst(); it; ++it)
        delete *it;
    // The entries point to deleted domains at this stage, so the list is emptied at once; a second
    // call then finds nothing to delete.
    domains.DeleteAll();
}

bool AppendLogData(const std::string& path, pxdb::CPcbDomain* domain)
{
    // The writer made the file: it is opened as it is, never created or cut here.
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The file is opened without truncation and positioned at its end, so the block lands behind
    // the design data already there.
    bool ok = lseek(fd, 0, SEEK_END) >= 0;
    std::string text = "$LogData\r\n";
    if (domain)
        for (auto it = domain->GetFirstLogEntry(); it; ++it) {
            const char* line = StringPtr(*it);
            text += line ? line : "";
            text += "\r\n";
        }
    text += "$End\r\n";
    ok = ok && WriteAll(fd, text);
    // close stands first in the expression so that the descriptor is closed even when the seek or
    // a write failed; its own failure also makes the result false.
    ok = close(fd) == 0 && ok;
    return ok;
}

bool RunImportGuarded(const char* operation, const std::function<bool()>& work)
{
    // Starts as false because an exception leaves work before the assignment. Both a clean run and
    // a true result are needed for success.
    bool result = false;
    const bool clean = RunWithStandardCatch(operation, [&] { result = work(); });
    return clean && result;
}

std::string DesignPathFromSource(const std::string& sourcePath)
{
    const std::size_t slash = sourcePath.find_last_of('/');
    const std::size_t dot = sourcePath.find_last_of('.');
    // A dot counts as the start of an extension only behind the last slash. "/jobs/board.asc"
    // gives "/jobs/board", while "/jobs/rev1.2/board" has its last dot in a folder name and stays
    // whole.
    const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash)
        ? sourcePath.substr(0, dot)
        : sourcePath;
    const std::string& list = GetDesignEnv().Extensions.Lists[kExtDesign];
    // Takes the first entry of the extension list, with the dot among the separators: for
    // ".prdx;.abc" start is 1 and end is 5, giving "prdx". A list that is empty or holds only
    // separators leaves the default.
    const std::size_t start = list.find_first_not_of(";:,. ");
    std::string ext = "prdx";
    if (start != std::string::npos) {
        const std::size_t end = list.find_first_of(";:,. ", start);
        ext = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    return base + "." + ext;
}

bool OpenImportedDesign(const std::string& tempPath, const std::string& sourcePath, bool openedByDocument)
{
    IImportedDesignHost* host = ImportedDesignHost();
    if (!host) {
        AddLogLine("No design to open the import into.", LOG_ERROR);
        return false;
    }
    char saved[4096];
    // The current folder is remembered before the open and put back afterwards, on success and on
    // failure alike.
    const bool haveFolder = getcwd(saved, sizeof saved) != nullptr;
    host->OpenDesignFile(tempPath);
    // Success is judged by the design's path, not by the return value of OpenDesignFile. The test
    // must come before the renaming below, which replaces that path.
    const bool ok = GetDesignEnv().DesignName == tempPath;
    if (ok) {
        std::remove(tempPath.c_str());
        GetDesignEnv().Modified = 1;
        // When the document itself opened the source, the name stays the temporary path here even
        // though that file has just been removed; naming is then up to the caller.
        if (!openedByDocument)
            GetDesignEnv().DesignName = host->UniqueDesignPath(DesignPathFromSource(sourcePath));
    }
    if (haveFolder && chdir(saved) != 0)
        AddLogLine("Could not return to the folder " + std::string(saved) + ".", LOG_WARNING);
    return ok;
}

bool DesignHasPanelInstances(const CLayerTable& design)
{
    CLayer* work = design.GetWorkLayer();
    // Slots are read only from a work layer that exists and has storage; a design without a panel
    // record is no panel design whatever its instances are.
    if (!GetPanelData(design) || !work || !work->HasStorage())
        return false;
    for (long long i = 0, n = work->GetSlotCount(); i < n; ++i) {
        const CItemSlot* slot = work->GetSlot(i);
        // The order of the tests matters: the slot must hold a live item before its type is read,
        // and the type must be an instance before the cast is valid.
        if (slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_INSTANCE &&
            static_cast<const CDbInstance&>(*slot->item).IsPanelInstance())
            return true;
    }
    return false;
}

bool UpdateImportedPanelSize(CLayerTable& design)
{
    // A true result also proves that the panel record exists, which is why it is dereferenced
    // below without another test.
    if (!DesignHasPanelInstances(design))
        return false;
    const TRct<int> e = design.GetExtents(true);
    if (e.IsEmpty() || e.IsEmptyValue())
        return false;
    // The record keeps 32-bit sizes: a wider span is cut to the largest.
    CPanelData& record = *GetPanelData(design);
    // The subtraction is done in 64 bits because the span of two ints can exceed an int: from
    // -2000000000 to 2000000000 it is 4000000000, stored as 2147483647.
    record.sizeX = static_cast<int32_t>(std::min<long long>(static_cast<long long>(e.x2) - e.x1, INT32_MAX));
    record.sizeY = static_cast<int32_t>(std::min<long long>(static_cast<long long>(e.y2) - e.y1, INT32_MAX));
    return true;
}
