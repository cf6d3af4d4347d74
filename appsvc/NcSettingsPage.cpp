/*
 * Carries the NC page's values between the design environment and plain fields the dialog can
 * edit. The constructor fills the fields from env.DisplayNC and three entries of the display
 * option table, and Apply writes them back to the same two places. Nothing reaches either store
 * before Apply, so dropping the model cancels the edits. Apply changes memory only and saves no
 * settings.
 */
#include "appsvc/NcSettingsPage.h"

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"

namespace {

constexpr const char* kMillToolColorKey = "Mill Use Tool Color";
constexpr const char* kPlungeRetractKey = "Mill View Plunge Retract";
constexpr const char* kSize1XKey = "Mill Plunge Retract Size 1X";

// "%d:%d": false unless both parts are whole numbers.
bool ScanPixelSize(const std::string& text, int& x, int& y)
{
    // "20:30" gives 20 and 30. On failure x and y keep the caller's values, and Apply relies on
    // that.
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    long long a = 0, b = 0;
    if (!ParseInteger(text.substr(0, colon), a) || !ParseInteger(text.substr(colon + 1), b))
        return false;
    // The limit makes the casts from long long to int lossless.
    if (a < -1000000 || a > 1000000 || b < -1000000 || b > 1000000)
        return false;
    x = static_cast<int>(a);
    y = static_cast<int>(b);
    return true;
}

}  // namespace

const std::array<const char*, 5>& CNcSettingsPageModel::Dialects()
{
    static const std::array<const char*, 5> names{"Excellon", "Excellon 2", "Sieb & Meyer 1000",
                                                  "Sieb & Meyer 3000/5000", "Takeuchi"};
    return names;
}

CNcSettingsPageModel::CNcSettingsPageModel(const tagDESIGNENV& env)
{
    const DisplayNCTag& nc = env.DisplayNC;
    dialectRow = nc.Dialect - 1;
    upPath = nc.UpPathView != 0;
    upPathColor = nc.UpPathColor;
    orderNumbers = nc.OrderNumbers != 0;
    drillToolColors = nc.ToolColors != 0;
    crossHair = nc.CrossHairVisible != 0;
    pixelSize = std::to_string(nc.CrossHairX) + ":" + std::to_string(nc.CrossHairY);
    plungeRetract = Options().display.Int(kPlungeRetractKey) != 0;
    size1X = Options().display.Int(kSize1XKey) != 0;
    direction = nc.Arrows != 0;
    compensation = nc.Compensation != 0;
    tabDetails = nc.Tabs != 0;
    millToolColors = Options().display.Int(kMillToolColorKey) != 0;
    colors = {nc.PlungeColor, nc.RetractColor};
}

void CNcSettingsPageModel::Apply(tagDESIGNENV& env) const
{
    DisplayNCTag& nc = env.DisplayNC;
    // A row outside the list, such as -1 for no selection, leaves the design's dialect as it was.
    if (dialectRow + 1 >= kNcExcellon && dialectRow + 1 <= kNcTakeuchi)
        nc.Dialect = dialectRow + 1;
    nc.ToolColors = drillToolColors ? 1 : 0;
    Options().display.SetInt(kMillToolColorKey, millToolColors ? 1 : 0);
    nc.UpPathView = upPath ? 1 : 0;
    nc.OrderNumbers = orderNumbers ? 1 : 0;
    nc.CrossHairVisible = crossHair ? 1 : 0;
    Options().display.SetInt(kPlungeRetractKey, plungeRetract ? 1 : 0);
    Options().display.SetInt(kSize1XKey, size1X ? 1 : 0);
    nc.Arrows = direction ? 1 : 0;
    nc.Compensation = compensation ? 1 : 0;
    nc.Tabs = tabDetails ? 1 : 0;
    int x = 0, y = 0;
    if (ScanPixelSize(pixelSize, x, y)) {
        nc.CrossHairX = x;
        nc.CrossHairY = y;
    }
    // "0:20" is stored and then hides the cross-hair. Text that does not scan leaves x and y at 0,
    // so the cross-hair is hidden too, but the stored sizes survive.
    if (x <= 0 || y <= 0)
        nc.CrossHairVisible = 0;
    nc.UpPathColor = upPathColor;
    nc.PlungeColor = colors[0];
    nc.RetractColor = colors[1];
}
