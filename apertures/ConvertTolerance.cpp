#include "apertures/ConvertTolerance.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "platform/UiPort.h"

namespace {
constexpr const char* kToleranceSection = "Settings";
constexpr const char* kToleranceKey = "Custom to Intrinsic Tolerance";
}  // namespace

double CustomToIntrinsicTolerance() { return ProfileGetInt(kToleranceSection, kToleranceKey, 100) / 100.0; }

void SetCustomToIntrinsicTolerance(double percent)
{
    // Beyond the integer range the setting could not hold it; the checked range is far inside.
    const double hundredths = std::round(percent * 100.0);
    if (!std::isfinite(hundredths) || std::fabs(hundredths) > 2.0e9)
        return;
    ProfilePutInt(kToleranceSection, kToleranceKey, static_cast<int>(hundredths));
}

bool ValidateConvertTolerance(std::string_view text, double& value)
{
    const std::string s(text);
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // Text after the number (blanks aside) is no tolerance: it gets the warning as any bad value.
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (end == s.c_str() || (end && *end) || !std::isfinite(v))
        v = 0.0;
    value = v;
    if (v < 0.1 || v > 5.0) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Tolerance must be between 0.1% and 5.0%.");
        return false;
    }
    return true;
}
