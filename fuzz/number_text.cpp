// Unit names, numbers, whole numbers and length edits: each read value, written, reads back the same.
// First byte: which reader (and the decimals of a length edit).
#include <cmath>
#include <string>

#include "FuzzSupport.h"
#include "appsvc/Units.h"

// The first byte modulo 4 picks a reader and the rest of the input is its text. Numbers, whole
// numbers and length edits are read, written and read again; text that the reader refuses ends the
// run with nothing checked. Unit names are not written back, so their branch checks only the
// code's range and its factor.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string text(pxfuzz::AsText(data, size));
    switch (mode % 4) {
    case 0: {
        double v = 0;
        if (!ParseNumber(text, v) || !std::isfinite(v))
            return 0;
        const std::string written = FormatReal(v);
        double back = 0;
        pxfuzz::Require(ParseNumber(written, back), "written number refused", text, written);
        // Compares the texts, not the doubles: digits lost in the first formatting are allowed, as
        // long as formatting the value read back changes nothing.
        pxfuzz::Require(FormatReal(back) == written, "number differs after a rewrite", written, FormatReal(back));
        break;
    }
    case 1: {
        long long v = 0;
        if (!ParseInteger(text, v))
            return 0;
        const std::string written = std::to_string(v);
        long long back = 0;
        pxfuzz::Require(ParseInteger(written, back) && back == v, "whole number differs after a rewrite", text,
                        written);
        break;
    }
    case 2: {
        const int code = ParseUnitName(text);
        pxfuzz::Require(code >= 0 && code <= 4, "unit name read as no unit code", text);
        pxfuzz::Require(UnitFactor(code) > 0, "unit code without a factor", text);
        break;
    }
    default: {
        // What is left of the byte gives 0 to 9 decimals: mode 23 lands here (23 % 4 = 3) with 23
        // / 4 = 5 decimals.
        const int decimals = (mode / 4) % 10;
        std::string edit = text;
        if (!NormalizeLengthEdit(edit, kEditKillFocus, decimals))
            return 0;
        std::string again = edit;
        pxfuzz::Require(NormalizeLengthEdit(again, kEditKillFocus, decimals), "normalised length refused", edit);
        pxfuzz::Require(again == edit, "length edit differs after a second pass", edit, again);
        break;
    }
    }
    return 0;
}
