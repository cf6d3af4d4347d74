// The saved Gerber and drill formats of the settings file: what loads from any file is stored and
// loads back the same.
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "io/gerber/FileFormat.h"
#include "platform/Settings.h"

namespace {

std::string FileText(const std::string& path)
{
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Stores the descriptor alone into a fresh settings file and returns the file's text.
std::string Stored(const tagFILEFORMAT& format, const std::string& path)
{
    std::remove(path.c_str());
    SetSettingsPath(path);
    pxfuzz::Require(StoreFormatSettings(format), "format settings not stored");
    AppSettings().Flush();
    return FileText(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string folder = pxfuzz::WorkFolder();
    SetSettingsPath(pxfuzz::InputFile("formats.ini", pxfuzz::AsText(data, size)));
    tagFILEFORMAT loaded[4] = {EnvFormats().Input(kFormatKindGerber), EnvFormats().Output(kFormatKindGerber),
                               EnvFormats().Input(kFormatKindDrill), EnvFormats().Output(kFormatKindDrill)};
    for (tagFILEFORMAT& f : loaded)
        LoadFormatSettings(f);
    for (const tagFILEFORMAT& f : loaded) {
        const std::string first = Stored(f, folder + "/first.ini");
        tagFILEFORMAT back = f.direction == 2 ? EnvFormats().Output(f.kind) : EnvFormats().Input(f.kind);
        SetSettingsPath(folder + "/first.ini");
        LoadFormatSettings(back);
        const std::string second = Stored(back, folder + "/second.ini");
        pxfuzz::Require(first == second, "format settings differ after a rewrite", first, second);
    }
    SetSettingsPath(folder + "/settings.ini");
    return 0;
}
