// The layer files of the shared Allegro board that the DXF tests export, sorted by name.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/SanitizerBuild.h"

namespace dxftest {

inline std::filesystem::path MinnowBoard()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return std::filesystem::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "gerber" / "allegro-minnowboard-max";
}

inline constexpr bool kSomeLayersOnly = kUnderAddressSanitizer || kUnderThreadSanitizer;

// Under the sanitizers two layers, an inner copper layer and the bottom mask (8 % of the board's
// items), which together take every line of the DXF export that all 14 take; the normal suite
// exports every layer.
inline bool TakenUnderSanitizers(const std::filesystem::path& file)
{
    const std::string name = file.filename().string();
    return name == "MinnowMax_lyr9.art" || name == "MinnowMax_sms_GAF.art";
}

inline std::vector<std::filesystem::path> MinnowBoardLayers()
{
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(MinnowBoard()))
        if (e.path().extension() == ".art" && (!kSomeLayersOnly || TakenUnderSanitizers(e.path())))
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

inline constexpr int kMinnowBoardLayers = kSomeLayersOnly ? 2 : 14;

}  // namespace dxftest
