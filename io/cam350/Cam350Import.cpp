/*
 * Adapts the cam350 reader to the two interfaces through which the program meets it: ICam350Files,
 * whose calls go straight to the cam350 functions and reader, and IFormatReader, handed out by a
 * factory. CCam350Files builds a new reader for each Open, so no parse state is carried from one
 * database to the next.
 */
#include "io/cam350/Cam350Import.h"

#include "io/cam350/Cam350Read.h"
#include "io/native/DesignContext.h"
#include "io/native/NativeFormat.h"

bool CCam350Files::IsCam350Head(std::string_view head) const { return cam350::IsCam350Text(head); }

bool CCam350Files::IsCam350File(const std::string& path) const { return cam350::IsCam350File(path); }

bool CCam350Files::Open(const std::string& path, CLayerTable& design)
{
    cam350::CCam350Reader reader(design);
    return reader.Open(path);
}

namespace {

class CCam350FormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "CAM350"; }
    std::vector<std::string> Extensions() const override { return {"cam", "pcb"}; }
    SniffResult Sniff(const FileProbe& file) const override
    {
        // A folder is refused before its head is looked at.
        return !file.isFolder && cam350::IsCam350Text(file.head) ? SniffResult::Sure : SniffResult::No;
    }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        file.BeforeFill();
        DocumentDesignContext(design).ReleaseLock(false);
        CCam350Files files;
        return OpenCam350Design(files, file.path, design);
    }
};

}  // namespace

std::unique_ptr<IFormatReader> MakeCam350FormatReader() { return std::make_unique<CCam350FormatReader>(); }
