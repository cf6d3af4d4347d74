// The IPC-D-350 writer as the format registry sees it: the whole design to one file.
#include <memory>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "io/FormatWriter.h"
#include "io/ipcd350/IpcD350Writer.h"

namespace {

class CIpcD350FormatWriter final : public IFormatWriter {
public:
    std::string_view Name() const override { return "IPC-D-350"; }
    std::vector<std::string> Extensions() const override
    {
        std::vector<std::string> list =
            SplitExtensionList(GetDesignEnv().Extensions.Lists[static_cast<size_t>(kExtIpc350)]);
        if (list.empty())
            list.push_back("ipc");
        return list;
    }
    // Every layer with items goes into the file: the request's layers are not a choice here.
    bool Write(const CLayerTable& design, const WriteRequest& request) override
    {
        return WriteIpcD350File(design, request.path);
    }
};

}  // namespace

std::unique_ptr<IFormatWriter> MakeIpcD350FormatWriter() { return std::make_unique<CIpcD350FormatWriter>(); }
