#pragma once
// The settings of manual stencil conversion, kept between runs in the "Stencil Conversion"
// section of the program's settings.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stencil/StencilShape.h"

class CSettingsFile;
class CStencilFile;

class CStencilConversionSettings {
public:
    static constexpr std::size_t kMaxPath = 260;

    // Members whose entry is absent keep their value (the shape name becomes empty, corners 255).
    void Load(const CSettingsFile& file);
    bool Save(CSettingsFile& file) const;
    void Load();
    bool Save() const;
    // Null or empty clears it; longer paths are refused (the old one stays).
    bool SetFilePath(const char* path);
    // Reads the file at the settings' path into file and takes its shape of that name.
    bool ApplyNamedShape(CStencilFile& file, std::string_view shapeName);

    bool useTopPaste = false;
    bool useBottomPaste = false;
    bool ignoreSelectionGroup = false;
    std::string filePath;
    CStencilShape shape;
};

void LoadShapeProfile(CStencilShape& shape, const CSettingsFile& file, std::string_view section);
bool SaveShapeProfile(const CStencilShape& shape, CSettingsFile& file, std::string_view section);
void LoadModifierProfile(tagSHAPEMODIFIER& m, const CSettingsFile& file, std::string_view section, std::string_view key);
bool SaveModifierProfile(const tagSHAPEMODIFIER& m, CSettingsFile& file, std::string_view section,
                         std::string_view key);

// The (source layer, target layer) pairs of the automatic stencil conversion. A pair matches
// (s, t) when it is (s, t), or for t = -1 when its source and target are equal; each call
// changes the first match and is true when it changed something.
using StencilLayerPairs = std::vector<std::pair<int, int>>;
bool ReplacePairTarget(StencilLayerPairs& pairs, int source, int target, int newTarget);
bool ReplacePairSource(StencilLayerPairs& pairs, int source, int target, int newSource);
bool RemovePair(StencilLayerPairs& pairs, int source, int target);
