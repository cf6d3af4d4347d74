/*
 * Fills the controls of the NC item property dialogs from a record and reads them back on OK. Open
 * turns the stored numbers into texts and check states; OnOK parses the edits into locals and
 * writes the record only after its checks have passed, so a refusal warns and leaves the record as
 * it was. The item dialogs inherit their record and share the tool and plating logic of
 * CNCItemDialogBase. Feed rate texts are held to the limits when the edit loses the focus, with
 * m_feedShown keeping the text to fall back to.
 */
#include "nc/NcPropertyDialogs.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "model/MillItems.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

constexpr unsigned kPropsPlainBox = 0;
constexpr unsigned kPropsExclamationBox = 48;
constexpr int kMaxCompIndex = 99;

bool PropsMetric() { return GetDesignEnv().ViewMetric != 0; }

void PropsWarning(const char* text, unsigned icon = kPropsPlainBox) { ShowMessage(icon, "Warning", text); }

bool PropsNumber(const std::string& text, double& value)
{
    // Infinity and NaN are refused like unreadable text, so callers can scale or convert the value
    // knowing it is finite.
    if (ParseNumber(text, value) && std::isfinite(value))
        return true;
    PropsWarning("Please enter a number.");
    return false;
}

bool PropsLength(const std::string& text, int& value)
{
    double v = 0;
    if (!PropsNumber(text, v))
        return false;
    value = UserToDbUnits(v, PropsMetric());
    return true;
}

// Formats the limit as the user would see it and reads that text back, so the number in the
// message is in the view's units. A text that is not a whole number gives 0.
int WholeRateOf(double rate, bool metric)
{
    long long v = 0;
    return ParseInteger(FormatFeedRate(rate, metric), v) ? static_cast<int>(v) : 0;
}

}  // namespace

bool CheckFeedRateText(const std::string& text)
{
    const bool metric = PropsMetric();
    const double rate = ParseFeedRate(text.c_str(), metric);
    // Zero stands for the default rate and has to pass before the limits are tested.
    if (std::fabs(rate) < 1e-12)
        return true;
    const char* units = metric ? "MM/Sec" : "Inch/Min";
    char buf[160];
    if (rate < kMinToolRate) {
        std::snprintf(buf, sizeof buf, "The feed rate is less than the minimum of %d %s!",
                      WholeRateOf(kMinToolRate, metric), units);
    } else if (rate > kMaxFeedRate) {
        std::snprintf(buf, sizeof buf, "The feed rate is greater than the maximum of %d %s!",
                      WholeRateOf(kMaxFeedRate, metric), units);
    } else {
        return true;
    }
    PropsWarning(buf);
    return false;
}

// ---- Sieb & Meyer -------------------------------------------------------------------------------

CNCSiebMeyerPropertiesDlg::CNCSiebMeyerPropertiesDlg(SiebMeyerItemData& data, bool showPinless)
    : pinlessShown(showPinless), m_data(data)
{
}

void CNCSiebMeyerPropertiesDlg::Open()
{
    // A stored -1 means the plane is not used: its box is unticked and its edit is disabled and
    // empty. Any other value is shown as a coordinate.
    auto show = [](Plane& plane, int value) {
        plane.checked = value != -1;
        plane.enabled = plane.checked;
        plane.text = plane.checked ? FormatCoord(value) : std::string();
    };
    show(z, m_data.z);
    show(k, m_data.k);
    show(h, m_data.h);
    pinless = pinlessShown && m_data.pinlessRout;
}

void CNCSiebMeyerPropertiesDlg::CheckZ(bool on)
{
    z.checked = on;
    z.enabled = on;
    // Ticking Z unticks K and disables its edit but keeps the K text, so ticking K again brings
    // the typed depth back. CheckK mirrors this; H is independent of both.
    if (on && k.checked) {
        k.checked = false;
        k.enabled = false;
    }
}

void CNCSiebMeyerPropertiesDlg::CheckK(bool on)
{
    k.checked = on;
    k.enabled = on;
    if (on && z.checked) {
        z.checked = false;
        z.enabled = false;
    }
}

void CNCSiebMeyerPropertiesDlg::CheckH(bool on)
{
    h.checked = on;
    h.enabled = on;
}

bool CNCSiebMeyerPropertiesDlg::OnOK()
{
    // Planes left unticked keep -1, the same mark that Open reads as unused.
    int values[3] = {-1, -1, -1};
    const Plane* planes[3] = {&z, &k, &h};
    const char* letters[3] = {"Z", "K", "H"};
    for (int i = 0; i < 3; ++i) {
        if (!planes[i]->checked)
            continue;
        double v = 0;
        // An empty or unreadable edit is no depth either.
        const int value = ParseNumber(planes[i]->text, v) && std::isfinite(v) ? UserToDbUnits(v, PropsMetric()) : 0;
        // The test is made on the converted value, so a positive entry that comes to less than one
        // database unit is refused as well. A ticked Z with an empty edit gives 0 and stops here.
        if (value < 1) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s value must be greater than 0.", letters[i]);
            PropsWarning(buf, kPropsExclamationBox);
            return false;
        }
        values[i] = value;
    }
    // Written only after the loop has accepted all three planes, so a bad H cannot leave a new Z
    // behind.
    m_data.z = values[0];
    m_data.k = values[1];
    m_data.h = values[2];
    m_data.pinlessRout = pinlessShown && pinless;
    return true;
}

// ---- the shared tool and plating controls -------------------------------------------------------

void CNCItemDialogBase::OpenBase(CLayer* layer, int& tool, bool& plated)
{
    m_layer = layer;
    if (m_layer)
        m_layer->ApplyToolUsage(tool, plated);
    m_recordPlated = plated;
    toolText = std::to_string(tool);
    platedYes = plated;
    platedEnabled = !m_layer || m_layer->IsPlatingFree(tool);
    siebMeyerEnabled = GetEnvironment().IsSiebMeyerDialect();
}

// A tool whose usage is fixed forces the plated buttons and locks them; another tool frees them
// and restores the record's plating, not the last state shown. With a nonplated record, picking a
// plated-only tool shows plated, and picking a free tool afterwards shows nonplated again. The
// record itself changes only in OnOK.
void CNCItemDialogBase::OnToolPicked(int tool)
{
    toolText = std::to_string(tool);
    const int usage = m_layer ? m_layer->GetToolUsage(tool) : 0;
    if (usage == NC_USAGE_PLATED || usage == NC_USAGE_NONPLATED) {
        platedYes = usage == NC_USAGE_PLATED;
        platedEnabled = false;
    } else {
        platedYes = m_recordPlated;
        platedEnabled = true;
    }
}

bool CNCItemDialogBase::ReadTool(int& tool) const
{
    long long v = 0;
    // The range is tested on the wide value, before the cast to int could change it. On refusal
    // the caller's number is untouched.
    if (!ParseInteger(toolText, v) || v < INT_MIN || v > INT_MAX) {
        PropsWarning("Please enter an integer.");
        return false;
    }
    tool = static_cast<int>(v);
    return true;
}

// ---- drill --------------------------------------------------------------------------------------

CNCDrillPropertiesDlg::CNCDrillPropertiesDlg(CLayer* layer, const NCDrillProperties& record)
    : NCDrillProperties(record)
{
    // The layer is only stored here; the controls hold their defaults until Open is called.
    m_layer = layer;
}

void CNCDrillPropertiesDlg::Open()
{
    OpenBase(m_layer, tool, plated);
    peckChecked = peckDrilled;
}

bool CNCDrillPropertiesDlg::OnOK()
{
    int t = 0;
    if (!ReadTool(t))
        return false;
    tool = t;
    plated = platedYes;
    peckDrilled = peckChecked;
    return true;
}

// ---- mill circle --------------------------------------------------------------------------------

CNCMillCircPropertiesDlg::CNCMillCircPropertiesDlg(CLayer* layer, const NCMillCircleProperties& record)
    : NCMillCircleProperties(record)
{
    m_layer = layer;
}

void CNCMillCircPropertiesDlg::Open()
{
    OpenBase(m_layer, tool, plated);
    feedText = FormatFeedRate(feedRate, PropsMetric());
    m_feedShown = feedText;
    cwChecked = cw;
    insideChecked = inside;
}

bool CNCMillCircPropertiesDlg::OnFeedKillFocus()
{
    // An accepted text becomes the new fallback; a refused one is replaced by the last accepted
    // text, or by the one Open showed.
    if (CheckFeedRateText(feedText)) {
        m_feedShown = feedText;
        return true;
    }
    feedText = m_feedShown;
    return false;
}

bool CNCMillCircPropertiesDlg::OnOK()
{
    int t = 0;
    if (!ReadTool(t))
        return false;
    tool = t;
    plated = platedYes;
    feedRate = ParseFeedRate(feedText.c_str(), PropsMetric());
    cw = cwChecked;
    inside = insideChecked;
    return true;
}

// ---- mill path ----------------------------------------------------------------------------------

const std::vector<std::string>& CNCMillPathPropertiesDlg::DirectionItems()
{
    static const std::vector<std::string> items = {"None", " Left", " Right"};
    return items;
}

CNCMillPathPropertiesDlg::CNCMillPathPropertiesDlg(const CDbMillPath& path, std::string title)
    : NCMillPathProperties(ReadMillPathProperties(path)), caption(std::move(title))
{
    // The layer must be set before Open, which takes the tool usage and the compensation table
    // from it.
    m_layer = path.GetLayer();
    Open();
}

CNCMillPathPropertiesDlg::CNCMillPathPropertiesDlg(CLayer* layer, const NCMillPathProperties& record,
                                                   std::string title)
    : NCMillPathProperties(record)
{
    m_layer = layer;
    if (!title.empty())
        caption = std::move(title);
}

// Works from the record fields, not from the control texts, so edits reach the path only after
// OnOK has stored them.
void CNCMillPathPropertiesDlg::ApplyTo(CDbMillPath& path) const
{
    path.SetTool(tool);
    // The path codes its plating as 1 for plated and 2 for nonplated.
    path.SetPlating(plated ? 1 : 2);
    path.SetPlunge(plungeLength, plungeAngle);
    path.SetOvershoot(overshoot);
    path.SetFeedRate(feedRate);
    path.SetCompensation(compensation);
    path.SetCompensationIndex(compensationIndex);
    path.DiscardOffsetPath(true);
}

void CNCMillPathPropertiesDlg::Open()
{
    OpenBase(m_layer, tool, plated);
    plungeLengthText = FormatCoord(plungeLength);
    char buf[64];
    // The angle is stored in thousandths of a degree: 45500 is shown as 45.500.
    std::snprintf(buf, sizeof buf, "%.3lf", plungeAngle / 1000.0);
    plungeAngleText = buf;
    overshootText = FormatCoord(overshoot);
    feedText = FormatFeedRate(feedRate, PropsMetric());
    m_feedShown = feedText;
    direction = compensation >= 0 && compensation <= 2 ? compensation : 0;
    const CNCToolTable* table = m_layer ? m_layer->GetNCToolTable() : nullptr;
    // Cleared first so that opening the dialog again does not append a second list.
    indexItems.clear();
    indexShown = table && table->IsCompensationInUse();
    noteShown = !indexShown;
    if (indexShown) {
        // "Tool Number" takes position 0, so positions 1 to 99 equal the compensation index and
        // need no shift. A stored index outside that range selects "Tool Number".
        indexItems.push_back("Tool Number");
        for (int i = 1; i <= kMaxCompIndex; ++i)
            indexItems.push_back(std::to_string(i) + ":" + FormatCoord(table->GetCompensationValue(i)));
        indexSelection = compensationIndex >= 1 && compensationIndex <= kMaxCompIndex ? compensationIndex : 0;
    } else {
        indexSelection = 0;
    }
    // Comes last because the enabled states depend on indexShown.
    SetDirection(direction);
}

void CNCMillPathPropertiesDlg::SetDirection(int index)
{
    direction = index >= 0 && index <= 2 ? index : 0;
    indexEnabled = indexShown && direction != 0;
    noteEnabled = !indexShown && direction != 0;
}

bool CNCMillPathPropertiesDlg::OnFeedKillFocus()
{
    if (CheckFeedRateText(feedText)) {
        m_feedShown = feedText;
        return true;
    }
    feedText = m_feedShown;
    return false;
}

bool CNCMillPathPropertiesDlg::OnOK()
{
    int t = 0, length = 0, over = 0;
    double degrees = 0;
    // The checks stop at the first bad edit, so the user gets one message at a time.
    if (!ReadTool(t) || !PropsLength(plungeLengthText, length) || !PropsNumber(plungeAngleText, degrees) ||
        !PropsLength(overshootText, over))
        return false;
    // With a plunge length the angle is brought into -180 to 180 before the limit is tested: 350
    // becomes -10 and passes, while -200 becomes 160 and is refused. Without a length the angle is
    // kept as typed, whole turns included.
    if (length > 0) {
        degrees = std::fmod(degrees, 360.0);
        if (degrees < 0)
            degrees += 360.0;
        if (degrees > 180.0)
            degrees -= 360.0;
        if (degrees > 135.0 || degrees < -135.0) {
            PropsWarning("Plunge line angle must be between +135.0 and -135.0 degrees!");
            return false;
        }
    }
    // Thousandths truncated toward zero; the guard keeps 12.3456 from reading as 12345.59999.
    const double thousandths = degrees * 1000.0;
    const double guarded = thousandths + (thousandths < 0 ? -1e-6 : 1e-6);
    // Casting a double outside the int range is undefined, so huge angles are stopped here. The
    // negated comparison would also catch a NaN.
    if (!(std::fabs(guarded) < 2147483647.0)) {
        PropsWarning("Please enter a number.");
        return false;
    }
    tool = t;
    plated = platedYes;
    plungeLength = length;
    plungeAngle = static_cast<int>(std::trunc(guarded));
    overshoot = over;
    feedRate = ParseFeedRate(feedText.c_str(), PropsMetric());
    compensation = direction;
    // Stores -1 for "Tool Number" and whenever the index list is not shown; Open maps it back to
    // position 0.
    compensationIndex = indexShown && indexSelection >= 1 && indexSelection <= kMaxCompIndex ? indexSelection : -1;
    return true;
}
