// The choices of "Footprint Library Load Conflict Resolution" without a window: whether the design's
// library is replaced or merged, and how footprint and device conflicts are resolved. The three
// answers persist in the settings.
#pragma once

#include <string>

class CFootPrintLoadConflictModel {
public:
    // Reads the remembered answers; the texts follow whether the design has parts and whether the
    // incoming library conflicts with the design's.
    CFootPrintLoadConflictModel(bool designHasParts, bool conflicts);

    std::string DeleteText() const;
    std::string MergeText() const;
    // The six conflict buttons take answers only while merging with conflicts.
    bool ConflictChoicesEnabled() const { return m_conflicts && m_merge; }

    void ChooseDelete() { m_merge = false; }
    void ChooseMerge() { m_merge = true; }
    // 0 overwrite the existing footprint, 1 ignore the incoming one.
    void ChooseFootPrintConflict(int answer);
    // 0 overwrite, 1 ignore the incoming, 2 rename the existing, 3 rename the incoming device.
    void ChooseDeviceConflict(int answer);

    bool Merge() const { return m_merge; }
    int FootPrintConflict() const { return m_footprint; }
    int DeviceConflict() const { return m_device; }
    bool HasConflicts() const { return m_conflicts; }
    // OK: the answers stored for the next time.
    void Store() const;

private:
    bool m_parts = false;
    bool m_conflicts = false;
    bool m_merge = false;
    int m_footprint = 0;
    int m_device = 0;
};

// The window that shows the choices; true for OK (the model then holds the answers, stored).
class IFootPrintLoadConflictWindow {
public:
    virtual ~IFootPrintLoadConflictWindow() = default;
    virtual bool ShowLoadConflict(CFootPrintLoadConflictModel& model) = 0;
};

// Installed by the program's window; none: the remembered answers are taken as OK.
void SetFootPrintLoadConflictWindow(IFootPrintLoadConflictWindow* window);
// Shows the choices through the window, else closes them with OK; OK stores the answers.
bool RunFootPrintLoadConflictDialog(CFootPrintLoadConflictModel& model);
