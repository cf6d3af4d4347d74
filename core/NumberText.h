#pragma once
// Real numbers as files hold them: never the locale's decimal mark, and never fewer digits than
// the value needs to read back the same.
#include <string>

#include "core/TrelisApi.h"

// "%g" (six significant digits) when that reads back as the value, else the fewest digits up to
// seventeen that do. Infinities and NaN give "inf", "-inf" and "nan".
TRELIS_API std::string RealText(double value);
