#pragma once
// The aperture list of a design: 30,000 D-code slots, the design's aperture macros, its
// custom-aperture definitions and the renumbering state used while data is read.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"

class CAperture;
class CApLineSource;
class CCustomAp;
class CGraphic;
class CZandroPolyList;
struct tagAPMACRO;
struct tagGERBERFORMAT;
namespace apsvc {
class CApertureItemSource;
}

constexpr int kDCodeCount = 30000;
constexpr int kFirstUserDCode = 10;
constexpr int kLastUserDCode = 9999;
constexpr int kFirstHiddenDCode = 10000;
constexpr int kLastHiddenDCode = 29999;
constexpr int kUndefinedApertureSize = 254000;
constexpr uint32_t kApHiddenFlag = 8;
constexpr uint32_t kApPolygonDrawFlag = 4;

// Per D-code values, held only up to the highest D-code given one: a design defines a few dozen of
// the 30,000 codes, and two full tables took 360 KB in every list (a layer of 10^5 items holds 11 MB).
// Reading past the end gives the empty value; At() grows the table to take the D-code.
template <class T>
class CDCodeTable {
public:
    explicit CDCodeTable(size_t limit) : m_limit(limit) {}
    T operator[](size_t d) const { return d < m_slots.size() ? m_slots[d] : T{}; }
    // The slot of d, which must be below the limit; grows by doubling (std::bad_alloc when
    // memory runs out).
    T& At(size_t d)
    {
        if (d >= m_slots.size())
            m_slots.resize(std::min(m_limit, std::max({d + 1, m_slots.size() * 2, size_t{64}})), T{});
        return m_slots[d];
    }
    size_t Held() const { return m_slots.size(); }
    void Fill(T value) { std::fill(m_slots.begin(), m_slots.end(), value); }
    auto begin() { return m_slots.begin(); }
    auto end() { return m_slots.end(); }
    auto begin() const { return m_slots.begin(); }
    auto end() const { return m_slots.end(); }

private:
    size_t m_limit;
    std::vector<T> m_slots;
};

// Option word bits.
enum : uint32_t {
    APLIST_METRIC = 2,  // the Gerber data being read is metric
    APLIST_KEEP_DCODES = 4  // define steps keep each incoming D-code
};

struct tagAPINFO {
    int type = 0;
    int shape = -1;
    int definition = -1;
    int width = 0;
    int height = 0;
    uint32_t mark = 0;
    int useCount = 0;
    CAperture* ap = nullptr;
};

struct tagCOMPACTRESULT {
    bool usedMoved = false;  // D-codes in use changed
};

// The five values of a reading format that the define step needs.
struct tagGERBERFORMAT {
    int rotation = 0;  // thousandths of a degree
    double scaleX = 1.0;
    double scaleY = 1.0;
    bool mirrorA = false;  // mirror about axis 1
    bool mirrorB = false;  // mirror about axis 2
    bool quiet = false;
};

class CApertureList {
public:
    explicit CApertureList(bool withIntrinsics = true);
    CApertureList(const CApertureList& src);
    CApertureList& operator=(const CApertureList&) = delete;
    ~CApertureList();

    bool CopyFrom(const CApertureList& src);
    void Clear(bool withIntrinsics);
    tagAPMACRO* LoadIntrinsics();
    // Reads an intrinsic macro file ("%AM<name>" lines, one statement a line, "%") into the macros.
    tagAPMACRO* ReadIntrinsics(CApLineSource& file);
    int InitDCodeZero();
    // A list made without the intrinsics (a scratch list) takes those it lacks from the
    // intrinsics file, its own macros kept; tried once a list. True when any was added.
    bool AddMissingIntrinsics();

    // queries
    static bool InRange(int d, bool all)
    {
        return all ? (d >= 0 && d < kDCodeCount) : (d >= kFirstUserDCode && d <= kLastUserDCode);
    }
    bool IsDefined(int d, bool all = false) const
    {
        return InRange(d, all) && m_table[static_cast<size_t>(d)] != nullptr;
    }
    CAperture* GetAperture(int d) const;
    CAperture* GetAt(int d) const { return (d >= 0 && d < kDCodeCount) ? m_table[static_cast<size_t>(d)] : nullptr; }
    bool IsShapeDefined(int d, bool all = false) const;
    int GetShape(int d) const;
    TPt<int> GetSize(int d) const;
    int GetWidth(int d) const;
    int GetHeight(int d) const;
    int GetType(int d) const;
    int GetUseCount(int d) const;
    CCustomAp* GetCustomAp(int d) const;
    int GetFreeDCode() const;
    int GetFreeHiddenDCode() const;
    int GetFirstDCode(bool all = false) const;
    int GetLastDCode() const { return m_lastDCode; }
    int UpdateLastDCode();
    bool IsEmpty();
    bool HasNoApertures() const;
    // Stepping from d to the next (previous) user D-code with a real shape: past the last it wraps
    // round to the first, and with one such D-code it answers d itself, so a loop must not walk
    // with it: NextDCodeAfter ends.
    int GetNextDCode(int d) const;
    int GetPrevDCode(int d) const;
    // The first user D-code above d with a real shape, -1 after the last: the walk over the list.
    int NextDCodeAfter(int d) const;
    int FirstDefinedDcodeAbove(int d) const;
    const tagAPINFO* GetInfoTable();
    int ShapeTypeFromName(const char* name, int d = -1) const;
    static int TypeFromName(std::string_view text);
    static uint64_t ShapeNameId(int shape);
    static uint64_t TypeNameId(int type);
    static const char* ShapeName(int shape);
    static const char* TypeName(int type);
    static bool IsReservedName(std::string_view name);

    // defining apertures
    CAperture* CreateAperture(int shape, int size1, int size2, int type, int definition);
    bool SetAperture(int d, CAperture* ap);
    bool SetShape(int d, int shape, int size1, int size2, int type, int definition);
    bool SetApertureLike(int d, const CAperture& model);
    int NewAperture(int shape, int size1, int size2, int type, int definition);
    int NewApertureLike(const CAperture& model);
    int AddAperture(CAperture* ap);
    int FindOrAddAperture(const CAperture& ap, bool add);
    int FindOrAddApertureAp(const CAperture* ap, bool add) { return ap ? FindOrAddAperture(*ap, add) : -1; }
    int FindOrAddShape(int shape, int size1, int size2, int type, int definition, bool add);
    int FindOrAddRotatedShape(int shape, int size1, int size2, int type, int rotation, int definition, bool add);
    int FindOrAddRound(int diameter, bool add);
    int AddHidden(const CAperture& ap, bool withDefinition);
    int AddHiddenAp(const CAperture* ap, bool withDefinition) { return ap ? AddHidden(*ap, withDefinition) : -1; }
    int AddHiddenShape(int shape, int size1, int size2, int type, int definition, bool withDefinition);
    int FindOrAddHidden(const CAperture& ap, bool add, bool byShape);
    int FindOrAddHiddenAp(const CAperture* ap, bool add, bool byShape)
    {
        return ap ? FindOrAddHidden(*ap, add, byShape) : -1;
    }
    int FindOrAddHiddenShape(int shape, int size1, int size2, int type, int definition, bool add, bool byShape);
    bool DeleteDCode(int d, bool withDefinition);
    bool DeleteHidden(int d);

    // use counts and marks
    void AddUse(int d);
    void RemoveUse(int d);
    void CountUsage(int* defined = nullptr, int* used = nullptr);
    void SetMarks(int64_t value, int d);

    // state
    // Marking the list modified tells the aperture-list listeners (apertures/ApPorts.h).
    void SetModified(bool on);
    bool IsModified() const { return m_modified != 0; }
    bool SetReportWarnings(bool on);
    bool WarningsGiven() const;
    void SetPolygonMode(bool on);
    void SetExportUsed(bool on, int d);
    void SetExportState(bool on, int d);
    void ResetDrawCache();
    void ReleaseGraphics();
    void ReleaseGdiObjects();
    void DiscardPolygonCaches();
    bool AnyApertureNormalised();
    bool AnySmtAperture() const;
    bool UseCountsChanged() const { return m_useCountsChanged != 0; }
    void SetUseCountsChanged(bool on) { m_useCountsChanged = on; }
    const std::string& GetName() const { return m_name; }
    uint32_t GetOptions() const { return m_options; }
    void SetOptions(uint32_t o) { m_options = o; }
    bool IsMetric() const { return (m_options & APLIST_METRIC) != 0; }
    void SetGerberNameList(void* names) { m_gerberNames = names; }
    void* GetGerberNameList() const { return m_gerberNames; }

    // backup
    void SaveBackup();
    void RestoreBackup();
    void DropBackup();
    bool HasBackup() const { return m_backup != nullptr; }
    const CApertureList* Backup() const { return m_backup; }

    // macros
    tagAPMACRO* GetMacroList() const { return m_macros; }
    tagAPMACRO* FindOrAddMacro(std::string_view name, int options);
    void AppendMacro(tagAPMACRO* macro);
    std::string UniqueMacroName(std::string_view name) const;
    tagAPMACRO* MacroFromDCode(int d, std::string_view name, bool append);

    // custom definitions
    int AddCustomAp(std::string_view name, const CGraphic& graphic, int d = -1);
    CCustomAp* NewCustomAp();
    int NewCustomApIndex();
    int FindCustomAp(std::string_view name) const;
    int FindOrAddCustomAp(const CGraphic& graphic, std::string_view name, bool add);
    int FindEquivalentCustomAp(int index, int& rotation, int tolerance, bool hidden);
    int FindCustomByGraphic(const CGraphic& graphic, int& rotation, int tolerance, bool hidden);
    int FindCustomByPolygons(const CZandroPolyList* polygons, int& rotation, int tolerance, bool hidden);
    int CountCustomAps(bool recount);
    void DCodesUsingCustomAp(std::vector<int>& out, int index) const;
    void ReleaseCustomApGraphic(int index);
    void ReleaseCustomAp(int index);
    void DeleteCustomAp(int index);
    void PackCustomAps();
    void ResizeCustomAps();
    bool CenterCustomAps(apsvc::CApertureItemSource* table, bool includeHidden);
    bool ConvertCustomsToIntrinsics();
    bool ConvertCustoms() { return ConvertCustomsToIntrinsics(); }
    bool ConvertToCustoms(int d);
    // One user D-code (-1: every one) made its flattened custom copy.
    bool FlattenDcodes(int d) { return ConvertToCustoms(d); }
    bool FlattenCustomAps(int index);
    std::string UniqueCustomName(std::string_view name) const;
    std::string MakeUniqueCustomName(std::string_view name) const { return UniqueCustomName(name); }
    CCustomAp* GetCustomApAt(int index) const;
    int GetCustomApCount() const { return static_cast<int>(m_defs.size()); }
    std::vector<CCustomAp*>& Definitions() { return m_defs; }
    const std::vector<CCustomAp*>& Definitions() const { return m_defs; }
    int CloneCustomApInto(CApertureList& target, int index) const;

    // renumbering, normalising, compaction
    int& MapDCode(int d);
    int SetRemap(int d, int newD);
    bool GetRemapping() const { return m_remapping != 0; }
    void SetRemapping(bool on) { m_remapping = on; }
    void ClearRenumbering();
    uint32_t GetRenumbering(int d) const
    {
        return (d >= 0 && d <= kDCodeCount) ? m_renumber[static_cast<size_t>(d)] : 0;
    }
    void NormalizeApertures();
    bool NormalizeDCode(int d);
    void PurgeUnusedCustomAps();
    bool CompactApertureList(tagCOMPACTRESULT& result, int mode);

    // Gerber aperture definitions
    int DefineGerberAperture(std::string_view statement, bool simplify, bool merge, tagAPMACRO* macro = nullptr,
                             const tagGERBERFORMAT* format = nullptr, bool useGivenType = false, int givenType = 0);
    int DefineFromGerber(int d, int shape, std::string_view name, CGraphic& graphic, bool merge, bool report,
                         bool useGivenType, int givenType);

private:
    void Release();
    void FreeApertures();
    int FindMatching(int shape, const CGraphic& graphic, int from, int to) const;
    bool StandardFromTemplate(const std::string& name, const double* m, int n, int& shape, int& w, int& h);
    int m_remapScratch = 0;

    uint32_t m_options = 0;
    CDCodeTable<CAperture*> m_table{kDCodeCount};
    bool m_ownsContents = true;
    int m_lastDCode = kFirstUserDCode;
    bool m_polygonMode = false;
    std::string m_name;
    std::unique_ptr<tagAPINFO[]> m_info;
    CDCodeTable<uint32_t> m_renumber{kDCodeCount + 1};
    std::map<int, int> m_remap;
    bool m_remapping = false;
    std::vector<CCustomAp*> m_defs;
    tagAPMACRO* m_macros = nullptr;
    bool m_intrinsicsSought = false;
    int m_defCount = 0;
    int m_modified = 0;
    void* m_gerberNames = nullptr;  // the Gerber writer's name list, not owned
    std::unique_ptr<CAperture> m_fallback;
    bool m_reportWarnings = false;
    bool m_copying = false;  // a copy repeats no validity warnings
    bool m_useCountsChanged = false;
    CApertureList* m_backup = nullptr;
};

// Iterates the defined D-codes from the first up to an end (the last user D-code, or 29999 with all).
class CApListIter {
public:
    explicit CApListIter(const CApertureList& list, bool all = false);
    CApListIter(const CApertureList& list, int end, bool all);
    CAperture* Next();
    CAperture* PostNext();
    CAperture* Current() const;
    CAperture* GetAperture() const;
    int GetDCode() const { return m_d; }
    bool AtEnd() const { return m_d > m_end; }

private:
    bool Holds(int d) const;
    const CApertureList& m_list;
    int m_d;
    int m_end;
    bool m_all;
};

// Iterates the custom definitions that have a graphic.
class CCustomApIter {
public:
    CCustomApIter(const std::vector<CCustomAp*>& defs, bool includeHidden = false);
    CCustomAp* Next();
    CCustomAp* PostNext();
    CCustomAp* Current() const;
    CCustomAp* Get() const { return Current(); }
    int GetIndex() const { return m_pos; }

private:
    bool Holds(int i) const;
    void Seek(int from);
    const std::vector<CCustomAp*>& m_defs;
    int m_pos;
    int m_end;
    bool m_hidden;
};

// The current design's aperture list (process-wide; a layer table may hold its own).
CApertureList* GetDesignApertureList();
void SetDesignApertureList(CApertureList* list);  // null: back to the process-wide main list
bool IsApertureListModified();
// Remaps the items of every layer of the current design through its list's renumbering table.
void RemapLayerDCodes();
