/*
 * Turns the texts and flags of an export request into the codes and section switches the writers
 * ask for. CIpc2581Options::Make parses the version and mode texts, then fills the section array
 * from the caller's flags and the mode's required sections. Unknown texts do not fail; they fall
 * back to a default code. The name arrays and the mode table are indexed by the enum values, so
 * their order must follow the enums in the header.
 */
#include "io/ipc2581/write/Ipc2581Options.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

constexpr std::array<const char*, kIpc2581ModeCount> kModeNames = {
    "FULL", "USERDEF", "BOM", "STACKUP", "DESIGN", "FABRICATION", "ASSEMBLY", "TEST", "STENCIL"};

constexpr std::array<const char*, kIpc2581SectionCount> kSectionNames = {
    "PadstackDefinitions", "BOM_AVL", "ComponentPackages", "ComponentAssembly", "Stackup", "Profile",
    "SolderMaskLayers", "SolderPasteLayers", "SilkscreenLayers", "DrillingAndRoutingLayers",
    "DocumentationLayers", "OuterCopperLayers", "InnerCopperLayers", "DielectricLayers",
    "MiscellaneousFabLayers", "LogicalNetlist", "PhysicalNetlist", "DFXMeasurement",
    "OtherMiscellaneousLayers"};

// Both lists hold section indices. Within a mode they share no section, because a required section
// is not up for choice.
struct ModeSections {
    std::initializer_list<int> offered;
    std::initializer_list<int> required;
};

// USERDEF offers every section; it is handled apart.
const ModeSections& SectionsOf(int mode)
{
    static const ModeSections none{{}, {}};
    // Row 3 (STACKUP), for example, requires 4, SECTION_STACKUP, and offers 1, 5, 9, 10, 13 and
    // 14.
    static const ModeSections table[kIpc2581ModeCount] = {
        {{}, {}},
        {{}, {}},
        {{}, {1}},
        {{1, 5, 9, 10, 13, 14}, {4}},
        {{}, {}},
        {{0, 1, 10, 13, 14, 17}, {4, 5, 6, 8, 9, 11, 12, 16}},
        {{0, 7, 10, 16, 17}, {1, 2, 3, 5, 8, 9, 11}},
        {{10, 15, 17}, {1, 2, 3, 5, 8, 9, 11, 16}},
        {{2, 6, 8, 9, 10, 11}, {5, 7}},
    };
    return mode >= 0 && mode < kIpc2581ModeCount ? table[mode] : none;
}

}  // namespace

int ParseFormatVersion(std::string_view text)
{
    std::string t(text);
    static constexpr std::string_view kRevision = "Revision ";
    // Each removal shortens the text, so the loop ends. "Revision B1" becomes "B1" and gives 3;
    // "Amendment 1" matches nothing below and gives 0.
    for (std::size_t at; (at = t.find(kRevision)) != std::string::npos;)
        t.erase(at, kRevision.size());
    if (t == "A")
        return IPC2581_REV_A;
    if (t == "B")
        return IPC2581_REV_B;
    if (t == "B1")
        return IPC2581_REV_B1;
    return IPC2581_REV_C;
}

int ParseFunctionMode(std::string_view name)
{
    for (int i = 0; i < kIpc2581ModeCount; ++i)
        if (name == kModeNames[static_cast<std::size_t>(i)])
            return i;
    return IPC2581_MODE_USERDEF;
}

const char* FunctionModeName(int mode)
{
    return mode >= 1 && mode < kIpc2581ModeCount ? kModeNames[static_cast<std::size_t>(mode)] : "FULL";
}

const char* OptionalSectionName(int section)
{
    return section >= 0 && section < kIpc2581SectionCount ? kSectionNames[static_cast<std::size_t>(section)] : "";
}

int OptionalSectionIndex(std::string_view name)
{
    for (int i = 0; i < kIpc2581SectionCount; ++i)
        if (name == kSectionNames[static_cast<std::size_t>(i)])
            return i;
    return -1;
}

bool IsOptionalSectionOffered(int mode, int section)
{
    if (section < 0 || section >= kIpc2581SectionCount)
        return false;
    if (mode == IPC2581_MODE_USERDEF)
        return true;
    const auto& offered = SectionsOf(mode).offered;
    return std::find(offered.begin(), offered.end(), section) != offered.end();
}

void SetRequiredSections(int mode, Ipc2581Sections& flags)
{
    for (int s : SectionsOf(mode).required)
        flags[static_cast<std::size_t>(s)] = true;
}

CIpc2581Options CIpc2581Options::Make(bool metric, std::string_view formatVersion, std::string_view functionMode,
                                      int level, const uint8_t* sectionFlags, std::string comment)
{
    CIpc2581Options o;
    o.metric = metric;
    o.revision = ParseFormatVersion(formatVersion);
    o.functionMode = ParseFunctionMode(functionMode);
    o.functionLevel = level;
    o.comment = std::move(comment);
    // Codes 0 to 2 take this branch, so a version text that ParseFormatVersion does not know also
    // switches every section on.
    if (o.revision < IPC2581_REV_B1) {
        o.sections.fill(true);
    } else {
        // Unless it is null, sectionFlags must hold one byte for each of the 19 sections. The
        // required sections are set after this loop, which would otherwise clear them again.
        for (std::size_t i = 0; i < o.sections.size(); ++i)
            o.sections[i] = sectionFlags && sectionFlags[i] != 0;
        SetRequiredSections(o.functionMode, o.sections);
    }
    return o;
}
