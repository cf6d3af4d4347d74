// "Device Spacing Analysis": the dialog that edits a design's device-spacing set-up. The model
// holds a working copy; the window shows its check list (name, type, spacing, enabled) and the
// two part trees of the current check, and hands every click and menu choice to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/assembly/AssemblySetup.h"

class CLayerTable;

// One node of a part tree: the root "Devices", the groups "SMD" and "THD", device or footprint
// nodes under them, and part nodes.
struct tagAATREENODE {
    enum Kind : int { Root = 0, Smd = 1, Thd = 2, Device = 3, FootPrint = 4, Part = 5 };
    Kind kind = Root;
    std::string text;
    int32_t partId = -1;  // part nodes
    uint32_t groupId = 0;  // device or footprint nodes: the device's or footprint's number
    // Part nodes: 2 listed, 1 not. Group nodes: 2 all listed, 1 some, 0 none.
    int image = 0;
    std::vector<tagAATREENODE> children;
};

enum AATreeSort : int { AA_SORT_REFDES = 0, AA_SORT_DEVICE = 1, AA_SORT_FOOTPRINT = 2 };
enum AATreeChoice : int {
    AA_CHECK_ALL = 40000,
    AA_UNCHECK_ALL = 40001,
    AA_SORT_BY_REFDES = 40003,
    AA_SORT_BY_DEVICE = 40004,
    AA_SORT_BY_FOOTPRINT = 40005
};

class CAssemblyAnalysisDlg {
public:
    CAssemblyAnalysisDlg(CAASetup& designSetup, const CLayerTable& design);

    static constexpr const char* kCaption = "Device Spacing Analysis";

    // --- the check list
    struct tagROW {
        std::string name, type, spacing;
        bool enabled = true;
    };
    std::vector<tagROW> Rows() const;
    int CurrentRow() const { return m_working.IndexOf(m_current); }
    const CAACheck* Current() const { return m_current; }
    // Makes the row's check current (nothing for a bad row).
    void SelectRow(int row);
    // The state image: enabled on and off.
    void ToggleEnabled(int row);
    void SetType(int row, int type);
    // The text in display units; false (nothing changed) when it is not a number.
    bool SetSpacingText(int row, const std::string& text);
    // "Devices to check against" takes no input for "Validate".
    bool CheckerTreeEnabled() const { return m_current && m_current->type != AA_VALIDATE; }

    // Prompts for a name (blanks removed; empty or used names warn and ask again, a headless
    // Cancel ends it); the new check becomes current. False when cancelled.
    bool Add();
    // Asks first; the check DeleteCheck returns becomes current.
    bool Delete();

    // --- the part trees (0 "Devices to check", 1 "Devices to check against")
    static const char* TreeHeader(int tree);
    // Empty for a design without parts.
    std::vector<tagAATREENODE> Tree(int tree) const;
    int TreeSort(int tree) const { return m_sort[tree & 1]; }
    // A part node's state image clicked: listed parts go, others come.
    void TogglePart(int tree, int32_t partId);
    // A group node's menu; sort choices only on the root.
    void TreeChoice(int tree, const tagAATREENODE& node, int choice);

    // --- max errors
    std::string MaxErrorsText() const;
    void SetMaxErrorsText(const std::string& text);
    bool NoLimit() const { return m_working.maxErrors == kAANoLimit; }
    bool MaxErrorsEditable() const { return !NoLimit(); }
    void ToggleNoLimit();

    // --- files
    bool Save(const std::string& path, std::string* error = nullptr) const;
    bool Load(const std::string& path);
    // Save... and Load...: the file dialog in the folder of "Analysis" / "Assembly Path" (Save
    // keeps the folder chosen there); false when cancelled or the file did not save or load (a
    // failed save is reported).
    bool SaveWithDialog();
    bool LoadWithDialog();

    // --- ending: Run needs an enabled check (else the warning and false); Run and Close write
    // the working set-up back and mark the design modified; Cancel drops it.
    bool Run();
    void Close();

    const CAASetup& Working() const { return m_working; }

private:
    std::vector<const CPartBlock*> Group(bool smd, int sort) const;
    CAAPartList* List(int tree);
    const CAAPartList* List(int tree) const;
    void WriteBack();

    CAASetup& m_design;
    const CLayerTable& m_table;
    CAASetup m_working;
    CAACheck* m_current = nullptr;
    int m_sort[2] = {AA_SORT_REFDES, AA_SORT_REFDES};
};
