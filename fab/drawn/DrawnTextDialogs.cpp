/*
 * Runs the drawn-text sheet: characters are learned from a layer or read from a set file, a font
 * is chosen, and the drawn strokes are converted to text on a destination layer. Settings come
 * from the profile when the conversion page opens, pass through working copies in the modal
 * dialogs, and go back to the profile on close; the definition dialog's OK stores its own four
 * keys earlier. The sheet and both character pages share one character set, so after a load or
 * search the pages are reset to their first definitions. Typed lengths are parsed in the design's
 * display units and kept as database units.
 */
#include "fab/drawn/DrawnTextDialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/Units.h"
#include "fab/DePolarize.h"
#include "fab/drawn/CharLearning.h"
#include "fab/drawn/StrDef.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/GlyphOutlines.h"
#include "platform/UiPort.h"

namespace {

const char* const kDttSection = "Draw To Text";
const char* const kDttStroke = "Stroke-Standard";
const char* const kDttFilter = "Character Set Definition (*.csd)|*.csd|All Files (*.*)|*.*||";

// Spacings are stored as text with two decimals, so 1.234 comes back as 1.23 in the next session.
std::string DttSpacing(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.2lf", v);
    return b;
}

// Turns typed display units into database units. False means that the text is no number or that
// the checked conversion refused it; callers then leave their fields alone.
bool DttLength(const std::string& text, int& out)
{
    double v = 0.0;
    if (!ParseNumber(text, v))
        return false;
    return ToDbUnitsChecked(v, GetDesignEnv().ViewMetric != 0, GetDesignEnv().Units, out);
}

// A layer can serve as a source only when it exists and holds something. The number is zero-based
// here, while the dialogs take one-based numbers.
bool DttUsable(const CLayerTable& design, int n)
{
    const CLayer* l = design.GetLayer(n);
    return l && !l->IsEmpty(true);
}

std::string DttLower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Each missing key falls back to the default given in its call, so a first run yields a complete
// set of settings. These defaults repeat the member initialisers in the struct and must be changed
// together with them.
DrawToTextSettings DrawToTextSettings::Read()
{
    DrawToTextSettings s;
    s.useFont = ProfileGetInt(kDttSection, "Use Font", 0);
    s.fontName = ProfileGetString(kDttSection, "Font Name", kDttStroke);
    s.convertRotated = ProfileGetInt(kDttSection, "Convert Rotated", 1);
    s.convertMirrored = ProfileGetInt(kDttSection, "Convert Mirrored", 1);
    s.windowArea = ProfileGetInt(kDttSection, "Window Area", 0);
    s.charAuto = ProfileGetInt(kDttSection, "Char Auto", 1);
    s.charHeight = ProfileGetInt(kDttSection, "Char Height", 635000);
    s.charWidth = ProfileGetInt(kDttSection, "Char Width", 317500);
    s.charMirrored = ProfileGetInt(kDttSection, "Char Mirrored", 0);
    s.fontHeight = ProfileGetInt(kDttSection, "Font Height", 635000);
    s.fontWidth = ProfileGetInt(kDttSection, "Font Width", 317500);
    s.fontDrawWidth = ProfileGetInt(kDttSection, "Font DrawWidth", 50800);
    s.fontSlant = ProfileGetInt(kDttSection, "Font Slant", 0);
    double v = 1.0;
    // Spacings are kept as strings, so text that doesn't parse falls back to 1.0 instead of
    // leaving a half-read value.
    s.lineSpacing = ParseNumber(ProfileGetString(kDttSection, "Font Line Spacing", "1.0"), v) ? v : 1.0;
    s.charSpacing = ParseNumber(ProfileGetString(kDttSection, "Font Character Spacing", "1.0"), v) ? v : 1.0;
    return s;
}

// Kept apart from Write so that OK in the definition dialog can store its four values without also
// storing sheet settings that are still being edited.
void DrawToTextSettings::WriteCharKeys() const
{
    ProfilePutInt(kDttSection, "Char Auto", charAuto);
    ProfilePutInt(kDttSection, "Char Height", charHeight);
    ProfilePutInt(kDttSection, "Char Width", charWidth);
    ProfilePutInt(kDttSection, "Char Mirrored", charMirrored);
}

void DrawToTextSettings::Write() const
{
    ProfilePutInt(kDttSection, "Use Font", useFont);
    ProfilePutString(kDttSection, "Font Name", std::string_view(fontName));
    ProfilePutInt(kDttSection, "Convert Rotated", convertRotated);
    ProfilePutInt(kDttSection, "Convert Mirrored", convertMirrored);
    ProfilePutInt(kDttSection, "Window Area", windowArea);
    WriteCharKeys();
    ProfilePutInt(kDttSection, "Font Height", fontHeight);
    ProfilePutInt(kDttSection, "Font Width", fontWidth);
    ProfilePutInt(kDttSection, "Font DrawWidth", fontDrawWidth);
    ProfilePutInt(kDttSection, "Font Slant", fontSlant);
    ProfilePutString(kDttSection, "Font Line Spacing", std::string_view(DttSpacing(lineSpacing)));
    ProfilePutString(kDttSection, "Font Character Spacing", std::string_view(DttSpacing(charSpacing)));
}

std::string CharDefsFolder() { return Options().paths.Text("Char Defs"); }

// ---------------------------------------------------------------------------------------------

bool CD2TCharSetDefDlg::TakeLayer(int oneBased)
{
    // The user counts layers from 1 and the table from 0: typing 3 tests and stores index 2. On a
    // refusal the previous layer stays.
    if (!DttUsable(m_design, oneBased - 1)) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Source layer must be a non-empty layer!");
        return false;
    }
    layer = oneBased - 1;
    return true;
}

bool CD2TCharSetDefDlg::OnOk(const std::string& widthText, const std::string& heightText)
{
    int w = 0, h = 0;
    // Both texts are parsed into locals before a field is touched, so one bad entry leaves the
    // earlier width and height whole.
    if (!DttLength(widthText, w) || !DttLength(heightText, h))
        return false;
    width = w;
    height = h;
    // Starts from the stored settings because this dialog doesn't know the sheet's; only the Char
    // values are replaced and only those keys are written.
    DrawToTextSettings s = DrawToTextSettings::Read();
    s.charAuto = automatic ? 1 : 0;
    s.charWidth = width;
    s.charHeight = height;
    s.charMirrored = mirrored ? 1 : 0;
    s.WriteCharKeys();
    return true;
}

void CD2TFontDefDlg::Open(const std::vector<std::string>& families)
{
    if (fontName.empty())
        fontName = kDttStroke;
    fonts = families;
    // The stroke font is no installed family, so it is added by hand. Its presence also guarantees
    // that the fallback below finds an entry and the selection is a valid index.
    if (std::find(fonts.begin(), fonts.end(), kDttStroke) == fonts.end())
        fonts.push_back(kDttStroke);
    std::sort(fonts.begin(), fonts.end(), [](const std::string& a, const std::string& b) { return DttLower(a) < DttLower(b); });
    selected = -1;
    const std::string want = DttLower(fontName);
    // A prefix match lets a shortened name find its family: "cour" selects "Courier New". As the
    // list is sorted, the shortest match comes first, so "Arial" wins over "Arial Black".
    for (size_t i = 0; i < fonts.size() && selected < 0; ++i)
        if (DttLower(fonts[i]).rfind(want, 0) == 0)
            selected = static_cast<int>(i);
    if (selected < 0)
        selected = static_cast<int>(std::find(fonts.begin(), fonts.end(), kDttStroke) - fonts.begin());
}

void CD2TFontDefDlg::Select(int index)
{
    // An index outside the list is ignored and the current selection stays, which lets a view pass
    // the -1 of an empty choice.
    if (index >= 0 && index < static_cast<int>(fonts.size()))
        selected = index;
}

bool CD2TFontDefDlg::StrokeControlsEnabled() const
{
    return selected >= 0 && DttLower(fonts[static_cast<size_t>(selected)]) == DttLower(kDttStroke);
}

bool CD2TFontDefDlg::OnOk(const std::string& heightText, const std::string& widthText, const std::string& strokeText,
                          const std::string& slantText, const std::string& lineText, const std::string& charText)
{
    int h = 0, w = 0, s = 0;
    long long slantValue = 0;
    double line = 0.0, chars = 0.0;
    // All six texts must parse before anything is stored; the first bad one ends the check and
    // leaves the dialog's values as they were.
    if (!DttLength(heightText, h) || !DttLength(widthText, w) || !DttLength(strokeText, s) ||
        !ParseInteger(slantText, slantValue) || !ParseNumber(lineText, line) || !ParseNumber(charText, chars))
        return false;
    height = h;
    width = w;
    strokeWidth = s;
    // The slant is held to the range of a signed 16-bit number: 40000 becomes 32767. Clamping in
    // long long comes before the cast, so a huge entry can't wrap around.
    slant = static_cast<int>(std::clamp<long long>(slantValue, -32768, 32767));
    lineSpacing = line;
    charSpacing = chars;
    if (selected >= 0 && selected < static_cast<int>(fonts.size()))
        fontName = fonts[static_cast<size_t>(selected)];
    return true;
}

// ---------------------------------------------------------------------------------------------

CD2TCharPage::CD2TCharPage(CCharDefs& set, bool alphabetic) : m_set(set), m_alphabetic(alphabetic)
{
    // four columns of 13; 0 marks an unused slot
    static const char kAlpha[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Each row of 13 fills one column of the page. The zeros pad short columns and keep later
    // characters at their slot numbers; removing one would shift every slot behind it.
    static const char kDigits[kSlots] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0,   0,   0,
                                         '!', '@', '#', '$', '%', '^', '&', '*', '(', ')', 0,   0,   0,
                                         '`', '-', '=', '\\', '[', ']', ';', '\'', ',', '.', '/', 0, 0,
                                         '~', '_', '+', '|', '{', '}', ':', '"', '<', '>', '?', 0,   0};
    for (int i = 0; i < kSlots; ++i)
        m_chars[static_cast<size_t>(i)] = alphabetic ? kAlpha[i] : kDigits[i];
}

std::string CD2TCharPage::SlotLabel(int slot) const
{
    const char c = SlotChar(slot);
    if (c == 0)
        return {};
    // Label controls read a single ampersand as a shortcut marker, so it is written twice to
    // appear once.
    return c == '&' ? "&&" : std::string(1, c);
}

// With fewer than two definitions there is nothing to scroll to.
bool CD2TCharPage::ScrollVisible(int slot) const { return SlotUsed(slot) && m_set.GetCharDefCount(SlotChar(slot)) >= 2; }

const CCharDef* CD2TCharPage::ShownDefinition(int slot) const
{
    return SlotUsed(slot) ? m_set.GetCharDef(SlotChar(slot), ShownIndex(slot)) : nullptr;
}

// Moves the slot's shown index within its character's definitions. With three definitions, +1 from
// index 2 wraps to 0 and -1 from index 0 wraps to 2. The result tells whether a redraw is needed;
// a lone definition at index 0 gives false for each code.
bool CD2TCharPage::Scroll(int slot, int code)
{
    if (!SlotUsed(slot))
        return false;
    const int n = m_set.GetCharDefCount(SlotChar(slot));
    if (n <= 0)
        return false;
    int& at = m_shown[static_cast<size_t>(slot)];
    const int before = at;
    switch (code) {
    case -1: at = at <= 0 ? n - 1 : at - 1; break;
    case 1: at = at >= n - 1 ? 0 : at + 1; break;
    case -2: at = 0; break;
    case 2: at = n - 1; break;
    default: break;
    }
    return at != before;
}

void CD2TCharPage::DeleteShown(int slot)
{
    if (!SlotUsed(slot))
        return;
    int& at = m_shown[static_cast<size_t>(slot)];
    m_set.DeleteCharDef(SlotChar(slot), at);
    // Steps back to the definition before the deleted one, so deleting index 2 shows index 1. This
    // also keeps the index inside the shortened list when the last entry goes. At 0 it stays,
    // ready for whatever is first now.
    if (at > 0)
        --at;
}

void CD2TCharPage::Reassigned(int slot, char newChar)
{
    // The page hands out definitions as const for display, but reassigning changes the set, so the
    // const is dropped here. The definition must be looked up before the move, while the slot's
    // index still refers to it.
    CCharDef* def = const_cast<CCharDef*>(ShownDefinition(slot));
    if (!def)
        return;
    const int index = m_set.ReassignCharDef(newChar, def);
    int& at = m_shown[static_cast<size_t>(slot)];
    // The old character has lost a definition, so its slot steps back as it does after a deletion.
    if (at > 0)
        --at;
    // The new character's slot jumps to the moved definition, so the user sees where it went. This
    // must follow the step back: if the new character is the same as the old, both are one slot
    // and the returned index has to win. A character of the other page gives -1 here, and that
    // page's index is left alone.
    const int other = SlotOf(newChar);
    if (other >= 0 && index >= 0)
        m_shown[static_cast<size_t>(other)] = index;
}

int CD2TCharPage::SlotOf(char c) const
{
    for (int i = 0; i < kSlots; ++i)
        if (c != 0 && m_chars[static_cast<size_t>(i)] == c)
            return i;
    return -1;
}

// Must run after the set's contents are replaced, as the old indexes belong to the former lists.
void CD2TCharPage::Open() { m_shown.fill(0); }

// ---------------------------------------------------------------------------------------------

CDrawToTextDlg::CDrawToTextDlg(CLayerTable& design)
    : m_design(design), m_set(std::make_unique<CCharDefs>(design)), m_alphabetic(*m_set, true),
      m_digits(*m_set, false)
{
}

CDrawToTextDlg::~CDrawToTextDlg() = default;

// Prefers silkscreen: the whole table is searched for a top silk layer before a bottom one is
// considered, and either is taken even when empty. Failing both, the first layer with content is
// chosen, and 0 when there is none.
int CDrawToTextDlg::DefaultSource() const
{
    for (int type : {static_cast<int>(LT_SILK_TOP), static_cast<int>(LT_SILK_BOT)})
        for (int n = 0; n < m_design.GetCount(); ++n)
            if (const CLayer* l = m_design.GetLayer(n); l && l->Type == type)
                return n;
    for (int n = 0; n < m_design.GetCount(); ++n)
        if (DttUsable(m_design, n))
            return n;
    return 0;
}

int CDrawToTextDlg::DefaultDestination() const
{
    const int n = FirstEmptyLayerOrNew(m_design);
    // A negative answer means that no layer could be supplied; the active layer then takes its
    // place.
    return n >= 0 ? n : GetDesignEnv().ActiveLayer;
}

void CDrawToTextDlg::OpenConversionPage()
{
    settings = DrawToTextSettings::Read();
    // Choices from an earlier opening survive while they still hold. The source must have content,
    // but the destination need only exist, since it is usually empty.
    if (!DttUsable(m_design, sourceLayer))
        sourceLayer = DefaultSource();
    // Learning starts out on the conversion's source layer; the definition dialog may then pick
    // another without changing the source.
    learnLayer = sourceLayer;
    if (!m_design.GetLayer(destinationLayer))
        destinationLayer = DefaultDestination();
    // A folder chosen in a search is kept; the path setting only fills an empty one.
    if (folder.empty())
        folder = CharDefsFolder();
}

std::string CDrawToTextDlg::StrokeFontCaption()
{
    const StrokeFontSize size = StrokeFontSizeOf(*m_set);
    return "Use " + FormatCoord(size.width) + " by " + FormatCoord(size.height) + " " + kDttStroke + " Font";
}

std::string CDrawToTextDlg::ToleranceText() const { return FormatCoord(m_set->GetTolerance()); }

void CDrawToTextDlg::TakeSourceLayer(int oneBased)
{
    sourceLayer = DttUsable(m_design, oneBased - 1) ? oneBased - 1 : DefaultSource();
}

void CDrawToTextDlg::TakeDestinationLayer(int oneBased, bool pickCancelled)
{
    // Cancelling the pick sends the text to the source layer itself.
    if (pickCancelled) {
        destinationLayer = sourceLayer;
        return;
    }
    destinationLayer = m_design.GetLayer(oneBased - 1) ? oneBased - 1 : DefaultDestination();
}

bool CDrawToTextDlg::TakeTolerance(const std::string& text)
{
    int value = 0;
    if (!DttLength(text, value) || value < 1) {
        ShowMessage(MsgOk | MsgIconWarning, kCaption, "Tolerance must be a positive value!");
        return false;
    }
    // An unchanged value returns before the warning below, so merely leaving the field asks
    // nothing.
    if (value == m_set->GetTolerance())
        return true;
    // With no characters defined yet, nothing depends on the old tolerance and it can change
    // without a question.
    if (m_set->IsEmpty()) {
        m_set->SetTolerance(value);
        return true;
    }
    const std::string question = "Changing the tolerance used when the characters were defined can cause inconsistant "
                                 "results!\nThe existing characters were defined with a tolerance of: " +
                                 FormatCoord(m_set->GetTolerance());
    if (ShowMessage(MsgOkCancel | MsgIconWarning, "Warning", question) == IdOk)
        m_set->SetTolerance(value);
    // Cancel keeps the old tolerance but still returns true: the typed text was valid, so the
    // focus needn't go back. The view should show ToleranceText again, as the edit may still hold
    // the rejected value.
    return true;
}

// Edits a copy of the settings in the modal dialog and takes it back only on OK. Manual mode hands
// the set to its own command and returns -1, since no count is known yet; automatic mode runs at
// once and returns the number found, which may be 0.
int CDrawToTextDlg::OnDefine()
{
    if (endActiveCommand)
        endActiveCommand();
    CD2TCharSetDefDlg dlg(m_design);
    dlg.automatic = settings.charAuto != 0;
    dlg.layer = learnLayer;
    dlg.width = settings.charWidth;
    dlg.height = settings.charHeight;
    dlg.mirrored = settings.charMirrored != 0;
    if (!showCharSetDef || !showCharSetDef(dlg))
        return -1;
    // The chosen mode is remembered in either case, but layer, size and mirroring are taken over
    // only for automatic mode, which alone uses them here.
    settings.charAuto = dlg.automatic ? 1 : 0;
    if (!dlg.automatic) {
        if (startManualIdentification)
            startManualIdentification(*m_set);
        return -1;
    }
    learnLayer = dlg.layer;
    settings.charWidth = dlg.width;
    settings.charHeight = dlg.height;
    settings.charMirrored = dlg.mirrored ? 1 : 0;
    SetPrompt(kCaption, "Finding character definitions...");
    // The sheet is hidden while the layer is searched and stays hidden until the result message is
    // closed.
    if (showSheet)
        showSheet(false);
    const int found = IdentifyAutomatically(*m_set, learnLayer, dlg.width, dlg.height, dlg.mirrored);
    ShowMessage(MsgOk | MsgIconInformation, kCaption, "Found " + std::to_string(found) + " character definitions.");
    SetPrompt(nullptr, nullptr);
    if (showSheet)
        showSheet(true);
    return found;
}

// Callers go on whatever the answer: No leaves the set as it is, and the result of the save isn't
// reported back.
void CDrawToTextDlg::AskSave()
{
    if (!m_set->IsModified())
        return;
    if (ShowMessage(MsgYesNo | MsgIconWarning, "Confirm",
                    "The character set definition has been modified, do you want to save the changes?") == IdYes)
        OnSave();
}

void CDrawToTextDlg::OnLoad()
{
    if (endActiveCommand)
        endActiveCommand();
    // Asked before a file is read into the set, while unsaved definitions can still be written. It
    // also has to come before the sheet is hidden, because saving shows the sheet again at its
    // end.
    AskSave();
    FileDialogRequest request;
    request.title = "Character Set Definition";
    request.folder = folder;
    request.filter = kDttFilter;
    request.defaultExtension = ".csd";
    request.fileMustExist = true;
    if (showSheet)
        showSheet(false);
    const std::optional<std::string> path = UiPort().FileDialog(request);
    if (path) {
        const int code = m_set->ReadCharSetFile(*path);
        const std::string text = ReportCharSetResult(code, *path);
        if (code != kCsdLoaded)
            ShowMessage(MsgOk | MsgIconWarning, kCaption, text);
        // Both pages go back to their first definitions whatever the load code was, because
        // reading may have altered the lists.
        m_alphabetic.Open();
        m_digits.Open();
    }
    if (showSheet)
        showSheet(true);
}

void CDrawToTextDlg::OnSave()
{
    if (endActiveCommand)
        endActiveCommand();
    if (m_set->IsEmpty()) {
        ShowMessage(MsgOk | MsgIconWarning, kCaption, "Can not save empty character set definition!");
        return;
    }
    FileDialogRequest request;
    request.title = "Character Set Definition";
    request.folder = folder;
    request.filter = kDttFilter;
    request.defaultExtension = "csd";
    // Proposes the set's current file path, so saving again to the same file needs only a
    // confirmation.
    request.fileName = m_set->GetFilePath();
    request.save = true;
    request.overwritePrompt = true;
    const std::optional<std::string> path = UiPort().FileDialog(request);
    if (path) {
        // The outcome goes to the log, not to a message box; a cancelled file dialog logs nothing.
        if (m_set->WriteCharSetFile(*path))
            AddLogLine("Character definitions written to file \"" + *path + "\".", LOG_INFORMATION);
        else
            AddLogLine("Errors occured while writing character definitions to file \"" + *path + "\".", LOG_WARNING);
    }
    if (showSheet)
        showSheet(true);
}

void CDrawToTextDlg::OnSearch()
{
    if (endActiveCommand)
        endActiveCommand();
    FileDialogRequest request;
    request.title = "Select Character Set Definition Folder";
    request.folder = folder;
    request.acceptFolder = true;
    const FileDialogReply reply = UiPort().FileDialogEx(request);
    // An empty folder means that the dialog was cancelled; the remembered folder and the set are
    // then left alone.
    const std::string chosen = !reply.acceptedFolder.empty() ? reply.acceptedFolder : std::string();
    if (chosen.empty())
        return;
    // The load and save dialogs start in this folder from now on.
    folder = chosen;
    if (showSheet)
        showSheet(false);
    // The search uses the same source layer and the same rotated and mirrored options as the
    // conversion, so candidates are judged under the conditions they will be used in.
    m_set->FindBestCharSet(chosen, sourceLayer, settings.convertRotated != 0, settings.convertMirrored != 0);
    m_alphabetic.Open();
    m_digits.Open();
    if (showSheet)
        showSheet(true);
}

void CDrawToTextDlg::OnSelectFont()
{
    // The dialog works on copies, so Cancel or an unset port leaves the settings unchanged.
    // Accepted values stay in memory until the sheet closes and writes them.
    CD2TFontDefDlg dlg;
    dlg.fontName = settings.fontName;
    dlg.height = settings.fontHeight;
    dlg.width = settings.fontWidth;
    dlg.strokeWidth = settings.fontDrawWidth;
    dlg.slant = settings.fontSlant;
    dlg.lineSpacing = settings.lineSpacing;
    dlg.charSpacing = settings.charSpacing;
    dlg.Open(GlyphOutlines().ListFamilies());
    if (!showFontDef || !showFontDef(dlg))
        return;
    settings.fontName = dlg.fontName;
    settings.fontHeight = dlg.height;
    settings.fontWidth = dlg.width;
    settings.fontDrawWidth = dlg.strokeWidth;
    settings.fontSlant = dlg.slant;
    settings.lineSpacing = dlg.lineSpacing;
    settings.charSpacing = dlg.charSpacing;
}

// Checks the set and both layers, prepares the font inside the set, then converts the whole source
// layer or starts the window mode. The layers are looked up again here because the table may have
// changed since they were chosen.
bool CDrawToTextDlg::OnConvert()
{
    if (endActiveCommand)
        endActiveCommand();
    if (m_set->IsEmpty()) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "The character set must be defined before conversion may be done!");
        return false;
    }
    if (!m_design.GetLayer(sourceLayer)) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "The source layer is not valid!");
        return false;
    }
    if (!m_design.GetLayer(destinationLayer)) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "The destination layer is not valid!");
        return false;
    }
    // A reference, not a copy: the converter is given only the set, so the font must be filled in
    // place.
    DrawnTextFont& font = m_set->Font();
    if (settings.useFont == 0) {
        SetStrokeFont(*m_set, font);
    } else {
        // Starting from a fresh font keeps values of an earlier stroke or outline font from
        // lingering in members not set below.
        font = DrawnTextFont();
        font.name = settings.fontName;
        font.height = settings.fontHeight;
        font.width = settings.fontWidth;
        font.strokeWidth = settings.fontDrawWidth;
        font.slant = settings.fontSlant;
        font.lineSpacing = settings.lineSpacing;
        font.charSpacing = settings.charSpacing;
    }
    if (showSheet)
        showSheet(false);
    // Window mode needs its port; without one, the setting is passed over and the whole layer is
    // converted.
    if (settings.windowArea != 0 && startWindowMode) {
        startWindowMode(*this);
    } else {
        // Can't be null: the same layer was checked above. Its extents make the area cover
        // everything on it.
        CLayer* source = m_design.GetLayer(sourceLayer);
        ConvertDrawnText(*m_set, sourceLayer, destinationLayer, settings.convertRotated != 0,
                         settings.convertMirrored != 0, source->GetExtents(true));
    }
    if (showSheet)
        showSheet(true);
    return true;
}

void CDrawToTextDlg::OnClose()
{
    // Written before the save question, so the settings are kept whether or not the character set
    // is saved.
    settings.Write();
    AskSave();
    if (endActiveCommand)
        endActiveCommand();
    SetPrompt(nullptr, nullptr);
}
