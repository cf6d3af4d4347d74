// The Lloyd Doyle AOT netlist file: a header of machine settings as key lines, the hole sizes as
// tools, then one line per termination (location in millimetres, net number, tool number).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Hole sizes a file may declare; more is no file of this kind.
inline constexpr int kAotMaxHoleSizes = 10000;

struct tagAOTTERMINATION {
    int64_t x = 0, y = 0;  // design units, from the scan origin
    int net = 0;
    int tool = 0;  // 0: a copper pad
};

struct tagAOTHEADER {
    bool basic = false;
    std::string createdBy;  // the text after "Created By: " (its date included)
    std::string database;
    std::string panelName;
    int layerNumber = 1;  // from 1
    int64_t scanWidth = 0, scanHeight = 0;
    int64_t toolHoleX = 0, toolHoleY = 0;
    std::vector<int64_t> toolSizes;  // the tools 1..N in order
    int64_t trackWidth = 0, trackSpacing = 0;
};

// One key line: the key, blanks to column 40, "=" in column 41, a blank and the value.
std::string AotKeyLine(std::string_view key, std::string_view value);
// A length in millimetres with five decimals.
std::string AotLength(int64_t value);
// The panel name for a layer label: longer than 56 characters, its first 53 trimmed and "...".
std::string AotPanelName(std::string_view label);
// The whole file, every line ended by CR LF.
std::string FormatAotFile(const tagAOTHEADER& header, const std::vector<tagAOTTERMINATION>& terminations);

// What a read found: the tool sizes (design units; 1..N) and the terminations in file order.
struct tagAOTCONTENT {
    std::vector<int64_t> toolSizes;
    std::vector<tagAOTTERMINATION> terminations;
    int skippedLines = 0;  // termination lines whose tool has no entry
};

enum class AotReadError { None, Header, Tool };

// Reads a file's text; on failure the error and, for a tool, the number of the tool being read.
AotReadError ParseAotFile(std::string_view text, tagAOTCONTENT& out, int* failedTool);
