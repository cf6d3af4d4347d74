// The header tokeniser of the native design file: header lines to key codes and values, with
// the block nesting, continuation lines and comments of the header grammar. Every reader of
// the header grammar goes through it (the design header, the stack-up sections).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Where lines come from: at most kHeaderLineMax characters per read, like a C line read into a
// 1024-byte buffer (a longer line comes in pieces).
inline constexpr std::size_t kHeaderLineMax = 1023;

class IHeaderLineSource {
public:
    virtual ~IHeaderLineSource() = default;
    // The next piece of text up to and including a line feed; false at the end.
    virtual bool ReadLine(std::string& line) = 0;
};

// Lines of a text in memory.
class CHeaderTextSource : public IHeaderLineSource {
public:
    explicit CHeaderTextSource(std::string_view text) : m_text(text) {}
    bool ReadLine(std::string& line) override;

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// The code of the top level of the header (keys allowed outside every block).
inline constexpr int kHeaderTopLevel = 0;
// Blocks nest at most this deep; keys are at most this long.
inline constexpr int kHeaderMaxDepth = 8;
inline constexpr std::size_t kHeaderMaxKey = 39;

// Results of ReadHeaderToken besides a key code.
enum HeaderToken : int {
    kTokenEndOfFile = -1,
    kTokenInvalid = -2,
    kTokenEndHeader = -3,
    kTokenEndAwaited = -4,
};

struct CHeaderContext {
    explicit CHeaderContext(IHeaderLineSource& source) : reader(&source) {}
    int Innermost() const { return depth > 0 ? stack[depth - 1] : kHeaderTopLevel; }

    IHeaderLineSource* reader;
    int stack[kHeaderMaxDepth] = {};
    int depth = 0;
    int line = 0;  // lines read so far
};

// The next token: a key code (its value in `value` unless the key takes none), or one of the
// results above. `awaitDepth` 0 reads one block (the end of it gives kTokenEndAwaited); -1 never
// matches.
int ReadHeaderToken(CHeaderContext& ctx, std::string& value, int awaitDepth);
// True when the innermost open block is in the list (ended by -1).
bool IsKeyAllowed(const CHeaderContext& ctx, const int* parents);
// The length of the key or value at the start of the text: up to the end, "{", "}" or a
// delimiter, less blanks, tabs and braces at its end.
int GetKeyLength(std::string_view text, std::string_view delimiters);
std::string_view SkipSpaces(std::string_view text);

// A key of the header keyword table allowed in the block `innermost`: its code and whether it
// takes a value (0 none, 1 optional, 2 required). Exact case when asked, else without case.
struct tagHEADERKEYFOUND {
    int code = 0;
    int valueKind = 0;
};
bool FindHeaderKey(std::string_view key, int innermost, bool exactCase, tagHEADERKEYFOUND& found);

// A text from outside (a file's, a layer's name) as a header value: bare when the tokeniser gives
// it back as it is, else in double quotes with the escapes of QuoteString (a comment mark, a
// quote, a brace, a control character, blanks at its ends, a last backslash, or the "-" that
// stands for no name).
std::string HeaderValueText(std::string_view text);
// The inverse: a value that opens with a double quote is unquoted, any other is taken as it is
// (as files written before quoting have it).
std::string ReadHeaderValueText(std::string_view value);
