/*
 * Backs the settings dialog of the automatic drawn-pad conversion: it chooses and checks layers,
 * holds the user's entries as text and flags, and writes them back when accepted. Open fills those
 * fields from the stored settings, the Pick methods change the texts, and Ok parses everything
 * again and is the only dialog method here that writes to the settings. Open therefore has to
 * succeed before Ok, which would otherwise read fields that were not loaded. Layers are counted
 * from 0 in the settings and from 1 in the control layer's text. A port at the end holds the
 * window that runs the dialog.
 */
#include "fab/drawn/AutoDrawToFlashDialog.h"

#include <algorithm>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/Port.h"
#include "layers/Layer.h"
#include "layers/LayerRanges.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

// Callers rely on the null check in here: after a true result they use GetLayer(n)->Type without
// testing the pointer again.
bool AdfcHasData(const CLayerTable& table, int n)
{
    if (!table.IsValidLayer(n, false))
        return false;
    const CLayer* layer = table.GetLayer(n);
    return layer && !layer->IsEmpty(true);
}

bool AdfcMaskOrPaste(int type)
{
    return type == LT_MASK_TOP || type == LT_MASK_BOT || type == LT_PASTE_TOP || type == LT_PASTE_BOT;
}

bool AdfcConvertible(const CLayerTable& table, int n)
{
    if (!AdfcHasData(table, n))
        return false;
    const int type = table.GetLayer(n)->Type;
    return type != LT_NC && type != LT_EXTERNAL_NET;
}

void AdfcWarning(const char* text) { ShowMessage(48, "Warning", text); }

// Writes out only on success, so the caller's value survives unreadable or negative text; zero is
// accepted. The number is read in the user's units, which depend on the metric view flag.
bool AdfcLength(const std::string& text, int& out)
{
    double v = 0;
    if (!ParseNumber(text, v) || v < 0)
        return false;
    out = UserToDbUnits(v, GetDesignEnv().ViewMetric != 0);
    return true;
}

constexpr const char* kAdfcNoConversion = "At least one conversion layer must be specified.";

}  // namespace

bool IsAutoDrawControlLayer(const CLayerTable& table, int n)
{
    if (!AdfcHasData(table, n))
        return false;
    const int type = table.GetLayer(n)->Type;
    return AdfcMaskOrPaste(type) || type == LT_UNDEFINED;
}

// All or nothing: if the list is {2, 5} and layer 5 has no data, layer 2 is dropped too and the
// list becomes every convertible layer of the table. It can still end up empty when no layer
// qualifies.
void ValidateConversionLayers(const CLayerTable& table, tagAUTODPC& s)
{
    const bool keep = !s.Layers.empty() &&
                      std::all_of(s.Layers.begin(), s.Layers.end(), [&](int n) { return AdfcConvertible(table, n); });
    if (keep)
        return;
    s.Layers.clear();
    for (int n = 0; n < table.GetCount(); ++n)
        if (AdfcConvertible(table, n))
            s.Layers.push_back(n);
}

// Order of preference: stored layer, current layer, first mask or paste layer, first undefined
// layer with data. An undefined layer, even the stored one, is taken only when no mask or paste
// layer has data.
int DefaultAutoDrawControlLayer(const CLayerTable& table, const tagAUTODPC& s, int current)
{
    const auto maskOrPaste = [&](int n) { return AdfcHasData(table, n) && AdfcMaskOrPaste(table.GetLayer(n)->Type); };
    if (maskOrPaste(s.ControlLayer))
        return s.ControlLayer;
    if (maskOrPaste(current))
        return current;
    for (int n = 0; n < table.GetCount(); ++n)
        if (maskOrPaste(n))
            return n;
    for (int n = 0; n < table.GetCount(); ++n)
        if (AdfcHasData(table, n) && table.GetLayer(n)->Type == LT_UNDEFINED)
            return n;
    return -1;
}

CDrawToFlashAutoDlg::CDrawToFlashAutoDlg(const CLayerTable& table, tagAUTODPC& settings, int currentLayer)
    : m_table(table), m_settings(settings), m_current(currentLayer)
{
}

bool CDrawToFlashAutoDlg::Open()
{
    replaceRotated = m_settings.ReplaceRotated;
    useCustom = m_settings.UseCustom;
    window = m_settings.Window;
    conversionText = LayerIndexListToText(m_settings.Layers, m_table.GetCount());
    const int control = DefaultAutoDrawControlLayer(m_table, m_settings, m_current);
    if (control < 0) {
        AdfcWarning("No control layer - a solder or paste mask layer with data must be present for use as the "
                    "control layer!");
        return false;
    }
    controlText = std::to_string(control + 1);
    pasteExpansionText = FormatCoord(m_settings.PasteExpansion);
    maxSizeXText = FormatCoord(m_settings.MaxSizeX);
    maxSizeYText = FormatCoord(m_settings.MaxSizeY);
    toleranceText = FormatCoord(m_settings.Tolerance);
    return true;
}

// Text "3" gives index 2; "0", a number above the layer count or unreadable text gives -1. The
// range is tested on the long long, so a huge number cannot wrap into a valid index in the cast.
int CDrawToFlashAutoDlg::ControlFromText() const
{
    long long n = 0;
    return ParseInteger(controlText, n) && n >= 1 && n <= m_table.GetCount() ? static_cast<int>(n - 1) : -1;
}

bool CDrawToFlashAutoDlg::IsPasteExpansionEnabled() const
{
    const int n = ControlFromText();
    if (!AdfcHasData(m_table, n))
        return false;
    const int type = m_table.GetLayer(n)->Type;
    return type == LT_PASTE_TOP || type == LT_PASTE_BOT;
}

// A layer that cannot be the control falls back to the default choice; with no candidate at all
// the text stays as it was.
void CDrawToFlashAutoDlg::PickControlLayer(int layer)
{
    const int n = IsAutoDrawControlLayer(m_table, layer) ? layer : DefaultAutoDrawControlLayer(m_table, m_settings, m_current);
    if (n >= 0)
        controlText = std::to_string(n + 1);
}

bool CDrawToFlashAutoDlg::PickConversionLayers(const std::vector<int>& layers)
{
    if (layers.empty()) {
        AdfcWarning(kAdfcNoConversion);
        return false;
    }
    conversionText = LayerIndexListToText(layers, m_table.GetCount());
    return true;
}

bool CDrawToFlashAutoDlg::Ok()
{
    const int control = ControlFromText();
    if (!IsAutoDrawControlLayer(m_table, control)) {
        AdfcWarning("Control layer not valid - an other, solder or paste mask layer with data must be specified.");
        return false;
    }
    std::vector<int> layers = LayerListFromText(conversionText, m_table, true, 0);
    // Drops just the layers that cannot be converted and keeps the rest, unlike
    // ValidateConversionLayers, which replaces the whole list.
    layers.erase(std::remove_if(layers.begin(), layers.end(), [&](int n) { return !AdfcConvertible(m_table, n); }),
                 layers.end());
    if (layers.empty()) {
        AdfcWarning(kAdfcNoConversion);
        return false;
    }
    int paste = m_settings.PasteExpansion, maxX = m_settings.MaxSizeX, maxY = m_settings.MaxSizeY,
        tol = m_settings.Tolerance;
    // a text that does not read keeps the stored length
    AdfcLength(pasteExpansionText, paste);
    AdfcLength(maxSizeXText, maxX);
    AdfcLength(maxSizeYText, maxY);
    AdfcLength(toleranceText, tol);
    // Storing starts only after both layer checks have passed, so a refused Ok leaves the settings
    // untouched.
    m_settings.ControlLayer = control;
    m_settings.Layers = std::move(layers);
    m_settings.PasteExpansion = paste;
    m_settings.MaxSizeX = maxX;
    m_settings.MaxSizeY = maxY;
    m_settings.Tolerance = tol;
    m_settings.ReplaceRotated = replaceRotated;
    m_settings.UseCustom = useCustom;
    m_settings.Window = window;
    return true;
}

namespace {

class CNoAutoDrawToFlashWindow final : public IAutoDrawToFlashWindow {
public:
    bool Run(CDrawToFlashAutoDlg&) override { return false; }
};

// constinit guarantees initialization before any dynamic initializer runs, so installing a window
// during start-up cannot be undone by a later construction of the port.
constinit TPort<IAutoDrawToFlashWindow, CNoAutoDrawToFlashWindow> autoDrawToFlashPort;

}  // namespace

IAutoDrawToFlashWindow::~IAutoDrawToFlashWindow() = default;
void SetAutoDrawToFlashWindow(IAutoDrawToFlashWindow* window) { autoDrawToFlashPort.Install(window); }
// Gives null when no window is installed instead of handing out the fallback, so callers can tell
// the two cases apart and must test the pointer.
IAutoDrawToFlashWindow* GetAutoDrawToFlashWindow()
{
    return autoDrawToFlashPort.IsInstalled() ? &autoDrawToFlashPort.Get() : nullptr;
}
