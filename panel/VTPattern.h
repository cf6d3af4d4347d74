// Vent and thieving patterns: dots, hatch lines, a star burst or a solid fill, with their text
// records (the $Pattern blocks of a panel layer set and the body of a .pat file) and the pattern
// files. Lengths are database units, angles degrees.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CApertureList;

inline constexpr const char* kPatternFileHeader = "Brindlex Pattern File: Version 1.0";
// Longest record line read; a longer one fails the read.
constexpr std::size_t kPatternLineMax = 1024;

enum : int { kPatternNone = 0, kPatternDot = 1, kPatternHatched = 2, kPatternStarBurst = 3, kPatternSolid = 4 };

// "Dot", "Hatched", "Starburst", "Solid"; "None" for any other number.
const char* PatternTypeName(int type);
// Case-sensitive; "StarBurst" also reads as the star burst; 0 for anything else.
int ParsePatternType(const std::string& text);

// The lines of one record: read one, push one back for the caller.
class CPatternLineReader {
public:
    explicit CPatternLineReader(const std::string& text);
    // False at the end of the text or for a line longer than kPatternLineMax.
    bool ReadLine(std::string& line);
    void PushBack(std::string line);
    bool HasPushedBack() const { return m_pushed.has_value(); }

private:
    std::string m_text;
    std::size_t m_pos = 0;
    std::optional<std::string> m_pushed;
};

class CVTPattern {
public:
    virtual ~CVTPattern() = default;
    virtual int GetType() const = 0;
    // The record lines, each with four tabs in front.
    virtual bool Write(std::string& out) const = 0;
    // False at the first line that is missing, has the wrong keyword or does not scan; the fields
    // read before it keep their new values.
    virtual bool Read(CPatternLineReader& in, const CApertureList* apertures) = 0;
    virtual std::unique_ptr<CVTPattern> Copy() const = 0;

    // A .pat file: the header line, then the record. False when it cannot be written or read.
    bool SaveFile(const std::string& path) const;
    bool LoadFile(const std::string& path, const CApertureList* apertures);

    bool positive = true;

protected:
    bool ReadTypeLine(CPatternLineReader& in) const;
    bool ReadPolarity(CPatternLineReader& in);
    void WritePolarity(std::string& out) const;
};

struct CVTPatternDot final : CVTPattern {
    int shape = 0;  // aperture shape: 0 Round, 1 Square, 7 Diamond, 14 Custom
    int size = 127000;
    int row1Offset = 0, row2Offset = 254000;
    int columnSpacing = 254000, rowSpacing = 254000;
    bool measureToEdge = false;
    std::string shapeName;

    int GetType() const override { return kPatternDot; }
    bool Write(std::string& out) const override;
    bool Read(CPatternLineReader& in, const CApertureList* apertures) override;
    std::unique_ptr<CVTPattern> Copy() const override { return std::make_unique<CVTPatternDot>(*this); }
    // The custom aperture's name for shape 14, else the shape's own name.
    std::string GetShapeName() const;
    // The distances from one dot to the next: the spacings, plus the size when measured to edges.
    int ColumnPitch() const { return columnSpacing + (measureToEdge ? size : 0); }
    int RowPitch() const { return rowSpacing + (measureToEdge ? size : 0); }
};

struct tagVTHATCHLINE {
    bool enabled = true;
    int width = 50800;
    int spacing = 508000;
    double angle = 0;
    bool operator==(const tagVTHATCHLINE&) const = default;
};

struct CVTPatternHatched final : CVTPattern {
    CVTPatternHatched();
    std::array<tagVTHATCHLINE, 3> lines;
    int border = 0;

    int GetType() const override { return kPatternHatched; }
    bool Write(std::string& out) const override;
    bool Read(CPatternLineReader& in, const CApertureList* apertures) override;
    std::unique_ptr<CVTPattern> Copy() const override { return std::make_unique<CVTPatternHatched>(*this); }
    // An index outside 0-2 changes nothing.
    void SetHatchLine(int index, bool enabled, int width, int spacing, double angle);
};

struct CVTPatternStarBurst final : CVTPattern {
    int number = 24;
    int width = 3810000;
    double angle = 0;

    int GetType() const override { return kPatternStarBurst; }
    bool Write(std::string& out) const override;
    bool Read(CPatternLineReader& in, const CApertureList* apertures) override;
    std::unique_ptr<CVTPattern> Copy() const override { return std::make_unique<CVTPatternStarBurst>(*this); }
};

struct CVTPatternSolid final : CVTPattern {
    int GetType() const override { return kPatternSolid; }
    bool Write(std::string& out) const override;
    bool Read(CPatternLineReader& in, const CApertureList* apertures) override;
    std::unique_ptr<CVTPattern> Copy() const override { return std::make_unique<CVTPatternSolid>(*this); }
};

// A pattern of each kind at its defaults (index kind - 1).
std::vector<std::unique_ptr<CVTPattern>> DefaultPatterns();
