// Vent and thieving patterns: dots, hatch lines, a star burst or a solid fill, with their text
// records (the $Pattern blocks of a panel layer set and the body of a .pat file) and the pattern
// files. Lengths are database units, angles degrees.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CApertureList;
class CLayer;
class CPanelLyrSet;
class CZandroPolyList;
class CLayerTable;
class CPanelBlock;

inline constexpr const char* kPatternFileHeader = "Brindlex Pattern File: Version 1.0";
// Longest record line read; a longer one fails the read.
constexpr std::size_t kPatternLineMax = 1024;

// Items a pattern adds carry this flag; the free-area computation never counts them as data.
constexpr uint32_t kPanelGeneratedFlag = 0x40000;
// A pattern that would place more flashes, spokes or fill rows than these is refused.
constexpr long long kMaxPatternElements = 10'000'000;
constexpr int kMaxStarBurstSpokes = 10'000;


// The three clearances a pattern keeps from the data of the target layer, from NC data and from
// V-score lines.
struct tagPATTERNCLEARANCES {
    int data = 0;
    int nc = 0;
    int vscore = 0;
};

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

    // Lays the pattern into the layer over the area (which the caller keeps), under the abort
    // check, for the panel layer set (its keep-out layers kept clear of; previews and samples pass
    // none, and then no panel images count either): true when it finished. A null layer gives false; every failure is reported here, and
    // what was placed before it stays. Preview adds no user D-code for the pattern's elements.
    bool Generate(const CPanelLyrSet* layerSet, CLayer* layer, const CZandroPolyList* area,
                  const tagPATTERNCLEARANCES& clearances, bool preview, bool negPlaneClearance);
    // A small sample of the pattern from (0, 0) in the (temporary) layer, in preview mode; only
    // dots and hatch lines have one.
    virtual void DrawSample(CLayer* layer, bool negPlaneClearance);

    bool positive = true;

protected:
    // The kind's own fill, inside Generate's catch.
    virtual bool Lay(const CPanelLyrSet* layerSet, CLayer& layer, const CZandroPolyList& area,
                     const tagPATTERNCLEARANCES& clearances, bool preview) = 0;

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
    void DrawSample(CLayer* layer, bool negPlaneClearance) override;

protected:
    bool Lay(const CPanelLyrSet* layerSet, CLayer& layer, const CZandroPolyList& area,
             const tagPATTERNCLEARANCES& clearances, bool preview) override;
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
    void DrawSample(CLayer* layer, bool negPlaneClearance) override;

protected:
    bool Lay(const CPanelLyrSet* layerSet, CLayer& layer, const CZandroPolyList& area,
             const tagPATTERNCLEARANCES& clearances, bool preview) override;
};

struct CVTPatternStarBurst final : CVTPattern {
    int number = 24;
    int width = 3810000;
    double angle = 0;

    int GetType() const override { return kPatternStarBurst; }
    bool Write(std::string& out) const override;
    bool Read(CPatternLineReader& in, const CApertureList* apertures) override;
    std::unique_ptr<CVTPattern> Copy() const override { return std::make_unique<CVTPatternStarBurst>(*this); }

protected:
    bool Lay(const CPanelLyrSet* layerSet, CLayer& layer, const CZandroPolyList& area,
             const tagPATTERNCLEARANCES& clearances, bool preview) override;
};

struct CVTPatternSolid final : CVTPattern {
    int GetType() const override { return kPatternSolid; }
    bool Write(std::string& out) const override;
    bool Read(CPatternLineReader& in, const CApertureList* apertures) override;
    std::unique_ptr<CVTPattern> Copy() const override { return std::make_unique<CVTPatternSolid>(*this); }

protected:
    bool Lay(const CPanelLyrSet* layerSet, CLayer& layer, const CZandroPolyList& area,
             const tagPATTERNCLEARANCES& clearances, bool preview) override;
};

// A pattern of each kind at its defaults (index kind - 1).
std::vector<std::unique_ptr<CVTPattern>> DefaultPatterns();

// ---- what the kinds share when they lay themselves into a layer
// The D-code of a pattern element in the layer's aperture list: shape 14 takes the custom
// definition of that name. Preview finds a user D-code without adding one, else finds or adds an
// internal one; real generation finds or adds a user D-code. -1 for a null layer or when none can
// be had.
int GetPatternDCode(CLayer* layer, bool preview, const std::string& shapeName, int shape, int size);
// The area less the layer's data (panel-generated items left out) grown by the clearance: null
// for a null or empty area, a copy of it when the layer has no such data. With withPanelImages
// the outlines of the board images placed on the panel count as data too, where their image maps
// a layer to this one or maps an NC layer.
std::unique_ptr<CZandroPolyList> ClearAreaOfData(CLayer& layer, const CZandroPolyList* area, int clearance,
                                                 bool withPanelImages);
// Whether a board image placed on the panel counts as data of the panel layer: its image maps one
// of its layers to that layer, or maps an NC layer (its holes go through every layer).
bool PanelImageCountsOn(const CPanelBlock& block, int panelLayer);
// The outline of each live instance of the panel blocks the test passes, as a polygon list (empty
// outlines left out), to the visitor.
void ForEachPanelImageOutline(const CLayerTable& table, const std::function<bool(const CPanelBlock&)>& counts,
                              const std::function<void(CZandroPolyList&)>& visit);
// What a pattern may fill: the area clear of the target layer's data and, with a layer set, clear
// of its keep-out layers and of the design's NC and V-score layers by their clearances.
std::unique_ptr<CZandroPolyList> GetFillArea(const CPanelLyrSet* layerSet, CLayer& target,
                                             const CZandroPolyList* area, const tagPATTERNCLEARANCES& clearances,
                                             int padGrowth);
