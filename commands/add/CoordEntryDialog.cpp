/*
 * Takes a typed X and Y and turns them into the design environment's last point, as an absolute
 * place or as an offset. The numbers go from text through FieldToDb into m_x and m_y, and from
 * there into the shared AbsCoords record, so ReadCoordEntryValues must run before ApplyCoordEntry,
 * as it does in OnOK. Opening runs the other way, from the record to the texts. The corner of the
 * box goes to the settings on OK and Cancel alike.
 */
#include "commands/add/CoordEntryDialog.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "appsvc/ViewCoords.h"
#include "core/Session.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kCoordEntrySection = "Settings";
constexpr const char* kCoordEntryPlace = "AbsCoordPos";
// The fields are read up to this many characters.
constexpr std::size_t kCoordEntryFieldMax = 80;

int& StoredCoordEntryMode()
{
    static CSessionValue<int> mode(SessionTier::Commands, "commands.coordEntryMode", kCoordEntryAbsolute);
    return *mode;
}

// The leading number of a text, as atof reads it, without regard to locale: 0 when there is none.
double LeadingNumber(std::string_view text)
{
    if (text.size() > kCoordEntryFieldMax)
        text = text.substr(0, kCoordEntryFieldMax);
    std::size_t at = text.find_first_not_of(" \t\r\n");
    if (at == std::string_view::npos)
        return 0;
    text.remove_prefix(at);
    bool negative = false;
    // from_chars accepts no plus sign, so the sign is taken off by hand and put back at the end:
    // "-1.5 mm" gives 1.5, then -1.5.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    double value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // A number too large for a double lands here too and counts as 0.
    if (r.ec != std::errc())
        return 0;
    return negative ? -value : value;
}

int FieldToDb(const std::string& text) { return UserToDbUnits(LeadingNumber(text), GetDesignEnv().ViewMetric != 0); }

// "%d %d": two whole numbers, nothing else.
std::optional<TPt<int>> ParsePlace(std::string_view text)
{
    // Wider than int so that a number beyond its range is seen and refused rather than wrapped.
    long long v[2] = {};
    std::size_t at = 0;
    for (long long& n : v) {
        const std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos)
            return std::nullopt;
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (!ParseInteger(text.substr(start, end - start), n) || n < INT_MIN || n > INT_MAX)
            return std::nullopt;
        at = end;
    }
    return TPt<int>(static_cast<int>(v[0]), static_cast<int>(v[1]));
}

}  // namespace

// The mode is remembered as soon as the box is made, so cancelling does not bring back the earlier
// one.
CCoordEntryDlg::CCoordEntryDlg(int mode) : m_mode(mode) { StoredCoordEntryMode() = mode; }

void CCoordEntryDlg::InitCoordEntryDialog()
{
    const tagABSCOORDS& record = GetDesignEnv().AbsCoords;
    if (IsAbsoluteCoordEntry(m_mode)) {
        m_x = ShownFromStored(record.x, 0);
        m_y = ShownFromStored(record.y, 1);
        m_caption = "Absolute Coordinates";
    } else {
        // Starts from the last relative offset, so the same step can be entered again with OK
        // alone.
        m_x = record.dx;
        m_y = record.dy;
        m_caption = "Relative Coordinates";
    }
    m_place = ParsePlace(AppSettings().GetString(kCoordEntrySection, kCoordEntryPlace));
    ShowCoordEntryValues();
}

void CCoordEntryDlg::ShowCoordEntryValues()
{
    m_xText = FormatCoord(m_x);
    m_yText = FormatCoord(m_y);
}

void CCoordEntryDlg::NormalizeField(int field)
{
    std::string& text = field == kCoordEntryFieldY ? m_yText : m_xText;
    NormalizeLengthEdit(text, kEditKillFocus, kDesignDecimals);
}

void CCoordEntryDlg::ReadCoordEntryValues()
{
    m_x = FieldToDb(m_xText);
    m_y = FieldToDb(m_yText);
}

void CCoordEntryDlg::ApplyCoordEntry()
{
    tagABSCOORDS& record = GetDesignEnv().AbsCoords;
    if (IsAbsoluteCoordEntry(m_mode)) {
        record.x = StoredFromShown(m_x, 0);
        record.y = StoredFromShown(m_y, 1);
        return;
    }
    record.dx = m_x;
    record.dy = m_y;
    // Summed as long long and held within INT_MAX either way: 2147483000 plus 1000 stops at
    // 2147483647.
    const auto saturate = [](long long v) { return static_cast<int>(std::clamp<long long>(v, -INT_MAX, INT_MAX)); };
    record.x = saturate(static_cast<long long>(record.x) + m_x);
    record.y = saturate(static_cast<long long>(record.y) + m_y);
}

void CCoordEntryDlg::SaveCoordEntryDialogPos(int left, int top) const
{
    // Two ints take at most 11 characters each, so with the blank and the end mark 24 are enough.
    char place[32];
    std::snprintf(place, sizeof place, "%d %d", left, top);
    AppSettings().PutString(kCoordEntrySection, kCoordEntryPlace, place);
}

void CCoordEntryDlg::OnOK(int left, int top)
{
    ReadCoordEntryValues();
    ApplyCoordEntry();
    SaveCoordEntryDialogPos(left, top);
}

void CCoordEntryDlg::OnCancel(int left, int top) const { SaveCoordEntryDialogPos(left, top); }

int LastCoordEntryMode() { return StoredCoordEntryMode(); }
