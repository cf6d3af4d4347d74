// The saved Gerber and drill formats of the settings file, the board's sections and those the
// coupon export keeps: what loads from any file is stored and loads back the same.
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

// The coupon export's sections.
constexpr const char* kCouponSections[] = {"Create Coupon Gerber Format", "Create Coupon NC Format"};

// Stores the descriptor alone into a fresh settings file (its own section, or `section`) and
// returns the file's text.
std::string Stored(const tagFILEFORMAT& format, const std::string& path, const char* section = nullptr)
{
    std::remove(path.c_str());
    SetSettingsPath(path);
    pxfuzz::Require(section ? StoreFormatSettings(format, section) : StoreFormatSettings(format),
                    "format settings not stored");
    AppSettings().Flush();
    return FileText(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string folder = pxfuzz::WorkFolder();
    const std::string input = pxfuzz::InputFile("formats.ini", pxfuzz::AsText(data, size));
    SetSettingsPath(input);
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
    // The coupon export's two formats start as the board's export formats.
    for (int k = 0; k < 2; ++k) {
        SetSettingsPath(input);
        tagFILEFORMAT f = EnvFormats().Output(k == 0 ? kFormatKindGerber : kFormatKindDrill);
        LoadFormatSettings(f, kCouponSections[k]);
        pxfuzz::Require(f.integerDigits >= 0 && f.integerDigits <= kMaxFormatDigits && f.decimalDigits >= 0 &&
                            f.decimalDigits <= kMaxFormatDigits && f.Terminator().size() <= kTerminatorMax &&
                            f.maxBoardSize != 0,
                        "coupon format setting out of bounds");
        const std::string first = Stored(f, folder + "/first.ini", kCouponSections[k]);
        tagFILEFORMAT back = EnvFormats().Output(f.kind);
        SetSettingsPath(folder + "/first.ini");
        LoadFormatSettings(back, kCouponSections[k]);
        const std::string second = Stored(back, folder + "/second.ini", kCouponSections[k]);
        pxfuzz::Require(first == second, "coupon format settings differ after a rewrite", first, second);
    }
    SetSettingsPath(folder + "/settings.ini");
    return 0;
}
