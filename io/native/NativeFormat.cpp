/*
 * Puts the native design file, its Brindlex copy and CAM350 databases behind the reader and writer
 * interfaces of the format registry. The readers and writers hold no state of their own: each call
 * fetches the one document context, which is bound to a layer table by its address. CAM350 files
 * are recognised and read only while a port is installed.
 */
#include "io/native/NativeFormat.h"

#include "core/Session.h"
#include "io/native/Cam350Port.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"

namespace {

// Not owned and never deleted here: whoever installs it keeps it alive until SetCam350Files gets
// another or null.
ICam350Files* cam350Port = nullptr;

std::unique_ptr<CDesignFileContext>& DocumentSlot()
{
    static std::unique_ptr<CDesignFileContext> slot;
    // A static initialiser runs once, so the reset is registered on the first call only. The reset
    // releases the lock and empties the slot; the next DocumentDesignContext call makes a new
    // context.
    static const int handle = RegisterSessionReset(SessionTier::Domain, "native.documentContext", [] {
        if (slot)
            slot->ReleaseLock(false);
        slot.reset();
    });
    (void)handle;
    return slot;
}

class CNativeFormatReader : public IFormatReader {
public:
    std::string_view Name() const override { return "Pradelix Design"; }
    std::vector<std::string> Extensions() const override { return {"prdx"}; }
    SniffResult Sniff(const FileProbe& file) const override
    {
        if (file.isFolder)
            return SniffResult::No;
        if (LooksLikeDesignFile(file.head))
            return SniffResult::Sure;
        // Without a port a CAM350 head is answered with No, as any unknown file.
        return cam350Port && cam350Port->IsCam350Head(file.head) ? SniffResult::Sure : SniffResult::No;
    }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        file.BeforeFill();
        CDesignFileContext& ctx = DocumentDesignContext(design);
        // The lock on the file open so far is given up before either kind of file is read, so a
        // failed read does not bring it back.
        ctx.ReleaseLock(false);
        if (cam350Port && cam350Port->IsCam350File(file.path))
            return OpenCam350Design(*cam350Port, file.path, design);
        return ReadDesignFile(ctx, file.path) == 1;
    }
};

class CNativeFormatWriter : public IFormatWriter {
public:
    std::string_view Name() const override { return "Pradelix Design"; }
    std::vector<std::string> Extensions() const override { return {"prdx"}; }
    bool Write(const CLayerTable& design, const WriteRequest& request) override
    {
        // Writing reads the design only; the context wants the table it would read into.
        CDesignFileContext& ctx = DocumentDesignContext(const_cast<CLayerTable&>(design));
        return SaveDesignFile(ctx, request.path);
    }
};

// The design file in its earlier form, as a copy: the design keeps its own name and file.
class CBrindlexFormatWriter : public IFormatWriter {
public:
    std::string_view Name() const override { return "Brindlex"; }
    std::vector<std::string> Extensions() const override { return {"bxd"}; }
    bool Write(const CLayerTable& design, const WriteRequest& request) override
    {
        // As the design file's writer: the save gives the layers it writes their ids.
        return SaveBrindlexCopy(DocumentDesignContext(const_cast<CLayerTable&>(design)), request.path);
    }
};

}  // namespace

ICam350Files::~ICam350Files() = default;
void SetCam350Files(ICam350Files* files) { cam350Port = files; }
ICam350Files* Cam350Files() { return cam350Port; }

std::unique_ptr<IFormatReader> MakeNativeFormatReader() { return std::make_unique<CNativeFormatReader>(); }
std::unique_ptr<IFormatWriter> MakeNativeFormatWriter() { return std::make_unique<CNativeFormatWriter>(); }
std::unique_ptr<IFormatWriter> MakeBrindlexFormatWriter() { return std::make_unique<CBrindlexFormatWriter>(); }

bool OpenCam350Design(ICam350Files& files, const std::string& path, CLayerTable& design)
{
    CDesignFileContext& ctx = DocumentDesignContext(design);
    // Cleared before the open, so after a failure the flag is false, while the path is set only on
    // success.
    ctx.cameFromCam350 = false;
    if (!files.Open(path, design))
        return false;
    ctx.path = path;
    ctx.cameFromCam350 = true;
    return true;
}

// Tables are compared by address, so the context survives a change of the table's contents. The
// reference returned is good until a call with another table or a session reset; do not keep it
// longer.
CDesignFileContext& DocumentDesignContext(CLayerTable& table)
{
    std::unique_ptr<CDesignFileContext>& slot = DocumentSlot();
    if (!slot || &slot->Table() != &table) {
        if (slot)
            slot->ReleaseLock(true);
        slot = std::make_unique<CDesignFileContext>(&table);
    }
    return *slot;
}
