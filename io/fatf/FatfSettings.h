// The options of the FATF export, as the "Export FATF" settings section keeps them and as the
// options dialog edits them. Stored and typed values are untrusted: each is parsed bounded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

constexpr const char* kFatfSettingsSection = "Export FATF";
// 125 mil in database units.
constexpr int kFatfDefaultThickness = 317500;

struct tagFATFOPTIONS {
    std::string fileName;
    int thickness = kFatfDefaultThickness;  // database units
    int units = 0;  // 0 1/1000, 1 1/10000, 2 1/100000 inch
    bool trace = false;
    bool autoCog = false;
    bool autoRotate = false;
    bool padStackGroup = false;
    bool devicePackages = false;
    bool fiducials = false;  // ExportFiducialSection
    int drillLayer = -1;  // layer index; -1 none (not stored)
    int testPoints = 1;  // 0 none, 1 use solder mask, 2 all
};

// A thickness typed in mils ("62.5"): database units, or nothing for a text that is not a
// number, is negative or does not fit 32 bits.
std::optional<int> ParseFatfThicknessMils(std::string_view text);
// The thickness in mils with one decimal, trailing zeros and a bare point cut.
std::string FormatFatfThicknessMils(int thickness);
// "Units" as stored (1000, 10000, 100000) to the choice 0..2; anything else is 0.
int FatfUnitsFromStored(int stored);
int FatfUnitsToStored(int units);

// Reads the section; values that cannot be read keep their defaults.
tagFATFOPTIONS LoadFatfOptions();
bool SaveFatfOptions(const tagFATFOPTIONS& options);
