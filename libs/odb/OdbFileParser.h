#pragma once
// The tokenizer of every ODB++ job file: the whole file in memory, handed out line by line and
// split into integers, reals, interned texts, database-unit sizes, coordinates and angles.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/CoreBase.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "libs/odb/QuenbyApi.h"
#include "pxdb/DbBase.h"

namespace quenby {

class COdbManager;

// Receives every message of a parser made without a job manager.
using OdbParseErrorCallback = void (*)(STRID file, int line, const char* message, const pxdb::VARIABLE* token,
                                       bool warning);

enum LineStatus : int { LS_EOF = 0, LS_LINE = 1, LS_CLOSE = 2 };
enum FileUnits : int { FU_INCH = 0, FU_MM = 1 };

class QUENBY_API COdbFileParser : public CoreBase {
public:
    // Longest token text; a longer token is cut there and reported.
    static constexpr int MAX_TOKEN = 783;
    // Largest file read into memory.
    static constexpr std::uint64_t MAX_FILE = std::uint64_t(1) << 31;

    explicit COdbFileParser(OdbParseErrorCallback callback);
    explicit COdbFileParser(COdbManager* manager);
    COdbFileParser(const COdbFileParser&);
    COdbFileParser& operator=(const COdbFileParser&);
    ~COdbFileParser() override;
    const char* GetClassName() const override { return "COdbFileParser"; }
    std::size_t SizeOf() const override { return sizeof(*this); }

    bool OpenFile(const char* path, bool reportMissing);
    // The bytes as if read from a file of that name (tests, fuzzing).
    void LoadBuffer(const char* name, std::string_view bytes);
    LineStatus ReadLine();

    bool GetWord(STRID& out, bool quiet = false, pxdb::VarType force = pxdb::VarType::None, bool commaMode = false);
    bool GetFieldName(STRID& out);
    bool GetInteger(int& out);
    bool GetInteger(int& out, int low, int high);
    bool GetFloat(double& out);
    bool GetSize(int& out);
    bool GetCoord(TPt<int>& out);
    bool GetCoord(TPt<double>& out);
    bool GetAngle(int& out);
    bool GetLineToEnd(STRID& out);
    bool TokenAvail();
    bool IsAttributeData();
    bool ExpectLCURLY();

    void ShowError(const std::string& message, bool warning = false);
    void ShowError(STRID file, int line, const std::string& message, const pxdb::VARIABLE* token, bool warning);
    // A parse message about the current token at the current line.
    void ParseError(const std::string& message, bool warning = false);

    void SetUnits(FileUnits u) { m_units = u; }
    FileUnits GetUnits() const { return m_units; }
    bool IsUnitsInches() const { return m_units == FU_INCH; }
    bool IsUnitsMM() const { return m_units == FU_MM; }
    COdbManager* GetManager() const { return m_manager; }
    STRID GetFileName() const { return m_fileName; }
    int GetLineNumber() const { return m_line; }
    const pxdb::VARIABLE& GetToken() const { return m_token; }
    // The token the next message names (a value read by other means than the tokenizer).
    void SetToken(const pxdb::VARIABLE& token) { m_token = token; }
    void SetCommaMode(bool on) { m_commaMode = on ? 1 : 0; }
    bool GetCommaMode() const { return m_commaMode != 0; }
    // The text of the current line from the token cursor on (not consumed).
    const char* GetCursor() const { return m_cursor; }
    void SetCursor(const char* p) { m_cursor = p; }
    // The last token's text as written (without quotes), for readers that compare decimals.
    const std::string& GetTokenText() const { return m_tokenText; }

protected:
    pxdb::VARIABLE& CurrentToken() { return m_token; }
    bool NextToken(pxdb::VARIABLE& token, bool fieldName, pxdb::VarType force, bool commaMode, bool* sawEquals);

private:
    bool Scale(pxdb::VARIABLE& token);
    void ResetBuffer();

    STRID m_fileName = 0;
    std::size_t m_lineStart = 0;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    pxdb::VARIABLE m_token;
    int m_line = 0;
    FileUnits m_units = FU_INCH;
    COdbManager* m_manager = nullptr;
    OdbParseErrorCallback m_callback = nullptr;
    const char* m_cursor = nullptr;
    const char* m_lastToken = nullptr;
    std::uint8_t m_commaMode = 0;
    bool m_overflow = false;  // the last token was digits beyond the int range
    STRID m_lcurly = 0;
    STRID m_rcurly = 0;
    std::string m_tokenText;
};

// Rounds half away from zero; false when the result leaves the 32-bit range.
bool RoundToInt(double v, int& out);

}  // namespace quenby
