/*
 * Models the quick conversion window without drawing its controls: it loads stored settings into a
 * stencil shape, lets setters change that shape, and previews the result. The constructor copies
 * the flash's aperture and stands it upright; Open then backs up the design's aperture list and
 * starts the preview. Most setters end in Refresh, which builds the source and result pads as
 * flashes on two temporary layers and updates the area text. Close drops those layers and restores
 * the list, and only Ok saves the settings first. Sizes shown to the user are as seen on screen,
 * so they swap against the aperture's own when it lies near a quarter turn.
 */
#include "stencil/dialogs/QuickConvertDlg.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "stencil/dialogs/FootPrintPreview.h"

namespace {

constexpr const char* kQuickConvertSection = "QuickConvert";

// Angle in thousandths of a degree strictly less than 45 degrees from 90 or 270.
bool WithinEighthOfQuarter(int rotation)
{
    // A half turn does not change which side is up, so the angle is reduced to 0..179999: 300000
    // becomes 120000, 30000 from the quarter, and counts; -90000 becomes 90000 and counts; 45000
    // does not.
    int r = rotation % 180000;
    if (r < 0)
        r += 180000;
    return std::abs(r - 90000) < 45000;
}

// Settings hold whole numbers, so a percentage is kept in thousandths: 12.5 is stored as 12500.
// Rounding keeps a value just below the step from losing one.
int StoredPercent(double percent) { return static_cast<int>(std::lround(percent * 1000.0)); }

// The box of an aperture's sizes turned by its rotation, about the origin.
TRct<int> TurnedBox(const CAperture& ap)
{
    const double a = ap.GetRotation() / 1000.0 * 3.14159265358979323846 / 180.0;
    const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    const double w = ap.GetWidth(), h = ap.GetHeight();
    // Half the extents of the turned rectangle: 100 wide and 40 high at 90 degrees gives hx 20 and
    // hy 50. The absolute sine and cosine make every quadrant work alike.
    const int hx = static_cast<int>(std::lround((w * c + h * s) / 2.0));
    const int hy = static_cast<int>(std::lround((w * s + h * c) / 2.0));
    return TRct<int>(-hx, -hy, hx, hy);
}

// Accepts one whole number between blanks or tabs. Empty text, trailing characters ("3x") and
// values beyond int are refused, and callers must use out only on true.
bool ParseWhole(const std::string& text, int& out)
{
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos)
        return false;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    // from_chars does not take a leading plus, so it is skipped here.
    if (*first == '+')
        ++first;
    auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && end == last;
}

void ReadModifier(tagSHAPEMODIFIER& m, const char* modeKey, const char* sizeKey, const char* percentKey,
                  int defaultPercent, bool sizeIsAbsolute, int absolute)
{
    const int mode = AppSettings().GetInt(kQuickConvertSection, modeKey, kModPercent);
    // A stored mode outside the known range falls back to percent, so a damaged setting can't
    // select an unknown method.
    m.method = mode >= kModAbsolute && mode <= kModAmount ? mode : kModPercent;
    m.previousMethod = m.method;
    const int size = AppSettings().GetInt(kQuickConvertSection, sizeKey, 0);
    // Thousandths back to percent: the default of 10000 for the dot space reads as 10.0.
    m.percent = AppSettings().GetInt(kQuickConvertSection, percentKey, defaultPercent) / 1000.0;
    // One stored size serves two fields. Rows without a source size take it as both absolute and
    // amount; height and width take it as the amount only, and their absolute size starts from the
    // pad.
    if (sizeIsAbsolute) {
        m.absolute = size;
        m.amount = size;
    } else {
        m.amount = size;
        m.absolute = absolute;
    }
}

void WriteModifier(const tagSHAPEMODIFIER& m, const char* modeKey, const char* sizeKey, const char* percentKey,
                   bool sizeIsAbsolute)
{
    AppSettings().PutInt(kQuickConvertSection, modeKey, m.method);
    // The counterpart of ReadModifier: the absolute size is written only for rows that read it
    // back as one. Height and width in absolute mode still store their amount, which SetRowText
    // keeps in step.
    AppSettings().PutInt(kQuickConvertSection, sizeKey, sizeIsAbsolute && m.method == kModAbsolute ? m.absolute : m.amount);
    AppSettings().PutInt(kQuickConvertSection, percentKey, StoredPercent(m.percent));
}

}  // namespace

CQuickConvertDlg::CQuickConvertDlg(CLayerTable& design, const CDbItem& flash) : m_design(design)
{
    // Set before LoadSettings, which uses the source layer as the default and fallback
    // destination.
    if (const CLayer* layer = flash.GetLayer())
        m_sourceLayer = layer->GetNumber();
    const CApertureList* list = design.GetApertureList();
    const CAperture* ap = list ? list->GetAt(flash.GetDCodeValue()) : nullptr;
    // The dialog turns its own clone, so the design's aperture stays untouched. A missing aperture
    // is replaced by a zero-size round one, so m_source is not null when the later methods use it.
    m_source.reset(ap ? ap->Clone() : new CApRound(0));
    if (!m_source->IsCustom()) {
        // the copy stands upright: a pad that looks wider than tall is turned a further 90 degrees
        const bool quarter = WithinEighthOfQuarter(m_source->GetRotation());
        // Near a quarter turn the aperture's width is what stands upright. A pad 100 wide and 40
        // high at 0 degrees looks wide and goes to 90; one 40 wide and 100 high at 90 also looks
        // wide and goes to 180.
        const bool wide = quarter ? m_source->GetWidth() < m_source->GetHeight()
                                  : m_source->GetHeight() < m_source->GetWidth();
        // A round pad looks the same at any angle, so its rotation is left alone.
        if (wide && m_source->GetShapeType() != ApShapeRound)
            m_source->SetRotation(m_source->GetRotation() + 90000);
    }
    LoadSettings();
}

// Restores the aperture list when the model goes away without Ok or Cancel; after either of them
// Close returns at once.
CQuickConvertDlg::~CQuickConvertDlg() { Close(); }

bool CQuickConvertDlg::NearQuarterTurn() const { return WithinEighthOfQuarter(m_source->GetRotation()); }

void CQuickConvertDlg::LoadSettings()
{
    m_sourceHeight = m_source->GetHeight();
    m_sourceWidth = m_source->GetWidth();
    // From here on height means the upright size as seen: a pad 100 wide and 40 high turned to 90
    // degrees has source height 100 and width 40.
    if (NearQuarterTurn())
        std::swap(m_sourceHeight, m_sourceWidth);
    const CSettingsFile& s = AppSettings();
    m_shape.kind = kShapeOriginal;
    m_shape.name = StringId("QuickConvert");
    m_shape.useAreaPercentage = s.GetInt(kQuickConvertSection, "UseAreaPercentage", 0) != 0;
    m_shape.areaPercentage = s.GetInt(kQuickConvertSection, "AreaPercentage", 75);
    ReadModifier(m_shape.Mod(kModHeight), "SetHeightBy", "HeightOffset", "HeightPercentage", 0, false,
                 m_sourceHeight);
    ReadModifier(m_shape.Mod(kModWidth), "SetWidthBy", "WidthOffset", "WidthPercentage", 0, false, m_sourceWidth);
    ReadModifier(m_shape.Mod(kModCornerRadius), "SetCornerRadiusBy", "CornerRadiusOffset", "CornerRadiusPercentage", 0,
                 true, 0);
    ReadModifier(m_shape.Mod(kModInset), "SetDotMinSpaceBy", "DotMinSpaceSize", "DotMinSpacePercentage", 10000, true,
                 0);
    ReadModifier(m_shape.Mod(kModPaneGap), "SetGapSizeBy", "GapSize", "GapSizePercentage", 0, true, 0);
    m_shape.horizontalGaps = s.GetInt(kQuickConvertSection, "Number of Horizontal Gaps", 1);
    m_shape.verticalGaps = s.GetInt(kQuickConvertSection, "Number of Vertical Gaps", 1);
    m_windowPane = s.GetInt(kQuickConvertSection, "WindowPane", 0) != 0;
    m_dotGrid = s.GetInt(kQuickConvertSection, "DotGrid", 0) != 0;
    // Dots and window panes exclude each other; when both are stored, dots win.
    if (m_dotGrid)
        m_windowPane = false;
    // A dot array needs at least one row and column, so a stored 0 or negative count is raised to
    // 1.
    m_shape.rows = std::max(1, s.GetInt(kQuickConvertSection, "DotsPerCol", 2));
    m_shape.columns = std::max(1, s.GetInt(kQuickConvertSection, "DotsPerRow", 2));
    m_shape.row1Stagger = s.GetInt(kQuickConvertSection, "Dot Row 1 Stagger", 0) != 0;
    // Only one stagger can be on; the first wins when both are stored.
    m_shape.row2Stagger = !m_shape.row1Stagger && s.GetInt(kQuickConvertSection, "Dot Row 2 Stagger", 0) != 0;
    m_destination = s.GetInt(kQuickConvertSection, "DestinationLayerNumber", m_sourceLayer);
    m_deleteOriginal = s.GetInt(kQuickConvertSection, "DeleteOriginalData", 1) != 0;
    m_analysis = s.GetInt(kQuickConvertSection, "Generate Analysis Info", 1) != 0;
    m_overlay = s.GetInt(kQuickConvertSection, "Overlay", 0) != 0;
    m_shape.kind = m_dotGrid ? kShapeArray : kShapeOriginal;
    m_shape.windowPane = m_windowPane;
    // Normalising a plain opening clears the dot space it does not use; kept for a switch to dots.
    const tagSHAPEMODIFIER dotSpace = m_shape.Mod(kModInset);
    m_shape.Normalize();
    if (!m_dotGrid)
        m_shape.Mod(kModInset) = dotSpace;
    // The stored layer number may come from another design, so one that is not valid here gives
    // way to the flash's own layer.
    if (!m_design.IsValidLayer(m_destination, false))
        m_destination = m_sourceLayer;
}

void CQuickConvertDlg::SaveSettings() const
{
    CSettingsFile& s = AppSettings();
    // The batch has to be ended below, so no return may be added between the two calls.
    s.BeginBatch();
    s.PutInt(kQuickConvertSection, "UseAreaPercentage", m_shape.useAreaPercentage ? 1 : 0);
    s.PutInt(kQuickConvertSection, "AreaPercentage", m_shape.areaPercentage);
    WriteModifier(m_shape.Mod(kModHeight), "SetHeightBy", "HeightOffset", "HeightPercentage", false);
    WriteModifier(m_shape.Mod(kModWidth), "SetWidthBy", "WidthOffset", "WidthPercentage", false);
    WriteModifier(m_shape.Mod(kModCornerRadius), "SetCornerRadiusBy", "CornerRadiusOffset", "CornerRadiusPercentage",
                  true);
    WriteModifier(m_shape.Mod(kModInset), "SetDotMinSpaceBy", "DotMinSpaceSize", "DotMinSpacePercentage", true);
    WriteModifier(m_shape.Mod(kModPaneGap), "SetGapSizeBy", "GapSize", "GapSizePercentage", true);
    s.PutInt(kQuickConvertSection, "Number of Horizontal Gaps", m_shape.horizontalGaps);
    s.PutInt(kQuickConvertSection, "Number of Vertical Gaps", m_shape.verticalGaps);
    s.PutInt(kQuickConvertSection, "WindowPane", m_windowPane ? 1 : 0);
    s.PutInt(kQuickConvertSection, "DotGrid", m_dotGrid ? 1 : 0);
    s.PutInt(kQuickConvertSection, "DotsPerCol", m_shape.rows);
    s.PutInt(kQuickConvertSection, "DotsPerRow", m_shape.columns);
    s.PutInt(kQuickConvertSection, "Dot Row 1 Stagger", m_shape.row1Stagger ? 1 : 0);
    s.PutInt(kQuickConvertSection, "Dot Row 2 Stagger", m_shape.row2Stagger ? 1 : 0);
    // item mode fixes these three: the user's own choices stay stored
    if (!itemMode) {
        s.PutInt(kQuickConvertSection, "DestinationLayerNumber", m_destination);
        s.PutInt(kQuickConvertSection, "DeleteOriginalData", m_deleteOriginal ? 1 : 0);
        s.PutInt(kQuickConvertSection, "Generate Analysis Info", m_analysis ? 1 : 0);
    }
    s.PutInt(kQuickConvertSection, "Overlay", m_overlay ? 1 : 0);
    s.EndBatch();
}

void CQuickConvertDlg::Open()
{
    const int shape = m_source->GetShapeType();
    m_sourceShapeText = m_source->GetName();
    // These shapes have one size, so the height row stands for both and the width follows it.
    m_singleSize = shape == ApShapeRound || shape == ApShapeSquare;
    if (m_singleSize) {
        m_sourceSizeText = FormatCoord(m_sourceHeight);
        // The stored width settings may differ from the height's, and the width row is not
        // available to correct them.
        CopyHeightToWidth();
    } else {
        m_sourceSizeText = "Height: " + FormatCoord(m_sourceHeight) + " Width: " + FormatCoord(m_sourceWidth);
    }
    // Brings the fixed choices, enabled rows and labels in line with the loaded settings before
    // the window first reads them.
    UpdateDestination();
    UpdatePatternSection();
    UpdateRows();
    UpdateLabels();
    if (CApertureList* list = m_design.GetApertureList()) {
        // Taken before the first Refresh, because the preview adds hidden apertures to the
        // design's list. Close puts the list back.
        list->SaveBackup();
        list->ResetDrawCache();
    }
    // Has to come before Refresh, which does nothing while the model is closed.
    m_open = true;
    Refresh();
}

void CQuickConvertDlg::Close()
{
    // Ok or Cancel is followed by the destructor, so this keeps the backup from being restored
    // twice.
    if (!m_open)
        return;
    m_open = false;
    // The layers go before the list is restored, since their flashes may use codes added after the
    // backup was taken. The codes are reset for the same reason.
    m_sourcePreview.reset();
    m_resultPreview.reset();
    m_sourceDCode = m_resultDCode = -1;
    if (CApertureList* list = m_design.GetApertureList())
        list->RestoreBackup();
}

void CQuickConvertDlg::Ok()
{
    SaveSettings();
    Close();
}

// Leaves the stored settings as they were, so changes made in the window are lost.
void CQuickConvertDlg::Cancel() { Close(); }

// ---- rows

int CQuickConvertDlg::ParameterOf(Row row) const
{
    switch (row) {
    case kRowHeight:
        return kModHeight;
    case kRowWidth:
        return kModWidth;
    case kRowCorner:
        // The third row has two uses: the minimum space between dots while the dot grid is on, the
        // corner radius otherwise. Text, mode and label follow this choice.
        return m_dotGrid ? kModInset : kModCornerRadius;
    case kRowGap:
        return kModPaneGap;
    }
    return kModHeight;
}

bool CQuickConvertDlg::AreaMode() const { return m_shape.useAreaPercentage; }

int CQuickConvertDlg::RowMode(Row row) const { return m_shape.Mod(ParameterOf(row)).method; }

std::string CQuickConvertDlg::RowText(Row row) const
{
    // In area mode the height row shows the whole area percentage, and the height modifier stays
    // hidden but unchanged.
    if (row == kRowHeight && AreaMode())
        return std::to_string(m_shape.areaPercentage);
    const tagSHAPEMODIFIER& m = m_shape.Mod(ParameterOf(row));
    if (m.method == kModPercent) {
        char text[64];
        // Three decimals match the thousandths in which percentages are stored.
        std::snprintf(text, sizeof text, "%0.3f", m.percent);
        return text;
    }
    return FormatCoord(m.method == kModAbsolute ? m.absolute : m.amount);
}

void CQuickConvertDlg::SetRowText(Row row, const std::string& text)
{
    // Area mode takes whole numbers only; other text leaves the percentage as it was.
    if (row == kRowHeight && AreaMode()) {
        int whole = 0;
        if (ParseWhole(text, whole))
            m_shape.areaPercentage = whole;
    } else {
        double value = 0;
        // Text that is no number leaves the row untouched and skips the refresh.
        if (!ParseNumber(text, value))
            return;
        tagSHAPEMODIFIER& m = m_shape.Mod(ParameterOf(row));
        m.SetValueText(text);
        // the absolute size of height and width stays the size the other modes give
        if (row == kRowHeight || row == kRowWidth) {
            const int base = row == kRowHeight ? m_sourceHeight : m_sourceWidth;
            // With a source height of 1000, an amount of 50 gives an absolute size of 1050, and an
            // absolute size of 900 gives an amount of -100. Percent mode changes neither.
            if (m.method == kModAmount)
                m.absolute = base + m.amount;
            else if (m.method == kModAbsolute)
                m.amount = m.absolute - base;
        }
        if (row == kRowHeight && m_singleSize)
            CopyHeightToWidth();
    }
    Refresh();
}

void CQuickConvertDlg::SetSizeMode(Row row, int mode)
{
    const int index = ParameterOf(row);
    if (m_shape.Mod(index).method == mode)
        return;
    // The source sizes go along, width before height, for the change of method.
    m_shape.SetModifierMethod(index, mode, m_sourceWidth, m_sourceHeight);
    if (row == kRowHeight && m_singleSize)
        CopyHeightToWidth();
    UpdateLabels();
    Refresh();
}

void CQuickConvertDlg::CopyHeightToWidth()
{
    const tagSHAPEMODIFIER& h = m_shape.Mod(kModHeight);
    tagSHAPEMODIFIER& w = m_shape.Mod(kModWidth);
    // Copies both methods and all three values, so a later mode change on the height finds the
    // width in the same state.
    w.method = w.previousMethod = h.method;
    w.amount = h.amount;
    w.percent = h.percent;
    w.absolute = h.absolute;
}

void CQuickConvertDlg::SetUseAreaPercentage(bool on)
{
    m_shape.useAreaPercentage = on;
    // Rows come first and labels next, as both depend on the area flag; the refresh then rebuilds
    // the result with it.
    UpdateRows();
    UpdateLabels();
    Refresh();
}

void CQuickConvertDlg::UpdateRows()
{
    const int shape = m_source->GetShapeType();
    bool height = true, width = true, corner = false;
    switch (shape) {
    case ApShapeRound:
        // A round pad has neither a second size nor corners, so only the height row remains.
        width = false;
        break;
    case ApShapeSquare:
        width = false;
        corner = true;
        break;
    case ApShapeRectangle:
    case ApShapeCustom:
        corner = true;
        break;
    case ApShapeOblong:
    case ApShapeBullet:
    case ApShapeEllipse:
        break;
    default:
        // Other shapes get no size rows at all.
        height = width = false;
        break;
    }
    // The mode buttons beside the height follow the row, except in area mode, where the number is
    // an area percentage and no method applies.
    m_heightRadios = height;
    // One area percentage replaces both sizes. With dots the minimum space row is disabled too,
    // while a plain opening keeps its corner radius.
    if (height && AreaMode()) {
        width = false;
        m_heightRadios = false;
        if (m_dotGrid)
            corner = false;
    }
    m_rowEnabled[kRowHeight] = height;
    m_rowEnabled[kRowWidth] = width;
    m_rowEnabled[kRowCorner] = corner;
    m_rowEnabled[kRowGap] = GapControlsEnabled();
}

void CQuickConvertDlg::UpdateLabels()
{
    // Amount and percent share the "Increase/Decrease" wording; only the absolute method names a
    // plain size.
    const bool absolute = m_shape.Mod(kModHeight).method == kModAbsolute;
    if (AreaMode())
        m_labels[kRowHeight] = "Area Percentage:";
    else if (m_singleSize)
        m_labels[kRowHeight] = absolute ? "Size:" : "Increase/Decrease Size:";
    else
        m_labels[kRowHeight] = absolute ? "Height:" : "Increase/Decrease Height:";
    m_labels[kRowWidth] =
        m_shape.Mod(kModWidth).method == kModAbsolute ? "Width:" : "Increase/Decrease Width:";
    m_labels[kRowCorner] = m_dotGrid ? "Min Space Between Dots:" : "Corner Radius:";
    m_labels[kRowGap] = "Gap Size:";
}

// ---- pattern

void CQuickConvertDlg::SetWindowPane(bool on)
{
    m_windowPane = on;
    // Turning one pattern on turns the other off, but turning it off does not bring the other
    // back.
    if (on)
        m_dotGrid = false;
    UpdatePatternSection();
    UpdateRows();
    UpdateLabels();
    Refresh();
}

void CQuickConvertDlg::SetDotGrid(bool on)
{
    m_dotGrid = on;
    if (on)
        m_windowPane = false;
    UpdatePatternSection();
    UpdateRows();
    UpdateLabels();
    Refresh();
}

void CQuickConvertDlg::UpdatePatternSection()
{
    // Carries the two check states into the shape, which is what the preview and the conversion
    // read. Both setters call this before they refresh.
    m_shape.kind = m_dotGrid ? kShapeArray : kShapeOriginal;
    m_shape.windowPane = !m_dotGrid && m_windowPane;
    m_rowEnabled[kRowGap] = GapControlsEnabled();
}

bool CQuickConvertDlg::SetDotsPerColumn(const std::string& text)
{
    int n = 0;
    // A refused count shows the warning, keeps the old value and returns false.
    if (!ParseWhole(text, n) || n < 1) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Dot column count must be at least 1.");
        return false;
    }
    // The dots in one column are the rows of the array, so 3 dots per column means 3 rows.
    m_shape.rows = n;
    Refresh();
    return true;
}

bool CQuickConvertDlg::SetDotsPerRow(const std::string& text)
{
    int n = 0;
    if (!ParseWhole(text, n) || n < 1) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Dot row count must be at least 1.");
        return false;
    }
    m_shape.columns = n;
    Refresh();
    return true;
}

void CQuickConvertDlg::SetGaps(const std::string& horizontal, const std::string& vertical)
{
    int n = 0;
    // The two texts are read separately, so an unreadable one keeps its old count while the other
    // still takes effect.
    if (ParseWhole(horizontal, n))
        m_shape.horizontalGaps = n;
    if (ParseWhole(vertical, n))
        m_shape.verticalGaps = n;
    Refresh();
}

// Turning one stagger on clears the other, so at most one is set; turning one off leaves the other
// alone.
void CQuickConvertDlg::SetStagger(bool oddRows, bool on)
{
    (oddRows ? m_shape.row1Stagger : m_shape.row2Stagger) = on;
    if (on)
        (oddRows ? m_shape.row2Stagger : m_shape.row1Stagger) = false;
    Refresh();
}

// ---- destination

void CQuickConvertDlg::UpdateDestination()
{
    // Item conversion replaces the flash on its own layer, so the destination and the delete
    // choice are not the user's to change.
    if (itemMode) {
        m_destination = m_sourceLayer;
        m_deleteOriginal = true;
        m_deleteEnabled = false;
        return;
    }
    // On the source layer the original must make way for the opening, so delete is forced on and
    // locked. Moving to another layer unlocks it but leaves it on until it is changed.
    if (m_destination == m_sourceLayer) {
        m_deleteOriginal = true;
        m_deleteEnabled = false;
    } else {
        m_deleteEnabled = true;
    }
}

void CQuickConvertDlg::SetDestinationText(const std::string& text)
{
    int n = 0;
    // Layers are shown counted from 1 and held from 0: "3" selects layer 2. Text that is no
    // number, and "0", give -1, which falls back to the source layer.
    SetDestinationLayer(ParseWhole(text, n) ? n - 1 : -1);
}

void CQuickConvertDlg::SetDestinationLayer(int layer)
{
    if (itemMode)
        return;
    m_destination = layer >= 0 && m_design.IsValidLayer(layer, false) ? layer : m_sourceLayer;
    UpdateDestination();
}

std::string CQuickConvertDlg::DestinationText() const
{
    // Adds back the 1 taken off by SetDestinationText; without a layer the text is empty.
    return m_destination >= 0 ? std::to_string(m_destination + 1) : std::string();
}

void CQuickConvertDlg::SetDeleteOriginal(bool on)
{
    // Ignored while the choice is locked, so delete stays on for the source layer.
    if (m_deleteEnabled)
        m_deleteOriginal = on;
}

// Needs no rebuild, because PaintPreview passes the flag on with each painting.
void CQuickConvertDlg::ToggleOverlay() { m_overlay = !m_overlay; }

// ---- preview

void CQuickConvertDlg::Refresh()
{
    // Setters may run before Open or after Close, when no backup protects the aperture list. The
    // second flag stops a refresh from starting inside another.
    if (!m_open || m_refreshing)
        return;
    m_refreshing = true;
    CApertureList* list = m_design.GetApertureList();
    const auto prepare = [this](std::unique_ptr<CLayer>& layer, const char* colour) {
        // Each layer is made on the first refresh and only emptied on later ones.
        if (!layer)
            layer = std::make_unique<CLayer>(LF_TEMPORARY, &m_design, -1);
        layer->Clear(false);
        layer->Init(false);
        layer->Visibility = 1;
        const int index = ProgramColors().IndexFromName(colour);
        layer->FlashColor = layer->DrawColor = static_cast<uint32_t>(index);
    };
    prepare(m_sourcePreview, "green");
    prepare(m_resultPreview, "red");
    // The code is -1 without an aperture list or when none could be had, and the source layer then
    // stays empty.
    m_sourceDCode = list ? list->FindOrAddHiddenAp(m_source.get(), true, false) : -1;
    if (m_sourceDCode >= 0)
        m_sourcePreview->AddFlash(TPt<int>(0, 0), m_sourceDCode, 0, 0, 0, false);
    CStencilShape result(m_shape);
    // The user's height is the size seen upright, which near a quarter turn is the aperture's
    // width. For a pad 100 wide and 40 high at 90 degrees, a change of the height has to reach the
    // 100. The swap is made on a copy, so m_shape keeps the user's view.
    if (NearQuarterTurn())
        SwapHeightWidthModifiers(result);
    int error = 0;
    m_resultDCode = list ? result.MakeDCode(m_source->GetWidth(), m_source->GetHeight(), m_source.get(),
                                            m_source->GetRotation(), m_source->IsMirrored(), error)
                         : -1;
    // Without a list the code is -1, so the first test settles the result before the list is used.
    m_resultFailed = m_resultDCode < 0 || !list->IsDefined(m_resultDCode, true);
    if (m_resultFailed) {
        // Cleared so that UpdateAreaText shows nothing for a failed opening.
        m_resultDCode = -1;
        // a cross in a ring, turned 45 degrees, as large as the pad
        const int m = std::max(1, std::max(m_source->GetWidth(), m_source->GetHeight()));
        // The lower limits keep the marker drawable for tiny pads, where the divisions give 0. A
        // pad of 200 passes 10, 100, 10 and 200.
        CApMoire marker(1, std::max(1, m / 20), std::max(1, m / 2), std::max(1, m / 20), m, ApTypeSMT, 45000, false);
        const int d = list ? list->FindOrAddHidden(marker, true, false) : -1;
        if (d >= 0)
            m_resultPreview->AddFlash(TPt<int>(0, 0), d, 0, 0, 0, false);
    } else {
        m_resultPreview->AddFlash(TPt<int>(0, 0), m_resultDCode, 0, 0, 0, false);
    }
    m_sourcePreview->GetExtents(true);
    m_resultPreview->GetExtents(true);
    // Runs after the result code is settled, since the percentage is taken from that aperture.
    UpdateAreaText();
    m_refreshing = false;
}

TRct<int> CQuickConvertDlg::PreviewWindow() const
{
    // the pads' outlines (both flashed at the origin): layer extents count locations only unless
    // true-size extents are on
    CApertureList* list = m_design.GetApertureList();
    TRct<int> box = TRct<int>::Empty();
    for (CLayer* layer : {m_sourcePreview.get(), m_resultPreview.get()}) {
        if (!layer)
            continue;
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
            const CItemSlot* slot = layer->GetSlot(i);
            // Skips empty slots, removed items and anything but flashes, so the type is read only
            // from a live item.
            if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
                continue;
            const CDbItem* item = slot->item;
            CAperture* ap = list ? list->GetAt(item->GetDCodeValue()) : nullptr;
            if (!ap)
                continue;
            // Each flash lies at the origin, so the turned box needs no offset, and the window is
            // the union of the boxes.
            const TRct<int> e = TurnedBox(*ap);
            box = box.IsEmptyValue() ? e : TRct<int>(std::min(box.x1, e.x1), std::min(box.y1, e.y1),
                                                     std::max(box.x2, e.x2), std::max(box.y2, e.y2));
        }
    }
    // No pad, or a pad of no size, still gets a window with an area, 2000 on each side.
    if (box.IsEmptyValue() || (box.x1 == box.x2 && box.y1 == box.y2))
        return TRct<int>(-1000, -1000, 1000, 1000);
    // Wide arithmetic keeps the difference of two int edges from overflowing.
    const long long w = std::max<long long>(1, static_cast<long long>(box.x2) - box.x1);
    const long long h = std::max<long long>(1, static_cast<long long>(box.y2) - box.y1);
    const auto clamp = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); };
    // Adds a twentieth of the size on each side: edges of -500 and 500 become -550 and 550. The
    // clamp keeps a very large pad within int.
    return TRct<int>(clamp(box.x1 - w / 20), clamp(box.y1 - h / 20), clamp(box.x2 + w / 20), clamp(box.y2 + h / 20));
}

bool CQuickConvertDlg::PaintPreview(CDrawPort& dc) const
{
    // False while closed or before the layers exist, so the caller knows that nothing was painted.
    if (!m_open || !m_sourcePreview || !m_resultPreview)
        return false;
    return PaintPreviewLayers({m_sourcePreview.get(), m_resultPreview.get()}, dc, PreviewWindow(), 0, m_overlay);
}

void CQuickConvertDlg::UpdateAreaText()
{
    m_areaText.clear();
    CApertureList* list = m_design.GetApertureList();
    if (!list || m_resultDCode < 0 || !list->IsDefined(m_resultDCode, true))
        return;
    const double source = m_source->GetArea();
    CAperture* result = list->GetAt(m_resultDCode);
    // A source without area, such as the zero-size round one, would make the division meaningless,
    // so the text stays empty.
    if (!result || source <= 0)
        return;
    char text[64];
    // An opening of area 7500 over a pad of 10000 reads "75.000%".
    std::snprintf(text, sizeof text, "%0.3f%%", result->GetArea() / source * 100.0);
    m_areaText = text;
}
