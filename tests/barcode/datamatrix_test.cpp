// Data Matrix ECC 200: codewords, sizes, cells, pads, the check codewords and the module layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BarcodeFixture.h"
#include "apertures/barcode/Barcode.h"
#include "support/Units.h"

using namespace barcode;

namespace {

using DataMatrixTest = bctest::BarcodeTest;

// Follows the data through the encoder a stage at a time: text to codewords, their count to a size
// index, the index to padded and checked codewords, and those to a grid of modules. The index, not
// the side length, is what the stages pass on: 0 is 10 x 10, 1 is 12 x 12 and 9 is 32 x 32. The
// fixture tests then run Generate as a whole and check the sizes, error codes and primitives it
// leaves.
int SizeFor(const std::string& data)
{
    int error = 0;
    return CBarCodeDM::SymbolSize(CBarCodeDM::SelectSymbolSize(CBarCodeDM::Codewords(data).size(), error));
}

}  // namespace

TEST(DataMatrixCodewords, DigitPairsAndCharacters)
{
    // A digit pair is 130 plus its number (12 gives 142); a single ASCII character is its code
    // plus 1 ('A' 65 gives 66).
    EXPECT_EQ(CBarCodeDM::Codewords("123456"), (std::vector<uint8_t>{142, 164, 186}));
    EXPECT_EQ(CBarCodeDM::Codewords("1A2"), (std::vector<uint8_t>{50, 66, 51}));
    // 0xFF stands for FNC1, codeword 232. The literal is split because 'a' would otherwise extend
    // the hex escape.
    EXPECT_EQ(CBarCodeDM::Codewords("\xFF" "a"), (std::vector<uint8_t>{232, 98}));
    // Characters from 128 up take two codewords: the shift 235, then the code less 128 plus 1,
    // here 233 - 128 + 1 = 106.
    EXPECT_EQ(CBarCodeDM::Codewords("\xE9"), (std::vector<uint8_t>{235, 106}));
}

TEST(DataMatrixCodewords, SmallestSizeThatHoldsTheData)
{
    EXPECT_EQ(SizeFor(""), 10);
    EXPECT_EQ(SizeFor("123456"), 10);
    // Three pairs and a single digit make four codewords, one more than 10 x 10 can hold.
    EXPECT_EQ(SizeFor("1234567"), 12);
    EXPECT_EQ(SizeFor(std::string(174, 'A')), 48);
    int error = 0;
    // 174 codewords are the most this encoder accepts and 1558 the most the standard allows;
    // counts between the two get a different error from those beyond both.
    EXPECT_EQ(CBarCodeDM::SelectSymbolSize(175, error), -1);
    EXPECT_EQ(error, kErrImplementationLimit);
    EXPECT_EQ(CBarCodeDM::SelectSymbolSize(1558, error), -1);
    EXPECT_EQ(error, kErrImplementationLimit);
    EXPECT_EQ(CBarCodeDM::SelectSymbolSize(1559, error), -1);
    EXPECT_EQ(error, kErrTooLong);
}

TEST(DataMatrixCodewords, PadsAre129ThenRandomised)
{
    // "A" in 10 x 10: 66, the first pad 129, then 129 + (149 x 3 mod 253) + 1 - 254 = 70.
    const std::vector<uint8_t> all = CBarCodeDM::FullCodewords({66}, 0);
    // The smallest symbol carries three data and five check codewords.
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.begin() + 3), (std::vector<uint8_t>{66, 129, 70}));
    // The check codewords of "123456" (ISO/IEC 16022 Annex O: 142 164 186 114 25 5 88 102).
    EXPECT_EQ(CBarCodeDM::FullCodewords({142, 164, 186}, 0),
              (std::vector<uint8_t>{142, 164, 186, 114, 25, 5, 88, 102}));
}

TEST(DataMatrixModules, FinderClockAndTheFixedCorner)
{
    const std::vector<std::vector<bool>> m = CBarCodeDM::Modules(CBarCodeDM::FullCodewords({66, 67, 68, 69}, 1), 1);
    ASSERT_EQ(m.size(), 12u);
    // Row 0 is the bottom row and column 0 the left one. The clocks start dark where they meet the
    // finders, and the top right corner comes out light.
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(m[0][static_cast<size_t>(i)]);  // bottom finder
        EXPECT_TRUE(m[static_cast<size_t>(i)][0]);  // left finder
        EXPECT_EQ(m[11][static_cast<size_t>(i)], i % 2 == 0);  // top clock
        EXPECT_EQ(m[static_cast<size_t>(i)][11], i % 2 == 0);  // right clock
    }
    // Mapping 10 x 10 is no multiple of 8: the lower-right corner of the data is fixed.
    EXPECT_TRUE(m[1][10]);
    EXPECT_TRUE(m[2][9]);
    EXPECT_FALSE(m[1][9]);
    EXPECT_FALSE(m[2][10]);
    // 32 x 32: two regions a side, their finders and clocks inside the symbol.
    const std::vector<std::vector<bool>> big = CBarCodeDM::Modules(CBarCodeDM::FullCodewords({66}, 9), 9);
    ASSERT_EQ(big.size(), 32u);
    for (int i = 0; i < 32; ++i) {
        EXPECT_TRUE(big[16][static_cast<size_t>(i)]);
        EXPECT_TRUE(big[static_cast<size_t>(i)][16]);
        EXPECT_EQ(big[15][static_cast<size_t>(i)], i % 2 == 0);
        EXPECT_EQ(big[static_cast<size_t>(i)][15], i % 2 == 0);
    }
}

TEST_F(DataMatrixTest, CellAndOverallSize)
{
    CBarCodeDM code;
    code.bySize = false;
    code.barSize = 38100;
    const int first = code.Generate(list, "123456");
    ASSERT_GE(first, 0);
    EXPECT_EQ(NameOf(first), "BC_DM");
    // 10 cells of 38100 and a quiet zone of 38100 on either side: 381000 + 76200.
    EXPECT_EQ(code.width, 457200);
    EXPECT_EQ(code.height, 457200);
    code.barSize = 38099;
    EXPECT_EQ(code.Generate(list, "123456"), -1);
    EXPECT_EQ(code.errorCode, kErrCellsTooSmall);

    code.bySize = true;
    code.width = code.height = kInch;
    const int d = code.Generate(list, "1234567");
    ASSERT_GE(d, 0);
    // (2540000 - 76200) / 12 = 205316, rounded down. The quiet zone stays fixed here and does not
    // grow with the cell.
    EXPECT_EQ(code.barSize, 205316);
    // One unit short of the minimum: 457199 / 12 gives 38099, below the smallest cell.
    code.width = code.height = 12 * 38100 + 76200 - 1;
    EXPECT_EQ(code.Generate(list, "1234567"), -1);
    EXPECT_EQ(code.errorCode, kErrCellsTooSmall);
    EXPECT_EQ(code.barSize, 0);
    EXPECT_EQ(code.GetMinWidth("1234567"), 12 * 38100 + 76200);
    EXPECT_EQ(code.GetMinHeight("1234567"), 12 * 38100 + 76200);
}

TEST_F(DataMatrixTest, TooLongData)
{
    CBarCodeDM code;
    struct Case {
        size_t length;
        int error;
    };
    const Case cases[] = {{175, kErrImplementationLimit}, {1559, kErrTooLong}};
    for (const Case& c : cases) {
        // Each 'A' is one codeword, so the length of the string is directly the number of
        // codewords.
        EXPECT_EQ(code.Generate(list, std::string(c.length, 'A')), -1);
        EXPECT_EQ(code.errorCode, c.error);
    }
    // The same object must work again after two failures.
    EXPECT_GE(code.Generate(list, std::string(174, 'A')), 0);
}

TEST_F(DataMatrixTest, RoundDots)
{
    CBarCodeDM code;
    code.bySize = false;
    code.roundCells = true;
    code.barSize = 50000;
    code.roundSize = 60000;
    const int d = code.Generate(list, "AB");
    ASSERT_GE(d, 0);
    // Generate writes the reduced diameter back to the object, so the caller sees the value in
    // use.
    EXPECT_EQ(code.roundSize, 50000);  // lowered to the cell
    const CGraphic* g = GraphicOf(d);
    ASSERT_NE(g, nullptr);
    for (const tagADPRIM* p = g->Head(); p; p = p->next)
        EXPECT_EQ(p->type, ADP_CIRCLE);
    // Multi-region sizes cannot take dots.
    EXPECT_EQ(code.Generate(list, std::string(45, 'A')), -1);  // 32 x 32
    EXPECT_EQ(code.errorCode, kErrMultiBlock);
    EXPECT_GE(code.Generate(list, std::string(44, 'A')), 0);  // 26 x 26
}
