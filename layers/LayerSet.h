// Layer sets: named, ordered groups of layer numbers (normal, drill, panel, composite and
// MCM/LTCC sets), their member text and the set list of a layer table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "core/TRct.h"

class CLayerTable;
class CLayer;

enum LayerSetKind : int {
    LSK_NORMAL = 1,
    LSK_DRILL = 2,
    LSK_PANEL = 3,
    LSK_COMPOSITE = 4,
    LSK_DYNAMIC = 5,
    LSK_MCM = 6,
    LSK_ALL = 7,  // CountByKind: every set
};

// "Normal" ... "MCM/LTCC"; "Undefined" for anything else.
const char* GetLayerSetKindName(int kind);
// Names of kinds 1-6 compared without case; 0 for anything else.
int ParseLayerSetKind(const char* name);

class CLayerSet {
public:
    CLayerSet(const CLayerTable* table, int kind);
    CLayerSet(const CLayerSet& other);
    CLayerSet& operator=(const CLayerSet&) = delete;
    virtual ~CLayerSet() = default;

    virtual CLayerSet* Clone() const;
    virtual void AddLayer(int n);
    virtual void RemoveLayer(int n);
    virtual std::string ToText() const;
    virtual void FromText(const std::string& text);
    virtual bool IsValid() const;
    virtual void SyncIds(bool remap);

    std::string GetKindName() const { return GetLayerSetKindName(kind); }
    bool MatchesKindMask(uint32_t mask) const;
    TRct<int> GetExtents() const;
    void SortMembers();

    int CountPairs() const { return static_cast<int>(members.size()) / 2; }
    CLayer* GetInsulator(int k) const;
    CLayer* GetLayerAfterInsulator(int k) const;
    CLayer* GetLayerBeforeInsulator(int k) const;

    const std::vector<int>& Members() const { return members; }
    const char* GetNameText() const { return name ? StringPtr(name) : ""; }

    uint32_t id = 0;
    int kind = LSK_NORMAL;
    std::vector<int> members;
    std::vector<uint32_t> memberIds;
    uint32_t value = 0;
    STRID name = 0;
    uint8_t visible = 0;

protected:
    const CLayerTable* Table() const;
    bool IsValidMember(int n) const;
    // Splits at "," and adds value-1 of each piece; a piece that is not a number is skipped.
    void AddListText(const std::string& text);
    const CLayerTable* m_table = nullptr;
};

class CDrillLayerSet : public CLayerSet {
public:
    explicit CDrillLayerSet(const CLayerTable* table);
    CDrillLayerSet(const CDrillLayerSet& other) = default;

    CLayerSet* Clone() const override;
    void AddLayer(int n) override;
    void RemoveLayer(int n) override;
    std::string ToText() const override;
    void FromText(const std::string& text) override;
    bool IsValid() const override;
    void SyncIds(bool remap) override;

    int drillLayer = -1;
    uint32_t drillLayerId = 0;
};

class CCompositeLayerSet : public CLayerSet {
public:
    explicit CCompositeLayerSet(const CLayerTable* table);
    CCompositeLayerSet(const CCompositeLayerSet& other) = default;

    CLayerSet* Clone() const override;
    std::string ToText() const override;
    void FromText(const std::string& text) override;
    bool IsValid() const override;
};

class CLTCCLayerSet : public CLayerSet {
public:
    explicit CLTCCLayerSet(const CLayerTable* table);
    bool IsValid() const override;
};

// The layer sets a macro's LAYERSETS / CREATE block builds: StartLayerSetBuild begins a set of
// the kind (LSK_NORMAL, LSK_DRILL or LSK_COMPOSITE) for the table, which the block's NAME and
// LAYER lines fill through LayerSetBeingBuilt (null when none was started); FinishLayerSetBuild
// adds every set built to the table's set list (a composite takes its members' key) and empties
// the build list, which ClearLayerSetBuild empties without adding anything.
void StartLayerSetBuild(CLayerTable& table, int kind);
CLayerSet* LayerSetBeingBuilt();
void FinishLayerSetBuild(CLayerTable& table);
void ClearLayerSetBuild();

// Stores the value in the set and shows (value not 0) or hides every member layer.
void SetLayerSetVisibility(CLayerSet* set, int value);

class CLayerSetList {
public:
    explicit CLayerSetList(CLayerTable* table) : m_table(table) {}
    CLayerSetList(const CLayerSetList&) = delete;
    CLayerSetList& operator=(const CLayerSetList&) = delete;
    ~CLayerSetList();

    CLayerSet* Add(CLayerSet* set);
    CLayerSet* Create(int kind, const char* name);
    CLayerSet* Create(const char* kindName, const char* name);
    CLayerSet* FindByNameText(const char* text) const;
    CLayerSet* FindByName(STRID name) const;
    CLayerSet* FindByName(const char* text) const { return FindByName(text ? StringId(text) : 0); }
    CLayerSet* FindById(uint32_t id) const;
    CLayerSet* FindByKind(int kind) const;
    int CountByKind(int kind) const;
    void Remove(CLayerSet* set);
    void RemoveByKind(int kind);
    void RemoveByName(STRID name);
    std::string MakeCompositeName() const;
    void BuildCompositeSets(bool force);
    void NotifyLayersChanging(bool remap);
    void MakeBackup();
    void RestoreBackup();
    void DiscardBackup();

    int GetCount() const { return static_cast<int>(m_sets.size()); }
    CLayerSet* GetAt(int i) const
    {
        return (i >= 0 && i < GetCount()) ? m_sets[static_cast<size_t>(i)].get() : nullptr;
    }
    CLayerTable* GetTable() const { return m_table; }
    bool HasBackup() const { return m_backup != nullptr; }

private:
    std::vector<std::unique_ptr<CLayerSet>> m_sets;
    CLayerTable* m_table = nullptr;
    std::unique_ptr<CLayerSetList> m_backup;
};
