/*
 * Holds the tooling hole dialog's three lengths as text and as database units. The constructor
 * formats the given values into the fields, and OnOK parses them back, checks them in the order
 * size, mask, plane, and stops at the first one it refuses.
 */
#include "panel/ToolingHoleDialog.h"

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "platform/UiPort.h"

namespace {

// A field's length in database units; false for a text that is no number or lies beyond the
// design space.
bool ReadToolingLength(const std::string& text, int& out)
{
    double value = 0;
    if (!ParseNumber(text, value))
        return false;
    const tagDESIGNENV& env = GetDesignEnv();
    return ToDbUnitsChecked(value, env.ViewMetric != 0, env.Units, out);
}

bool RefuseToolingHole(const char* text)
{
    ShowMessage(MsgOk | MsgIconWarning, CToolingHoleDlg::kCaption, text);
    return false;
}

}  // namespace

CToolingHoleDlg::CToolingHoleDlg(int size, int maskClearance, int planeClearance)
    : SizeText(FormatCoord(size)), MaskText(FormatCoord(maskClearance)), PlaneText(FormatCoord(planeClearance)),
      m_size(size), m_mask(maskClearance), m_plane(planeClearance)
{}

bool CToolingHoleDlg::OnOK()
{
    // Read into locals and stored only after all three pass, so a refusal leaves Size,
    // MaskClearance and PlaneClearance at their earlier values.
    int size = 0, mask = 0, plane = 0;
    // Unreadable text gets the same warning as a value out of range. Zero is refused here but
    // accepted for both clearances.
    if (!ReadToolingLength(SizeText, size) || size <= 0)
        return RefuseToolingHole("Tooling Hole size must be greater than 0.");
    if (!ReadToolingLength(MaskText, mask) || mask < 0)
        return RefuseToolingHole("Tooling Hole Mask clearance must be 0 or greater.");
    if (!ReadToolingLength(PlaneText, plane) || plane < 0)
        return RefuseToolingHole("Tooling Hole Plane clearance must be 0 or greater.");
    m_size = size;
    m_mask = mask;
    m_plane = plane;
    return true;
}
