#pragma once
// The macro language: macro files load into the macro store, the run loop carries out their lines
// one keyword at a time, with variables, expressions, IF/ELSE/REPEAT blocks and called macros.

#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macro/Keywords.h"

// ---- Errors ------------------------------------------------------------------------------------

// Codes of the macro errors.
enum MacroErrorCode : int {
    kMacroStopped = -1,
    kMacroUserStopped = -2,
    kMacroSyntax = -3,
    kMacroTableFull = -4,
    kMacroNoMemory = -5,
    kMacroNotFound = -6,
    kMacroCannotOpen = -7,
    kMacroPrematureEnd = -8,
    kMacroBadGlobal = -9,
    kMacroUndefined = -10,
    kMacroDuplicate = -11,
    kMacroDataError = -12,
    kMacroNesting = -13,
    kMacroFileNotOpen = -14,
    kMacroArrayIndex = -15,
    kMacroMessage = 1,
};

// Throws the macro error while a macro runs; does nothing otherwise, so that routines shared
// with interactive commands may call it.
void MacroError(int code, std::string_view text = {});
void MacroMessageError(std::string_view text);
// The message of a code at a line ("Syntax error at line: 3 - ...").
std::string MacroErrorMessage(int code, std::string_view text, int line, std::string_view macroPath);

// ---- Variables and expressions ------------------------------------------------------------------

constexpr int kVarString = 1;
constexpr int kVarReal = 2;
constexpr int kVarInteger = 4;
// Argument kinds: the variable types, quoted text, an expression or number, "must exist".
constexpr int kArgQuoted = 8;
constexpr int kArgExpression = 0x10;
constexpr int kArgMustExist = 0x20;
// The masks the keyword bodies ask for most: a text (string variable or quoted), a number that
// must be given, and any value with or without "must exist".
constexpr int kArgText = kVarString | kArgQuoted | kArgMustExist;
constexpr int kArgNumber = kVarReal | kVarInteger | kArgExpression | kArgMustExist;
constexpr int kArgAnyValue = kVarString | kVarReal | kVarInteger | kArgQuoted | kArgExpression;
constexpr int kArgAnyGiven = kArgAnyValue | kArgMustExist;

constexpr size_t kMaxMacroArguments = 24;
constexpr size_t kMaxExpressionLength = 1023;
constexpr size_t kMaxVariableNameLength = 255;
constexpr size_t kMaxMacroVariables = 4'000'000;

struct CMacroVariable {
    std::string name;  // without the leading dollar sign; system variables keep one of their own
    int type = kVarReal;
    int count = 1;  // arrays: the size, in the first entry
    bool array = false;
    std::string text;
    double real = 0.0;
    std::int64_t integer = 0;
};

int FindMacroVariable(std::string_view name);
int FindOrCreateMacroVariable(std::string_view name, int type);
void DeclareMacroVariable(std::string_view name, int type, std::int64_t count, bool array = false);
void DeclareMacroArray(int type, std::string_view text);
const CMacroVariable& MacroVariableAt(int index);
int MacroVariableCount();
void SetRealVariable(int index, double value);
void SetIntegerVariable(int index, std::int64_t value);
void SetStringVariable(int index, std::string_view value);
double GetRealVariable(int index);
std::int64_t GetIntegerVariable(int index);
std::string GetStringVariable(int index);
// A number of either numeric type.
double GetNumericVariable(int index);
void SetMacroStatus(double value);
double MacroStatus();
void SetMacroVariableByName(std::string_view name, double value);
// Defines the system variables (once per session) and raises the global base above them.
void DefineMacroSystemVariables();
// Sets $DSNNAME to the design's path, lower-cased when the option word asks for lower-case
// paths; the variable is text for the macro, the design keeps its path as it is.
void SetDesignNameVariable(std::string_view path);
// Makes the variable global: it survives the end of the run.
void MakeMacroVariableGlobal(int index);

struct tagMACPARAM {
    int kind = 0;  // in: the kinds allowed; out: the kind found
    int variable = -1;
    std::string text;  // a quoted text unquoted, or an expression's text
    std::string value;  // the value as text
    double number = 0.0;
};
struct tagMACPARAMLIST {
    int wanted = 0;  // above 24: up to 24, all optional
    std::string separators = ",";
    std::array<tagMACPARAM, kMaxMacroArguments> params{};
};
// Masks set for the first `count` slots.
tagMACPARAMLIST MacroArgs(int wanted, std::initializer_list<int> masks);
int ParseMacroArguments(tagMACPARAMLIST& list, std::string_view text);
// The line's numbers (at most 24); none when one is not a finite number.
std::optional<std::vector<double>> ParseMacroNumbers(std::string_view text);

double EvaluateMacroExpression(std::string_view text);
double ApplyMacroFunction(std::string_view text, char code);
bool MacroValueIsTrue(std::string_view text);
// Within 1e-10 of zero.
bool IsMacroZero(double value);
// Halves away from zero; NaN gives 0 and values beyond the range saturate.
std::int64_t RoundMacroValue(double value);

// ---- The store ----------------------------------------------------------------------------------

constexpr int kMaxMacros = 256;
constexpr size_t kMaxMacroNameLength = 32;
constexpr size_t kMaxMacroLineLength = 65536;  // a logical line, continuations included
constexpr int kMaxOpenBlocks = 63;

struct tagMACLINE {
    int lineNumber = 0;
    int keywordId = -1;
    const tagMACKEYWORD* keyword = nullptr;
    int jumpTarget = 0;
    std::string text;
};

struct tagMACRO {
    std::string path;
    std::string name;
    bool running = false;
    std::vector<tagMACLINE> lines;
};

// Loads every macro of the file, or the one of that name; sets $STATUS 0, then 1 per macro stored.
void LoadMacroFile(const std::string& path, std::string_view name = {});
// Loads macros from a text (the path is what errors and the store show).
void LoadMacroText(std::string_view text, const std::string& path, std::string_view name = {});
// How many loads the store has taken since the program started; a view of the stored macros
// compares it with what it showed last.
unsigned MacroStoreLoads();
// The slot of the name (case ignored); with add a new or freed slot; -1 when full or absent,
// -2 when that macro is running.
int FindOrAddMacro(std::string_view name, bool add, const std::string& path);
int MacroCount();
tagMACRO* MacroAt(int index);
void CheckMacroBlocks(tagMACRO& macro);

// ---- Running ------------------------------------------------------------------------------------

constexpr int kMaxCallDepth = 32;
constexpr int kMaxOpenMacroFiles = 32;

struct tagMACCONTEXT {
    int id = kContextFile;
    bool loop = false;
    int loopBackIndex = 0;
    int jumpTarget = 0;
    int loopBackLine = 0;
    const tagMACKEYWORD* opener = nullptr;  // the line that opened a command block
};

// Runs a stored macro to its end or its first error, which it reports.
void RunMacro(tagMACRO& macro);
// 0 when no macro of that name is stored; else runs it and returns 1.
int RunMacroByName(std::string_view name);

// What the last outermost run left: 0, or the code of the error that ended it.
int LastMacroError();
std::string LastMacroErrorMessage();
// EXITAPP asked to end the program (and whether to save the design first).
bool MacroExitRequested();
bool MacroExitSave();
void ClearMacroExitRequest();
// The developer's Stop: the next line raises -2.
void RequestMacroStop();
int MacroCallDepth();
// The trace file of DEBUG ("" while none is open).
std::string MacroTracePath();

// The block stack of the running level.
void PushMacroContext(int id);
void PopMacroContext();
const tagMACCONTEXT& InnermostMacroContext();
int MacroDepthIndex();
int CurrentMacroLineNumber();
int CurrentMacroLineIndex();
void SetCurrentMacroLineIndex(int index);
tagMACRO* CurrentMacro();

// The open-file table of the running level: slots 1 to 32.
int OpenMacroFile(const std::string& path, std::string_view mode);
std::FILE* MacroFileAt(int slot);  // throws -14 when the slot is not open
// Throws -14 when the slot is not open; false (told in the log) when the file was not written whole.
bool CloseMacroFile(int slot);
