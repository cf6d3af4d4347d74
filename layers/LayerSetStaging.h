// The layer sets a layer-set dialog (or a macro, or the composite tools) has staged for the
// design: one list for the run, filled on the dialog's OK and moved into the design's layer-set
// list by whoever opened the dialog.
#pragma once

#include <memory>
#include <vector>

#include "core/StringTable.h"

class CLayerSet;
class CLayerTable;

class CLayerSetStaging {
public:
    // Staging modes; the mode is also the kind given to newly staged sets.
    enum : int { kNormal = 1, kDrill = 2, kPanel = 3, kComposite = 4 };

    // Clear, then the mode and (panel mode) the caller's place of the edited panel set's name id.
    void Reset(int mode, STRID* owner = nullptr);
    void Clear();
    // The staged set of that name (compared without case), else a new one appended: a drill set
    // without drill layer in drill mode, else a set of the mode's kind. None in composite mode.
    CLayerSet* FindOrCreate(CLayerTable& design, const char* name);
    // Adds the layer to the first staged set; nothing when none is staged.
    void AddLayerToFirst(int layer);
    // Moves every staged set, in order, to the end of the design's layer-set list; in panel mode
    // the design's sets named as the owner's set go first. Nothing in composite mode.
    void Commit(CLayerTable& design);
    // The design's sets of that kind replaced by the staged ones; the navigator's Layer Sets
    // follow and the design is marked modified.
    void Apply(CLayerTable& design, int kind);

    int Mode() const { return m_mode; }
    STRID* Owner() const { return m_owner; }
    int Count() const { return static_cast<int>(m_sets.size()); }
    CLayerSet* GetAt(int i) const
    {
        return i >= 0 && i < Count() ? m_sets[static_cast<std::size_t>(i)].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<CLayerSet>> m_sets;
    int m_mode = kNormal;
    STRID* m_owner = nullptr;
};

// The run's staging list; emptied with the session.
CLayerSetStaging& LayerSetStaging();
