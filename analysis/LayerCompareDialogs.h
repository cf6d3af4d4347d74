// The "Compare Layers" pair dialog and the "Layer Compare" list dialog without their windows: what
// their fields hold, how typed and picked layers are taken, and what OK, Run, Close and Cancel
// keep. With another design they work in design-compare mode: the comparison layer is a layer of
// that design and the list pairs internal with external layers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "layers/LayerCompareEntries.h"

class CDesignCompareContext;
class CLayerTable;

// The pair dialog (resource 398). On OK it writes the four compare settings of the environment.
class CCmpLyrsDlg {
public:
    static constexpr int kResource = 398;
    static constexpr int kSpinMin = 0;
    static constexpr int kSpinMax = 1000;
    // The layer masks of the pick lists: the source's in design-compare mode offers the all-layers row.
    static constexpr unsigned kSourcePickMaskDesign = 0x2ffffd0;
    static constexpr unsigned kSourcePickMask = 0x2ffffd1;
    static constexpr unsigned kComparisonPickMask = 0x2ffffd1;
    static constexpr const char* kAllWithData = "0 All With Data";

    // The settings as the environment holds them; other null: layer compare.
    CCmpLyrsDlg(std::string title, const CDesignCompareContext* other);

    const std::string& Title() const { return m_title; }
    bool IsDesignCompare() const { return m_other != nullptr; }
    // The table the comparison layer belongs to (the other design's in design-compare mode).
    CLayerTable* ComparisonTable() const;
    unsigned SourcePickMask() const { return IsDesignCompare() ? kSourcePickMaskDesign : kSourcePickMask; }

    std::string sourceText;
    std::string comparisonText;
    std::string maxErrorsText;
    std::string toleranceText;
    int SourceLayer() const { return m_source; }
    int ComparisonLayer() const { return m_comparison; }
    int MaxErrors() const { return m_maxErrors; }
    int SpinPosition() const { return m_spin; }
    bool ComparisonEnabled() const { return m_comparisonEnabled; }

    // The maximum errors edit changed or lost the focus: the spin follows (within its range).
    void MaxErrorsEdited();
    // The spin moved: its position is written into the edit.
    void SpinMoved(int position);
    // The source edit lost the focus; a row was picked from the source's pick list (row 0: none).
    void SourceEdited();
    void SourcePicked(int row);
    // The same for the comparison layer.
    void ComparisonEdited();
    void ComparisonPicked(int row);
    // False (the dialog stays) with a message when the pair cannot be compared; else the
    // tolerance is read and the four settings are written.
    bool OnOK();
    int ToleranceDb() const { return m_tolerance; }

private:
    int DefaultLayer() const;
    void TakeSource(int layer);
    void TakeComparison(int layer);

    std::string m_title;
    const CDesignCompareContext* m_other;
    int m_source = -1;
    int m_comparison = -1;
    int m_maxErrors = 0;
    int m_tolerance = 0;
    int m_spin = 0;
    bool m_comparisonEnabled = true;
};

// One shown row of the list dialog: the entry it shows and its four texts.
struct tagCOMPAREROW {
    int entry = 0;
    std::string texts[4];
};

class CDesignCompareLayerMapDialog;

// The list dialog (resource 572). The entries are kept in the settings, the window and
// select-group options for the run of the program.
class CCompareMultipleLayersDialog {
public:
    static constexpr int kResource = 572;

    explicit CCompareMultipleLayersDialog(const CDesignCompareContext* other);
    ~CCompareMultipleLayersDialog();

    bool IsDesignCompare() const { return m_other != nullptr; }
    std::string Title() const;
    std::string LayersLabel() const;
    const std::vector<std::string>& ColumnTitles() const { return m_titles; }
    // Window and Select Group are hidden in design-compare mode, Map Layers... outside it.
    bool ShowsOptions() const { return !IsDesignCompare(); }
    bool ShowsMapLayers() const { return IsDesignCompare(); }

    // One row per entry whose layers are layers of their designs, in entry order.
    std::vector<tagCOMPAREROW> Rows() const;
    const CLayerComparisonEntries& Entries() const { return m_entries; }
    CLayerComparisonEntries& Entries() { return m_entries; }
    // The entries of the rows: what a run compares.
    CLayerComparisonEntries EntriesToCompare() const;

    // "Add...": the pair dialog titled "Add Entry"; after its OK, AddFromSettings takes the pair
    // (in design-compare mode "0 All With Data" replaces the list by every layer with data).
    std::unique_ptr<CCmpLyrsDlg> MakeAddDialog() const;
    void AddFromSettings();
    // "Edit...": the row's entry goes into the settings and the pair dialog titled "Edit Entry"
    // is made (null without such a row); after its OK, EditFromSettings updates the entry.
    std::unique_ptr<CCmpLyrsDlg> MakeEditDialog(int row);
    void EditFromSettings(int row);
    void DeleteRow(int row);
    void Empty();
    // Checking one option clears the other.
    void SetWindow(bool on);
    void SetSelectGroup(bool on);
    bool WindowOption() const { return m_window; }
    bool SelectGroupOption() const { return m_selectGroup; }
    // "Map Layers..." (design-compare mode): the map dialog over the entries.
    std::unique_ptr<CDesignCompareLayerMapDialog> MakeMapDialog();
    // "Run" and "Close" save the entries and keep the options; Cancel keeps nothing.
    void Run();
    void Close();

private:
    int EntryOfRow(int row) const;
    void Keep();

    const CDesignCompareContext* m_other;
    CLayerComparisonEntries m_entries;
    std::vector<std::string> m_titles;
    bool m_window = false;
    bool m_selectGroup = false;
};

// The options the list dialog keeps for the next opening.
struct tagLAYERCOMPAREOPTIONS {
    bool window = false;
    bool selectGroup = false;
};
tagLAYERCOMPAREOPTIONS& LayerCompareOptions();
