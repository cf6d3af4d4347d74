// The format descriptor of a Gerber or NC drill file: dialect, digits, units, zero suppression,
// coordinate mode, block terminator, character set and the reader's and writer's options. Every
// reader, writer, dialog and sniffer learns a file's format through one of these.
//
// Where descriptors live: the environment holds an input and an output descriptor for each file
// kind 0-3 (EnvFormats(), owned here); a layer read from a file may own a copy of its own
// (CLayer::importFormat, made by CloneReaderFormat); a layer without one uses the environment's
// input descriptor of its kind (GetLayerInputFormat).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "appsvc/Env.h"

class CLayer;

// File kinds with saved settings; the environment knows kinds 0-3.
constexpr int kFormatKindGerber = 0;
constexpr int kFormatKindDrill = 1;
constexpr int kFormatKinds = 4;

// Gerber dialects (NC drill dialects are NcDialect of appsvc/Env.h).
constexpr int kDialectRS274D = 101;
constexpr int kDialectRS274X = 102;
constexpr int kDialectFire9000 = 103;
constexpr int kDialectEIE = 104;

// direction: 2 export; any other value import (1 is what import code sets).
constexpr int kFormatImport = 1;
constexpr int kFormatExport = 2;

// mode and zeroSuppression values.
constexpr int kModeAbsolute = 1;
constexpr int kModeIncremental = 2;
constexpr int kZeroNone = 0;
constexpr int kZeroLeading = 1;
constexpr int kZeroTrailing = 2;

// characterSet values.
constexpr int kCharsetAscii = 0;
constexpr int kCharsetEbcdic = 1;
constexpr int kCharsetEia = 2;

// formatFlags bits.
constexpr std::uint32_t kFmtFire9000Quadrants = 0x1;  // FIRE9000 output writes G74/G75 too
constexpr std::uint32_t kFmtFlattenSR = 0x2;  // reader: step-and-repeat becomes items (else virtual panels)
constexpr std::uint32_t kFmtOptimizePolarity = 0x4;  // writer
constexpr std::uint32_t kFmtOwnCopy = 0x8;  // a layer's own copy; assignment never changes it in the target
constexpr std::uint32_t kFmtSRToCustoms = 0x10;  // reader, with kFmtFlattenSR: each SR block becomes a custom
constexpr std::uint32_t kFmtFlattenCustoms = 0x20;  // writer: customs written as their items
constexpr std::uint32_t kFmtDigitsGuessed = 0x40;  // sniffer, drill: digits from the coordinates, not stated
constexpr std::uint32_t kFmtNotDetermined = 0x80000000u;  // sniffer: digits, mode or zeros not found
constexpr std::uint32_t kFmtDefaultFlags = kFmtFlattenSR | kFmtSRToCustoms;

// Digits of a coordinate (m and n) are 0-6; a terminator holds at most 35 characters.
constexpr int kMaxFormatDigits = 6;
constexpr std::size_t kTerminatorMax = 35;

// What assignment copies: everything but the writer's per-descriptor state (below).
struct tagFILEFORMATFIELDS {
    int kind = 0;
    int dialect = 0;
    int direction = 0;
    int integerDigits = 0;
    int decimalDigits = 0;
    int decimalDigits2 = 0;  // kept and saved; no reader or writer of the Gerber code reads it
    bool decimalPoint = true;
    double reservedReal = 0.01;
    int mode = 0;
    int zeroSuppression = 0;
    char terminator[kTerminatorMax + 1] = {};  // use Terminator()/SetTerminator()
    int metric = 0;
    int userData = 0;
    int nets = 0;
    int gCommands = 0;
    int modal = 0;
    int modalCoordinates = 0;
    int quadrant = 0;
    int honorCrLf = 0;
    int characterSet = 0;
    int allArcs360 = 0;
    int arcsNotModal = 0;
    int comments = 0;
    int reservedInt1 = 0;
    int minArcAngle = 0;  // thousandths of a degree
    int minArcDelta = 0;  // database units
    int convertSmallArcs = 0;
    int shortMacroNames = 0;
    int includeUnusedApertures = 0;
    int createComposites = 0;
    int reservedInt2 = 0;
    int rnM02Decrement = 0;
    bool mergePolys = false;
    int srCommandCount = 0;
    int srLayerCount = 0;
    int srItemCount = 0;
    std::uint32_t formatFlags = kFmtDefaultFlags;
    std::array<int, 4> fileExtents{};  // min X, max X, min Y, max Y (database units)
    int maxBoardSize = 0;  // database units
    const char* reservedText = nullptr;  // shared by assignment, never owned
    tagHPGLIN hpglIn;
    tagDXFIMPORT dxfImport;
};

struct tagFILEFORMAT : tagCOMMANDSTRUCT, tagFILEFORMATFIELDS {
    // Set by the writer while it writes: the terminator without its first character, and that
    // character. Not copied by assignment.
    std::string endOfBlockRest;
    std::string endOfBlockFirst;
    // The writer gave its degenerate-arc warning for this descriptor; not copied by assignment.
    bool degenerateArcWarned = false;

    tagFILEFORMAT() = default;
    // A copy starts with the own-copy flag clear.
    tagFILEFORMAT(const tagFILEFORMAT& other);
    // Copies every field but the writer's state; the target keeps its own-copy flag.
    tagFILEFORMAT& operator=(const tagFILEFORMAT& other);

    std::string_view Terminator() const { return terminator; }
    // False (and the terminator unchanged) for a text of more than 35 characters. A zero
    // character ends the terminator.
    bool SetTerminator(std::string_view text);
    bool IsMetric() const { return metric != 0; }
    bool HasFlag(std::uint32_t bit) const { return (formatFlags & bit) != 0; }
    void SetFlag(std::uint32_t bit, bool on) { formatFlags = on ? (formatFlags | bit) : (formatFlags & ~bit); }
    // Forgets what the writer noted while writing (end-of-block parts, the warning once given).
    void ClearWriterState();
};

// ---- The environment's eight descriptors -----------------------------------------------------

struct tagENVFORMATS {
    std::array<tagFILEFORMAT, kFormatKinds> input;
    std::array<tagFILEFORMAT, kFormatKinds> output;

    // A kind outside 0-3 is reported (LogError) and answered with kind 0.
    tagFILEFORMAT& Input(int kind);
    tagFILEFORMAT& Output(int kind);
    // The start-up defaults of all eight, before any saved settings are loaded.
    void SetStartupDefaults();
};

// The one accessor: a session value, back at the start-up defaults after a session reset.
tagENVFORMATS& EnvFormats();

// The input and output descriptors of kinds 0 and 1 take the user's saved settings again (a new
// design, the option load); values missing from the settings keep what the descriptor holds.
void ReloadFormatSettings();

// True for one of the environment's eight descriptors (input or output of its own kind).
bool IsSharedFormat(const tagFILEFORMAT* format);
// A heap copy of a descriptor with the own-copy flag set: what a layer read from a file keeps.
std::shared_ptr<tagFILEFORMAT> CloneReaderFormat(const tagFILEFORMAT& source);
// The layer holds a descriptor of its own (not one of the environment's).
bool OwnsFormat(const CLayer& layer);
// The layer's own descriptor, else the environment's input (output) descriptor of the layer's file
// kind (1 for NC layers, else 0).
tagFILEFORMAT& GetLayerInputFormat(CLayer& layer);
tagFILEFORMAT& GetLayerOutputFormat(CLayer& layer);
int GetLayerInputFormatKind(CLayer& layer);

// ---- Names -------------------------------------------------------------------------------------

// The names design files and macros give a descriptor's values; any case is read, an unknown name
// is 0 (file kind Gerber, no dialect, ASCII).
int ParseFileKind(std::string_view text);
const char* GetFileKindName(int kind);
int ParseFormatType(std::string_view text);
const char* GetFormatTypeName(int dialect);  // "-" for none
int ParseDataCode(std::string_view text);
const char* GetDataCodeName(int characterSet);  // "-" for an unknown one
const char* GetZeroSuppressionName(int mode);

// ---- Saved settings ---------------------------------------------------------------------------

// "Gerber Export Format", "Gerber Import Format", "Drill Export Format", "Drill Import Format";
// "" for kinds without saved settings.
std::string FormatSettingsSection(const tagFILEFORMAT& format);
// Reads the saved values into the descriptor, each with the descriptor's value as its default.
// Digits outside 0-6, a mode other than 1 or 2, a zero suppression or character set outside 0-2,
// a negative board size, a terminator of more than 35 characters and an arc angle that does not
// fit are refused with a log line (the descriptor keeps its value). False for kinds 2 and 3.
bool LoadFormatSettings(tagFILEFORMAT& format);
// Writes every value of the descriptor's kind and direction. False for kinds 2 and 3 or when a
// value could not be written.
bool StoreFormatSettings(const tagFILEFORMAT& format);
// The same values in a section of the caller's (a Gerber or drill descriptor only); a missing
// terminator keeps the descriptor's own.
bool LoadFormatSettings(tagFILEFORMAT& format, const std::string& section);
bool StoreFormatSettings(const tagFILEFORMAT& format, const std::string& section);

// The terminator as stored: printable characters as they are, CR "\r", LF "\n", others "\<code>".
std::string EscapeTerminator(std::string_view terminator);
// Reads a stored terminator: "\r" CR, "\n" LF, a backslash and decimal digits the character of
// that code (all digits taken; a code above 255 or 0 ends the text), a backslash and anything else
// ends the text. With forDialog, the export dialog's reading: a backslash and any other character
// are dropped together, a backslash at the end is dropped.
std::string UnescapeTerminator(std::string_view text, bool forDialog = false);

// The port the environment calls when a new design starts (installed by the composition root).
class IFormatSettings;
IFormatSettings& ProgramFormatSettings();
