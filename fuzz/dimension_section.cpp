// The design file's "$Dimensions" section: any body read into a design's dimensions (records that
// do not read refused, those whose items or graphic are missing dropped) and written is read back
// into the same dimensions: written again, the records are the same but for the D-code of each
// dimension's own aperture, which every read makes anew.
#include <string>

#include "FuzzSupport.h"
#include "SectionDesign.h"
#include "appsvc/StrokeFont.h"
#include "commands/edit/Dimension.h"
#include "model/Dimensions.h"
#include "platform/Paths.h"

namespace {

// The records without the count line and without field 7 of each first line.
std::string Records(const std::string& body)
{
    std::string out;
    std::size_t at = body.find('\n');
    bool first = true;
    while (at != std::string::npos && at + 1 < body.size()) {
        const std::size_t end = body.find('\n', at + 1);
        std::string line = body.substr(at + 1, end - at - 1);
        if (first) {
            std::size_t p = 0;
            for (int i = 0; i < 6 && p != std::string::npos; ++i)
                p = line.find(' ', p) == std::string::npos ? std::string::npos : line.find(' ', p) + 1;
            if (p != std::string::npos)
                line.erase(p, line.find(' ', p) - p);
        }
        out += line + "\n";
        first = !first;
        at = end;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    InstallDesignPorts();
    static CDimensionModel model;
    static const bool once = [] {
        RegisterDimensionUndoKinds();
        LoadStrokeFonts(ApplicationFolder());
        return true;
    }();
    (void)once;
    SetDimensions(&model);
    const std::string written =
        ReadAndWriteDesign(DesignWithSection("$Dimensions", pxfuzz::AsText(data, size)));
    if (!written.empty()) {
        const std::string rewritten = ReadAndWriteDesign(written);
        const std::string a = Records(SectionBody(written, "$Dimensions"));
        const std::string b = Records(SectionBody(rewritten, "$Dimensions"));
        pxfuzz::Require(a == b, "dimensions differ after a rewrite", a, b);
    }
    SetDimensions(nullptr);
    return 0;
}
