#pragma once
// Number and name texts of the ODB++(X) file: lengths in mils, names reduced to the characters
// the format takes, angles in [0, 360).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

class CLayer;

// Database units as mils with three decimals, trailing zeros and then a bare point cut
// (3810 gives "1.5", 1 gives "0", -1 gives "-0").
std::string FormatMils(int64_t units);
// The standard round symbol of a diameter: "r" and FormatMils' text ("r10" for 25400).
std::string FormatRoundSymbol(int64_t diameter);
// Every character but a digit, an ASCII letter, '_' and '-' becomes '_'; "N_" in front when the
// first character is not a letter.
std::string MakeODBXName(std::string_view text);
// "L<number + 1>_<name>".
std::string LayerODBXName(const CLayer& layer);
// Degrees with one decimal, brought into [0, 360).
std::string FormatOdbxAngle(double degrees);

// Net names of one file: each design net keeps one name, and two nets whose texts reduce to the
// same name get a suffix ("_2", "_3", ...) instead of being merged into one (a short).
class COdbxNetNames {
public:
    // The name of the net text; the same text always gives the same name.
    const std::string& NameOf(std::string_view netText);

private:
    std::map<std::string, std::string, std::less<>> m_byText;
    std::set<std::string, std::less<>> m_used;
};
