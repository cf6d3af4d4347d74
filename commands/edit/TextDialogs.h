// The text dialogs' shared model (Add Text and its modify form for Edit Text; the dimension and
// balloon dialogs add their fields to it): the fields as texts, how leaving a field rewrites it,
// what Apply stores into the text settings, and the settings sections in the settings file.
#pragma once

#include <string>
#include <string_view>

struct tagTEXT;

constexpr const char* kStrokeStandard = "Stroke-Standard";

// "LSpace" and "CSpace" are kept as the factor x 10,000, rounded half away from zero; a missing
// value keeps the current setting.
void LoadTextSettings(tagTEXT& settings, std::string_view section);
void SaveTextSettings(const tagTEXT& settings, std::string_view section);

class CBaseTextDlg {
public:
    // The settings the dialog edits; the modify form never touches the settings file.
    CBaseTextDlg(tagTEXT& settings, bool modify);
    virtual ~CBaseTextDlg();

    virtual std::string GetSettingsSection() const = 0;
    virtual std::string GetPositionKey() const = 0;

    // The fields from the settings (the modeless form first reads its section).
    void Open();
    std::string Height, Width, Rotation, Slant, LineSpacing, CharSpacing, TextFile, Text, Font;
    // Leaving a field: lengths in the display units, angles as whole numbers, spacings with two
    // decimals. Field ids: 230 Height, 240 Width, 210 Rotation, 220 Slant, 260 and 270 spacings.
    void LeaveField(int id);
    // The text of a field by its id (the ids above, 200 the text file); null for another id.
    std::string* FieldOf(int id);
    // The Width edit answers only for a stroke font.
    bool WidthEnabled() const;
    // Stores the fields: sizes in database units (neither above 0: both 0.1 inch; one: the other
    // takes it), the text into the text file, the font and its kind; the pending flag set.
    virtual bool Apply();
    // Close of the modeless form: the settings written to the dialog's section.
    void CloseAndSave();
    bool Modify() const { return m_modify; }

protected:
    tagTEXT& m_settings;
    bool m_modify;
};

// Add Text's dialog ("Add Text Settings", or "Add Redline Text Settings" in the redline mode).
class CTextDlg final : public CBaseTextDlg {
public:
    CTextDlg(tagTEXT& settings, bool modify, bool redline) : CBaseTextDlg(settings, modify), m_redline(redline) {}
    std::string GetSettingsSection() const override;
    std::string GetPositionKey() const override;
    bool Mirror = false;
    bool Apply() override;

private:
    bool m_redline;
};
