#pragma once
// "Export IPC-2581": the options dialog of the IPC-2581 export without the toolkit. It reads the
// settings when made; OK checks the units against the design, stores the settings and closes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/ipc2581/write/Ipc2581Options.h"

class CLayerTable;

// The settings section and the names of its entries.
inline constexpr const char* kIpc2581Section = "IPC-2581";
// The binary entry of a mode's optional sections: the mode name and " Optional Sections".
std::string OptionalSectionsEntry(int mode);
// The stored 19 bytes as 38 hexadecimal digits; a text of another length, or one that holds
// anything but hexadecimal digits, gives nothing (the mode's defaults stand).
std::string SectionBytesText(const Ipc2581Sections& flags);
bool ParseSectionBytesText(std::string_view text, Ipc2581Sections& flags);

// The writer's options as the dialog last stored them (the coupon export uses them).
CIpc2581Options StoredIpc2581Options();

class CExport2581Dlg {
public:
    static constexpr const char* kCaption = "Export IPC-2581";
    static constexpr int kResourceId = 178;

    // The settings as stored (or their defaults), the rows of every mode filled.
    CExport2581Dlg();

    // What the controls hold.
    int metric = 0;  // 0 inches, 1 millimetres
    bool compact = false;
    int level = 1;
    std::array<Ipc2581Sections, kIpc2581ModeCount> sections{};
    std::string formatVersion;
    std::string modeText;
    std::string comment;
    // The mode list's texts and the one chosen; the section list's rows and their checks.
    std::vector<std::string> modeList;
    struct SectionRow {
        std::string name;
        bool checked = false;
    };
    std::vector<SectionRow> sectionList;

    int Revision() const { return ParseFormatVersion(formatVersion); }
    // The part of the mode text before the first "/" (all of it without one).
    std::string ModeName() const;
    int Mode() const { return ParseFunctionMode(ModeName()); }

    // The mode list for the format version; with a selection the first item that begins with it
    // (case ignored; none matching: no mode text), without one the first item.
    void FillModeList(const std::string* selection);
    // Only revision B1 lists sections: the mode's offered ones in index order, checked by its row.
    void FillSectionList();
    // The section list's checks into the current mode's row (revision B1 only).
    void ReadSectionChecks();
    // A new format version or mode chosen in its list.
    void ChangeFormatVersion(const std::string& version);
    void ChangeMode(const std::string& text);

    // OK: the units warning (for a design with dimensions and other units), then the settings
    // stored. False while the dialog stays open.
    bool OnOK(const CLayerTable* design);
    bool OnOK() { return OnOK(unitsDesign); }
    // The design whose units and dimensions OK compares (none: no warning).
    const CLayerTable* unitsDesign = nullptr;
    // The warning OK shows for a design of those units, "" when none is asked.
    static std::string UnitsWarning(bool designMetric, bool exportMetric, int dimensions);
};
