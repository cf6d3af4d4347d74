// The NC tool table, its tools and the mill-tab definitions, as far as the layer table holds
// and manages them: names, tools by number, plating, hits, mapped numbers and merging.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/StringTable.h"

constexpr int kDefaultToolSize = 254000;

class CNCTool {
public:
    CNCTool() = default;
    CNCTool(int number, int size) : number(number), mapped(number), size(size) {}

    int number = 0;
    int mapped = 0;  // the number the tool-map dialog gives it
    int size = kDefaultToolSize;
    int plating = 0;  // 1 plated, 2 non-plated, 0 not given
    int kind = 0;  // 1 drill, 2 mill, other both
    int hits = 0;
    uint32_t flags = 0;
    bool isNew = false;  // added by a merge
    bool autoDrill = false;  // the tool makes automatic drills
    std::string colour = "white";

    bool operator==(const CNCTool& o) const
    {
        return number == o.number && size == o.size && plating == o.plating && kind == o.kind && flags == o.flags;
    }
};

class CNCToolTable {
public:
    // An empty name is numbered "NCToolTable%d".
    explicit CNCToolTable(const char* name = nullptr, int kind = 0);
    CNCToolTable(const CNCToolTable& other);
    CNCToolTable& operator=(const CNCToolTable&) = delete;

    const std::string& GetName() const { return m_name; }
    void SetName(const char* name) { m_name = name ? name : ""; }
    int GetKind() const { return m_kind; }
    void SetKind(int k) { m_kind = k; }
    bool IsModified() const { return m_modified != 0; }
    void SetModified(bool on) { m_modified = on ? 1 : 0; }

    CNCTool* FindTool(int number);
    const CNCTool* FindTool(int number) const;
    // The tool of that number, created (default size) when missing.
    CNCTool* GetTool(int number);
    CNCTool* AddTool(const CNCTool& tool);
    bool IsEmpty() const { return m_tools.empty(); }
    int GetToolCount() const { return static_cast<int>(m_tools.size()); }
    CNCTool* GetToolAt(int i) { return (i >= 0 && i < GetToolCount()) ? m_tools[i].get() : nullptr; }
    int GetMaxToolNumber() const;
    int GetFreeToolNumber() const;
    // Same numbers take the other's values; missing ones are added and marked new.
    void MergeTools(const CNCToolTable& other);
    void ResetMaps();
    bool IsMapped() const { return m_mapped; }
    void SetMapped(bool on) { m_mapped = on; }
    void ResetHits();

    bool HasCompensationTable() const { return !m_compensation.empty(); }
    const std::vector<double>& GetCompensationTable() const { return m_compensation; }
    void SetCompensationTable(const std::vector<double>& t) { m_compensation = t; }

    // "\t$NCToolTable\n" ... "\t$End\n"; false when a write fails.
    bool Write(std::FILE* f) const;
    // Reads the table's own lines up to "$End"; false on a malformed line or a missing end.
    bool Read(const std::function<bool(std::string&)>& nextLine);

private:
    std::string m_name;
    int m_kind = 0;
    int m_modified = 0;
    bool m_mapped = false;
    std::vector<std::unique_ptr<CNCTool>> m_tools;
    std::vector<double> m_compensation;
};

class CMillTab {
public:
    CMillTab() = default;
    CMillTab(STRID id, int kind) : id(id), kind(kind) {}

    STRID id = 0;
    int kind = 0;  // 1-4; 1, 2 and 4 are active kinds
    int width = 0;
    int length = 0;
    int count = 0;
    STRID sourceId = 0;  // used while merging

    bool IsActiveKind() const { return kind == 1 || kind == 2 || kind == 4; }
    // Equal values (the name and the source id aside).
    bool IsEqual(const CMillTab& o) const
    {
        return kind == o.kind && width == o.width && length == o.length && count == o.count;
    }
};
