#pragma once
// Aperture macros: RS-274X primitive statements with small expressions over $1..$30,
// plus the program's arc primitive, variable statements and NC comments.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CGraphic;

constexpr int kMacroVarCount = 30;
constexpr size_t kMacroNameMax = 255;
constexpr size_t kMacroTokenMax = 255;
constexpr size_t kMacroCommentMax = 254;
constexpr int kMacroMinTokens = 504;

// Macro primitive codes.
enum ApMacroCode : int {
    AMP_COMMENT = 0,
    AMP_CIRCLE = 1,
    AMP_LINE = 20,
    AMP_OUTLINE = 4,
    AMP_POLYGON = 5,
    AMP_MOIRE = 6,
    AMP_THERMAL = 7,
    AMP_RECT_CENTRE = 21,
    AMP_RECT_LOWLEFT = 22,
    AMP_ARC = 80,
    AMP_VARIABLE = 127,
};

// One parameter: [$a=] left [op right]; a plain number is that number plus 0.
struct tagAPEXPR {
    int assignVar = -1;  // 0-29 or -1
    double cached = 0;
    char op = '+';
    int leftVar = -1;
    int rightVar = -1;
    double leftConst = 0;
    double rightConst = 0;

    bool SameAs(const tagAPEXPR& o) const
    {
        return assignVar == o.assignVar && op == o.op && leftVar == o.leftVar && rightVar == o.rightVar &&
            leftConst == o.leftConst && rightConst == o.rightConst;
    }
    bool IsConstant() const { return leftVar < 0 && rightVar < 0; }
};

// Parses one parameter token. False (with a log line) for a malformed token: longer than
// 255 characters, a variable outside $1-$30, or an operand that holds no number.
bool ParseExpression(std::string_view token, tagAPEXPR& out);
tagAPEXPR ConstExpression(double v);
double EvaluateExpression(tagAPEXPR& expr, double* vars);
std::string ExpressionToText(const tagAPEXPR& expr, bool metric);

// The statements of a macro body read from a Gerber file (without their '*'), with every parameter
// that holds more than one operation (parentheses, 'x', the format's precedence) rewritten as
// one-operator variable statements into variables the body does not name, placed before its
// statement. A statement that needs more free variables than there are is left out, logged.
std::vector<std::string> RewriteMacroBody(const std::vector<std::string>& statements, std::string_view macroName);

// One parsed statement.
struct tagAPPRIM {
    int code = 0;
    std::string comment;  // code 0: the text after the "0"
    std::vector<tagAPEXPR> params;  // exposure slot first (also for primitives without one)
};

size_t PrimitiveRecordSize(const tagAPPRIM& rec);

struct tagAPMACRO {
    std::string name;
    uint8_t flags = 0;  // 1 intrinsic
    std::vector<tagAPPRIM> prims;
    tagAPMACRO* next = nullptr;
    double params[kMacroVarCount] = {};

    enum { FLAG_INTRINSIC = 1 };
    bool IsIntrinsic() const { return (flags & FLAG_INTRINSIC) != 0; }

    // Parses one statement and appends it; null (nothing appended) when malformed.
    tagAPPRIM* AddPrimitive(std::string_view statement);
    void AppendPrimitive(const tagAPPRIM& rec);
    void SetParameters(std::string_view modifiers);
    void SetParameterBlock(const double* values);
    bool Evaluate(CGraphic& graphic, double* values, bool metric);
    bool EvaluateWithText(CGraphic& graphic, std::string_view modifiers, bool metric);
    int WriteText(const std::function<void(const std::string&)>& line, std::vector<std::string>* lines,
                  bool metric) const;
    bool HasCode(int code) const;

    void Mirror(int axis);
    void Offset(double dx, double dy);
    void Rotate(int thousandths);
    void RotateDegrees(double a);
    void Scale(double f);
    void SwapXY();
    void InvertExposure();
    void ClearPrimitives() { prims.clear(); }
};

void FreeMacroList(tagAPMACRO* first);
tagAPMACRO* CopyMacro(const tagAPMACRO& src);  // one definition, next cleared
tagAPMACRO* CopyMacroList(const tagAPMACRO* first);  // deep copy of a whole list
bool MacroNameAcceptable(std::string_view name);  // 1-255 characters

// Reads "numbers separated by X or x" into at most 30 values; returns how many were read.
int ReadModifiers(std::string_view text, double* values, int maxValues);

// The process-wide note that an arc primitive was written as chords.
// The macros every aperture list holds from the start (case matters, as in a definition).
bool IsIntrinsicMacroName(std::string_view word);

bool ArcWrittenAsChords();
void SetArcWrittenAsChords(bool on);

// Names under which other parts call the macro operations.
inline bool AddMacroLine(tagAPMACRO& m, std::string_view text) { return m.AddPrimitive(text) != nullptr; }
bool EvaluateMacro(tagAPMACRO& m, CGraphic& g, double* values, bool metric);
inline void MirrorMacro(tagAPMACRO& m, int axis) { m.Mirror(axis); }
inline void RotateMacro(tagAPMACRO& m, int thousandths) { m.Rotate(thousandths); }
inline void ScaleMacro(tagAPMACRO& m, double f) { m.Scale(f); }
inline void OffsetMacro(tagAPMACRO& m, double dx, double dy) { m.Offset(dx, dy); }
inline void InvertMacroExposure(tagAPMACRO& m) { m.InvertExposure(); }
void AppendMacroLines(tagAPMACRO& to, const tagAPMACRO& from);
inline void FreeMacro(tagAPMACRO* m) { delete m; }
