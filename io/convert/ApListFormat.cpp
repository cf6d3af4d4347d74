// The aperture list as the format registry sees it: a list file read into the design's aperture
// list, directly or through a converter, and the design's list written in the program's format.
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApListFile.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "io/FormatReader.h"
#include "io/FormatWriter.h"
#include "io/convert/ApListImport.h"
#include "layers/LayerTable.h"

namespace {

std::vector<std::string> ListExtensions()
{
    std::vector<std::string> list = SplitExtensionList(GetDesignEnv().Extensions.Lists[kExtApertureList]);
    if (list.empty())
        list.push_back("apr");
    return list;
}

class CApListFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "Aperture List"; }
    std::vector<std::string> Extensions() const override { return ListExtensions(); }
    ReadKind Kind() const override { return ReadKind::Tables; }
    // Lists come in many makers' layouts: only a command that names the format reads one.
    SniffResult Sniff(const FileProbe&) const override { return SniffResult::No; }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        const auto* options = FormatOptionsAs<CApListReadOptions>(file.options);
        CApertureList* list = design.GetApertureList();
        if (!list) {
            AddLogLine("The design has no aperture list to read " + file.path + " into.", LOG_ERROR);
            return false;
        }
        int count = 0;
        const int converter = options ? options->converter : ApertureListImportSettings().converter;
        const int read = ReadApertureListInto(*list, file.path, converter, kApListPathAsGiven, &count);
        if (options)
            options->count = count;
        return read == 1;
    }
};

class CApListFormatWriter final : public IFormatWriter {
public:
    std::string_view Name() const override { return "Aperture List"; }
    std::vector<std::string> Extensions() const override { return ListExtensions(); }
    bool Write(const CLayerTable& design, const WriteRequest& request) override
    {
        const CApertureList* list = design.GetApertureList();
        if (!list) {
            AddLogLine("The design has no aperture list to write to " + request.path + ".", LOG_ERROR);
            return false;
        }
        return WriteApertureListFile(request.path, *list);
    }
};

}  // namespace

std::unique_ptr<IFormatReader> MakeApertureListFormatReader() { return std::make_unique<CApListFormatReader>(); }
std::unique_ptr<IFormatWriter> MakeApertureListFormatWriter() { return std::make_unique<CApListFormatWriter>(); }
