#pragma once
// The converter engine: the loaded converter (settings record, texts, unit words, compiled format
// statements), the description loader, the line matcher and the record builder. Process-wide
// session state; one converter is loaded at a time.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "io/convert/AcrRecords.h"
#include "io/convert/AcrRegex.h"

constexpr int kAcrMaxStatements = 100;
constexpr int kAcrMaxLine = 999;
constexpr int kAcrMaxExpression = 1000;
constexpr int kAcrMaxPadding = 1000;
constexpr int kAcrMaxText = 63;
constexpr int kAcrMaxUnitWord = 31;
constexpr int kAcrMaxWord = 15;
constexpr int kAcrUnmatched = 999;

struct tagACRCAPTURE {
    int var = kAcrUnmatched;
    int pos = kAcrUnmatched;
};

struct tagACRSTATEMENT {
    std::uint16_t shape = 0;
    tagACRCAPTURE capture[kAcrFieldCount];
    std::unique_ptr<CAcrRegex> expr;
    std::string text;  // after the variables were replaced
};

struct tagACRSTATE {
    tagACRSETTINGS settings{};
    std::string name, version, extension, skip;
    std::string inchWord, milWord, mmWord, micronWord;
    tagACRSTATEMENT statements[kAcrMaxStatements];
    int statementCount = 0;
    int padding = 0;
    // Wide counters; the settings record holds saturated copies.
    std::uint64_t lineNumber = 0;
    std::uint64_t convertedCount = 0;
    tagACRFIELDS fields{};
    // Converters are being tried on a file: no extension is loaded meanwhile.
    bool probing = false;
    // The variables' validation patterns, compiled on first use; a load keeps them.
    std::unique_ptr<CAcrRegex> validators[kAcrFieldCount];
};

// The engine's state (a session value).
tagACRSTATE& AcrState();
// Clears the loaded converter (statements, texts, settings) and unloads the extension.
void ResetAcrState();

// The variable table: name, free pattern, fixed-width pattern, validation pattern.
struct tagACRVARIABLE {
    const char* name;
    const char* free;
    const char* fixed;
    const char* valid;
};
extern const tagACRVARIABLE kAcrVariables[kAcrFieldCount];

// Reads a description (kind 0 aperture, 1 tool, 2 centroid, 3 BOM list); the statements compiled.
int LoadConverterDescription(std::FILE* file, int kind);
// Compiles one statement into the slot; 1 when it compiled.
int CompileFormatStatement(std::uint16_t shape, std::string_view text, int index);
// Runs a list; the result of the extension's finish entry.
int ConvertListLines(std::FILE* list);
// Cleans a line in place: one trailing CR or LF removed, form feeds removed, unprintable
// characters made blanks; logs "Binary file Detected" over 50 of them.
void CleanInputLine(std::string& line);
bool TestFieldValue(int variable, std::string_view field);
void DetectUnitWords(std::string_view line);
void PrepareOutputFormat();
void BuildConvertedRecord(std::uint16_t shape);
std::string MakeCustomShapeName(std::string_view field);

// Reads one line of at most maxChars characters (the rest of a longer line comes as the next
// line); false at the end of the file.
bool AcrReadLine(std::FILE* file, std::string& line, size_t maxChars);
// The Gerber-order successor of a D-code.
int NextGerberDCode(int d);
// The output line of a record by the template (aperture or tool list); "" when it does not fit.
std::string FormatRecordLine(const tagACRRECORD& r, const tagACRSETTINGS& s);
