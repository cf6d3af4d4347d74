/*
 * Builds a fresh probe from the request's path, copies the caller's settings onto it and reads
 * through ReadWith. Contents come from the probe, so a head already in the request is ignored.
 */
#include "io/ProbedRead.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "appsvc/LogList.h"
#include "io/FormatRegistry.h"

namespace {

// A path the probe refused that is there but no regular file (nor folder): the reader must not
// open it, it could block or never end.
bool IsSpecialFile(const std::string& path)
{
    std::error_code ec;
    // status follows symbolic links, so a link to a device is judged as the device.
    const auto status = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
        !std::filesystem::is_directory(status);
}

}  // namespace

bool ReadProbed(IFormatReader& reader, const FileProbe& request, CLayerTable& design)
{
    FileProbe file;
    std::string why;
    if (!CFormatRegistry::Probe(request.path, file, &why)) {
        if (IsSpecialFile(request.path)) {
            AddLogLine("Can't open \"" + request.path + "\": " + why + ".", LOG_ERROR);
            return false;
        }
        // Drops whatever the refused probe left behind; the reader gets the path with no head.
        file = FileProbe();
        file.path = request.path;
    }
    // Copied after the probe, because the reset above would otherwise wipe these settings.
    file.beforeFill = request.beforeFill;
    file.layer = request.layer;
    file.options = request.options;
    file.interactive = request.interactive;
    return CFormatRegistry::ReadWith(reader, file, design);
}

bool ReadProbed(const CFormatRegistry& formats, std::string_view readerName, const FileProbe& request,
                CLayerTable& design)
{
    IFormatReader* reader = formats.FindReader(readerName);
    if (!reader) {
        AddLogLine("Unknown import format \"" + std::string(readerName) + "\".", LOG_ERROR);
        return false;
    }
    return ReadProbed(*reader, request, design);
}
