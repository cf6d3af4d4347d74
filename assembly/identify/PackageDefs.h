// Package definitions: families of simple packages (two-pin chips, dual and single rows, quads,
// SOT-style parts) described by pin counts, pitch, span and pad sizes in a comma-separated file the
// user keeps, PackageDefs.csv. The file is read into line records, the selected lines become
// definitions widened by the run's position tolerance, and the definitions are ordered so that
// larger packages claim their pads before smaller ones could take a part of them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringTable.h"
#include "core/TPt.h"
#include "stencil/StencilShape.h"

class CApertureList;
class CDbFlash;

// Configuration numbers as the file writes them.
enum PackageConfiguration : int {
    kPkgUnknown = 0,
    kPkg2Pin = 1,
    kPkgDip = 2,
    kPkgQuad = 3,
    kPkgBga = 4,
    kPkgSbga = 5,
    kPkgSip = 6,
    kPkgSot = 7,
};

// "Unknown" for 0, for 8 and more and for negative numbers.
const char* GetPackageConfigurationName(int number);
// The leading decimal integer of the text (0 when none) as a configuration name.
const char* GetPackageConfigurationNameFromText(std::string_view text);
// The place in the processing order after the total pin count; smaller goes first.
int GetPackageConfigurationRank(int number);

// A closed range of database units or counts; {0, 0} accepts every value.
struct PkgRange {
    int32_t min = 0;
    int32_t max = 0;
    bool Empty() const { return min == 0 && max == 0; }
    bool Contains(int64_t v) const { return Empty() || (min <= v && v <= max); }
    bool operator==(const PkgRange&) const = default;
};

// Bounds of what one file may ask for; a hostile file cannot make the reader or the search grow
// without limit.
constexpr size_t kPkgMaxLineLength = 4096;
constexpr size_t kPkgMaxLines = 100000;
constexpr int kPkgMaxPinCount = 2048;  // pins of one row (or of the main row)
constexpr size_t kPkgMaxPinCountsPerLine = 256;  // definitions one pin-count list may make
constexpr int kPkgFieldCount = 12;

// One line of the file as it was read.
struct PackageDefFileLine {
    bool valid = false;  // a definition line: a name and a configuration of 1-7
    bool selected = false;  // set with valid; the selection dialog changes it
    std::array<std::string, kPkgFieldCount> fields;
};

// A pin of a package a CAD import placed: its name, where it lies, whether it is drilled, and the
// pad it was found on (on the outer copper layer of the package's side, looked up once; null when
// none). The pad is the design's, not owned.
struct PackagePin {
    std::string name;
    TPt<int> position;
    bool hole = false;
    CDbFlash* pad = nullptr;
};

// The column headers of fields 0 to 10 in the selection dialog.
extern const std::array<const char*, 11> kPackageDefColumnNames;

class CPackageDef {
public:
    CPackageDef() = default;
    CPackageDef(const CPackageDef&) = default;
    CPackageDef& operator=(const CPackageDef&) = default;
    virtual ~CPackageDef();
    virtual int GetConfiguration() const = 0;
    // Whether round flashes may be pins; no kind of the file accepts them.
    virtual bool AcceptsRoundPads() const;
    virtual std::unique_ptr<CPackageDef> Clone() const = 0;

    bool IsDuplicateOf(const CPackageDef& other) const;
    // The placed pins of a package from a CAD import; empty for a definition of the file.
    int GetPlacedPinCount() const { return static_cast<int>(pins.size()); }
    // The placed pin of that name (exact); null when none.
    const PackagePin* FindPin(std::string_view pinName) const;

    STRID name = 0;
    int pinCount = 0;
    int totalPinCount = 0;
    PkgRange altPinCount;
    PkgRange pitch;
    PkgRange span;
    PkgRange padPitchDim;
    PkgRange padSpanDim;
    PkgRange altPadPitchDim;
    PkgRange altPadSpanDim;
    STRID stencilShapeName = 0;  // 0: the definition brings no paste shape
    CStencilShape stencilShape;
    std::vector<PackagePin> pins;
};

class C2PinPackage final : public CPackageDef {
public:
    int GetConfiguration() const override { return kPkg2Pin; }
    std::unique_ptr<CPackageDef> Clone() const override;
};
class CDIPPackage final : public CPackageDef {
public:
    int GetConfiguration() const override { return kPkgDip; }
    std::unique_ptr<CPackageDef> Clone() const override;
};
class CQuadPackage final : public CPackageDef {
public:
    int GetConfiguration() const override { return kPkgQuad; }
    std::unique_ptr<CPackageDef> Clone() const override;
};
class CSIPPackage final : public CPackageDef {
public:
    int GetConfiguration() const override { return kPkgSip; }
    std::unique_ptr<CPackageDef> Clone() const override;
};
class CSOTPackage final : public CPackageDef {
public:
    int GetConfiguration() const override { return kPkgSot; }
    std::unique_ptr<CPackageDef> Clone() const override;
};

// The lines of one file and the definitions built from its selected lines; one per run.
struct PackageDefinitionSet {
    std::vector<PackageDefFileLine> lines;
    std::vector<std::unique_ptr<CPackageDef>> defs;
};

// The file the run reads: the user's own in the application-data folder, else the shipped one;
// the user's path (where it would be) when neither exists.
std::string PackageDefinitionFilePath();

// Fills one record from one line of text.
void ParsePackageDefinitionLine(PackageDefFileLine& record, std::string_view line);
// Reads a whole text into the set's lines (appended); true when a line is a definition. Lines longer
// than kPkgMaxLineLength are kept as records that are not definitions, with a log line; lines after
// kPkgMaxLines are not read, with a log line that says how many were left.
bool ReadPackageDefinitionText(PackageDefinitionSet& set, std::string_view text);
// Reads the file; a file that cannot be opened gets the "Warning" box with its path.
bool ReadPackageDefinitionFile(PackageDefinitionSet& set, const std::string& path);

// The definitions of the valid, selected lines under the position tolerance (database units),
// lines numbered from 1; a line with a bad field logs a warning with its number and makes nothing.
// False when nothing was built.
bool BuildPackageDefinitions(PackageDefinitionSet& set, int tolerance);

// Larger packages first, then by rank, pitch, span, centre pad and alternate pads; neighbours that
// are duplicates are reduced to the first.
void SortPackageDefinitions(PackageDefinitionSet& set);

// Search orientations of the pad test.
constexpr int kPkgRowsAlongY = 0;
constexpr int kPkgRowsAlongX = 90000;
constexpr int kPkgAnyAngle = -1;

// Whether a flash of the D-code can be a pin of the definition when rows run along y (0), along x
// (90000) or at any other angle (any other value); the alternate pad sizes with `alternate`.
bool IsPadCandidate(const CApertureList& apertures, const CPackageDef& def, int dcode, int angle, bool alternate);
// Whether flashes of the two D-codes are the same kind of pad (a's view of b).
bool ArePadsEquivalent(const CApertureList& apertures, int a, int b);
