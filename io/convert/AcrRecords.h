#pragma once
// The records the converter engine shares with converter extensions (shared libraries loaded at
// run time, plugins/converter/). Their layouts are part of the extension ABI: packed,
// little-endian, no alignment gaps. This header is plain C++ with no dependency, so an extension
// can include it without linking anything of the program.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The loaded converter's settings.
struct tagACRSETTINGS {
    std::uint16_t headerLines;  // HEADER: initial lines that are not converted
    std::uint16_t units;  // 0 not given (mm), 1 inch, 2 mil, 3 mm, 4 micron
    std::uint16_t debugFlags;  // bit 0 statements, bit 1 lines and records
    std::int32_t modalFormat;  // non-zero pads input lines before matching
    std::uint16_t fast;
    std::uint16_t custom;  // custom shapes keep their own names
    std::uint16_t listMode;  // 0 online, 1 sequential, 2 Gerber order, 3 tools, 4 centroids, 5 BOM
    std::uint16_t nextDCode;
    std::uint16_t noOutput;  // convert and count, write nothing
    std::uint16_t lineNumber;  // saturates at 65535
    std::uint16_t reserved;  // stays 0
    std::uint16_t unused;
    std::uint16_t outputUnits;  // 2 metric, else imperial
    std::uint16_t convertedCount;  // saturates at 65535
    std::uint16_t outputHandle;  // 0xFFFF: none
    std::uint16_t special;  // free for extensions
    char outputFormat[204];  // NUL-terminated line template
};

// The converted record of one matched line.
struct tagACRRECORD {
    std::uint16_t skip;  // non-zero: not written
    std::uint16_t dcode;
    std::uint16_t reserved;  // bytes 4-5: 0
    double xSize;  // mm
    double ySize;
    double rotation;  // degrees
    char shapeName[32];
    std::int32_t plungeRate;
    std::int32_t retractRate;
    std::int32_t feedRate;
    std::int32_t spindleSpeed;
    double depthOffset;
    std::int32_t maxHits;
    std::int32_t linkTool;
    char toolType;
    char legend[10];
    char refDes[80];
    char deviceName[80];
    char partNumber[80];
    char description[80];
    char value[80];
    char tolerance[80];
    double centroidX;
    double centroidY;
    char pinName[80];
    double pinX;
    double pinY;
};

#pragma pack(pop)

// The field table of a matched line: thirty texts of 31 characters and a NUL.
constexpr int kAcrFieldCount = 30;
constexpr int kAcrFieldSize = 32;
typedef char tagACRFIELDS[kAcrFieldCount][kAcrFieldSize];

constexpr std::uint16_t kAcrNoOutput = 0xFFFF;

static_assert(sizeof(tagACRSETTINGS) == 238, "settings record layout");
static_assert(offsetof(tagACRSETTINGS, headerLines) == 0 && offsetof(tagACRSETTINGS, units) == 2 &&
                  offsetof(tagACRSETTINGS, debugFlags) == 4 && offsetof(tagACRSETTINGS, modalFormat) == 6 &&
                  offsetof(tagACRSETTINGS, fast) == 10 && offsetof(tagACRSETTINGS, custom) == 12 &&
                  offsetof(tagACRSETTINGS, listMode) == 14 && offsetof(tagACRSETTINGS, nextDCode) == 16 &&
                  offsetof(tagACRSETTINGS, noOutput) == 18 && offsetof(tagACRSETTINGS, lineNumber) == 20 &&
                  offsetof(tagACRSETTINGS, reserved) == 22 && offsetof(tagACRSETTINGS, unused) == 24 &&
                  offsetof(tagACRSETTINGS, outputUnits) == 26 && offsetof(tagACRSETTINGS, convertedCount) == 28 &&
                  offsetof(tagACRSETTINGS, outputHandle) == 30 && offsetof(tagACRSETTINGS, special) == 32 &&
                  offsetof(tagACRSETTINGS, outputFormat) == 34,
              "settings record offsets");
static_assert(sizeof(tagACRRECORD) == 697, "converted record layout");
static_assert(offsetof(tagACRRECORD, skip) == 0 && offsetof(tagACRRECORD, dcode) == 2 &&
                  offsetof(tagACRRECORD, reserved) == 4 && offsetof(tagACRRECORD, xSize) == 6 &&
                  offsetof(tagACRRECORD, ySize) == 14 && offsetof(tagACRRECORD, rotation) == 22 &&
                  offsetof(tagACRRECORD, shapeName) == 30 && offsetof(tagACRRECORD, plungeRate) == 62 &&
                  offsetof(tagACRRECORD, retractRate) == 66 && offsetof(tagACRRECORD, feedRate) == 70 &&
                  offsetof(tagACRRECORD, spindleSpeed) == 74 && offsetof(tagACRRECORD, depthOffset) == 78 &&
                  offsetof(tagACRRECORD, maxHits) == 86 && offsetof(tagACRRECORD, linkTool) == 90 &&
                  offsetof(tagACRRECORD, toolType) == 94 && offsetof(tagACRRECORD, legend) == 95 &&
                  offsetof(tagACRRECORD, refDes) == 105 && offsetof(tagACRRECORD, deviceName) == 185 &&
                  offsetof(tagACRRECORD, partNumber) == 265 && offsetof(tagACRRECORD, description) == 345 &&
                  offsetof(tagACRRECORD, value) == 425 && offsetof(tagACRRECORD, tolerance) == 505 &&
                  offsetof(tagACRRECORD, centroidX) == 585 && offsetof(tagACRRECORD, centroidY) == 593 &&
                  offsetof(tagACRRECORD, pinName) == 601 && offsetof(tagACRRECORD, pinX) == 681 &&
                  offsetof(tagACRRECORD, pinY) == 689,
              "converted record offsets");
static_assert(sizeof(tagACRFIELDS) == 960, "field table layout");

// The four entries of an extension; ordinals 1 to 4 are exported under these names.
extern "C" {
typedef std::int32_t (*PFN_XTENSIONFINISH)(tagACRSETTINGS* settings);  // ordinal 1
typedef std::int32_t (*PFN_XTENSIONLINE)(std::uint16_t* shape, tagACRFIELDS fields, tagACRSETTINGS* settings,
                                         const char* line);  // ordinal 2
typedef std::int32_t (*PFN_XTENSIONRECORD)(tagACRRECORD* record, tagACRSETTINGS* settings);  // ordinal 3
typedef std::int32_t (*PFN_XTENSIONINIT)(tagACRSETTINGS* settings);  // ordinal 4

// Writes bytes to the output that outputHandle names; the number written or -1.
typedef std::int32_t (*PFN_ACRWRITE)(std::uint16_t handle, const char* bytes, std::int32_t length);
// The bytes written so far to that output (-1 for none): an extension writes the list header
// before its first line when this is 0.
typedef std::int32_t (*PFN_ACRWRITTEN)(std::uint16_t handle);

// The descriptor every extension exports as "PradelixXtensionAbi". The engine checks magic,
// version and sizes before it binds an entry, and fills in the two host services.
struct tagACRXTENSIONABI {
    std::uint32_t magic;
    std::uint16_t version;
    std::uint16_t settingsSize;
    std::uint16_t recordSize;
    std::uint16_t fieldCount;
    std::uint16_t fieldSize;
    std::uint16_t reserved;
    PFN_ACRWRITE write;
    PFN_ACRWRITTEN written;
};
}

constexpr std::uint32_t kAcrXtensionMagic = 0x52434158u;  // "XACR"
constexpr std::uint16_t kAcrXtensionVersion = 1;
constexpr const char* kAcrXtensionAbiSymbol = "PradelixXtensionAbi";
// Ordinal n (1 to 4) is exported under kAcrXtensionEntryNames[n - 1].
constexpr const char* kAcrXtensionEntryNames[4] = {"XtensionFinish", "XtensionLine", "XtensionRecord", "XtensionInit"};
