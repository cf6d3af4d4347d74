// The stack-up editor's data files in the "Stackup" folder of the site or application-data
// folder: materials, surface finishes, the four note-requirement set names, line colours,
// impedance definitions and notes; and the editor's value-format settings.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "layers/StackupEditorData.h"

inline constexpr const char* kStackupEditorSection = "Stackup Editor";
inline constexpr int kLineColorCount = 46;

struct tagSTACKUPLISTS {
    tagSTACKUPLISTS();
    std::vector<std::string> materials;
    std::vector<std::string> surfaceFinishes;
    unsigned lineColors[kLineColorCount];
    unsigned textColors[kLineColorCount];
};
// The process-wide lists (a session value).
tagSTACKUPLISTS& StackupLists();

// The file's path: the folder's "Stackup" file, or the path kept under the key; with `ask` the
// user's choice (kept under the key), "" when cancelled.
std::string StackupDataFilePath(bool load, bool ask, const char* key, const char* fileName);

void LoadMaterials(bool clear, bool ask);
bool SaveMaterials(bool ask);
void AddMaterial(const std::string& text);
void LoadSurfaceFinishes(bool ask);
bool SaveSurfaceFinishes(bool ask);
void AddSurfaceFinish(STRID text);
void LoadReqSetNames(tagREQSETNAMES& names);
bool SaveReqSetNames(const tagREQSETNAMES& names);
void LoadLineColors();
bool SaveLineColors();

bool ReadImpedanceDefFile(const std::string& path, std::vector<CSUEImpDef*>& defs, int& read, int& added);
bool WriteImpedanceDefFile(const std::string& path, std::vector<CSUEImpDef*>& defs);
bool ReadNotesFile(const std::string& path, std::vector<std::unique_ptr<CSUENote>>& notes);
bool WriteNotesFile(const std::string& path, const std::vector<std::unique_ptr<CSUENote>>& notes);

// decimals -1: the three settings from the settings file; else as given. Both kept there.
void LoadValueFormat(int decimals, int minDecimals, bool trim);
