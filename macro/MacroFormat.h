#pragma once
// The formatted reads and writes of macros (FILEREAD, STRREAD, FILEWRITE, STRWRITE): our own
// bounded formatter and scanner for the conversions macros may use, so that no macro text
// reaches the C library's printer or scanner. Widths and precisions are bounded, "*" is
// refused, every text is a std::string.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t kMaxFormatLength = 255;
constexpr int kMaxConversions = 22;
constexpr int kMaxFormatWidth = 512;
constexpr int kMaxFormatPrecision = 64;
constexpr size_t kMaxWriteLength = 8191;  // STRWRITE's result
constexpr size_t kMaxScannedText = 65536;  // one text conversion of a read

// What one conversion takes or gives.
enum class FormatKind { Text, Real, Integer };

struct tagCONVERSION {
    std::string flags;
    int width = -1;
    int precision = -1;
    char conversion = 0;  // write: d x X f s; read: d i x X f s [
    std::string scanSet;  // read: the set of "[...]", without the brackets
    FormatKind kind = FormatKind::Text;
};

// A parsed format: literal pieces and conversions in order (pieces.size() == conversions.size() + 1).
struct tagFORMAT {
    std::vector<std::string> pieces;
    std::vector<tagCONVERSION> conversions;
};

// Parses a write format; nothing (with the reason) for an unknown conversion, "*", a width or
// precision beyond the bounds, more than 22 conversions or more than 255 characters.
std::optional<tagFORMAT> ParseWriteFormat(std::string_view format, std::string* error = nullptr);
std::optional<tagFORMAT> ParseReadFormat(std::string_view format, std::string* error = nullptr);

// One value to write.
struct tagFORMATVALUE {
    FormatKind kind = FormatKind::Real;
    std::string text;
    double real = 0.0;
    std::int64_t integer = 0;
};

// Formats the values; a conversion adapts to its value as macros expect (a real for "d" is
// rounded, an integer for "f" or "s" is written as "d", a text always as "s").
std::string FormatValues(const tagFORMAT& format, const std::vector<tagFORMATVALUE>& values);

// A source of characters for the scanner.
class IScanSource {
public:
    virtual ~IScanSource() = default;
    virtual int Get() = 0;  // EOF at the end
    virtual void Unget(int c) = 0;
};

class CStringScanSource : public IScanSource {
public:
    explicit CStringScanSource(std::string_view text) : m_text(text) {}
    int Get() override;
    void Unget(int c) override;

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

class CStreamScanSource : public IScanSource {
public:
    explicit CStreamScanSource(std::FILE* stream) : m_stream(stream) {}
    int Get() override;
    void Unget(int c) override;

private:
    std::FILE* m_stream;
};

// Scans by the format; the values read, one per conversion (only the first `count` are set).
// Returns the number of conversions assigned, or -1 when the input ended before the first.
int ScanValues(const tagFORMAT& format, IScanSource& source, std::vector<tagFORMATVALUE>& values);
