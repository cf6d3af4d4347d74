#include "appsvc/BoardSizeDialog.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "appsvc/Env.h"
#include "appsvc/Units.h"

namespace {

// The field's value in database units; a text that does not read as a number is 0.
double FieldUnits(const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || errno == ERANGE || !std::isfinite(value))
        return 0;
    // Beyond what a length in database units can hold: refused like a text that does not read.
    int units = 0;
    if (!ToDbUnitsChecked(value, GetDesignEnv().ViewMetric != 0, GetDesignEnv().Units, units))
        return 0;
    return units;
}

}  // namespace

CBoardSizeModel::CBoardSizeModel(int maxBoardSize) : m_maximum(maxBoardSize) { ShowFields(); }

void CBoardSizeModel::ShowFields()
{
    maximum = FormatCoord(m_maximum);
    minimum = FormatCoord(m_maximum / 10);
}

void CBoardSizeModel::LeaveMaximum()
{
    const double value = FieldUnits(maximum);
    if (static_cast<int>(value / 10) > 0)
        m_maximum = static_cast<int>(value);
    ShowFields();
}

void CBoardSizeModel::LeaveMinimum()
{
    const double value = FieldUnits(minimum) * 10;
    if (value > 0 && value < 2147483647.0)
        m_maximum = static_cast<int>(value);
    ShowFields();
}

int CBoardSizeModel::Ok() { return m_maximum; }
