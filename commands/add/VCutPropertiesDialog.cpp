/*
 * Turns a V-cut record into the dialog's three masked texts and back, and keeps the same record on
 * items as a text property. The constructor fills the texts from the record, and OnOK parses them
 * into it through VCutScan, the scanner that ReadVCutProperty uses for the stored text. Both ways
 * of reading are partial: within a text, parsing stops at the first field that does not read, and
 * the values after it stay as they were. The angle is held in thousandths of a degree, its
 * tolerances in plain degrees.
 */
#include "commands/add/VCutPropertiesDialog.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "analysis/CheckTexts.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "appsvc/WindowPlacement.h"
#include "commands/add/AddShapes.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/UserProp.h"

namespace {

constexpr const char* kVCutPropName = "^VCUT";
// Longer than any text FormatVCutProperty writes.
constexpr std::size_t kVCutTextMax = 1024;

// A cursor over a field text, reading as the C library's scanners do (blanks before a number,
// an optional sign) but bounded and without regard to locale.
struct VCutScan {
    const char* p;
    const char* end;

    void SkipBlanks()
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
    }
    // Past a '+' that a digit or point follows.
    const char* AfterPlus() const
    {
        // std::from_chars accepts '-' but no leading '+', so the plus is stepped over here. In
        // "+-5" it is left in place, which makes the read fail instead of giving -5.
        if (p + 1 < end && *p == '+' && p[1] != '+' && p[1] != '-')
            return p + 1;
        return p;
    }
    bool Real(double& out)
    {
        SkipBlanks();
        double v = 0;
        auto r = std::from_chars(AfterPlus(), end, v);
        // std::from_chars also reads "inf" and "nan", which must not reach the conversions to int.
        // On failure out keeps its value, though the blanks are already passed.
        if (r.ec != std::errc() || !std::isfinite(v))
            return false;
        p = r.ptr;
        out = v;
        return true;
    }
    bool Integer(int& out)
    {
        SkipBlanks();
        int v = 0;
        auto r = std::from_chars(AfterPlus(), end, v);
        if (r.ec != std::errc())
            return false;
        p = r.ptr;
        out = v;
        return true;
    }
    // Hexadecimal of 32 bits as the text keeps them (a sign negates; "0x" may lead).
    bool Hex(int& out)
    {
        SkipBlanks();
        const char* start = p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        // The prefix is skipped only when a hex digit follows: "0x1F" gives 31, while "0xg" reads
        // the 0 and stops at the x.
        if (end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
            std::isxdigit(static_cast<unsigned char>(p[2])))
            p += 2;
        uint32_t v = 0;
        auto r = std::from_chars(p, end, v, 16);
        if (r.ec != std::errc()) {
            p = start;
            return false;
        }
        p = r.ptr;
        // Unsigned arithmetic wraps, so "-1" and "FFFFFFFF" both end as -1.
        if (negative)
            v = 0u - v;
        out = static_cast<int>(v);
        return true;
    }
    // The literal text, a blank in it standing for any run of blanks (none included).
    bool Literal(std::string_view text)
    {
        for (char c : text) {
            if (c == ' ') {
                SkipBlanks();
                continue;
            }
            if (p == end || *p != c)
                return false;
            ++p;
        }
        return true;
    }
};

// Up to three numbers: the prefix, a number, then ", " and a number twice; returns how many read.
int ReadThreeNumbers(const std::string& text, std::string_view prefix, double (&out)[3])
{
    VCutScan s{text.data(), text.data() + std::min(text.size(), kVCutTextMax)};
    if (!s.Literal(prefix))
        return 0;
    int n = 0;
    for (; n < 3; ++n) {
        // Real passes blanks after the comma, but a blank before it ends the reading: "30 , +1"
        // gives one number.
        if (n > 0 && !s.Literal(","))
            break;
        if (!s.Real(out[n]))
            break;
    }
    return n;
}

int ThousandthsOf(double degrees)
{
    // Truncated towards zero, so 22.5 gives 22500 and 0.0019 gives 1. The limits are tested on the
    // double because casting one outside int's range is undefined.
    const double t = std::trunc(degrees * 1000.0);
    if (t >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (t <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(t);
}

int LengthToDb(double value) { return UserToDbUnits(value, GetDesignEnv().ViewMetric != 0); }

// A length filled into the mask (its digits under the mask's '#'); a negative value is shown with
// its sign before the mask's text, which has no place for one.
std::string LengthInMask(int value, const std::string& mask)
{
    const bool negative = value < 0;
    // The negative of INT_MIN does not fit an int, so its size is shown as INT_MAX.
    const int magnitude = negative ? (value == INT_MIN ? INT_MAX : -value) : value;
    const std::string digits = ValueToMaskText(magnitude, mask);
    std::string out = negative ? "-" : "";
    std::size_t d = 0;
    for (char c : mask)
        out += c == '#' ? (d < digits.size() ? digits[d++] : '0') : c;
    return out;
}

std::string LengthFieldText(int value, int plus, int minus)
{
    const std::string mask = DigitMask();
    return LengthInMask(value, mask) + ", +" + LengthInMask(plus, mask) + ", -" + LengthInMask(minus, mask);
}

std::string AngleFieldText(const tagVCUT_PROPERTIES& v)
{
    // Wide enough for any double in "%f".
    char angle[400], plus[400], minus[400];
    // %02g pads to two characters and drops needless zeros: 5000 gives "05" and 22500 gives
    // "22.5". The tolerances take two decimals, so 0.5 gives "00.50".
    std::snprintf(angle, sizeof angle, "%02g", v.Angle / 1000.0);
    std::snprintf(plus, sizeof plus, "%05.2lf", v.AnglePlus);
    std::snprintf(minus, sizeof minus, "%05.2lf", v.AngleMinus);
    return std::string("Degrees: ") + angle + ", +" + plus + ", -" + minus + ", Percent: NO";
}

void SetVCutText(CDbItem& item, const std::string& text)
{
    item.EnsurePropertyList()->SetText(StringId(kVCutPropName), text.c_str());
}

}  // namespace

int ReadVCutProperty(std::string_view text, tagVCUT_PROPERTIES& v)
{
    text = text.substr(0, kVCutTextMax);
    VCutScan s{text.data(), text.data() + text.size()};
    // The table's order is the order of the hex fields in the text. For "30000 0.5 0.5 64" only
    // Web is set among these, to 100, and the result is 4.
    int* const lengths[] = {&v.Web, &v.WebPlus, &v.WebMinus, &v.Offset, &v.OffsetPlus, &v.OffsetMinus};
    if (!s.Integer(v.Angle))
        return 0;
    if (!s.Real(v.AnglePlus))
        return 1;
    if (!s.Real(v.AngleMinus))
        return 2;
    int n = 3;
    for (int* length : lengths) {
        if (!s.Hex(*length))
            break;
        ++n;
    }
    return n;
}

// The dialog keeps the pointer and OnOK writes through it, so the record must outlive the dialog.
// The texts are filled once here and do not follow later changes to the record.
CVCutPropertiesDialog::CVCutPropertiesDialog(tagVCUT_PROPERTIES* record)
    : m_record(record ? record : &GetDesignEnv().VCut), m_editsItem(record != nullptr)
{
    const tagVCUT_PROPERTIES& v = *m_record;
    AngleText = AngleFieldText(v);
    WebText = LengthFieldText(v.Web, v.WebPlus, v.WebMinus);
    OffsetText = LengthFieldText(v.Offset, v.OffsetPlus, v.OffsetMinus);
}

std::string CVCutPropertiesDialog::LengthFieldMask()
{
    const std::string mask = DigitMask();
    return mask + ", +" + mask + ", -" + mask;
}

std::optional<std::array<int, 4>> CVCutPropertiesDialog::StoredRect()
{
    return ParseDialogRect(ProfileGetString("Settings", kPositionKey));
}

void CVCutPropertiesDialog::OnOK(const std::array<int, 4>& rect)
{
    tagVCUT_PROPERTIES& v = *m_record;
    // A number that does not read keeps the record's value.
    double angle[3] = {v.Angle / 1000.0, v.AnglePlus, v.AngleMinus};
    const int angles = ReadThreeNumbers(AngleText, "Degrees:", angle);
    if (angles > 0)
        v.Angle = ThousandthsOf(angle[0]);
    if (angles > 1)
        v.AnglePlus = angle[1];
    // The field shows ", -" before this tolerance, so "-00.50" reads as -0.5; the record takes the
    // size without the sign.
    if (angles > 2)
        v.AngleMinus = std::fabs(angle[2]);
    const auto readLengths = [](const std::string& text, int& value, int& plus, int& minus) {
        double n[3] = {};
        const int got = ReadThreeNumbers(text, "", n);
        if (got > 0)
            value = LengthToDb(n[0]);
        if (got > 1)
            plus = LengthToDb(std::fabs(n[1]));
        if (got > 2)
            minus = LengthToDb(std::fabs(n[2]));
    };
    readLengths(WebText, v.Web, v.WebPlus, v.WebMinus);
    readLengths(OffsetText, v.Offset, v.OffsetPlus, v.OffsetMinus);
    ProfilePutString("Settings", kPositionKey, FormatDialogRect(rect));
}

tagVCUT_PROPERTIES VCutPropertiesOf(const CDbItem& item)
{
    tagVCUT_PROPERTIES v = GetDesignEnv().VCut;
    if (const CPropertyList* props = item.GetPropertyList())
        if (const CUserProp* prop = props->Find(StringId(kVCutPropName)); prop && prop->GetKind() == UPK_STRING)
            if (const char* text = StringPtr(prop->GetString()))
                ReadVCutProperty(text, v);
    return v;
}

void ApplyVCutProperties(CDbItem& item, const tagVCUT_PROPERTIES& vcut, bool applyToAll)
{
    const std::string text = FormatVCutProperty(vcut);
    SetVCutText(item, text);
    // An item without a layer gets only its own text. The V-score flag is set only in the loop
    // below, so without applyToAll the flags stay as they are.
    CLayer* layer = applyToAll ? item.GetLayer() : nullptr;
    if (!layer)
        return;
    // The walk uses the layer's own browsing position, so a caller in the middle of browsing this
    // layer loses its place.
    layer->ResetBrowser(false);
    for (CDbItem* draw = layer->BrowseNext(); draw; draw = layer->BrowseNext()) {
        if (draw->GetType() != ITEM_DRAW)
            continue;
        draw->SetFlags(draw->GetFlags() | IF_VSCORE);
        SetVCutText(*draw, text);
    }
}
