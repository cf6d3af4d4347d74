/*
 * Backs three settings dialogs without drawing them: each constructor fills the fields from the
 * paste analysis section of the settings, SetText takes typed text, and OnOK writes the fields
 * back. A tagPASTECHECKCONTEXT, taken once from the design and copied into each dialog, decides
 * which controls are enabled and which sides can be ticked or stored. Typed lengths pass through
 * TakeLength and ParsePasteLength, so a refused text leaves its field alone. Only the paste to
 * paste dialog also turns its fields into a run record, through GetParameters; it reads the
 * current fields, whether or not OnOK has stored them.
 */
#include "stencil/paste/PasteCheckDialogs.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "fab/mask/MaskDialogFields.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

// Setting and Store share one section, so a key must be spelled alike in constructor and OnOK or
// the choice is not remembered.
int Setting(const char* key, int fallback) { return AppSettings().GetInt(kPasteAnalysisSection, key, fallback); }
void Store(const char* key, int value) { AppSettings().PutInt(kPasteAnalysisSection, key, value); }

bool TakeLength(const std::string& text, int& value)
{
    // Parsing goes into a local, so the caller's value stays as it was whatever a failed
    // conversion leaves behind.
    int db = 0;
    if (!ParsePasteLength(text, db))
        return false;
    value = db;
    return true;
}

}  // namespace

tagPASTECHECKCONTEXT tagPASTECHECKCONTEXT::Of(const CLayerTable& design)
{
    tagPASTECHECKCONTEXT c;
    c.pasteTop = design.FindLayerByType(LT_PASTE_TOP) != nullptr;
    c.pasteBottom = design.FindLayerByType(LT_PASTE_BOT) != nullptr;
    c.maskTop = design.FindLayerByType(LT_MASK_TOP) != nullptr;
    c.maskBottom = design.FindLayerByType(LT_MASK_BOT) != nullptr;
    // The table index itself is kept as the layer number, so the context must be taken again once
    // layers are added, removed or reordered.
    for (int i = 0; i < design.GetCount(); ++i)
        if (const CLayer* layer = design.GetLayer(i); layer && layer->Type == LT_NC)
            c.ncLayers.push_back(i);
    return c;
}

bool ParsePasteLength(const std::string& text, int& out)
{
    // The tests run in order: at most 79 characters, then a readable number, then a conversion
    // that fits; out may be relied on only after true.
    double v = 0;
    return text.size() <= 79 && ParseNumber(text, v) && MaskDlgToDbUnits(v, out);
}

// ---------------------------------------------------------------------------------------
// paste on drill

CPasteOnDrillDlg::CPasteOnDrillDlg(const tagPASTECHECKCONTEXT& context) : m_context(context)
{
    // A side without a paste layer starts unticked even when the stored choice is on.
    top = context.pasteTop && Setting("Paste On Drill Top", 1) != 0;
    bottom = context.pasteBottom && Setting("Paste On Drill Bottom", 1) != 0;
    clearance = Setting("Paste On Drill Clearance", 2540);
    drillLayer = Setting("Paste On Drill Layer", -1);
    // The stored number may not be an NC layer in this design; the first NC layer then stands in,
    // or -1 if there is none.
    if (!IsNcLayer(drillLayer))
        drillLayer = context.ncLayers.empty() ? -1 : context.ncLayers.front();
}

bool CPasteOnDrillDlg::IsNcLayer(int layer) const
{
    return std::find(m_context.ncLayers.begin(), m_context.ncLayers.end(), layer) != m_context.ncLayers.end();
}

bool CPasteOnDrillDlg::IsEnabled(int control) const
{
    switch (control) {
    case kTop: return m_context.pasteTop;
    case kBottom: return m_context.pasteBottom;
    case kDrillLayer:
    case kLayerButton: return !m_context.ncLayers.empty();
    default: return true;
    }
}

std::string CPasteOnDrillDlg::Text(int edit) const
{
    if (edit == kClearance)
        return FormatCoord(clearance);
    // Shown from 1 but kept from 0: layer 2 reads "3", and -1 gives an empty text.
    if (edit == kDrillLayer)
        return drillLayer >= 0 ? std::to_string(drillLayer + 1) : std::string();
    return {};
}

bool CPasteOnDrillDlg::SetText(int edit, const std::string& text)
{
    if (edit == kClearance)
        return TakeLength(text, clearance);
    if (edit == kDrillLayer) {
        long long n = 0;
        // The range is tested on the long long before the cast, so n - 1 always fits an int; "3"
        // selects layer 2, while "0" fails before ChooseLayer is asked.
        return ParseInteger(text, n) && n >= 1 && n <= INT_MAX && ChooseLayer(static_cast<int>(n - 1));
    }
    return false;
}

bool CPasteOnDrillDlg::ChooseLayer(int layer)
{
    if (!IsNcLayer(layer))
        return false;
    drillLayer = layer;
    return true;
}

bool CPasteOnDrillDlg::OnOK()
{
    // Tested again because drillLayer is a public field and is -1 in a design without NC layers.
    // Nothing has been stored yet when this refuses.
    if (!IsNcLayer(drillLayer)) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Drill layer must be specified.");
        return false;
    }
    Store("Paste On Drill Clearance", clearance);
    Store("Paste On Drill Layer", drillLayer);
    // A missing layer forced the box off in the constructor; storing that would overwrite the
    // choice kept for designs that do have the layer.
    if (m_context.pasteTop)
        Store("Paste On Drill Top", top ? 1 : 0);
    if (m_context.pasteBottom)
        Store("Paste On Drill Bottom", bottom ? 1 : 0);
    return true;
}

// ---------------------------------------------------------------------------------------
// paste to mask

CPasteToMaskDlg::CPasteToMaskDlg(const tagPASTECHECKCONTEXT& context) : m_context(context)
{
    // IsEnabled reads m_context, which is already set by the initializer list at this point.
    top = IsEnabled(kTop) && Setting("Paste To Mask Top", 1) != 0;
    bottom = IsEnabled(kBottom) && Setting("Paste To Mask Bottom", 1) != 0;
    clearance = Setting("Paste To Mask Clearance", 2540);
}

bool CPasteToMaskDlg::IsEnabled(int control) const
{
    if (control == kTop)
        return m_context.pasteTop && m_context.maskTop;
    if (control == kBottom)
        return m_context.pasteBottom && m_context.maskBottom;
    // Any other control, the clearance included, is always available.
    return true;
}

std::string CPasteToMaskDlg::Text(int edit) const { return edit == kClearance ? FormatCoord(clearance) : std::string(); }

bool CPasteToMaskDlg::SetText(int edit, const std::string& text)
{
    return edit == kClearance && TakeLength(text, clearance);
}

bool CPasteToMaskDlg::OnOK()
{
    // As in the drill dialog, a side that is not available keeps its stored choice.
    if (IsEnabled(kTop))
        Store("Paste To Mask Top", top ? 1 : 0);
    if (IsEnabled(kBottom))
        Store("Paste To Mask Bottom", bottom ? 1 : 0);
    Store("Paste To Mask Clearance", clearance);
    return true;
}

// ---------------------------------------------------------------------------------------
// paste to paste

CPasteToPasteDlg::CPasteToPasteDlg(const tagPASTECHECKCONTEXT& context) : m_context(context)
{
    within = Setting("Paste To Paste Within Spacing", 10160);
    between = Setting("Paste To Paste Between Spacing", 10160);
    top = context.pasteTop && Setting("Paste To Paste Top", 1) != 0;
    bottom = context.pasteBottom && Setting("Paste To Paste Bottom", 1) != 0;
    maxErrors = Setting("Paste To Paste Max Errors", -1);
}

bool CPasteToPasteDlg::IsEnabled(int control) const
{
    if (control == kTop)
        return m_context.pasteTop;
    if (control == kBottom)
        return m_context.pasteBottom;
    return true;
}

std::string CPasteToPasteDlg::Text(int edit) const
{
    switch (edit) {
    case kWithin: return FormatCoord(within);
    case kBetween: return FormatCoord(between);
    case kMaxErrors: return std::to_string(maxErrors);
    default: return {};
    }
}

bool CPasteToPasteDlg::SetText(int edit, const std::string& text)
{
    switch (edit) {
    case kWithin: return TakeLength(text, within);
    case kBetween: return TakeLength(text, between);
    case kMaxErrors: {
        long long n = 0;
        // Negative numbers are taken on purpose, as GetParameters reads them as no limit; only
        // values outside int are refused.
        if (!ParseInteger(text, n) || n < INT_MIN || n > INT_MAX)
            return false;
        maxErrors = static_cast<int>(n);
        return true;
    }
    default: return false;
    }
}

bool CPasteToPasteDlg::OnOK()
{
    // Also asked when the design has no paste layers, since both boxes are then off. Any answer
    // but Yes returns before the first Store, so the settings stay unchanged.
    if (!top && !bottom &&
        ShowMessage(MsgYesNo | MsgIconWarning, "Paste to Paste Check", kNoSidesQuestion) != IdYes)
        return false;
    Store("Paste To Paste Within Spacing", within);
    Store("Paste To Paste Between Spacing", between);
    if (m_context.pasteTop)
        Store("Paste To Paste Top", top ? 1 : 0);
    if (m_context.pasteBottom)
        Store("Paste To Paste Bottom", bottom ? 1 : 0);
    Store("Paste To Paste Max Errors", maxErrors);
    return true;
}

tagPASTETOPASTE CPasteToPasteDlg::GetParameters() const
{
    tagPASTETOPASTE p;
    p.withinSpacing = within;
    p.betweenSpacing = between;
    // One search must reach candidates for both spacings, so the larger is used: 5000 within and
    // 10160 between search 10160.
    p.searchDistance = std::max(within, between);
    // Both counters start equal: -1 becomes INT_MAX in each, 25 becomes 25 in each.
    p.maxErrors = p.remainingErrors = maxErrors < 0 ? INT_MAX : maxErrors;
    p.checkTop = top ? 1 : 0;
    p.checkBottom = bottom ? 1 : 0;
    return p;
}
