// The parameter statements of EIE photoplotter files (Gerber dialect 104): DF (format), FO (format
// options), LA (aperture) and SR (step and repeat). The Gerber reader recognises the two letters and
// hands the statement text here; it reads every D-code of an EIE file through the D-code table.
#pragma once

#include <map>
#include <memory>
#include <string_view>
#include <vector>

struct tagFILEFORMAT;
class CApertureList;

// File D-codes to the D-codes they were defined at: entries 0-998 start as themselves; D-codes from
// 999 on are mapped beside the table when they had to move.
class CEieDcodeTable {
public:
    static constexpr int kEntries = 999;
    CEieDcodeTable();
    // The D-code a file's D-code stands for (itself unless it was moved).
    int Translate(int fileDcode) const;
    void Map(int fileDcode, int dcode);

private:
    std::vector<int> m_table;
    std::map<int, int> m_beyond;
};

// The reader's translation table for an EIE file.
std::unique_ptr<CEieDcodeTable> NewEIEDcodeTable();

// DF: digits ("24" is 2.4), A absolute, I incremental, L leading, T trailing zeros suppressed,
// E English, M metric; other characters are ignored. Digits outside 0-6 or a digit without its
// decimal digit are refused with a log line. The statement's two letters are skipped.
void ParseEIEFormat(std::string_view statement, tagFILEFORMAT& format);
// FO: options after the first ':' (else after the first blank or ','): A/I/E/M words, L (LEAD),
// T (TRAIL), "m.n" digits. Skipping never passes the end.
void ParseEIEFormatOptions(std::string_view statement, tagFILEFORMAT& format);
// LA: "LAD<n><shape letter><size>,<size>,<size>" in inches. A D-code already defined moves to the
// next free D-code and the table maps it. False (logged) for a D-code outside 0-29999, a negative
// size, a list without a free D-code or a statement without a number.
bool ParseEIEAperture(std::string_view statement, CApertureList& apertures, CEieDcodeTable& table);

// SR: x repeat count, x step, y repeat count, y step; steps in the design's units.
struct tagEIESTEPREPEAT {
    int xCount = 1;
    int xStep = 0;  // database units
    int yCount = 1;
    int yStep = 0;
};
// False (logged) when the four values are not there or a count is below 1.
bool ParseEIEStepRepeat(std::string_view statement, tagEIESTEPREPEAT& stepRepeat);
