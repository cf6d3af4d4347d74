// Vent and thieving patterns: a $Pattern record of each kind (mode 0-3) and a .pat file (mode
// 4-7, the kind again from the mode). What reads writes back a text that reads again to the same
// text; a failed read is never taken into the pattern a user sees (it works on a copy).
#include <fstream>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "panel/VTPattern.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const int kind = mode % 4;
    const bool file = (mode / 4) % 2 == 1;
    CApertureList apertures(false);
    std::unique_ptr<CVTPattern> pattern = DefaultPatterns()[static_cast<size_t>(kind)]->Copy();
    bool read = false;
    if (file) {
        const std::string path = pxfuzz::WorkFolder() + "/input.pat";
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        }
        read = pattern->LoadFile(path, &apertures);
    } else {
        CPatternLineReader in{std::string(pxfuzz::AsText(data, size))};
        read = pattern->Read(in, &apertures);
    }
    if (!read)
        return 0;
    std::string written;
    pattern->Write(written);
    std::unique_ptr<CVTPattern> again = DefaultPatterns()[static_cast<size_t>(kind)]->Copy();
    CPatternLineReader in(written);
    pxfuzz::Require(again->Read(in, &apertures), "a written pattern does not read", written);
    std::string rewritten;
    again->Write(rewritten);
    pxfuzz::Require(rewritten == written, "a pattern differs after a rewrite", written, rewritten);
    if (file) {
        const std::string path = pxfuzz::WorkFolder() + "/saved.pat";
        pxfuzz::Require(pattern->SaveFile(path), "a pattern file cannot be saved", path);
        std::unique_ptr<CVTPattern> loaded = DefaultPatterns()[static_cast<size_t>(kind)]->Copy();
        pxfuzz::Require(loaded->LoadFile(path, &apertures), "a saved pattern file does not load", written);
    }
    return 0;
}
