/*
 * Moves a text dialog's values between the settings file, the caller's tagTEXT and the editable
 * field texts. Open fills the fields from the settings, LeaveField tidies one field at a time, and
 * Apply parses the texts again and stores them. The settings object is shared by reference with
 * the caller, so what Apply stores is seen there at once. The text itself travels through the
 * temporary text file, not through the settings. CloseAndSave writes what Apply stored, so field
 * edits that were not applied do not reach the settings file.
 */
#include "commands/edit/TextDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "commands/edit/TextFile.h"
#include "core/StringTable.h"
#include "platform/Settings.h"

namespace {

constexpr int kFieldHeight = 230;
constexpr int kFieldWidth = 240;
constexpr int kFieldRotation = 210;
constexpr int kFieldSlant = 220;
constexpr int kFieldLineSpacing = 260;
constexpr int kFieldCharSpacing = 270;
constexpr int kFieldTextFile = 200;
// A tenth of an inch in database units, which makes an inch 2,540,000 units. Apply uses it when
// neither size is given.
constexpr int kTenthInch = 254000;
constexpr int kTextDialogDecimals = 4;

// The design's precision, capped at four decimals for the dialog fields.
int TextDecimals() { return std::min(GetDesignEnv().Precision, kTextDialogDecimals); }

std::string TextLength(int value) { return FormatLength(value, TextDecimals(), GetDesignEnv().ViewMetric != 0); }

// Text that does not parse gives 0, which Apply takes as "size not given". The display unit must
// be the one TextLength formats with, or a size would change each time its field is left.
int ReadTextLength(const std::string& text)
{
    double v = 0;
    return ParseNumber(text, v) ? UserToDbUnits(v, GetDesignEnv().ViewMetric != 0) : 0;
}

double ReadTextNumber(const std::string& text)
{
    double v = 0;
    return ParseNumber(text, v) ? v : 0;
}

std::string Spacing(double v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

std::string Whole(long v) { return std::to_string(v); }

// Turns a spacing into the whole number kept in the settings file, for example 1.25 into 12500.
int Factor(double v) { return static_cast<int>(std::lround(v * 10000.0)); }

}  // namespace

// Each current value is passed as the default for its own key, so the struct must hold sensible
// values before the call. The keys must stay the same as those in SaveTextSettings.
void LoadTextSettings(tagTEXT& s, std::string_view section)
{
    const CSettingsFile& f = AppSettings();
    s.Height = f.GetInt(section, "Height", s.Height);
    s.Width = f.GetInt(section, "Width", s.Width);
    s.Rotate = static_cast<std::int16_t>(f.GetInt(section, "Rotate", s.Rotate));
    s.FeedDirection = static_cast<std::int16_t>(f.GetInt(section, "FeedDirection", s.FeedDirection));
    s.LineRotation = static_cast<std::int16_t>(f.GetInt(section, "LineRotation", s.LineRotation));
    s.CharRotation = static_cast<std::int16_t>(f.GetInt(section, "CharRotation", s.CharRotation));
    s.Slant = static_cast<std::int16_t>(f.GetInt(section, "Slant", s.Slant));
    s.Mirror = static_cast<std::int16_t>(f.GetInt(section, "Mirror", s.Mirror));
    s.FontType = f.GetInt(section, "FontType", s.FontType);
    // The default goes through Factor too, so the current spacing comes back rounded to four
    // decimals when the key is missing: 1.23456 becomes 12346 and then 1.2346.
    s.LSpace = f.GetInt(section, "LSpace", Factor(s.LSpace)) / 10000.0;
    s.CSpace = f.GetInt(section, "CSpace", Factor(s.CSpace)) / 10000.0;
    s.FileName = f.GetString(section, "FileName", s.FileName);
    // FontName is a string id and 0 means no font, so the id is looked up only when it is set.
    const std::string font = f.GetString(section, "FontName", s.FontName ? StringPtr(s.FontName) : "");
    // An empty name leaves the current font id as it was.
    if (!font.empty())
        s.FontName = StringId(font);
}

void SaveTextSettings(const tagTEXT& s, std::string_view section)
{
    CSettingsFile& f = AppSettings();
    f.PutInt(section, "Height", s.Height);
    f.PutInt(section, "Width", s.Width);
    f.PutInt(section, "Rotate", s.Rotate);
    f.PutInt(section, "FeedDirection", s.FeedDirection);
    f.PutInt(section, "LineRotation", s.LineRotation);
    f.PutInt(section, "CharRotation", s.CharRotation);
    f.PutInt(section, "Slant", s.Slant);
    f.PutInt(section, "Mirror", s.Mirror);
    f.PutInt(section, "FontType", s.FontType);
    f.PutInt(section, "LSpace", Factor(s.LSpace));
    f.PutInt(section, "CSpace", Factor(s.CSpace));
    f.PutString(section, "FileName", s.FileName);
    // The font is saved by name, not by id; LoadTextSettings turns the name back into an id.
    f.PutString(section, "FontName", s.FontName ? StringPtr(s.FontName) : "");
}

CBaseTextDlg::CBaseTextDlg(tagTEXT& settings, bool modify) : m_settings(settings), m_modify(modify) {}

CBaseTextDlg::~CBaseTextDlg() = default;

void CBaseTextDlg::Open()
{
    // This must come before the fields are filled, since they show what was loaded. The modify
    // form keeps the settings it was given.
    if (!m_modify)
        LoadTextSettings(m_settings, GetSettingsSection());
    if (m_settings.TempFilePath.empty())
        m_settings.TempFilePath = TextTempFilePath();
    Height = TextLength(m_settings.Height);
    Width = TextLength(m_settings.Width);
    Rotation = Whole(m_settings.Rotate);
    Slant = Whole(m_settings.Slant);
    LineSpacing = Spacing(m_settings.LSpace);
    CharSpacing = Spacing(m_settings.CSpace);
    TextFile = m_settings.FileName;
    Font = m_settings.FontName ? StringPtr(m_settings.FontName) : kStrokeStandard;
    Text.clear();
    // The path can still be empty here, when no session folder was available. An unreadable file
    // leaves Text empty, after ReadTextFileLines has shown its warning. Lines are joined with CR
    // LF between them and none after the last, so "A" and "B" give "A\r\nB", a form WriteTextFile
    // can split again.
    if (!m_settings.TempFilePath.empty())
        if (const auto lines = ReadTextFileLines(m_settings.TempFilePath))
            for (std::size_t i = 0; i < lines->size(); ++i)
                Text += (i ? "\r\n" : "") + (*lines)[i];
}

// The pointer leads into this dialog's own member, so writing through it changes the field, and it
// is valid only while the dialog lives.
std::string* CBaseTextDlg::FieldOf(int id)
{
    switch (id) {
    case kFieldHeight:
        return &Height;
    case kFieldWidth:
        return &Width;
    case kFieldRotation:
        return &Rotation;
    case kFieldSlant:
        return &Slant;
    case kFieldLineSpacing:
        return &LineSpacing;
    case kFieldCharSpacing:
        return &CharSpacing;
    case kFieldTextFile:
        return &TextFile;
    default:
        return nullptr;
    }
}

// Parses the field and formats it again, so the user sees the value as it was understood: a
// Rotation of "44.6" becomes "45" and a spacing of "1.256" becomes "1.26". Text that does not
// parse becomes zero. Ids without a case, such as the text file's, are left alone.
void CBaseTextDlg::LeaveField(int id)
{
    switch (id) {
    case kFieldHeight:
        Height = TextLength(ReadTextLength(Height));
        break;
    case kFieldWidth:
        Width = TextLength(ReadTextLength(Width));
        break;
    case kFieldRotation:
        Rotation = Whole(std::lround(ReadTextNumber(Rotation)));
        break;
    case kFieldSlant:
        Slant = Whole(std::lround(ReadTextNumber(Slant)));
        break;
    case kFieldLineSpacing:
        LineSpacing = Spacing(ReadTextNumber(LineSpacing));
        break;
    case kFieldCharSpacing:
        CharSpacing = Spacing(ReadTextNumber(CharSpacing));
        break;
    default:
        break;
    }
}

bool CBaseTextDlg::WidthEnabled() const { return GetEnvironment().HasStrokeFont(Font.c_str()); }

// Reads the field texts directly, so it does not depend on LeaveField having run. The settings are
// stored even when the text file cannot be written; the result reports only that write.
bool CBaseTextDlg::Apply()
{
    int height = ReadTextLength(Height), width = ReadTextLength(Width);
    // A size of zero or less counts as not given. With Height 0 and Width 500000, both become
    // 500000. After this step both sizes are above zero.
    if (height <= 0 && width <= 0)
        height = width = kTenthInch;
    else if (height <= 0)
        height = width;
    else if (width <= 0)
        width = height;
    m_settings.Height = height;
    m_settings.Width = width;
    m_settings.Rotate = static_cast<std::int16_t>(std::lround(ReadTextNumber(Rotation)));
    m_settings.Slant = static_cast<std::int16_t>(std::lround(ReadTextNumber(Slant)));
    m_settings.LSpace = ReadTextNumber(LineSpacing);
    m_settings.CSpace = ReadTextNumber(CharSpacing);
    m_settings.FileName = TextFile;
    if (m_settings.TempFilePath.empty())
        m_settings.TempFilePath = TextTempFilePath();
    const bool written = WriteTextFile(m_settings.TempFilePath, Text);
    // An empty font field falls back to the standard stroke font, so FontName gets the id of a
    // real name.
    const std::string font = Font.empty() ? std::string(kStrokeStandard) : Font;
    m_settings.FontName = StringId(font);
    // Kind 1 is a stroke font known to the environment; any other font is kind 2.
    m_settings.FontType = GetEnvironment().HasStrokeFont(font.c_str()) ? 1 : 2;
    m_settings.Pending = 1;
    return written;
}

void CBaseTextDlg::CloseAndSave()
{
    if (!m_modify)
        SaveTextSettings(m_settings, GetSettingsSection());
}

// These names are the keys under which saved settings are found, so changing one loses the values
// users have stored. Redline text keeps its own set.
std::string CTextDlg::GetSettingsSection() const
{
    return m_redline ? "Add Redline Text Settings" : "Add Text Settings";
}

std::string CTextDlg::GetPositionKey() const { return m_redline ? "AddRedlineDialogPos" : "AddTextDialogPos"; }

bool CTextDlg::Apply()
{
    // Set before the base call, so the mirror value is already in place when the base raises the
    // pending flag.
    m_settings.Mirror = Mirror ? 1 : 0;
    return CBaseTextDlg::Apply();
}
