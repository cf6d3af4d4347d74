/*
 * Turns text into a Code 128 bar graphic. The text is cut at long digit runs, grouped into
 * segments of kind 0, 1 or 2 for sets A, B and C, encoded with start, check and stop, and drawn as
 * bars with optional annotation. The minimum size uses the same encoding, so it counts the same
 * symbols as the drawing. With bySize set the module comes from width; otherwise barSize rules and
 * width and height are overwritten.
 */
#include <algorithm>
#include <string>

#include "core/AsciiText.h"
#include "apertures/barcode/Barcode.h"
#include "apertures/barcode/BarcodeTables.h"

namespace barcode {
namespace {

bool AllDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return IsAsciiDigit(c); });
}

bool InSetA(unsigned char c) { return c <= 95 || c >= 252; }
bool InSetB(unsigned char c) { return (c >= 32 && c <= 127) || c >= 252; }

// Runs of set A and set B characters, the longer run first taken (ties go to set B); a
// character neither set holds (128-251) is dropped.
void SplitByCodeSet(std::string_view text, std::vector<tagBC128CODESTR>& out)
{
    size_t pos = 0;
    while (pos < text.size()) {
        // Both runs are measured from the same position. "ab" followed by code 1 gives a = 0 and b
        // = 2: "ab" goes to set B, then code 1 to set A.
        size_t a = 0, b = 0;
        while (pos + a < text.size() && InSetA(static_cast<unsigned char>(text[pos + a])))
            ++a;
        while (pos + b < text.size() && InSetB(static_cast<unsigned char>(text[pos + b])))
            ++b;
        if (a > b) {
            out.push_back({0, std::string(text.substr(pos, a))});
            pos += a;
        } else if (b != 0) {
            out.push_back({1, std::string(text.substr(pos, b))});
            pos += b;
        } else {
            // Neither run advanced, so the character is stepped over; without this the loop would
            // never end.
            ++pos;
        }
    }
}

Code128Set SetOf(int kind) { return kind == 0 ? Code128Set::A : kind == 1 ? Code128Set::B : Code128Set::C; }

int CountSymbols(const std::vector<tagBC128SYMBOL>& symbols) { return static_cast<int>(symbols.size()); }

// Modules of the whole symbol with its two quiet zones of 10: 11 per character up to the check
// character, 11 for it and 13 for the stop.
int64_t Code128Modules(const std::vector<tagBC128SYMBOL>& symbols)
{
    // The list already holds start, check and stop at 11 each, so only the stop's two extra
    // modules are added. One data character makes 4 symbols: 20 + 44 + 2 = 66.
    return 20 + 11 * static_cast<int64_t>(CountSymbols(symbols)) + 2;
}

}  // namespace

CBarCode128::CBarCode128()
{
    width = 2540000;
    height = 1270000;
    annotation = 1;
    barSize = 25400;
}

// Cuts the text so that digit runs worth set C stand alone; the pieces joined give the text back.
// An odd run leaves its last digit to what follows: "12345AB" gives "1234" and "5AB".
std::vector<std::string> CBarCode128::SplitDigitRuns(std::string_view s)
{
    std::vector<std::string> pieces;
    size_t pos = 0;
    auto digitsFrom = [&](size_t at) {
        size_t n = 0;
        while (at + n < s.size() && IsAsciiDigit(s[at + n]))
            ++n;
        return n;
    };
    auto textFrom = [&](size_t at) {
        size_t n = 0;
        while (at + n < s.size() && !IsAsciiDigit(s[at + n]))
            ++n;
        return n;
    };
    const size_t leading = digitsFrom(0);
    if (leading >= 4) {
        const size_t even = leading - leading % 2;
        pieces.emplace_back(s.substr(0, even));
        const size_t text = textFrom(leading);
        std::string rest(s.substr(even, leading - even));
        rest += s.substr(leading, text);
        if (!rest.empty())
            pieces.push_back(rest);
        pos = leading + text;
    } else {
        const size_t text = textFrom(leading);
        if (leading + text > 0)
            pieces.emplace_back(s.substr(0, leading + text));
        pos = leading + text;
    }
    while (pos < s.size()) {
        const size_t run = digitsFrom(pos);
        const size_t even = run - run % 2;
        const size_t text = textFrom(pos + run);
        std::string digits(s.substr(pos, even));
        std::string after(s.substr(pos + even, run - even));
        after += s.substr(pos + run, text);
        pos += run + text;
        // Six digits stand alone anywhere, four only at the very end: "AB1234" gives "AB" and
        // "1234", "AB1234CD" is joined back into one piece, and "AB123456CD" becomes three.
        if (even >= 6) {
            pieces.push_back(digits);
            if (!after.empty())
                pieces.push_back(after);
        } else if (after.empty() && even >= 4) {
            pieces.push_back(digits);
        } else if (pieces.empty()) {
            pieces.push_back(digits + after);
        } else {
            pieces.back() += digits + after;
        }
    }
    return pieces;
}

std::vector<tagBC128CODESTR> CBarCode128::BuildSegments(std::string_view data)
{
    std::vector<tagBC128CODESTR> segments;
    const std::vector<std::string> pieces = SplitDigitRuns(data);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string& p = pieces[i];
        // Set C saves one symbol per digit pair, but each change of set costs one. In the middle
        // the changes in and out use up the gain of four digits, so six are needed; at either end
        // at most one change is paid.
        const size_t threshold = pieces.size() == 1 ? 4 : (i == 0 || i + 1 == pieces.size()) ? 4 : 6;
        // Set C takes digit pairs only: an odd run is split by code set.
        if (AllDigits(p) && p.size() >= threshold && p.size() % 2 == 0)
            segments.push_back({2, p});
        else
            SplitByCodeSet(p, segments);
    }
    return segments;
}

std::vector<tagBC128SYMBOL> CBarCode128::Encode(const std::vector<tagBC128CODESTR>& segments)
{
    std::vector<tagBC128SYMBOL> out;
    int current = -1;
    for (const tagBC128CODESTR& seg : segments) {
        int shifted = -1;
        if (current < 0) {
            out.push_back({103 + seg.kind, seg.kind});
            current = seg.kind;
        } else if (seg.kind != current) {
            // A lone character between sets A and B costs one shift (98) and leaves current alone,
            // so the next segment is compared with the set before the shift. In set C 98 is a
            // digit pair, hence the exclusion.
            if (seg.kind != 2 && current != 2 && seg.text.size() == 1) {
                out.push_back({98, current});
                shifted = seg.kind;
            } else {
                const int change = seg.kind == 0 ? 101 : seg.kind == 1 ? 100 : 99;
                // The change character is read in the set being left, so it is stored with current
                // before current moves on.
                out.push_back({change, current});
                current = seg.kind;
            }
        }
        const int set = shifted >= 0 ? shifted : current;
        if (seg.kind == 2) {
            // Set C segments must have even length, as BuildSegments ensures; a last unpaired
            // digit would get no symbol.
            for (size_t k = 0; k + 1 < seg.text.size(); k += 2)
                out.push_back({(seg.text[k] - '0') * 10 + (seg.text[k + 1] - '0'), 2});
            continue;
        }
        for (char c : seg.text)
            if (std::optional<int> v = Code128Lookup(static_cast<unsigned char>(c), SetOf(set)))
                out.push_back({*v, set});
    }
    if (out.empty())
        return out;
    // The start has weight 1, each later symbol its index. "12345" encodes as 105, 12, 34, 100,
    // 21: 105 + 12 + 68 + 300 + 84 = 569, and 569 % 103 = 54 is the check value.
    int64_t sum = out.front().value;
    for (size_t i = 1; i < out.size(); ++i)
        sum += static_cast<int64_t>(out[i].value) * static_cast<int64_t>(i);
    out.push_back({static_cast<int>(sum % 103), current});
    out.push_back({kCode128Stop, current});
    return out;
}

std::string CBarCode128::AnnotationText(const std::vector<tagBC128SYMBOL>& symbols, size_t i, int mode)
{
    if (mode == 0 || i >= symbols.size())
        return {};
    const tagBC128SYMBOL& sym = symbols[i];
    const bool stop = i + 1 == symbols.size();
    const bool check = i + 2 == symbols.size();
    const std::string name = Code128Name(sym.value, SetOf(sym.set));
    if (name.empty() || name.size() > 3)
        return {};
    // Mode 1 shows data only. The check is recognised by its place, since its value can equal that
    // of a data character. Digit pairs reach 99, so non-data values begin at 100 in set C and at
    // 96 in the others.
    if (mode == 1 && (stop || check || sym.value >= (sym.set == 2 ? 100 : 96)))
        return {};
    return check ? "(" + name + ")" : name;
}

int CBarCode128::GetMinWidth(std::string_view data)
{
    std::string s(data);
    ExpandBarcodeEscapes(s);
    const std::vector<tagBC128SYMBOL> symbols = Encode(BuildSegments(s));
    if (symbols.empty()) {
        errorCode = kErrInvalidData;
        return 0;
    }
    const int64_t w = static_cast<int64_t>(kBarcodeMinBar) * Code128Modules(symbols) + 2 * kCode128Quiet;
    return static_cast<int>(std::min(w, kBarcodeMaxWidth));
}

int CBarCode128::GetMinHeight(std::string_view data) { return LinearHeightFor(GetMinWidth(data)); }

int CBarCode128::Generate(CApertureList& list, std::string_view data)
{
    std::string s(data);
    ExpandBarcodeEscapes(s);
    const std::vector<tagBC128SYMBOL> symbols = s.empty() ? std::vector<tagBC128SYMBOL>{} : Encode(BuildSegments(s));
    if (symbols.empty()) {
        errorCode = kErrInvalidData;
        return -1;
    }
    const int64_t n = Code128Modules(symbols);
    int64_t m = 0;
    if (bySize) {
        // The division rounds down, so the symbol may be narrower than width. barSize is written
        // before the test and keeps the too small value after a failure.
        m = (width - 2 * static_cast<int64_t>(kCode128Quiet)) / n;
        barSize = static_cast<int>(std::max<int64_t>(m, 0));
        if (m < kBarcodeMinBar) {
            errorCode = kErrBarsTooNarrow;
            return -1;
        }
    } else {
        if (barSize < kBarcodeMinBar) {
            errorCode = kErrBarsTooNarrow;
            return -1;
        }
        m = barSize;
        const int64_t w = n * m + 2 * static_cast<int64_t>(kCode128Quiet);
        if (w > kBarcodeMaxWidth) {
            errorCode = kErrTooLong;
            return -1;
        }
        width = static_cast<int>(w);
        height = LinearHeightFor(w);
    }
    Layout(static_cast<int>(m), static_cast<int>(11 * m));
    CGraphic g;
    StartGraphic(g);
    // Centre of the first bar module, with the symbol centred on 0 and the left quiet zone
    // skipped. For n = 66 and m = 100: 1000 + 50 - 3300 = -2250.
    int64_t position = 10 * m + m / 2 - (m * n) / 2;
    for (size_t i = 0; i < symbols.size(); ++i) {
        const tagBC128SYMBOL& sym = symbols[i];
        const tagCODE128CHAR& row = Code128Row(sym.value);
        for (int k = 0; k < 6; ++k) {
            const int d = row.widths[static_cast<size_t>(k)];
            // position is the centre of the element's first module, while the bar is placed by its
            // own centre: 3 modules wide means one module further on. Odd k are spaces and only
            // move position.
            if (k % 2 == 0)
                AddBar(g, d, position + (d - 1) * m / 2);
            position += d * m;
        }
        const bool stop = i + 1 == symbols.size();
        if (stop) {
            AddBar(g, 2, position + m / 2);
            position += 2 * m;
        }
        const std::string text = AnnotationText(symbols, i, annotation);
        if (!text.empty())
            AddText(g, text, position - 5 * m - m / 2 - (stop ? m : 0));
    }
    return AddBarcodeAperture(list, g, "BC_128");
}

}  // namespace barcode
