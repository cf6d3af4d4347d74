/*
 * Drives the barcode dialog: it keeps the edited fields in step with the current symbology member
 * and regenerates the symbol as a preview after the changes. Field handlers copy the option fields
 * into the member, check the one value they own against the member's minimum, then go through
 * FillEdits, which calls Refresh to generate and writes the member's sizes back as text. The
 * constructor backs up the aperture list and End restores it, so a caller must end the dialog with
 * Accept or Cancel before generating the chosen barcode for good. The members hold the lengths
 * that count; the strings are display copies.
 */
#include "apertures/barcode/BarcodeDialog.h"

#include <algorithm>
#include <cctype>

#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"

namespace barcode {
namespace {

constexpr unsigned kWarningBox = 48;

// The cast to unsigned char matters: toupper is undefined for the negative values that a signed
// char gives for characters above 127.
std::string Capitals(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

CBarCodeDialog::CBarCodeDialog(CApertureList& list) : m_list(list), m_members{&m_code39, &m_code128, &m_dm}
{
    upperData = ProfileGetString(kBarcodeSection, "Upper Case String", "ABC123");
    mixedData = ProfileGetString(kBarcodeSection, "Mixed Case String", "Abc123");
    for (CBarCode* m : m_members)
        m->LoadSettings(kBarcodeSection);
    // The backup is taken before any preview can run, since End puts back exactly this state.
    m_list.SaveBackup();
    m_list.ResetDrawCache();
}

// Covers a dialog dropped without Accept or Cancel. After either of them End does nothing, so an
// aperture generated afterwards is not lost to a second restore.
CBarCodeDialog::~CBarCodeDialog() { End(); }

std::vector<std::string> CBarCodeDialog::TypeNames()
{
    // The order must match m_members, because typeIndex selects from both.
    return {GetBarcodeTypeName(kCode39), GetBarcodeTypeName(kCode128), GetBarcodeTypeName(kDataMatrix)};
}

// typeIndex is a public field, so it is clamped here: -1 gives the first member and 7 the last.
CBarCode& CBarCodeDialog::Current() { return *m_members[std::clamp(typeIndex, 0, 2)]; }

void CBarCodeDialog::Open()
{
    const int stored = ProfileGetInt(kBarcodeSection, "Bar Code Type", kCode39);
    typeIndex = 0;
    for (int i = 0; i < 3; ++i)
        if (m_members[i]->GetType() == stored)
            typeIndex = i;
    // Set to what the member needs before ShowMember looks at it. ShowMember then sees no change
    // of case mode and copies neither string over the other, so both stored strings survive
    // opening.
    upperActive = Current().IsUpperCaseOnly();
    ShowMember();
}

void CBarCodeDialog::TypeChanged(int index)
{
    // Must run while typeIndex still names the old member, which receives the options on screen;
    // after the switch they would land in the new one.
    ReadLengths();
    typeIndex = index >= 0 && index < 3 ? index : 0;
    ShowMember();
}

void CBarCodeDialog::ShowMember()
{
    // The data follows the user across a change between the upper-case and mixed strings. "Abc123"
    // in Code 128 becomes "ABC123" in Code 39, and going back carries the capitals into mixedData.
    // A change between Code 128 and Data Matrix leaves both strings alone.
    CBarCode& m = Current();
    if (m.IsUpperCaseOnly()) {
        if (!upperActive)
            upperData = Capitals(mixedData);
        upperActive = true;
    } else {
        if (upperActive)
            mixedData = upperData;
        upperActive = false;
    }
    annotationEnabled = m.IsLinear();
    annotation = m.IsLinear() ? m.annotation : 0;
    inverted = m.inverted;
    // Comes before FillEdits, so the first generation for this member already has a size that
    // suits the data.
    Enlarge();
    bySize = m.bySize;
    roundCells = m.roundCells;
    Relabel();
    FillEdits();
}

// The member grown to the smallest size the active data needs; true when it grew.
void CBarCodeDialog::Enlarge()
{
    CBarCode& m = Current();
    const std::string& data = ActiveData();
    // Sizes only grow here; a member larger than the data needs keeps its size. A square member
    // takes its height from the width, so the separate height check is left to the others.
    if (m.width < m.GetMinWidth(data)) {
        m.width = m.GetMinWidth(data);
        if (m.IsSquare())
            m.height = m.width;
    }
    if (!m.IsSquare() && m.height < m.GetMinHeight(data))
        m.height = m.GetMinHeight(data);
}

void CBarCodeDialog::Relabel()
{
    CBarCode& m = Current();
    heightLabel = m.IsSquare() ? "Size:" : "Height:";
    barLabel = m.IsSquare() ? "Cell Size:" : "Single Bar Width:";
    // By size, the height field alone sets a square symbol, so its width field is off, and
    // rounding is off as well. By bar or cell, the overall sizes cannot be edited and rounding is
    // offered if the member supports it.
    if (bySize) {
        heightEnabled = true;
        widthEnabled = !m.IsSquare();
        barEnabled = false;
        roundEnabled = false;
        roundCells = false;
    } else {
        heightEnabled = widthEnabled = false;
        barEnabled = true;
        roundEnabled = m.HasRoundOption();
        roundCells = roundEnabled && m.roundCells;
    }
    roundSizeEnabled = roundCells;
}

void CBarCodeDialog::FillEdits()
{
    // While this flag is set, the handlers that run when a field is left return at once, so
    // rewriting the edits cannot start another round of checks.
    m_filling = true;
    // Generates before the sizes are formatted, so the edits show what the member holds after the
    // generation.
    Refresh();
    CBarCode& m = Current();
    height = FormatCoord(m.height);
    width = FormatCoord(m.width);
    barWidth = FormatCoord(m.barSize);
    roundSize = m.HasRoundOption() ? FormatCoord(m.roundSize) : std::string();
    m_filling = false;
}

void CBarCodeDialog::Refresh()
{
    // Once the list is restored, another preview would add an aperture that nothing removes.
    if (m_ended)
        return;
    ++previews;
    preview.Clear();
    // The last preview's aperture goes first, so that editing for long never fills the list.
    if (m_previewDcode >= 0)
        m_list.DeleteDCode(m_previewDcode, true);
    CBarCode& m = Current();
    // Cleared so that an error from an earlier generation is not reported for this one.
    m.errorCode = kErrNone;
    const int d = m.Generate(m_list, ActiveData());
    // A failure stores -1, which leaves the next refresh nothing to delete.
    m_previewDcode = d;
    const CCustomAp* def = d >= 0 ? m_list.GetCustomAp(d) : nullptr;
    if (def && def->graphic) {
        // Copied, because the next refresh deletes the aperture this graphic was made for.
        preview = *def->graphic;
        message.clear();
        return;
    }
    // The outline of the symbol's size and its diagonals, drawn 1 mm wide.
    const int w = m.width / 2, h = m.height / 2;
    // Corners run counterclockwise from the lower left, and the modulo joins the last to the
    // first. A width of 600000 puts the sides at -300000 and 300000.
    const ADPoint c[4] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    for (int i = 0; i < 4; ++i)
        AddLinePrimitive(preview, 100000, c[i], c[(i + 1) % 4], true);
    AddLinePrimitive(preview, 100000, c[0], c[2], true);
    AddLinePrimitive(preview, 100000, c[1], c[3], true);
    message = m.errorCode == kErrNone ? std::string("Unknown Error") : GetBarcodeErrorText(m.errorCode);
}

// Text is read in the design's display units. On failure out stays untouched and the callers skip
// their update, so FillEdits puts the member's old value back in the field.
bool CBarCodeDialog::ReadLength(const std::string& text, int& out) const
{
    double v = 0;
    if (!ParseNumber(text, v))
        return false;
    int db = 0;
    if (!ToDbUnitsChecked(v, GetDesignEnv().ViewMetric != 0, GetDesignEnv().Units, db))
        return false;
    out = db;
    return true;
}

// Copies the option fields, not the lengths, into the current member; each length is read by its
// own handler. The annotation is held back for Data Matrix, where the field shows 0.
void CBarCodeDialog::ReadLengths()
{
    CBarCode& m = Current();
    m.inverted = inverted;
    if (m.IsLinear())
        m.annotation = annotation;
    m.bySize = bySize;
    m.roundCells = roundCells;
}

void CBarCodeDialog::Warn(const std::string& text) { ShowMessage(kWarningBox, "Warning", text); }

void CBarCodeDialog::DataLeft()
{
    if (m_filling)
        return;
    ReadLengths();
    CBarCode& m = Current();
    const std::string& data = ActiveData();
    // A warning only: the string stays as typed and is still passed to the generation. An empty
    // string is warned about too.
    if (!IsValidBarcodeString(m, data))
        Warn("Invalid string for barcode, some characters will not be converted.");
    if (m.width < m.GetMinWidth(data)) {
        m.width = m.GetMinWidth(data);
        bool heightGrew = false;
        if (m.IsSquare()) {
            m.height = m.width;
        } else if (m.height < m.GetMinHeight(data)) {
            m.height = m.GetMinHeight(data);
            heightGrew = true;
        }
        // One message is shown for the whole enlargement, worded by which dimensions changed.
        if (m.IsSquare())
            Warn("Barcode is too small for the data, the size of the barcode will be increased to the minimum required.");
        else if (heightGrew)
            Warn("Barcode is too small for the data, the width and height of the barcode will be increased to the "
                 "minimum required.");
        else
            Warn("Barcode is too small for the data, the width of the barcode will be increased to the minimum "
                 "required.");
    }
    FillEdits();
}

void CBarCodeDialog::HeightLeft()
{
    if (m_filling)
        return;
    ReadLengths();
    CBarCode& m = Current();
    int v = 0;
    if (ReadLength(height, v)) {
        // The minimum depends on the data as well as the symbology, so it is asked for anew each
        // time.
        const int least = m.GetMinHeight(ActiveData());
        if (v < least) {
            v = least;
            Warn(m.IsSquare() ? "Size is too small, resetting to minimum size."
                              : "Height is too small, resetting to minimum height.");
        }
        m.height = v;
        if (m.IsSquare())
            m.width = v;
    }
    FillEdits();
}

void CBarCodeDialog::WidthLeft()
{
    if (m_filling)
        return;
    ReadLengths();
    CBarCode& m = Current();
    int v = 0;
    if (ReadLength(width, v)) {
        const std::string& data = ActiveData();
        if (v < m.GetMinWidth(data)) {
            v = m.GetMinWidth(data);
            Warn("Width is too small, resetting to minimum width.");
        }
        m.width = v;
        if (m.IsSquare())
            m.height = v;
        // Checked after the new width is stored, so one edit can raise two warnings.
        if (m.height < m.GetMinHeight(data)) {
            m.height = m.GetMinHeight(data);
            Warn("Height is too small for new width, resetting height to minimum for this width.");
        }
    }
    FillEdits();
}

void CBarCodeDialog::BarWidthLeft()
{
    if (m_filling)
        return;
    ReadLengths();
    CBarCode& m = Current();
    int v = 0;
    if (ReadLength(barWidth, v)) {
        if (v < m.GetMinBarWidth()) {
            v = m.GetMinBarWidth();
            Warn(std::string(m.IsSquare() ? "Cell size is too small, " : "Bar width is too small, ") +
                 "resetting to minimum size.");
        }
        m.barSize = v;
    }
    FillEdits();
}

void CBarCodeDialog::RoundSizeLeft()
{
    if (m_filling)
        return;
    ReadLengths();
    CBarCode& m = Current();
    int v = 0;
    if (ReadLength(roundSize, v)) {
        // The rounding size shares the minimum of the cell size.
        if (v < m.GetMinBarWidth()) {
            v = m.GetMinBarWidth();
            Warn("Round is too small, resetting to minimum size.");
        }
        m.roundSize = v;
    }
    FillEdits();
}

void CBarCodeDialog::AnnotationClicked(int mode)
{
    CBarCode& m = Current();
    // Compared with the member, not the field, since the view may already have written the field.
    if (!m.IsLinear() || mode == m.annotation)
        return;
    annotation = m.annotation = std::clamp(mode, 0, 2);
    Refresh();
}

void CBarCodeDialog::InvertedClicked(bool on)
{
    CBarCode& m = Current();
    if (on == m.inverted)
        return;
    inverted = m.inverted = on;
    Refresh();
}

void CBarCodeDialog::DimensionsClicked()
{
    CBarCode& m = Current();
    if (m.bySize)
        return;
    bySize = m.bySize = true;
    Relabel();
    // Relabel has just cleared roundCells for sizing by dimensions; storing that in the member
    // means a return to single bar sizing starts without rounding.
    m.roundCells = roundCells;
    FillEdits();
}

void CBarCodeDialog::SingleBarClicked()
{
    CBarCode& m = Current();
    if (!m.bySize)
        return;
    bySize = m.bySize = false;
    Relabel();
    FillEdits();
}

void CBarCodeDialog::RoundClicked(bool on)
{
    CBarCode& m = Current();
    // Ignored while rounding is not offered, which covers linear members and sizing by dimensions.
    if (!roundEnabled || on == m.roundCells)
        return;
    roundCells = m.roundCells = on;
    roundSizeEnabled = on;
    FillEdits();
}

void CBarCodeDialog::Accept()
{
    ReadLengths();
    // Ends the preview first, so the caller generates the chosen barcode into the original list.
    End();
    // Points to a member inside this dialog, so the dialog must outlive its use.
    m_chosen = &Current();
    m_chosenData = ActiveData();
    ProfilePutInt(kBarcodeSection, "Bar Code Type", m_chosen->GetType());
    ProfilePutString(kBarcodeSection, "Upper Case String", std::string_view(upperData));
    ProfilePutString(kBarcodeSection, "Mixed Case String", std::string_view(mixedData));
    // Saves all three members, as the user may have changed several before choosing.
    for (CBarCode* m : m_members)
        m->SaveSettings(kBarcodeSection);
}

void CBarCodeDialog::Cancel() { End(); }

void CBarCodeDialog::End()
{
    if (m_ended)
        return;
    // Set before the restore and never cleared, which makes later calls harmless and stops further
    // previews.
    m_ended = true;
    m_list.RestoreBackup();
    m_list.ResetDrawCache();
}

}  // namespace barcode
