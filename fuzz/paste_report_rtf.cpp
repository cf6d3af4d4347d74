// The paste report's RTF escaping: any bytes escape into text with no bare brace or stray
// backslash and read back the same; unescaping arbitrary text never reads past its end.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "stencil/report/PasteLayerReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string escaped = RtfEscape(text);
    pxfuzz::Require(RtfUnescape(escaped) == text, "escaped text reads back otherwise");
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(escaped[i]);
        pxfuzz::Require(c < 128, "a byte above 127 left unescaped");
        if (escaped[i] == '\\') {
            pxfuzz::Require(i + 1 < escaped.size(), "a backslash at the end");
            ++i;
            continue;
        }
        pxfuzz::Require(escaped[i] != '{' && escaped[i] != '}', "a bare brace");
    }
    const std::string back = RtfUnescape(text);
    pxfuzz::Require(back.size() <= text.size(), "unescaping made text longer");
    return 0;
}
