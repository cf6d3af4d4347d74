// What the layer table asks of the NC tool library: the tool tables and mill tab definitions it
// owns and lists are made and read by that library (nc/tools), which sits above the layers.
// Without it installed no table is made: a layer then has no tool table and no tools.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/StringTable.h"

class CNCTool;
class CNCToolTable;
class CMillTab;

// The size of a tool that a layer without a table is asked about (0.1 inch).
constexpr int kDefaultToolSize = 254000;
// The size a tool table gives a tool it adds with its defaults.
constexpr int kNewToolSize = 2540;

// One tool table as the layer table sees it.
class INcToolTable {
public:
    virtual ~INcToolTable();
    // The table itself, for callers that know the NC tool library.
    virtual CNCToolTable* Self() = 0;
    virtual std::unique_ptr<INcToolTable> Clone() const = 0;

    virtual const std::string& GetName() const = 0;
    // An empty name gives the next automatic name.
    virtual void SetName(const char* name) = 0;
    // 0 Both, 1 Drill, 2 Mill.
    virtual int GetTableType() const = 0;
    virtual bool IsChanged() const = 0;
    virtual void SetChanged(bool on) = 0;

    virtual bool IsEmpty() const = 0;
    virtual bool HasTool(int number) const = 0;
    virtual int GetMaxToolNumber() const = 0;
    // The tool numbers in list order.
    virtual std::vector<int> ToolNumbers() const = 0;
    // The tool of that number, added with the table's defaults when missing.
    virtual CNCTool* GetTool(int number) = 0;
    // -1 when the table has no tool of that number.
    virtual int ToolSize(int number) const = 0;
    // 0 Both, 1 Plated, 2 NonPlated; -1 when there is no such tool.
    virtual int ToolUsage(int number) const = 0;

    virtual void ResetMappedNumbers() = 0;
    // (number, mapped number) of every tool whose mapped number differs from its number.
    virtual std::vector<std::pair<int, int>> RenumberedTools() const = 0;
    virtual void ClearHitCounts() = 0;
    // One hit of a tool, added to the table when missing.
    virtual void AddHit(int number) = 0;

    virtual bool HasCompensationTable() const = 0;
    virtual void CopyCompensationFrom(const INcToolTable& other) = 0;
    // Tools of the other table that this one lacks are added (marked new); types and usages are widened.
    virtual void MergeToolsFrom(const INcToolTable& other) = 0;

    // The "$NCToolTable" section; false when a write fails.
    virtual bool Write(std::FILE* f) const = 0;
    // The section after its first line; `pushBack` hands a line back to the reader.
    virtual bool Read(const std::function<bool(std::string&)>& nextLine,
                      const std::function<void(const std::string&)>& pushBack) = 0;
};

// One mill tab definition as the layer table sees it.
class INcMillTab {
public:
    virtual ~INcMillTab();
    virtual CMillTab* Self() = 0;
    virtual std::unique_ptr<INcMillTab> Clone() const = 0;
    virtual STRID GetName() const = 0;
    virtual void SetName(STRID name) = 0;
    // While two designs merge: the name this definition has in the target table.
    virtual STRID GetMergeName() const = 0;
    virtual void SetMergeName(STRID name) = 0;
    // The kinds with perforation holes.
    virtual bool IsStitched() const = 0;
    // What a perforation error is checked against again: the tab's size, the holes' spacing and
    // their offset from the border.
    virtual int GetTabSize() const = 0;
    virtual int GetPerfSpace() const = 0;
    virtual int GetBorderOffset() const = 0;
    virtual bool IsEqual(const INcMillTab& other) const = 0;
};

// The NC tool library: makes the tables the layer table owns.
class INcTools {
public:
    virtual ~INcTools();
    // A new table (empty name: an automatic one); null when none can be made.
    virtual std::unique_ptr<INcToolTable> NewToolTable(const char* name, int type) = 0;
};

class CNullNcTools : public INcTools {
public:
    std::unique_ptr<INcToolTable> NewToolTable(const char*, int) override { return nullptr; }
};

// The installed NC tool library (never null).
INcTools& NcTools();
// Installs it; null uninstalls. The caller keeps ownership.
void SetNcTools(INcTools* tools);
