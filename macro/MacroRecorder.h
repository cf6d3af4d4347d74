// The macro recorder: while recording is on, the commands the user runs become macro text typed at
// the end of the recorded text (the developer window shows it). A command with a dialog is written
// as a block: its keyword, one line per setting it left in the program's settings, its GO line and
// END. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Keyword ids the program's recording callers name.
constexpr int kKeywordGerber2Custom = 0xB03D;
constexpr int kKeywordGerber2NC = 0xB03E;
constexpr int kKeywordImportDxf = 0xB02D;
constexpr int kKeywordExportDxf = 0xB026;
constexpr int kKeywordComposite2Layer = 0xB044;
constexpr int kKeywordLoadFootPrintLibrary = 0xB01F;

// The recorder's state; a session value.
struct tagMACRORECORDER {
    bool recording = false;
    bool parametersOnly = false;
    bool lineOpen = false;
    int openKeyword = -1;
    bool atLineStart = false;
    bool settingsWritten = false;
    int pointsOnLine = 0;
    // Everything typed so far, line feeds included.
    std::string text;
};
tagMACRORECORDER& MacroRecorderState();

// Recording is on, or a dropped keyword's command captures its settings.
bool IsMacroRecordingActive();
// Switching off first closes the open command.
void SetMacroRecording(bool on);
void SetMacroParametersOnly(bool on);

// One recorded command line (flags as the entry points below set them).
struct tagMACRORECORDREQUEST {
    static constexpr uint16_t kYesNo = 0x01, kText1 = 0x02, kText2 = 0x04, kText3 = 0x08, kNumber = 0x10, kPoint = 0x20,
                              kValue = 0x40, kSettingsOnly = 0x80, kNoSettings = 0x100, kNoKeyword = 0x200,
                              kWholeBlock = 0x400;
    int keywordId = -1;
    int value = 0;
    uint16_t flags = 0;
    int yesNo = 0;
    const char* text1 = nullptr;
    const char* text2 = nullptr;
    const char* text3 = nullptr;
    int number1 = 0, number2 = 0;
    void Write() const;
};

void RecordMacroCommand(int keywordId);
void RecordMacroCommandName(int keywordId, const char* text);
void RecordMacroCommandNameValue(int keywordId, const char* text, int value);
void RecordMacroCommandTextAt(int keywordId, const char* text, int x, int y);
void RecordMacroCommandValue(int keywordId, int value);
void RecordMacroYesNo(int keywordId, bool yes);
void RecordMacroCommandNoSettings(int keywordId);
void RecordMacroSettingsOnly(int keywordId);
void RecordDroppedCommand(int keywordId);

// Appends a picked point (database units; the design offset is added) to the open command,
// starting the keyword's command first when another one (or none) is open. pointsPerLine -1: no
// limit; with continuation a full line also takes the next point, which starts the next line.
void RecordMacroPoint(int keywordId, bool continuation, int x, int y, int pointsPerLine);
void RecordMacroNumber(int value);
// The lines of one setting under the open command.
void RecordMacroSettingsBlock(int contextId, int subKeywordId);
void RecordMacroTextLine(int keywordId, std::string_view text);
// A text as a quoted macro argument that the argument reader gives back byte for byte: the
// backslash, the double quote, line feed, carriage return and tab get their escapes.
std::string MacroQuoted(std::string_view text);
// A whole block: the keyword, one line per setting {name, text quoted or number as given}, GO, END.
struct tagRECORDEDSETTING {
    std::string name;
    std::string value;
    bool quoted = false;
};
void RecordMacroGoBlock(int keywordId, const std::vector<tagRECORDEDSETTING>& settings);
void EndMacroRecordCommand();
void CloseMacroRecordCommand(bool withGo);

// A database length as inches with four significant digits.
std::string FormatMacroNumber(int length);
// The command's GO line follows its settings at once (flags: the settings rows' flags word).
bool IsImmediateGoCommand(int keywordId, uint16_t settingsFlags);

// ---- The settings recorder: the sub-keyword lines of one command --------------------------------

// Bits of the flags word the rows fill.
constexpr uint16_t kRecordItemMode = 1, kRecordWindow = 2, kRecordGroupMode = 4, kRecordLayerMode = 8,
                   kRecordMode4 = 0x10, kRecordUserData = 0x20, kRecordWindowOn = 64, kRecordWindowOff = 128;

// Makes the format record the one the FORMAT rows are written from (while recording is on): what
// an import or export calls before it records a FORMAT block.
struct tagFILEFORMAT;
void SelectFormatRecord(tagFILEFORMAT* format);

// The lines of the sub-keyword at that index of the keyword table, inside the owner's block.
void RecordMacroSettings(uint16_t& flags, int keywordIndex, int ownerId, int commandNumber, int indent);
// Every sub-keyword line of the command, then (withGoAndEnd) its GO lines and END; true when a
// sub-keyword was met (the command's own line was ended).
bool RecordCommandSettings(int commandId, int commandNumber, bool withGoAndEnd, uint16_t& flags, int indent);
void RecordBlockEnd(bool& pendingLineEnd, int indent);

// A LAYERN block for the layer (every layer when -1) that holds items, with the rows the mask
// names: its shown flag, flash colour, draw colour (as the LAYERN lines read them back).
constexpr int kLayerShown = 1, kLayerFlashColour = 2, kLayerDrawColour = 4;
void RecordLayerAttributes(int mask, int layer);

int FindKeywordIndexById(int id);
// Top level: objects whose first context is the macro level, else the others; case matters.
int FindKeywordIndexByName(std::string_view text, bool topLevel);
// "" when no keyword has the id.
std::string KeywordNameById(int id);
bool KeywordHasContext(int index, int commandId);
