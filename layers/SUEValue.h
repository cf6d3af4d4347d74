// A number the stack-up editor edits with its unit and an optional tolerance: the units it may
// be shown in, conversion between them, its text with the editor's precision, and its forms in
// a requirement set property and in the impedance definition files.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "pxdb/stackup/ReqSet.h"

// Data types: the unit a value is shown in. Lengths (2-6) are held in database units.
enum SUE_DATA_TYPE : int {
    SUE_DOUBLE = 0,
    SUE_INTEGER = 1,
    SUE_INCHES = 2,
    SUE_MILS = 3,
    SUE_CM = 4,
    SUE_MM = 5,
    SUE_MICRONS = 6,
    SUE_UNKNOWN = 7,
};
inline constexpr int kSueTypeCount = 7;

// The editor's formatting settings (10, 2 and trimming at start; a session value).
struct tagSUEFORMAT {
    int decimals = 10;
    int minDecimals = 2;
    bool trim = true;
};
tagSUEFORMAT& SUEFormat();

// The data type of a property unit: MM 5, MICRON 6, INCH 2, OHMS 1, PERCENT 0, any other 7.
int SUETypeOfUnit(int unit);
// The text of a number typed in a data type (database units for lengths); 0 for an empty text.
double SUEParse(std::string_view text, int type);

class SUEValue {
public:
    SUEValue();
    SUEValue(std::initializer_list<int> types, bool blankZero);
    SUEValue(double value, std::initializer_list<int> types, bool blankZero);
    SUEValue(double value, double plus, double minus, bool percent, std::initializer_list<int> types, bool blankZero);

    bool SetValue(double x, int type);
    bool SetValueFromText(std::string_view text, int type);
    bool SetType(int type);
    bool SetTolPlus(double amount);
    bool SetTolMinus(double amount);
    bool SetTolPlusFromText(std::string_view text);
    bool SetTolMinusFromText(std::string_view text);
    bool SetHasTolerance(bool on);
    bool SetBlankZero(bool on);
    bool SetPercent(bool on);
    void SetAll(int type, bool hasTolerance, bool percent, double plus, double minus);
    void CopyFrom(const SUEValue& o);
    bool Assign(const SUEValue& o);
    bool Equals(const SUEValue& o) const;

    std::string FormatNumber(double x, int type) const;
    std::string ValueText() const { return FormatNumber(m_value, m_type); }
    std::string ToleranceText() const;
    const char* UnitName(bool ohms) const;
    std::string FullText(bool ohms) const;
    const std::string& Text() const { return m_text; }

    std::string ToText() const;
    bool FromText(std::string_view text);
    void FromProperty(const pxdb::CReqSetProperty& prop);
    void ToProperty(pxdb::CReqSetProperty& prop) const;

    double Value() const { return m_value; }
    double TolPlus() const { return m_tolPlus; }
    double TolMinus() const { return m_tolMinus; }
    bool IsPercent() const { return m_percent; }
    bool HasTolerance() const { return m_hasTol; }
    bool BlankZero() const { return m_blankZero; }
    int Type() const { return m_type; }
    bool IsAllowed(int type) const { return type >= 0 && type < kSueTypeCount && m_allowed[type]; }
    void SetFormat(int decimals, int minDecimals, bool trim);

private:
    void Init(std::initializer_list<int> types, bool blankZero);
    void CopySettings();
    void Refresh();

    double m_value = 0;
    double m_tolPlus = 0;
    double m_tolMinus = 0;
    bool m_percent = false;
    bool m_hasTol = false;
    int m_decimals = 0;
    int m_minDecimals = 0;
    bool m_trim = false;
    bool m_blankZero = false;
    int m_type = 0;
    std::string m_text;
    bool m_allowed[kSueTypeCount] = {true, true, true, true, true, true, true};
};
