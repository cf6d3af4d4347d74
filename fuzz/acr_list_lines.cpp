// Foreign lists run through the shipped converter descriptions (the first byte picks one): no
// crash or hang, and a converted aperture list starts with its header and reads back.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "apertures/ApListFile.h"
#include "apertures/ApertureList.h"
#include "io/convert/AcrEngine.h"
#include "io/convert/AcrFrontEnd.h"
#include "io/convert/AcrXtension.h"

namespace {

const std::vector<std::string>& Descriptions()
{
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(PRADELIX_RESOURCE_DIR "/ApConv"))
            if (e.path().extension() == ".acr")
                out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }();
    return files;
}

void WriteFile(const std::string& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    // No converter extension is loaded: libFuzzer's coverage of an instrumented library is gone
    // once the library is unloaded again (the Tollet extension has a target of its own).
    static const bool noExtensions = [] {
        SetXtensionFolder(pxfuzz::WorkFolder() + "/no-extensions");
        return true;
    }();
    (void)noExtensions;
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const auto& files = Descriptions();
    pxfuzz::Require(!files.empty(), "no shipped descriptions");
    const std::string& description = files[mode % files.size()];
    const std::string folder = pxfuzz::WorkFolder();
    const std::string list = folder + "/list.txt", out = folder + "/out.map", log = folder + "/acr.log";
    WriteFile(list, pxfuzz::AsText(data, size));
    std::filesystem::remove(out);
    if (AcrLoadConverter(description, log, 1, kAcrApertureList) <= 0) {
        AcrShutdown();
        return 0;
    }
    const int converted = AcrConvertFile(list, out, "", log, 0, 1, kAcrApertureList);
    AcrShutdown();
    ResetAcrState();
    if (converted <= 0)
        return 0;
    const std::string text = ReadFile(out);
    pxfuzz::Require(text.rfind("# Format", 0) == 0 || text.rfind("#", 0) == 0 || text.rfind("%", 0) == 0,
                    "a converted list without its header", text);
    CApertureList read(false);
    ReadApertureListInto(read, out, kApListOwnFormat, kApListPathAsGiven);
    return 0;
}
