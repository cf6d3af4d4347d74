// The header tokeniser of the native design file alone: whatever the text, every token is a key
// code or a result, the block nesting stays within its bounds and the reading ends.
#include <string>

#include "FuzzSupport.h"
#include "io/native/HeaderToken.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    // Mode: wait for the end of one block (0) or for nothing (-1); go on after an invalid line.
    const int await = mode & 1 ? 0 : -1;
    const bool goOn = (mode & 2) != 0;
    const std::string text(pxfuzz::AsText(data, size));
    CHeaderTextSource source(text);
    CHeaderContext ctx(source);
    std::string value;
    int lastLine = 0;
    for (size_t tokens = 0;; ++tokens) {
        pxfuzz::Require(tokens <= size + 1, "the tokeniser does not end");
        value.clear();
        const int code = ReadHeaderToken(ctx, value, await);
        pxfuzz::Require(ctx.depth >= 0 && ctx.depth <= kHeaderMaxDepth, "block depth out of bounds");
        pxfuzz::Require(ctx.line >= lastLine, "the line number went back");
        lastLine = ctx.line;
        pxfuzz::Require(code >= kTokenEndAwaited, "an unknown result", std::to_string(code));
        pxfuzz::Require(value.size() <= text.size(), "a value longer than the text");
        if (code == kTokenEndOfFile || code == kTokenEndHeader || (code == kTokenInvalid && !goOn))
            break;
        if (code > 0 && !value.empty()) {
            pxfuzz::Require(value.front() != ' ' && value.front() != '\t', "a value starts with a blank", value);
            pxfuzz::Require(value.back() != ' ' && value.back() != '\t', "a value ends with a blank", value);
        }
    }
    return 0;
}
