#pragma once
// Basic converter descriptions: the restricted form of a converter description (.acr) that the
// converter editor edits. Every record line of the foreign list has fields separated by one kind
// of delimiter, and each line format is a sequence of typed columns. The model is written as a
// description and read back from one; a description outside the basic form does not read.

#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// A column kind (static table).
struct CApertureConverterColumnEntry {
    int type;
    const char* title;
    const char* placeholder;
    bool named;
};
// D-code, Shape, X Size, Y Size, Rotation, Skip; then an end marker of type -1.
extern const CApertureConverterColumnEntry kApertureConverterColumns[7];
enum ApConverterColumn : int { kApColDcode = 0, kApColShape, kApColXSize, kApColYSize, kApColRotation, kApColSkip };

// Texts without duplicates (exact, case-sensitive comparison).
class CUniqueStringArray : public std::vector<std::string> {
public:
    // Adds the text unless it is there; its index either way.
    size_t Add(const std::string& text);
    int Find(const std::string& text) const;
};

struct CApertureConverterShapeEntry {
    bool used = false;
    std::string displayName;
    std::string keyword;
    CUniqueStringArray names;
    std::vector<bool> nameUsed;

    CApertureConverterShapeEntry() = default;
    CApertureConverterShapeEntry(std::string display, std::string key)
        : displayName(std::move(display)), keyword(std::move(key))
    {}
    // Copies display name, keyword and names, not the used flags.
    CApertureConverterShapeEntry(const CApertureConverterShapeEntry& o);
    CApertureConverterShapeEntry& operator=(const CApertureConverterShapeEntry& o);
    // Moving (within the arrays) keeps everything.
    CApertureConverterShapeEntry(CApertureConverterShapeEntry&&) noexcept = default;
    CApertureConverterShapeEntry& operator=(CApertureConverterShapeEntry&&) noexcept = default;
};

struct CApertureLineFormat {
    bool used = false;
    bool dPrefix = false;
    bool dMinusPrefix = false;
    std::vector<const CApertureConverterColumnEntry*> columns;
    std::vector<unsigned> widths;
    std::vector<CApertureConverterShapeEntry> shapes;

    CApertureLineFormat() = default;
    // Copies the prefix flags, columns, widths and shapes, not the used flag.
    CApertureLineFormat(const CApertureLineFormat& o);
    CApertureLineFormat& operator=(const CApertureLineFormat& o);
    CApertureLineFormat(CApertureLineFormat&&) noexcept = default;
    CApertureLineFormat& operator=(CApertureLineFormat&&) noexcept = default;
};

// The settings that travel with the formats.
struct tagAPCONVERTERSETTINGS {
    int delimiter = 0;  // 0 spaces and tabs, 1 commas, 2 other
    std::string otherDelimiter;  // at most one character
    int units = 0;  // 0 inches, 1 mils, 2 millimetres, 3 microns
    int initialLines = 0;  // lines the conversion leaves out (HEADER n)
    std::string comment;  // lines beginning with it are left out (SKIP)
};

// A description that is not of the basic form, or that cannot be read.
class CConverterFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr const char* kNotBasicConverter = "Only basic converters with well-defined delimiters can be edited";

// The ten default shapes ({display name, keyword}), in order.
struct tagAPCONVERTERSHAPE {
    const char* displayName;
    const char* keyword;
};
extern const tagAPCONVERTERSHAPE kApertureConverterShapes[10];

// The aperture-converter folder: "Aperture Converters" of the program's paths, default the
// application data folder's "ApConv".
std::string ApertureConverterFolder();

// Appends a format: D-code, Shape, X Size, Y Size and Rotation with the ten default shapes and
// their names, no prefix flags, no widths.
void AddDefaultFormat(std::vector<CApertureLineFormat>& formats);
// The description text of the model (lines end with "\n").
std::string ConverterDescriptionText(const std::string& path, const std::string& samplePath,
                                     const tagAPCONVERTERSETTINGS& settings,
                                     const std::vector<CApertureLineFormat>& formats);
// Writes the description (through a temporary file renamed over the target); false when it
// cannot be written.
bool WriteConverterDescription(const std::string& path, const std::string& samplePath,
                               const tagAPCONVERTERSETTINGS& settings, const std::vector<CApertureLineFormat>& formats);
// Reads the description of that name in the aperture-converter folder (a path with a folder is
// taken as given); throws CConverterFormatError with the message.
void ReadConverterDescription(const std::string& fileName, tagAPCONVERTERSETTINGS& settings,
                              std::vector<CApertureLineFormat>& formats);
// Reads a description from its text.
void ReadConverterDescriptionText(const std::string& text, tagAPCONVERTERSETTINGS& settings,
                                  std::vector<CApertureLineFormat>& formats);
// What the aperture and tool converter editors share when they read a description back.
// The text of a description file; nothing when it does not open; throws when it is larger than a
// description can be.
std::optional<std::string> ReadConverterFileText(const std::string& path);
// The lines of a description, one at a time without their ends; throws when a line is longer than
// a statement can be.
class CDescriptionLines {
public:
    explicit CDescriptionLines(const std::string& text) : m_in(text) {}
    bool Next(std::string& line);

private:
    std::istringstream m_in;
};
// A line that every basic description reads alike: blank, comment, NAME, VERSION, EXTENSION,
// CUSTOM, DEFAULT_UNITS (0 inch, 1 mil, 2 mm, 3 micron), HEADER (lines before the list), SKIP.
// True when the line was one of them.
bool ReadBasicDescriptionLine(const std::string& line, int& units, int& initialLines, std::string& comment);
// The delimiter of a statement's tokens: the most frequent delimiter token, without one the most
// frequent token that is no placeholder.
std::string BasicPatternDelimiter(const std::vector<std::string>& tokens);
// A delimiter the editors can write back: blanks, or one punctuation character.
bool IsBasicDelimiter(const std::string& delimiter);
// A literal the editors can write back as it is: no repeat sign at its end, no backslash at its
// start, not one delimiter character alone.
bool IsBasicLiteral(const std::string& text);
// The tokens of a statement pattern and its D prefixes; throws when the pattern is not basic.
std::vector<std::string> SplitPatternTokens(const std::string& pattern, bool& dPrefix, bool& dMinusPrefix);
// Merges one statement into the formats; throws when a token is no column.
void AddFormatStatement(std::vector<CApertureLineFormat>& formats, const std::string& displayName,
                        const std::string& keyword, const std::string& name, const std::string& delimiter, bool dPrefix,
                        bool dMinusPrefix, const std::vector<std::string>& tokens);

// The tokenizer the basic aperture and tool converters share: delimiter runs give " " (blanks and
// tabs, "[\t ]" classes) or the delimiter character itself (a bare or escaped comma or other
// punctuation, with one "*" or "+"), each keyword its token, and the text between them literal
// tokens. A bracket class of anything but blanks and tabs, or without its "]", is refused.
// keywords: placeholders looked for at a "$"; prefixed: {text, token, flag index} items tested
// before them (such as "D$dcode").
struct tagPATTERNPREFIX {
    const char* text;
    const char* token;
    int flag;  // index into the flags set when it is seen, -1 for none
};
std::vector<std::string> TokenizeBasicPattern(const std::string& pattern, const std::vector<std::string>& keywords,
                                              const std::vector<tagPATTERNPREFIX>& prefixes, bool* flags);
