#include "assembly/footprints/FootPrintLoadConflict.h"

#include <string>

#include "assembly/footprints/FootPrintMerge.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kSection = "Settings";

int Clamped(int v, int highest) { return v < 0 || v > highest ? 0 : v; }

IFootPrintLoadConflictWindow*& ConflictWindow()
{
    static IFootPrintLoadConflictWindow* window = nullptr;
    return window;
}

}  // namespace

CFootPrintLoadConflictModel::CFootPrintLoadConflictModel(bool designHasParts, bool conflicts)
    : m_parts(designHasParts), m_conflicts(conflicts)
{
    // A hand-edited value out of range reads as the default.
    m_merge = Clamped(AppSettings().GetInt(kSection, "FP Delete", 0), 1) == 1;
    m_footprint = Clamped(AppSettings().GetInt(kSection, "FP Conflict", 0), 1);
    m_device = Clamped(AppSettings().GetInt(kSection, "Dev Conflict", 0), kDeviceConflictModeMax);
}

std::string CFootPrintLoadConflictModel::DeleteText() const
{
    return m_parts ? "Delete existing library - Warning: all parts in the design will be deleted."
                   : "Delete existing library";
}

std::string CFootPrintLoadConflictModel::MergeText() const
{
    return m_conflicts ? "Merge with existing library - resolve any conflicts between the footprints and devices in "
                         "the existing library and those in the incoming library:"
                       : "Merge with existing library - no conflicts with existing library.";
}

void CFootPrintLoadConflictModel::ChooseFootPrintConflict(int answer)
{
    if (ConflictChoicesEnabled() && answer >= 0 && answer <= 1)
        m_footprint = answer;
}

void CFootPrintLoadConflictModel::ChooseDeviceConflict(int answer)
{
    if (ConflictChoicesEnabled() && answer >= 0 && answer <= kDeviceConflictModeMax)
        m_device = answer;
}

void CFootPrintLoadConflictModel::Store() const
{
    AppSettings().PutInt(kSection, "FP Delete", m_merge ? 1 : 0);
    AppSettings().PutInt(kSection, "FP Conflict", m_footprint);
    AppSettings().PutInt(kSection, "Dev Conflict", m_device);
}

void SetFootPrintLoadConflictWindow(IFootPrintLoadConflictWindow* window) { ConflictWindow() = window; }

bool RunFootPrintLoadConflictDialog(CFootPrintLoadConflictModel& model)
{
    if (ConflictWindow() && !ConflictWindow()->ShowLoadConflict(model))
        return false;
    model.Store();
    return true;
}
