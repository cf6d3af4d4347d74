/*
 * Turns text into an ECC 200 Data Matrix graphic. The text becomes codewords, their count picks
 * the smallest listed square that holds them, padding and Reed-Solomon check codewords fill it,
 * and a placement walk tells which codeword bit each module shows. A row index into the size table
 * ties the steps together, so padding and module matrix must be given the same row. Dark modules
 * are then drawn as squares or dots around the origin, with the cell taken from width or from
 * barSize depending on bySize.
 */
#include <algorithm>
#include <array>
#include <string>

#include "appsvc/Options.h"
#include "core/AsciiText.h"
#include "apertures/barcode/Barcode.h"

namespace barcode {
namespace {

// regions counts along one side, so 2 means four regions. Each region adds two lines of finder and
// clock, hence mapping = size - 2 * regions, and data + check is mapping * mapping / 8 rounded
// down: 12 x 12 gives 100 / 8 = 12 = 5 + 7. Rows must stay in ascending order for the size search.
struct DmSize {
    int size, mapping, data, check, regions;
};
// The square ECC 200 sizes this program draws (ISO/IEC 16022); every one is a single block.
constexpr DmSize kDmSizes[] = {{10, 8, 3, 5, 1},       {12, 10, 5, 7, 1},     {14, 12, 8, 10, 1},
                               {16, 14, 12, 12, 1},    {18, 16, 18, 14, 1},   {20, 18, 22, 18, 1},
                               {22, 20, 30, 20, 1},    {24, 22, 36, 24, 1},   {26, 24, 44, 28, 1},
                               {32, 28, 62, 36, 2},    {36, 32, 86, 42, 2},   {40, 36, 114, 48, 2},
                               {44, 40, 144, 56, 2},   {48, 44, 174, 68, 2}};
constexpr int kDmRows = static_cast<int>(std::size(kDmSizes));
constexpr size_t kDmSupported = 174;  // data codewords of 48 x 48
constexpr size_t kDmLargest = 1558;  // of 144 x 144, the largest square size of the standard

struct Gf256 {
    std::array<int, 256> log{};
    std::array<int, 255> exp{};
    // Fills the tables with the powers of 2, reduced by the field polynomial 301 whenever bit 8
    // appears: 2^8 = 256 ^ 301 = 45. Zero is no power of 2, so log[0] means nothing and Mul
    // handles zero before any lookup.
    Gf256()
    {
        int v = 1;
        for (int i = 0; i < 255; ++i) {
            exp[static_cast<size_t>(i)] = v;
            log[static_cast<size_t>(v)] = i;
            v <<= 1;
            if (v & 0x100)
                v ^= 301;
        }
    }
    int Mul(int a, int b) const
    {
        if (a == 0 || b == 0)
            return 0;
        return exp[static_cast<size_t>((log[static_cast<size_t>(a)] + log[static_cast<size_t>(b)]) % 255)];
    }
};

const Gf256& Field()
{
    static const Gf256 field;
    return field;
}

// The check codewords: the remainder of data x^n by (x - 2)(x - 2^2)...(x - 2^n).
std::vector<uint8_t> ReedSolomon(const std::vector<uint8_t>& data, int n)
{
    const Gf256& f = Field();
    // Coefficients run from the highest power down, starting with 1. Subtraction is XOR in this
    // field, so each turn multiplies by (x ^ root): n = 2 gives {1, 6, 8}.
    std::vector<int> gen{1};
    for (int i = 1; i <= n; ++i) {
        const int root = f.exp[static_cast<size_t>(i % 255)];
        std::vector<int> next(gen.size() + 1, 0);
        for (size_t k = 0; k < gen.size(); ++k) {
            next[k] ^= gen[k];
            next[k + 1] ^= f.Mul(gen[k], root);
        }
        gen = std::move(next);
    }
    std::vector<int> work(data.begin(), data.end());
    work.resize(data.size() + static_cast<size_t>(n), 0);
    for (size_t i = 0; i < data.size(); ++i) {
        const int c = work[i];
        if (c == 0)
            continue;
        // Starts at 1 because the leading coefficient 1 would only cancel work[i], which is not
        // read again. What remains in the last n places is the remainder.
        for (size_t j = 1; j < gen.size(); ++j)
            work[i + j] ^= f.Mul(gen[j], c);
    }
    return std::vector<uint8_t>(work.begin() + static_cast<std::ptrdiff_t>(data.size()), work.end());
}

// The mapping matrix of ISO/IEC 16022: per module (row 0 at the top) the codeword (1-based) and
// bit (1 the most significant) that it shows; codeword 0 for the fixed corner, whose value is
// the bit itself.
class DmPlacement {
public:
    explicit DmPlacement(int n) : m_n(n), m_cells(static_cast<size_t>(n * n), {-1, 0}) { Place(); }
    std::pair<int, int> At(int row, int col) const { return m_cells[static_cast<size_t>(row * m_n + col)]; }

private:
    // Stores one bit, wrapping a position above or left of the matrix to the opposite side with a
    // shift that depends on the size. For n = 10 the shift is 4 - 14 % 8 = -2, so (2, -2) lands at
    // (0, 8). The row goes first, and its shift can make the column negative: (-1, 0) becomes (9,
    // -2), then (7, 8).
    void Module(int row, int col, int chr, int bit)
    {
        if (row < 0) {
            row += m_n;
            col += 4 - ((m_n + 4) % 8);
        }
        if (col < 0) {
            col += m_n;
            row += 4 - ((m_n + 4) % 8);
        }
        m_cells[static_cast<size_t>(row * m_n + col)] = {chr, bit};
    }
    // Reads the cell directly without wrapping, so callers test the bounds first.
    bool Free(int row, int col) const { return m_cells[static_cast<size_t>(row * m_n + col)].first < 0; }
    // Places a codeword as a 3 x 3 block without its top right cell; (row, col) is the bottom
    // right cell and takes bit 8.
    void Utah(int row, int col, int chr)
    {
        Module(row - 2, col - 2, chr, 1);
        Module(row - 2, col - 1, chr, 2);
        Module(row - 1, col - 2, chr, 3);
        Module(row - 1, col - 1, chr, 4);
        Module(row - 1, col, chr, 5);
        Module(row, col - 2, chr, 6);
        Module(row, col - 1, chr, 7);
        Module(row, col, chr, 8);
    }
    void Corner(const std::array<std::array<int, 2>, 8>& at, int chr)
    {
        for (int b = 0; b < 8; ++b)
            Module(at[static_cast<size_t>(b)][0], at[static_cast<size_t>(b)][1], chr, b + 1);
    }
    // Walks the matrix in diagonal sweeps, up to the right and then down to the left, numbering
    // codewords as it meets free cells. For n = 8 codewords 1 to 3 go to (4, 0), (2, 2) and (0,
    // 4), 4 to 7 to (1, 7), (3, 5), (5, 3) and (7, 1), and 8 to (6, 6). The order of the steps
    // fixes the numbering, so it cannot be changed without making the symbol unreadable.
    void Place()
    {
        const int n = m_n;
        int chr = 1, row = 4, col = 0;
        do {
            // The corner shapes are tried before the sweep, so they get the next number and the
            // sweep then finds their cells taken. For n = 12 the second pass starts at (12, 0) and
            // places this first shape.
            if (row == n && col == 0)
                Corner({{{n - 1, 0}, {n - 1, 1}, {n - 1, 2}, {0, n - 2}, {0, n - 1}, {1, n - 1}, {2, n - 1}, {3, n - 1}}},
                       chr++);
            if (row == n - 2 && col == 0 && n % 4 != 0)
                Corner({{{n - 3, 0}, {n - 2, 0}, {n - 1, 0}, {0, n - 4}, {0, n - 3}, {0, n - 2}, {0, n - 1}, {1, n - 1}}},
                       chr++);
            if (row == n - 2 && col == 0 && n % 8 == 4)
                Corner({{{n - 3, 0}, {n - 2, 0}, {n - 1, 0}, {0, n - 2}, {0, n - 1}, {1, n - 1}, {2, n - 1}, {3, n - 1}}},
                       chr++);
            if (row == n + 4 && col == 2 && n % 8 == 0)
                Corner({{{n - 1, 0}, {n - 1, n - 1}, {0, n - 3}, {0, n - 2}, {0, n - 1}, {1, n - 3}, {1, n - 2}, {1, n - 1}}},
                       chr++);
            do {
                if (row < n && col >= 0 && Free(row, col))
                    Utah(row, col, chr++);
                row -= 2;
                col += 2;
            } while (row >= 0 && col < n);
            row += 1;
            col += 3;
            do {
                if (row >= 0 && col < n && Free(row, col))
                    Utah(row, col, chr++);
                row += 2;
                col -= 2;
            } while (row < n && col >= 0);
            row += 3;
            col += 1;
        } while (row < n || col < n);
        // When n * n is not a multiple of 8, four cells at the bottom right stay unset: n = 10 has
        // 100 cells, and 12 codewords cover 96. They get a fixed pattern, dark on the diagonal.
        if (Free(n - 1, n - 1)) {
            m_cells[static_cast<size_t>((n - 1) * n + n - 1)] = {0, 1};
            m_cells[static_cast<size_t>((n - 2) * n + n - 2)] = {0, 1};
            m_cells[static_cast<size_t>((n - 1) * n + n - 2)] = {0, 0};
            m_cells[static_cast<size_t>((n - 2) * n + n - 1)] = {0, 0};
        }
    }
    int m_n;
    // Pairs of codeword and bit; a codeword of -1 marks a cell not yet placed.
    std::vector<std::pair<int, int>> m_cells;
};

}  // namespace

CBarCodeDM::CBarCodeDM()
{
    width = height = 2540000;
    barSize = 38100;
    roundSize = 38100;
}

// Two digits share one codeword, 130 plus their value; other characters below 128 take code + 1.
// "123" gives 142 and 52. Code 200 needs two codewords, 235 and 73.
std::vector<uint8_t> CBarCodeDM::Codewords(std::string_view s)
{
    std::vector<uint8_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (IsAsciiDigit(s[i]) && i + 1 < s.size() && IsAsciiDigit(s[i + 1])) {
            out.push_back(static_cast<uint8_t>(130 + 10 * (c - '0') + (s[i + 1] - '0')));
            ++i;
        } else if (c < 128) {
            out.push_back(static_cast<uint8_t>(c + 1));
        } else if (c == 255) {
            out.push_back(232);  // FNC1
        } else {
            out.push_back(235);  // upper shift
            out.push_back(static_cast<uint8_t>(c - 127));
        }
    }
    return out;
}

int CBarCodeDM::SelectSymbolSize(size_t codewords, int& error)
{
    // The two errors differ: above 1558 no square size of the standard is large enough, while 175
    // to 1558 would fit one that is not in the table. Six codewords select row 2, which holds 8;
    // none at all select row 0.
    if (codewords > kDmLargest) {
        error = kErrTooLong;
        return -1;
    }
    if (codewords > kDmSupported) {
        error = kErrImplementationLimit;
        return -1;
    }
    for (int r = 0; r < kDmRows; ++r)
        if (static_cast<size_t>(kDmSizes[r].data) >= codewords)
            return r;
    error = kErrImplementationLimit;
    return -1;
}

int CBarCodeDM::SymbolSize(int row) { return row >= 0 && row < kDmRows ? kDmSizes[row].size : 0; }

std::vector<uint8_t> CBarCodeDM::FullCodewords(std::vector<uint8_t> data, int row)
{
    const DmSize& z = kDmSizes[std::clamp(row, 0, kDmRows - 1)];
    const size_t capacity = static_cast<size_t>(z.data);
    if (data.size() > capacity)
        data.resize(capacity);
    // The first pad is a plain 129, the later ones are varied by their 1-based position. "A" in
    // the 10 x 10 size is 66, then 129, then at position 3: 149 * 3 % 253 = 194, 129 + 194 + 1 =
    // 324, less 254 = 70. Padding must come before the check codewords, which cover it too.
    if (data.size() < capacity)
        data.push_back(129);
    while (data.size() < capacity) {
        const int position = static_cast<int>(data.size()) + 1;
        int v = 129 + (149 * position) % 253 + 1;
        if (v > 254)
            v -= 254;
        data.push_back(static_cast<uint8_t>(v));
    }
    const std::vector<uint8_t> check = ReedSolomon(data, z.check);
    data.insert(data.end(), check.begin(), check.end());
    return data;
}

std::vector<std::vector<bool>> CBarCodeDM::Modules(const std::vector<uint8_t>& codewords, int row)
{
    const DmSize& z = kDmSizes[std::clamp(row, 0, kDmRows - 1)];
    const int s = z.size, b = z.mapping / z.regions, big = b + 2;
    // Filled top row first, then turned so that row 0 is the bottom.
    std::vector<std::vector<bool>> top(static_cast<size_t>(s), std::vector<bool>(static_cast<size_t>(s), false));
    for (int r = 0; r < s; ++r)
        for (int c = 0; c < s; ++c) {
            const int lr = r % big, lc = c % big;
            bool dark = false;
            if (lc == 0 || lr == big - 1)
                dark = true;  // finder: left column and bottom row of each region
            else if (lr == 0)
                dark = lc % 2 == 0;  // clock track along the top
            else if (lc == big - 1)
                dark = (big - 1 - lr) % 2 == 0;  // and down the right side
            top[static_cast<size_t>(r)][static_cast<size_t>(c)] = dark;
        }
    const DmPlacement place(z.mapping);
    for (int r = 0; r < z.mapping; ++r)
        for (int c = 0; c < z.mapping; ++c) {
            const auto [chr, bit] = place.At(r, c);
            bool dark = false;
            if (chr == 0)
                dark = bit != 0;
            else if (chr > 0 && static_cast<size_t>(chr) <= codewords.size())
                dark = ((codewords[static_cast<size_t>(chr - 1)] >> (8 - bit)) & 1) != 0;
            // Skips the border lines of the regions. In the 32 x 32 size b = 14 and big = 16, so
            // mapping row 13 goes to symbol row 14 and row 14 to 17, past the finder at 15 and the
            // clock track at 16.
            const int sr = (r / b) * big + 1 + r % b, sc = (c / b) * big + 1 + c % b;
            top[static_cast<size_t>(sr)][static_cast<size_t>(sc)] = dark;
        }
    std::reverse(top.begin(), top.end());
    return top;
}

void CBarCodeDM::LoadSettings(std::string_view section)
{
    width = height = ProfileGetInt(section, "BCDataMatrix_Size", 2540000);
    inverted = ProfileGetInt(section, "BCDataMatrix_Inverted", 0) != 0;
    annotation = ProfileGetInt(section, "BCDataMatrix_Annotation", 0);
    bySize = ProfileGetInt(section, "BCDataMatrix_BySize", 1) != 0;
    barSize = ProfileGetInt(section, "BCDataMatrix_BarSize", 38100);
    roundCells = ProfileGetInt(section, "BCDataMatrix_Round", 0) != 0;
    roundSize = ProfileGetInt(section, "BCDataMatrix_RoundSize", 38100);
}

void CBarCodeDM::SaveSettings(std::string_view section) const
{
    // One key serves both sides, since loading sets width and height from it. The key names must
    // match those in LoadSettings, or a saved value would be replaced by its default.
    ProfilePutInt(section, "BCDataMatrix_Size", width);
    ProfilePutInt(section, "BCDataMatrix_Inverted", inverted ? 1 : 0);
    ProfilePutInt(section, "BCDataMatrix_Annotation", annotation);
    ProfilePutInt(section, "BCDataMatrix_BySize", bySize ? 1 : 0);
    ProfilePutInt(section, "BCDataMatrix_BarSize", barSize);
    ProfilePutInt(section, "BCDataMatrix_Round", roundCells ? 1 : 0);
    ProfilePutInt(section, "BCDataMatrix_RoundSize", roundSize);
}

int CBarCodeDM::GetMinWidth(std::string_view data)
{
    std::string s(data);
    ExpandBarcodeEscapes(s);
    int error = 0;
    int row = SelectSymbolSize(Codewords(s).size(), error);
    if (row < 0)
        row = kDmRows - 1;  // beyond the sizes drawn: the largest, which the generation refuses
    return SymbolSize(row) * kBarcodeMinCell + kDataMatrixQuiet;
}

int CBarCodeDM::Generate(CApertureList& list, std::string_view data)
{
    std::string s(data);
    ExpandBarcodeEscapes(s);
    const std::vector<uint8_t> words = Codewords(s);
    int error = 0;
    const int row = SelectSymbolSize(words.size(), error);
    if (row < 0) {
        errorCode = error;
        return -1;
    }
    const DmSize& z = kDmSizes[row];
    int cell = 0;
    if (bySize) {
        cell = (width - kDataMatrixQuiet) / z.size;
        barSize = cell < kBarcodeMinCell ? 0 : cell;
        if (cell < kBarcodeMinCell) {
            errorCode = kErrCellsTooSmall;
            return -1;
        }
    } else {
        if (barSize < kBarcodeMinCell) {
            errorCode = kErrCellsTooSmall;
            return -1;
        }
        cell = barSize;
        const int64_t w = static_cast<int64_t>(cell) * z.size + kDataMatrixQuiet;
        if (w > kBarcodeMaxWidth) {
            errorCode = kErrTooLong;
            return -1;
        }
        width = height = static_cast<int>(w);
        // Limits the dot to the cell so that neighbours do not overlap; the reduced value stays in
        // the member.
        if (roundCells && barSize < roundSize)
            roundSize = barSize;
    }
    // Dots are drawn only when the cell is given by barSize, and only in sizes with a single
    // region, up to 26 x 26.
    const bool dots = roundCells && !bySize;
    if (dots && z.regions > 1) {
        errorCode = kErrMultiBlock;
        return -1;
    }
    if (dots && roundSize <= 0) {
        errorCode = kErrCellsTooSmall;
        return -1;
    }
    const std::vector<std::vector<bool>> modules = Modules(FullCodewords(words, row), row);
    CGraphic g;
    StartGraphic(g);
    // Centre of module 0. The sizes are all even, so the origin falls between the two middle
    // modules: size 10 and cell 100 give -50 - 400 = -450, and the last module is at 450.
    const int o = -cell / 2 - (z.size / 2 - 1) * cell;
    for (int r = 0; r < z.size; ++r)
        for (int c = 0; c < z.size; ++c) {
            if (!modules[static_cast<size_t>(r)][static_cast<size_t>(c)])
                continue;
            const ADPoint at{c * cell + o, r * cell + o};
            if (dots)
                AddCirclePrimitive(g, roundSize, at, Exposure());
            else
                AddSquarePrimitive(g, cell, at, Exposure());
        }
    if (g.GetCount() <= 1) {
        errorCode = kErrNoSymbol;
        return -1;
    }
    return AddBarcodeAperture(list, g, "BC_DM");
}

}  // namespace barcode
