// Import file-type sniffing: every file of an import folder, and the file the open chain cannot
// place otherwise, gets one of the seventeen import file types from its extension and the first
// four kilobytes of its content. Foreign aperture and tool lists also get the converter that reads
// them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "io/gerber/FileFormat.h"

// The type codes past the ones the batch import reads (see ImportFileType in BatchImport.h).
enum ImportSniffType : int {
    kImportSiblingDesign = 6,
    kImportCam350 = 7,
    kImportIpc350 = 8,
    kImportLaserDrill = 12,
    kImportToolDefinition = 13,
    kImportNativeDesign = 14,
    kImportPadsAscii = 15,
    kImportUnknown = 16,
    kImportTypeCount = 17,
};

// What the wizard shows for a type code ("???" for anything out of range).
const char* ImportFileTypeName(int type);


// A score of the scorer that no later addition changes.
constexpr int kImportScoreMax = 2147483647;

struct ImportScore {
    int score = 0;
    int type = 0;
};
using ImportScoreTable = std::array<ImportScore, kImportTypeCount>;
ImportScoreTable FreshImportScores();

// Whether the extension is a word of a list of extensions separated by blanks, dots, semicolons
// or colons (case-insensitive; every occurrence is looked at).
bool IsExtensionInList(std::string_view list, std::string_view extension);

// Non-text bytes of a head, and whether every complete line has the first one's length.
struct NonTextCount {
    int count = 0;
    bool fixedLength = true;
};
NonTextCount CountNonTextBytes(std::string_view head);

// Content tests on a head (the text ends at the examined length).
bool IsDesignFileHeader(std::string_view text, std::string_view program);
bool IsCam350Database(std::string_view text);
bool IsDxfFile(std::string_view text);
bool IsLaserDrillFile(std::string_view text);
bool IsLaserDrillExtension(std::string_view upperExtension);
bool IsBarcoDpfFile(std::string_view text);
bool IsDpfAssignment(std::string_view text, std::size_t equals);
bool IsHpglFile(std::string_view text);
bool IsHpgl2File(std::string_view text);
bool IsHpglPenColor(std::string_view text, std::size_t p);
bool IsHpglPlotAbsolute(std::string_view text, std::size_t p);
bool IsToolReport(std::string_view text);
bool IsToolDefinitionFile(std::string_view text);
bool IsApertureTableHeader(std::string_view text, std::size_t s);
// At the text right after a "G".
bool IsNcMotionCode(std::string_view afterG);
bool IsNcCompensationCode(std::string_view afterG);

// The content scorer over the examined text with the preset table.
int ScoreImportFileContent(std::string_view text, const ImportScoreTable& table, bool fixedLength);

// The type of a file from its name (only its extension counts) and the bytes read of its head (at
// most 4095 are looked at); the character code is set to 1 (EBCDIC) or 2 (EIA) when the content
// only made sense translated, else 0.
int DetectImportFileTypeOfHead(std::string_view fileName, std::string_view head, int& characterCode);
// The same for a file: its head is read (never blocking on a FIFO or a device). A file that cannot
// be opened is warned about and is type 16.
int DetectImportFileType(const std::string& fileName, int& characterCode);
int GetImportFileType(const std::string& path);

// The dialect of a Gerber text already translated into ASCII.
int DetectGerberDialectOfText(std::string_view text);
// At most 8191 bytes of the file, translated by the character code; 101 when it cannot be read.
int DetectGerberDialect(const std::string& fileName, int characterCode);

// The first aperture-list converter that converts the file: its index; -1 none (or declined),
// -2 aborted. With confirm the user accepts each match.
int FindApertureListConverter(const std::string& fileName, const std::string& logPath, bool confirm);
// The tool-list converter that reads the most tools from the file (the first of equals); -1 none,
// -2 aborted.
int FindToolListConverter(const std::string& fileName);

// The converter log "$AcrTmp$.log" in the session folder: its path, "" (after a warning) when the
// converter folder is missing or the file cannot be made. Kept for the folder scan.
const std::string& PrepareConverterLog();
// Releases the converters and forgets the log path.
void ReleaseConverterLog();
const std::string& ConverterLogPath();

// One input message: true when a right button press or Escape was confirmed by "Abort?".
bool PollImportAbort();
