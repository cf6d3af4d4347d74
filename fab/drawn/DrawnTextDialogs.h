// The "Drawn Text Conversion" sheet and its modal dialogs as headless models: the conversion
// page (layers, tolerance, the character-set files, the font, Convert), the two character pages,
// the character-set definition and the font definition. The Qt views in app/ only show them.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fab/drawn/CharDefs.h"

class CLayerTable;

// Settings of the sheet, section "Draw To Text".
struct DrawToTextSettings {
    int useFont = 0;
    std::string fontName = "Stroke-Standard";
    int convertRotated = 1;
    int convertMirrored = 1;
    int windowArea = 0;
    int charAuto = 1;
    int charHeight = 635000;
    int charWidth = 317500;
    int charMirrored = 0;
    int fontHeight = 635000;
    int fontWidth = 317500;
    int fontDrawWidth = 50800;
    int fontSlant = 0;
    double lineSpacing = 1.0;
    double charSpacing = 1.0;

    static DrawToTextSettings Read();
    void Write() const;
    // The four "Char" keys alone (the character-set definition's OK).
    void WriteCharKeys() const;
};

// The character-set folder: the "Char Defs" path setting (CharDefs under the data folder).
std::string CharDefsFolder();

// "Character Set Definition" (567): how to learn characters.
class CD2TCharSetDefDlg {
public:
    static constexpr const char* kCaption = "Character Set Definition";
    explicit CD2TCharSetDefDlg(CLayerTable& design) : m_design(design) {}
    // The typed or picked layer (one-based text): false with the warning when empty or invalid.
    bool TakeLayer(int oneBased);
    // Width and height typed in display units; false when one is no length.
    bool OnOk(const std::string& widthText, const std::string& heightText);
    bool AutomaticControlsEnabled() const { return automatic; }

    bool automatic = true;
    int layer = 0;
    int width = 317500;
    int height = 635000;
    bool mirrored = false;

private:
    CLayerTable& m_design;
};

// "Font Definition" (566).
class CD2TFontDefDlg {
public:
    static constexpr const char* kCaption = "Font Definition";
    // The installed families (through the glyph port) and "Stroke-Standard", sorted; the selected
    // entry is the first that begins with the font name (case ignored), else "Stroke-Standard".
    void Open(const std::vector<std::string>& families);
    void Select(int index);
    // Width and stroke width only for the stroke font.
    bool StrokeControlsEnabled() const;
    bool OnOk(const std::string& heightText, const std::string& widthText, const std::string& strokeText,
              const std::string& slantText, const std::string& lineText, const std::string& charText);

    std::string fontName;
    int height = 0, width = 0, strokeWidth = 0;
    int slant = 0;
    double lineSpacing = 1.0, charSpacing = 1.0;
    std::vector<std::string> fonts;
    int selected = -1;
};

// A character page (564): 52 slots, each a character (0 for an unused slot) and the index of
// the definition shown.
class CD2TCharPage {
public:
    CD2TCharPage(CCharDefs& set, bool alphabetic);
    static constexpr int kSlots = 52;
    static constexpr int kLabelId = 2617, kButtonId = 2669, kScrollId = 2721;

    const char* Caption() const { return m_alphabetic ? "Alphabetic Characters" : "Digits and Symbols"; }
    char SlotChar(int slot) const { return m_chars[static_cast<size_t>(slot)]; }
    bool SlotUsed(int slot) const { return SlotChar(slot) != 0; }
    // The label: the character, the ampersand doubled so that it is no mnemonic.
    std::string SlotLabel(int slot) const;
    bool ScrollVisible(int slot) const;
    int ShownIndex(int slot) const { return m_shown[static_cast<size_t>(slot)]; }
    const CCharDef* ShownDefinition(int slot) const;
    // Scrolling: -1 up (the first wraps to the last), +1 down (the last wraps to the first), -2
    // top, +2 bottom. True when the index changed.
    bool Scroll(int slot, int code);
    void DeleteShown(int slot);
    // After Change: the definition now reads as another character, moved to its list.
    void Reassigned(int slot, char newChar);
    // The slot of a character on this page, -1 when it is not here.
    int SlotOf(char c) const;
    void Open();

private:
    CCharDefs& m_set;
    bool m_alphabetic;
    std::array<char, kSlots> m_chars{};
    std::array<int, kSlots> m_shown{};
};

// The conversion page (565) and the sheet that owns the character set.
class CDrawToTextDlg {
public:
    static constexpr const char* kCaption = "Drawn Text Conversion";
    explicit CDrawToTextDlg(CLayerTable& design);
    ~CDrawToTextDlg();

    CCharDefs& Set() { return *m_set; }
    CD2TCharPage& Alphabetic() { return m_alphabetic; }
    CD2TCharPage& DigitsSymbols() { return m_digits; }

    // Opening the conversion page: the settings and the default layers.
    void OpenConversionPage();
    // "Use %s by %s %s Font" with the stroke font's width and height.
    std::string StrokeFontCaption();
    bool ConvertEnabled() const { return !m_set->IsEmpty(); }
    std::string ToleranceText() const;

    // Typed or picked layers, one-based; an invalid one is replaced by the default rule.
    void TakeSourceLayer(int oneBased);
    void TakeDestinationLayer(int oneBased, bool pickCancelled = false);
    // The tolerance edit left: false (the focus goes back) for a value below 1 unit.
    bool TakeTolerance(const std::string& text);

    // The buttons. Define: the character-set definition dialog through its port; the count of
    // definitions found by automatic identification, or -1 when not run.
    int OnDefine();
    void OnLoad();
    void OnSave();
    void OnSearch();
    void OnSelectFont();
    // Convert: false after a warning; true when the conversion ran (or the window mode started).
    bool OnConvert();
    // Close: the settings written and the save question asked.
    void OnClose();
    // The save question when the set is modified: Yes saves.
    void AskSave();

    // Ports of the views: dialogs shown modally, the sheet hidden and shown around long runs,
    // the window mode started. Unset ones answer Cancel or do nothing.
    std::function<bool(CD2TCharSetDefDlg&)> showCharSetDef;
    std::function<bool(CD2TFontDefDlg&)> showFontDef;
    std::function<void(bool)> showSheet;
    std::function<void(CDrawToTextDlg&)> startWindowMode;
    std::function<void(CCharDefs&)> startManualIdentification;
    std::function<void()> endActiveCommand;

    DrawToTextSettings settings;
    int sourceLayer = -1;
    int destinationLayer = -1;
    std::string folder;
    int learnLayer = 0;

private:
    int DefaultSource() const;
    int DefaultDestination() const;
    CLayerTable& m_design;
    std::unique_ptr<CCharDefs> m_set;
    CD2TCharPage m_alphabetic;
    CD2TCharPage m_digits;
};
