// The stored settings of "Advanced Panelization" and "Image Layer Map": the information list's
// two column widths and the windows' rectangles read back the same as they are written.
#include "FuzzSupport.h"
#include "appsvc/WindowPlacement.h"
#include "panel/PanelSetupDlg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view text = pxfuzz::AsText(data, size);
    if (const auto widths = ParseInfoColumns(text)) {
        pxfuzz::Require((*widths)[0] >= -(1 << 20) && (*widths)[0] <= (1 << 20) && (*widths)[1] >= -(1 << 20) &&
                            (*widths)[1] <= (1 << 20),
                        "the widths are bounded", std::string(text));
        const std::string written = FormatInfoColumns(*widths);
        pxfuzz::Require(ParseInfoColumns(written) == widths, "the widths read back the same", written);
    }
    if (const auto r = ParseDialogRect(text)) {
        const std::string written = FormatDialogRect(*r);
        pxfuzz::Require(ParseDialogRect(written) == r, "a rectangle reads back the same", written);
    }
    return 0;
}
