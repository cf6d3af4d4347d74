// The design header: the keys of the Program, Environment, NetList, Views, Layer, Format and
// LayerSets blocks, applying them to the design being read, writing them back, and the name
// tables of layer types, file kinds, dialects and character sets. Blocks whose owners are not
// built yet are kept verbatim by the reader (DesignFile.cpp) and written back in their place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/gerber/FileFormat.h"

class CAnalysisSectionReader;
class CDesignFileContext;
class CDesignReader;
class CLayerTable;
struct tagFILEFORMAT;

// Key codes of the design header (the stack-up keys are in layers/StackupSections.h).
enum DesignKey : int {
    kKeyLayers = 0,  // the top level: a Layers block holds the top-level keys
    kKeyProgram = 2000,
    kKeyVersion,
    kKeySourceFormat,
    kKeyCreated,
    kKeyEnvironment = 2100,
    kKeyFilesPath,
    kKeyMapPath,
    kKeySketchMode,
    kKeyOverlayMode,
    kKeyShowErrors,
    kKeyViewComposites,
    kKeyGridSize,
    kKeyGridSnap,
    kKeyGridVisible,
    kKeyOrthoSnap,
    kKeySnapAngle,
    kKeyViewMetric,
    kKeyBkColor,
    kKeyUndo,
    kKeyEnvFlags,
    kKeyActiveLayer,
    kKeyCurrentDcode,
    kKeyPreviousView,
    kKeyFilmBox,
    kKeyDesignId,
    kKeyUniqId,
    kKeyEnvNetId,
    kKeyNetCompareOk,
    kKeyGenAutoDrills,
    kKeyImplicitMirrorBottom,
    kKeyCustomsUpdated,
    kKeyPasteLyrRepThickness,
    kKeyNetList = 2200,
    kKeyDrillLayer,
    kKeyWellBehaved,
    kKeyIncludeSinglePointNets,
    kKeyIgnoreSelectGroup,
    kKeyPreserveNetNames,
    kKeyGenByVersion,
    kKeyGenUsing32Bit,
    kKeyClean,
    kKeyIsoPadsTagged,
    kKeyNetDigits,
    kKeyNetMetric,
    kKeyViews = 2300,
    kKeyView1,  // "1" to "8": kKeyView1 + n - 1
    kKeyLayer = 2400,
    kKeyFile,
    kKeyLyrName,
    kKeyAotFile,
    kKeyApList,
    kKeyVisibility,
    kKeyFlashColor,
    kKeyDrawColor,
    kKeyLayerType,
    kKeyFunction,
    kKeySide,
    kKeyPolarity,
    kKeyKey,
    kKeyFtype,
    kKeyExtents,
    kKeyId,
    kKeyLayerNetId,
    kKeyVirtual,
    kKeyEpCondLyr,
    kKeyEpMatConst,
    kKeyEpValid,
    kKeyEpShowMark,
    kKeyEpShowOutline,
    kKeyFormat = 2500,
    kKeyDialect,
    kKeyDigits,
    kKeyMode,
    kKeyZeroSuppression,
    kKeyTerminator,
    kKeyMetric,
    kKeyModal,
    kKeyUserData,
    kKeyNets,
    kKeyGcmds,
    kKeyCharSet,
    kKeyArcs360,
    kKeyArcsModal,
    kKeyHonorCrLf,
    kKeyComments,
    kKeyOptimize,
    kKeyFormatFlags,
    kKeyLayerSets = 2600,
    kKeySet,
    kKeyHighlights = 2700,
    kKeyQuery,
    kKeySelect,
    kKeyDrc,
};

// The version this program writes.
inline constexpr int kDesignVersionMajor = 16;
inline constexpr int kDesignVersionMinor = 9;

// What a reader keeps from one header read to the next key (reset at the start of a read).
struct tagHEADERSTATE {
    int layer = -1;  // the current Layer block's index; -1 none
    tagFILEFORMAT* format = nullptr;  // the current Format block's record; null: keys ignored
    // Where the analysis keys go (made by the first of them).
    std::shared_ptr<CAnalysisSectionReader> analysis;
    int plot = -1;  // the current plot record (PlotKind); -1 none
    int panel = -1;  // the panel a Panel line filled last; -1 none yet
    int nextSide = 0;  // the side the next TestSideInfo block fills: 0 top, 1 bottom
    int side = -1;  // the current test side: 0 top, 1 bottom, -1 none
    int plate = -1;  // the current plate of that side; -1 none
};

// The end of a header read: what the analysis keys built is completed (a setup without passes
// gets its "DEFAULT" pass, the results are counted again).
void FinishAnalysisKeys(tagHEADERSTATE& state);

// Applies one key: 1 go on; -1 the Version is earlier than 16.9; -2 later; 0 stop (invalid line,
// after the box "Database file error at line: %d").
int ApplyDesignKey(CDesignFileContext& ctx, tagHEADERSTATE& state, int code, std::string& value, int line);

// The reduced handler of a design loaded as a block or merged: Program (where it came from),
// SourceFormat, Version (1 from version 16 on; earlier ones get a box and -1 unless an import or a
// block load is running), Created, NetID, Clean, IsoPadsTagged, DrillLayer, WellBehaved and the
// Layer keys but AOTFile, ApList, Function, Side and Virtual go into the target table and the
// environment; every other key answers 1 and changes nothing.
int ApplyBlockDesignKey(CDesignFileContext& ctx, tagHEADERSTATE& state, int code, std::string& value, int line,
                        CLayerTable& target);

// A header block that no key holds, from its first line (already read) to its own "$End", with
// its lines as read; a block that "$EndHeader" or the file's end cuts short is closed, and
// "$EndHeader" is left to be read again. Empty when the line opens no block.
std::string TakeHeaderBlock(CDesignReader& reader, const std::string& first);

// The keys of a header after "$Header", each handed to `key` (its code, value and line) until
// "$EndHeader": 1 then, -1 when the text ends first, 0 when `key` refuses one. Blocks that no key
// holds are taken whole, so that their "$End" does not close the block around them; those of the
// top level go to *kept when given, else they are passed over.
int WalkHeaderKeys(CDesignReader& reader, std::vector<std::string>* kept,
                   const std::function<bool(int code, std::string& value, int line)>& key);

// The header of a file loaded as a design block or merged: the lines up to "$Header", then its keys
// through ApplyBlockDesignKey into the target table. False when the file has no header or ends
// inside it, when it is of the brace form (after its box and log line), or, with stopOnRefusal,
// when the handler refuses a key. Blocks of the top level that no key holds go to *kept when given,
// else they are passed over.
bool ReadBlockHeader(CDesignFileContext& ctx, CDesignReader& reader, CLayerTable& target, bool stopOnRefusal,
                     std::vector<std::string>* kept);

// A reduced Layer block (files, name, visibility, colours, type, polarity, key) for each layer
// that is not empty or has a name and, with a mark other than 0, holds an item carrying it: what
// a copy to the clipboard takes along.
void WriteLayerHeaders(CLayerTable& table, std::string& out, uint32_t mark);

// The header blocks between "$Header" and "$EndHeader" (the kept blocks among them).
void WriteDesignHeader(CDesignFileContext& ctx, std::string& out);

// The layer has a Layer block in a written header: it holds something, or has a name or a type.
bool WritesLayerBlock(const CLayer& layer);

// Name tables (the format descriptor's own are in io/gerber/FileFormat.h).
const char* GetVisibilityName(int value);
bool IsDrillName(std::string_view text);
bool IsMillName(std::string_view text);
// Up to 32 character codes (C notation, separated by commas or blanks): their low bytes.
std::string ParseTerminatorList(std::string_view text);
// "Yes" or "No" (flags are read with IsYes of appsvc/Options.h).
const char* GetYesNoName(bool on);
