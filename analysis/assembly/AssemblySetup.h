// The device-spacing analysis set-up of a design: named checks, each with a check type, a spacing
// and two lists of part-block ids (the devices to check and those to check them against), and the
// error cap of a run. Its one text form serves check files (".chk") and the design file's
// "$AssemblyAnalysis" section; parts go there by reference designator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CLayerTable;
class CPartBlock;

constexpr int kAANoLimit = 2147483647;
constexpr int kAADefaultMaxErrors = 100;
constexpr int kAADefaultSpacing = 50800;

// Bounds of what a file may ask for: longer lines are cut, names beyond the length shortened.
constexpr std::size_t kAAMaxLine = 1024;
constexpr std::size_t kAAMaxName = 200;

enum AACheckType : int { AA_PIN_TO_PIN = 0, AA_PIN_TO_OUTLINE = 1, AA_OUTLINE_TO_OUTLINE = 2, AA_VALIDATE = 3 };

// Unknown numbers are "Pin to Pin"; unknown names are 0.
const char* AACheckTypeName(int type);
int AACheckTypeFromName(std::string_view name);

// A part counts as SMD unless its footprint is through-hole only.
bool IsSmdPart(const CPartBlock& part);

// One part-id list of a check. Every operation looks parts up in the design given and keeps an id
// at most once.
class CAAPartList {
public:
    const std::vector<int32_t>& Ids() const { return m_ids; }
    bool Contains(int32_t id) const;
    bool ContainsPart(const CPartBlock& part) const;
    void AddPart(const CPartBlock& part);
    void AddId(int32_t id);
    void RemovePartId(int32_t id);
    void RemovePart(const CPartBlock& part);
    void AddAllParts(const CLayerTable& design);
    void RemoveAllParts() { m_ids.clear(); }
    // The group's ids go, then every part of the group is appended in block order.
    void AddAllSmdParts(const CLayerTable& design) { AddGroup(design, true); }
    void AddAllThdParts(const CLayerTable& design) { AddGroup(design, false); }
    void RemoveSmdParts(const CLayerTable& design) { RemoveGroup(design, true); }
    void RemoveThdParts(const CLayerTable& design) { RemoveGroup(design, false); }
    void AddDeviceParts(const CLayerTable& design, uint32_t device);
    void RemoveDeviceParts(const CLayerTable& design, uint32_t device);
    void AddFootPrintParts(const CLayerTable& design, uint32_t footprint);
    void RemoveFootPrintParts(const CLayerTable& design, uint32_t footprint);
    bool HasAllParts(const CLayerTable& design) const;
    bool HasAnyPart(const CLayerTable& design) const;
    // True also when the group is empty.
    bool HasAllSmdParts(const CLayerTable& design) const { return HasAllOfGroup(design, true); }
    bool HasAllThdParts(const CLayerTable& design) const { return HasAllOfGroup(design, false); }
    bool HasAnySmdPart(const CLayerTable& design) const { return HasAnyOfGroup(design, true); }
    bool HasAnyThdPart(const CLayerTable& design) const { return HasAnyOfGroup(design, false); }
    bool HasAllDeviceParts(const CLayerTable& design, uint32_t device) const;
    bool HasAnyDevicePart(const CLayerTable& design, uint32_t device) const;
    bool HasAllFootPrintParts(const CLayerTable& design, uint32_t footprint) const;
    bool HasAnyFootPrintPart(const CLayerTable& design, uint32_t footprint) const;
    bool operator==(const CAAPartList&) const = default;

private:
    void AddGroup(const CLayerTable& design, bool smd);
    void RemoveGroup(const CLayerTable& design, bool smd);
    bool HasAllOfGroup(const CLayerTable& design, bool smd) const;
    bool HasAnyOfGroup(const CLayerTable& design, bool smd) const;

    std::vector<int32_t> m_ids;
};

class CAACheck {
public:
    CAACheck() = default;
    CAACheck(std::string n, int t, int s) : name(std::move(n)), type(t), spacing(s) {}

    // Spacing in display units.
    std::string GetSpacingText() const;
    bool operator==(const CAACheck&) const = default;

    std::string name;
    int type = AA_PIN_TO_PIN;
    int spacing = kAADefaultSpacing;
    bool enabled = true;
    CAAPartList checkees;  // "Devices to check"
    CAAPartList checkers;  // "Devices to check against"; not used by "Validate"
};

class CAASetup {
public:
    CAASetup() = default;
    CAASetup(const CAASetup& other) { Assign(other); }
    CAASetup& operator=(const CAASetup& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }

    int maxErrors = kAADefaultMaxErrors;

    const std::vector<std::unique_ptr<CAACheck>>& Checks() const { return m_checks; }
    int CheckCount() const { return static_cast<int>(m_checks.size()); }
    // A new enabled check with empty lists, appended.
    CAACheck* AddCheck(const std::string& name, int type, int spacing);
    // The check that followed it, else the new last one, else null.
    CAACheck* DeleteCheck(CAACheck* check);
    CAACheck* FindCheck(std::string_view name) const;
    CAACheck* GetFirstCheck() const { return m_checks.empty() ? nullptr : m_checks.front().get(); }
    // The first check for null; null after the last.
    CAACheck* GetNextCheck(const CAACheck* check) const;
    int IndexOf(const CAACheck* check) const;
    bool HasEnabledCheck() const;
    // "Check_%d" with the smallest number from 1 up that no check uses.
    std::string MakeCheckName() const;
    void DeleteAllChecks() { m_checks.clear(); }
    void Reset()
    {
        m_checks.clear();
        maxErrors = kAADefaultMaxErrors;
    }
    // Copies of the other's checks and its max errors.
    void Assign(const CAASetup& other);
    bool operator==(const CAASetup& other) const;

    // The text form: the check-file frame, else the design-file section (its lines end with LF;
    // a check file's with CR LF).
    std::string Write(const CLayerTable& design, bool checkFile) const;
    // Reads a body (from the "MaxErrors" line to "End Checks" or "$End") line by line; checks
    // are appended to those present. False when "MaxErrors" is missing or a check is damaged
    // (what was read before stays).
    bool Read(const CLayerTable& design, std::string_view text);
    // Written beside the target and renamed over it; false (reported through the error text) when
    // that fails, and the old file stays.
    bool SaveCheckFile(const CLayerTable& design, const std::string& path, std::string* error = nullptr) const;
    // The three header lines must match exactly, else nothing is read.
    bool LoadCheckFile(const CLayerTable& design, const std::string& path);
    // The same from text (the fuzz target and the tests).
    bool LoadCheckText(const CLayerTable& design, std::string_view text);

private:
    std::vector<std::unique_ptr<CAACheck>> m_checks;
};

// The current design's set-up: a session value, emptied for a new design.
CAASetup& DesignAssemblySetup();
