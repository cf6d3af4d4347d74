#pragma once
// The options of an IPC-2581 export: format version, function mode and level, the optional
// sections, and the names the dialog and the writer share.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Revision codes; code 0 is written as revision "C".
enum Ipc2581Revision : int { IPC2581_REV_C = 0, IPC2581_REV_A = 1, IPC2581_REV_B = 2, IPC2581_REV_B1 = 3 };

enum Ipc2581FunctionMode : int {
    IPC2581_MODE_FULL = 0,
    IPC2581_MODE_USERDEF = 1,
    IPC2581_MODE_BOM = 2,
    IPC2581_MODE_STACKUP = 3,
    IPC2581_MODE_DESIGN = 4,
    IPC2581_MODE_FABRICATION = 5,
    IPC2581_MODE_ASSEMBLY = 6,
    IPC2581_MODE_TEST = 7,
    IPC2581_MODE_STENCIL = 8,
};
inline constexpr int kIpc2581ModeCount = 9;

enum Ipc2581Section : int {
    SECTION_PADSTACK_DEFINITIONS = 0,
    SECTION_BOM_AVL = 1,
    SECTION_COMPONENT_PACKAGES = 2,
    SECTION_COMPONENT_ASSEMBLY = 3,
    SECTION_STACKUP = 4,
    SECTION_PROFILE = 5,
    SECTION_SOLDER_MASK_LAYERS = 6,
    SECTION_SOLDER_PASTE_LAYERS = 7,
    SECTION_SILKSCREEN_LAYERS = 8,
    SECTION_DRILLING_AND_ROUTING_LAYERS = 9,
    SECTION_DOCUMENTATION_LAYERS = 10,
    SECTION_OUTER_COPPER_LAYERS = 11,
    SECTION_INNER_COPPER_LAYERS = 12,
    SECTION_DIELECTRIC_LAYERS = 13,
    SECTION_MISCELLANEOUS_FAB_LAYERS = 14,
    SECTION_LOGICAL_NETLIST = 15,
    SECTION_PHYSICAL_NETLIST = 16,
    SECTION_DFX_MEASUREMENT = 17,
    SECTION_OTHER_MISCELLANEOUS_LAYERS = 18,
};
inline constexpr int kIpc2581SectionCount = 19;
using Ipc2581Sections = std::array<bool, kIpc2581SectionCount>;

// "Revision " removed everywhere, then "A" 1, "B" 2, "B1" 3, anything else 0.
int ParseFormatVersion(std::string_view text);
// The exact mode name's code; any other text gives USERDEF.
int ParseFunctionMode(std::string_view name);
// Codes 1-8 by name, "FULL" for any other.
const char* FunctionModeName(int mode);
// "PadstackDefinitions" ... "OtherMiscellaneousLayers"; "" outside 0-18.
const char* OptionalSectionName(int section);
// The section index of that name, -1 for none.
int OptionalSectionIndex(std::string_view name);
// Whether the dialog lets the user choose the section in the mode.
bool IsOptionalSectionOffered(int mode, int section);
// Sets (never clears) the sections the mode always includes.
void SetRequiredSections(int mode, Ipc2581Sections& flags);

// The four format-version texts the dialog offers, in the order it lists them.
inline constexpr std::array<const char*, 4> kIpc2581FormatVersions = {"Amendment 1", "Revision A", "Revision B",
                                                                      "Revision B1"};

// What one export writes; the writer reads nothing else of the settings but the primitive
// transform switch.
struct CIpc2581Options {
    bool metric = false;
    int revision = IPC2581_REV_B;
    int functionMode = IPC2581_MODE_USERDEF;
    int functionLevel = 1;
    std::string comment;
    Ipc2581Sections sections{};
    bool allowXformInStandardPrimitive = false;
    // The active document's source format: 1 GenCAD, 2 GenCAM, 3 PADS ASCII, 4 ODB++, 5 ODB(X),
    // 6 IPC-2581, 0 none.
    int sourceFormat = 0;

    bool Has(int section) const
    {
        return section >= 0 && section < kIpc2581SectionCount && sections[static_cast<std::size_t>(section)];
    }
    // From the texts the dialog and the macro language give; before revision B1 every section is
    // written whatever the flags hold. Null flags count as all clear.
    static CIpc2581Options Make(bool metric, std::string_view formatVersion, std::string_view functionMode,
                                int level, const uint8_t* sectionFlags, std::string comment);
};
