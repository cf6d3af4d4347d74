// Barcodes made as custom apertures: the symbology base, its three members offered to the user
// (Code 39, Code 128, Data Matrix ECC 200), the data-string escapes and the error texts. A member
// draws its symbol into a graphic centred on the origin and stores it as a new custom definition
// and aperture of the list it is given; the user flashes that D-code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "apertures/Graphic.h"

class CApertureList;

namespace barcode {

enum BarcodeType : int { kCode39 = 1, kCode128 = 2, kDataMatrix = 3, kQrCode = 4 };

enum BarcodeError : int {
    kErrNone = 0,
    kErrInvalidData = 1,
    kErrInvalidChar = 2,
    kErrBarsTooNarrow = 3,
    kErrTooLong = 5,
    kErrBlockSize = 6,
    kErrMultiBlock = 7,
    kErrNoSymbol = 8,
    kErrImplementationLimit = 9,
    kErrCellsTooSmall = 10,
    kErrNotImplemented = 11,
};

// Lengths in database units.
constexpr int kBarcodeMinBar = 19050;  // 7.5 mil: narrowest Code 39 bar, Code 128 module
constexpr int kBarcodeMinCell = 38100;  // 15 mil: smallest Data Matrix cell
constexpr int kBarcodeMinHeight = 635000;  // 0.25 in: lowest linear symbol
constexpr int kCode39Quiet = 254000;  // 0.1 in each side
constexpr int kCode128Quiet = 635000;  // 0.25 in each side
constexpr int kDataMatrixQuiet = 76200;  // two cells of 15 mil, added to the overall size
// Symbols end well inside the 32-bit coordinates: a longer string is refused as too long.
constexpr int64_t kBarcodeMaxWidth = 1000000000;  // 10 m

// The address that error 9 ends with.
inline constexpr const char* kBarcodeSupportAddress = "support@pradelix.example";

std::string GetBarcodeErrorText(int code);
std::string GetBarcodeTypeName(int type);
// Rewrites the escapes: \" \' \? \\, \a \b \f \n \r \t \v, \F1-\F4 (255 down to 252), \ and
// three octal digits, \x and one or two hex digits. Every value is inserted, 0 to 255.
void ExpandBarcodeEscapes(std::string& s);

// Graphic building blocks (on = dark), beside the line and circle of apertures/Graphic.h.
void AddSquarePrimitive(CGraphic& g, int w, ADPoint c, bool on);
void AddStrokeWithDots(CGraphic& g, int w, ADPoint p1, ADPoint p2, bool on, std::vector<ADPoint>& dots);

// The graphic as a new custom definition "name" (made unique: "BC_39N1") and a custom aperture
// of it at the first free user D-code; -1 (nothing kept) when either cannot be made.
int AddBarcodeAperture(CApertureList& list, CGraphic& graphic, std::string_view name);

// Rounds half away from zero.
int64_t RoundHalfAway(double v);
// The height that goes with a linear symbol's width: about 15 %, at least 0.25 in.
int LinearHeightFor(int64_t width);

class CBarCode {
public:
    virtual ~CBarCode() = default;

    virtual bool HasRoundOption() const { return false; }
    virtual int GetType() const = 0;
    virtual bool IsLinear() const = 0;
    // The new D-code, or -1 with errorCode set.
    virtual int Generate(CApertureList& list, std::string_view data) = 0;
    virtual bool IsValidChar(unsigned char c) const = 0;
    virtual bool IsSquare() const = 0;
    virtual bool IsUpperCaseOnly() const = 0;
    virtual void LoadSettings(std::string_view section) = 0;
    virtual void SaveSettings(std::string_view section) const = 0;
    // The smallest overall size for the data at the smallest bar or cell.
    virtual int GetMinWidth(std::string_view /*data*/) { return 100000; }
    virtual int GetMinHeight(std::string_view /*data*/) { return 100000; }
    virtual int GetMinBarWidth() const = 0;

    std::string Name() const { return GetBarcodeTypeName(GetType()); }

    bool bySize = true;
    int width = 0;
    int height = 0;
    int barSize = 0;
    bool roundCells = false;
    int roundSize = 0;
    bool inverted = false;
    int errorCode = kErrNone;
    int annotation = 0;  // 0 none, 1 data, 2 all (linear members)

protected:
    // The dark rectangle of an inverted symbol: the first primitive.
    void StartGraphic(CGraphic& g) const;
    bool Exposure() const { return !inverted; }
};

// False for an empty string, else whether the member takes every character.
bool IsValidBarcodeString(const CBarCode& code, std::string_view s);

// The layout values of a linear symbol, recomputed by every generation.
struct tagLINEARLAYOUT {
    int m = 0;  // narrow bar or module
    int barTop = 0, barBottom = 0, textY = 0;
    int textHeight = 0, charWidth = 0, strokeWidth = 0, gridX = 0, gridY = 0;
};

class CLinearBarCode : public CBarCode {
public:
    bool IsLinear() const override { return true; }
    bool IsSquare() const override { return false; }
    int GetMinBarWidth() const override { return kBarcodeMinBar; }

protected:
    void Layout(int m, int pitch);
    void AddBar(CGraphic& g, int modules, int64_t centre) const;
    // A string centred at x on the annotation line, in the design's default stroke font.
    void AddText(CGraphic& g, std::string_view text, int64_t x) const;
    void LoadLinear(std::string_view section, std::string_view prefix);
    void SaveLinear(std::string_view section, std::string_view prefix) const;
    tagLINEARLAYOUT m_layout;
};

class CBarCode39 final : public CLinearBarCode {
public:
    CBarCode39();
    int GetType() const override { return kCode39; }
    int Generate(CApertureList& list, std::string_view data) override;
    bool IsValidChar(unsigned char c) const override;
    bool IsUpperCaseOnly() const override { return true; }
    void LoadSettings(std::string_view section) override { LoadLinear(section, "BC39_"); }
    void SaveSettings(std::string_view section) const override { SaveLinear(section, "BC39_"); }
    int GetMinWidth(std::string_view data) override;
    int GetMinHeight(std::string_view data) override;
};

// One emitted Code 128 symbol character: its value and the set it was emitted in.
struct tagBC128SYMBOL {
    int value = 0;
    int set = 0;  // 0 A, 1 B, 2 C
};

struct tagBC128CODESTR {
    int kind = 0;  // 0 set A run, 1 set B run, 2 set C digit run
    std::string text;
};

class CBarCode128 final : public CLinearBarCode {
public:
    CBarCode128();
    int GetType() const override { return kCode128; }
    int Generate(CApertureList& list, std::string_view data) override;
    bool IsValidChar(unsigned char) const override { return true; }
    bool IsUpperCaseOnly() const override { return false; }
    void LoadSettings(std::string_view section) override { LoadLinear(section, "BC128_"); }
    void SaveSettings(std::string_view section) const override { SaveLinear(section, "BC128_"); }
    int GetMinWidth(std::string_view data) override;
    int GetMinHeight(std::string_view data) override;

    // The steps of an encoding, for the data after its escapes.
    static std::vector<std::string> SplitDigitRuns(std::string_view data);
    static std::vector<tagBC128CODESTR> BuildSegments(std::string_view data);
    // Start, switch and shift characters, the data, the check character and the stop.
    static std::vector<tagBC128SYMBOL> Encode(const std::vector<tagBC128CODESTR>& segments);
    // The human-readable text under symbol i in annotation mode 1 (data) or 2 (all); empty: none.
    static std::string AnnotationText(const std::vector<tagBC128SYMBOL>& symbols, size_t i, int mode);
};

// Data Matrix ECC 200 in ASCII encodation, square sizes 10 x 10 to 48 x 48.
class CBarCodeDM final : public CBarCode {
public:
    CBarCodeDM();
    bool HasRoundOption() const override { return true; }
    int GetType() const override { return kDataMatrix; }
    bool IsLinear() const override { return false; }
    int Generate(CApertureList& list, std::string_view data) override;
    bool IsValidChar(unsigned char) const override { return true; }
    bool IsSquare() const override { return true; }
    bool IsUpperCaseOnly() const override { return false; }
    void LoadSettings(std::string_view section) override;
    void SaveSettings(std::string_view section) const override;
    int GetMinWidth(std::string_view data) override;
    int GetMinHeight(std::string_view data) override { return GetMinWidth(data); }
    int GetMinBarWidth() const override { return kBarcodeMinCell; }

    // Codewords of the data after its escapes: digit pairs 130-229, characters 0-127 one more
    // than their code, FNC1 232, other characters 128-254 the upper shift 235 and code - 127.
    static std::vector<uint8_t> Codewords(std::string_view expanded);
    // Row of the size table (0: 10 x 10 ... 13: 48 x 48), or -1 with the error code.
    static int SelectSymbolSize(size_t codewords, int& error);
    static int SymbolSize(int row);
    // The data codewords padded to the size's capacity (129, then the 253-state randomised pads)
    // followed by the Reed-Solomon check codewords.
    static std::vector<uint8_t> FullCodewords(std::vector<uint8_t> data, int row);
    // Dark modules of the whole symbol, row 0 the bottom row, column 0 the left.
    static std::vector<std::vector<bool>> Modules(const std::vector<uint8_t>& codewords, int row);
};

}  // namespace barcode
