#include "stencil/NewStencilShapeDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Log.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "stencil/StencilFile.h"

namespace {

constexpr int kSampleWidth = 254000, kSampleHeight = 508000;
// A shrink of at least this much would leave no sample pad: the pad grows by it instead.
constexpr int kWidthShrinkLimit = 251460, kHeightShrinkLimit = 505460;

bool IsComboless(StencilShapeKind k) { return k == kShapeArray || k == kShapeCNotch || k == kShapeFixedArray; }

std::string PercentText(double v)
{
    char b[48];
    std::snprintf(b, sizeof b, "%0.3f", v);
    return b;
}

std::string IntText(int v) { return std::to_string(v); }

bool Metric() { return GetDesignEnv().ViewMetric != 0; }

int TextToDb(const std::string& text) { return UserToDbUnits(std::atof(text.c_str()), Metric()); }

// Square database units per square user unit.
double AreaFactor()
{
    const double f = CurrentUnitFactor();
    return f * f * (IsMetricUnits(GetDesignEnv().Units) ? 1.0 : 645.16);
}

std::string ShapeAreaText(double area)
{
    const double factor = AreaFactor();
    char format[16], b[64];
    std::snprintf(format, sizeof format, "%%-.%dlf", std::clamp(GetDesignEnv().Precision, 0, 12));
    std::snprintf(b, sizeof b, format, factor > 0 ? area / factor : 0.0);
    return b;
}

NewStencilShapeRunner& NewShapeRunner()
{
    static NewStencilShapeRunner runner = nullptr;
    return runner;
}

std::string NameOf(STRID id)
{
    const char* p = id ? StringPtr(id) : nullptr;
    return p ? p : "";
}

}  // namespace

CNewStencilShapeDialog::CNewStencilShapeDialog(CStencilShape& target, int kindFilter, bool isNew,
                                               const CStencilFile& file, std::string title)
    : m_target(target), m_working(target), m_kindFilter(kindFilter), m_new(isNew), m_file(file),
      m_title(std::move(title))
{
    // A Home Plate's inner radius starts unchecked.
    m_working.chamferCorners = false;
    if (m_new)
        m_working.name = StringId(file.MakeUniqueShapeName("StencilShape", true));
    m_openedName = m_working.name;
    const bool percent = m_working.IsModifierPercent(kModHeight);
    if (m_kindFilter == 1 && !IsNonDirectionalKind(m_working.kind))
        m_working.SetKindDefaults(kShapeDogBone, percent, true, true);
    else if (m_kindFilter == 2 && IsNonDirectionalKind(m_working.kind))
        m_working.SetKindDefaults(kShapeHomePlate, percent, true, true);
    // A kind the combo does not offer stays the shape's, shown as its entry.
    if (IsComboless(m_working.kind))
        m_kinds.push_back(m_working.kind);
    for (StencilShapeKind k = 0; k < kShapeUndefined; ++k) {
        if (IsComboless(k))
            continue;
        if ((m_kindFilter == 1 && !IsNonDirectionalKind(k)) || (m_kindFilter == 2 && IsNonDirectionalKind(k)))
            continue;
        m_kinds.push_back(k);
    }
    Load();
    Refresh();
}

std::vector<std::string> CNewStencilShapeDialog::KindTexts() const
{
    std::vector<std::string> out;
    for (const StencilShapeKind k : m_kinds)
        out.push_back(GetStencilShapeKindName(k));
    return out;
}

void CNewStencilShapeDialog::Load()
{
    m_working.Normalize();
    Values& v = values;
    v.name = NameOf(m_working.name);
    const auto it = std::find(m_kinds.begin(), m_kinds.end(), m_working.kind);
    v.kindIndex = it != m_kinds.end() ? static_cast<int>(it - m_kinds.begin()) : 0;
    for (int c = 0; c < 5; ++c) {
        const int m = kSizeModifiers[c];
        const tagSHAPEMODIFIER& mod = m_working.Mod(m);
        const bool percent = m_working.IsModifierPercent(m) || (m == kModHeight && m_working.useAreaPercentage);
        v.sizePercent[static_cast<std::size_t>(c)] = percent;
        v.sizeText[static_cast<std::size_t>(c)] =
            percent ? PercentText(mod.percent) : FormatCoord(c < 2 ? mod.amount : mod.absolute);
    }
    const StencilShapeKind k = m_working.kind;
    v.innerRadius = (k == kShapeHomePlate || k == kShapeInvHomePlate || k == kShapeMelf) && m_working.GetInnerRadius();
    v.reverse = m_working.reverseDirection;
    v.justify = m_working.useJustification;
    v.justifyInner = m_working.justifyInward;
    v.windowPane = m_working.windowPane;
    const tagSHAPEMODIFIER& gap = m_working.Mod(kModPaneGap);
    v.gapPercent = m_working.IsModifierPercent(kModPaneGap);
    v.gapText = v.gapPercent ? PercentText(gap.percent) : FormatCoord(gap.absolute);
    v.horizontalGaps = IntText(m_working.horizontalGaps);
    v.verticalGaps = IntText(m_working.verticalGaps);
    v.areaCheck = m_working.areaCheck;
    v.areaPercent = m_working.areaUsePercentSizes;
    v.areaMin = v.areaPercent ? IntText(m_working.areaMinPercent) : ShapeAreaText(m_working.areaMin);
    v.areaMax = v.areaPercent ? IntText(m_working.areaMaxPercent) : ShapeAreaText(m_working.areaMax);
}

void CNewStencilShapeDialog::Save()
{
    const Values& v = values;
    m_working.name = StringId(v.name);
    if (v.kindIndex >= 0 && v.kindIndex < static_cast<int>(m_kinds.size()))
        m_working.kind = m_kinds[static_cast<std::size_t>(v.kindIndex)];
    for (int c = 0; c < 5; ++c) {
        tagSHAPEMODIFIER& mod = m_working.Mod(kSizeModifiers[c]);
        const std::string& text = v.sizeText[static_cast<std::size_t>(c)];
        if (v.sizePercent[static_cast<std::size_t>(c)]) {
            mod.method = kModPercent;
            mod.percent = std::atof(text.c_str());
        } else if (c < 2) {
            mod.method = kModAmount;
            mod.amount = TextToDb(text);
        } else {
            mod.method = kModAbsolute;
            mod.absolute = TextToDb(text);
        }
    }
    m_working.SetInnerRadius(v.innerRadius);
    m_working.reverseDirection = v.reverse;
    m_working.useJustification = v.justify;
    m_working.justifyInward = v.justifyInner;
    m_working.windowPane = v.windowPane;
    m_working.Mod(kModPaneGap).SetMethodAndValue(v.gapPercent ? kModPercent : kModAbsolute, v.gapText);
    m_working.horizontalGaps = std::atoi(v.horizontalGaps.c_str());
    m_working.verticalGaps = std::atoi(v.verticalGaps.c_str());
    m_working.areaCheck = v.areaCheck;
    m_working.areaUsePercentSizes = v.areaPercent;
    if (v.areaPercent) {
        m_working.areaMinPercent = std::atoi(v.areaMin.c_str());
        m_working.areaMaxPercent = std::atoi(v.areaMax.c_str());
    } else {
        m_working.areaMin = std::atof(v.areaMin.c_str()) * AreaFactor();
        m_working.areaMax = std::atof(v.areaMax.c_str()) * AreaFactor();
    }
    m_working.Normalize();
}

void CNewStencilShapeDialog::Refresh()
{
    States s;
    s.ok = !values.name.empty();
    const auto on = [](const char* label) { return RowState{true, true, label}; };
    const RowState off{false, true, ""};
    const RowState hidden{false, false, ""};
    const RowState shown{true, true, "Reverse Direction"};
    switch (m_working.kind) {
    case kShapeHomePlate:
    case kShapeInvHomePlate:
        s.length = on("Inset/Protrusion Length:");
        s.width = off;
        s.innerRadius = hidden;
        s.reverse = shown;
        s.justify = {true, true, ""};
        s.justifyEdges = values.justify;
        break;
    case kShapeMelf:
    case kShapeVNotch:
    case kShapeCNotch:
        s.length = on("Inset/Protrusion Length:");
        s.width = on("Inset Width:");
        s.innerRadius = {true, true, "Include Inner Radius"};
        s.reverse = shown;
        s.justify = {true, true, ""};
        s.justifyEdges = values.justify;
        break;
    case kShapeSnubnose:
        s.length = on("Inset/Protrusion Length:");
        s.width = on("Snubnose Width:");
        s.innerRadius = hidden;
        s.reverse = shown;
        s.justify = {true, true, ""};
        s.justifyEdges = values.justify;
        break;
    case kShapeBullet:
    case kShapeRound:
    case kShapeSquare:
    case kShapeRectangle:
    case kShapeOblong:
    case kShapeEllipse:
    case kShapeTriangle:
    case kShapeDiamond:
        s.length = off;
        s.width = off;
        s.innerRadius = hidden;
        s.reverse = shown;
        s.justify = {true, true, ""};
        s.justifyEdges = values.justify;
        break;
    case kShapeDogBone:
    case kShapeOriginal:
    case kShapeAperture:
        s.length = off;
        s.width = m_working.kind == kShapeDogBone ? on("Waist Width:") : off;
        s.innerRadius = hidden;
        s.reverse = hidden;
        s.justify = {false, true, ""};
        s.justifyEdges = false;
        values.reverse = false;
        values.justify = false;
        break;
    case kShapePerimeterBand:
        s.length = on("Perimeter Band Width:");
        s.width = off;
        s.innerRadius = hidden;
        s.reverse = hidden;
        s.justify = {true, true, ""};
        s.justifyEdges = true;
        values.reverse = false;
        values.justify = false;
        break;
    default:
        // Array, Pillow, Fixed Array and any other: the controls stay as they were.
        s.length = m_states.length;
        s.width = m_states.width;
        s.innerRadius = m_states.innerRadius;
        s.reverse = m_states.reverse;
        s.justify = m_states.justify;
        s.justifyEdges = m_states.justifyEdges;
        break;
    }
    s.pane = values.windowPane;
    s.area = values.areaCheck;
    m_states = s;
}

void CNewStencilShapeDialog::ControlsChanged()
{
    Save();
    Refresh();
}

void CNewStencilShapeDialog::KindChanged(int index)
{
    if (index < 0 || index >= static_cast<int>(m_kinds.size()))
        return;
    Save();
    m_working.SetKindDefaults(m_kinds[static_cast<std::size_t>(index)], m_working.IsModifierPercent(kModHeight), true,
                              true);
    Load();
    Refresh();
}

void CNewStencilShapeDialog::SetSizeMethod(int control, bool percent)
{
    if (control < 0 || control >= 5 || values.sizePercent[static_cast<std::size_t>(control)] == percent)
        return;
    Save();
    const int m = kSizeModifiers[control];
    tagSHAPEMODIFIER& mod = m_working.Mod(m);
    mod.previousMethod = mod.method;
    mod.method = percent ? kModPercent : (control < 2 ? kModAmount : kModAbsolute);
    if (m == kModHeight && !percent)
        m_working.useAreaPercentage = false;
    Load();
    Refresh();
}

void CNewStencilShapeDialog::SetGapMethod(bool percent)
{
    if (values.gapPercent == percent)
        return;
    Save();
    const SamplePad pad = Sample();
    const int height = m_working.Mod(kModHeight).Resolve(pad.height, true);
    const int width = m_working.Mod(kModWidth).Resolve(pad.width, true);
    m_working.SetModifierMethod(kModPaneGap, percent ? kModPercent : kModAbsolute, width, height);
    Load();
    Refresh();
}

void CNewStencilShapeDialog::SetAreaMethod(bool percent)
{
    if (m_working.areaUsePercentSizes == percent)
        return;
    Save();
    if (percent) {
        m_working.areaMinPercent = static_cast<int>(100.0 / kSampleWidth * m_working.areaMin);
        m_working.areaMaxPercent = static_cast<int>(100.0 / kSampleWidth * m_working.areaMax);
    } else {
        m_working.areaMin = kSampleWidth / 100.0 * m_working.areaMinPercent;
        m_working.areaMax = kSampleWidth / 100.0 * m_working.areaMaxPercent;
    }
    m_working.areaUsePercentSizes = percent;
    Load();
    Refresh();
}

CNewStencilShapeDialog::SamplePad CNewStencilShapeDialog::Sample() const
{
    SamplePad p;
    const tagSHAPEMODIFIER& w = m_working.Mod(kModWidth);
    const tagSHAPEMODIFIER& h = m_working.Mod(kModHeight);
    if (!values.sizePercent[1] && w.amount < 0 && -static_cast<int64_t>(w.amount) >= kWidthShrinkLimit)
        p.width = static_cast<int>(std::min<int64_t>(INT32_MAX, kSampleWidth - static_cast<int64_t>(w.amount)));
    if (!values.sizePercent[0] && h.amount < 0 && -static_cast<int64_t>(h.amount) >= kHeightShrinkLimit)
        p.height = static_cast<int>(std::min<int64_t>(INT32_MAX, kSampleHeight - static_cast<int64_t>(h.amount)));
    if (m_working.windowPane && !m_working.IsModifierPercent(kModPaneGap)) {
        const int64_t g = std::llabs(static_cast<int64_t>(m_working.Mod(kModPaneGap).absolute));
        p.width = static_cast<int>(std::min<int64_t>(
            INT32_MAX, std::max<int64_t>(p.width, g * m_working.verticalGaps * 2 + kSampleWidth)));
        p.height = static_cast<int>(std::min<int64_t>(
            INT32_MAX, std::max<int64_t>(p.height, g * m_working.horizontalGaps * 2 + kSampleHeight)));
    }
    p.offset = p.height / 8 + p.height / 2;
    return p;
}

std::vector<TPt<int>> CNewStencilShapeDialog::SamplePlaces() const
{
    if (IsNonDirectionalKind(m_working.kind))
        return {TPt<int>(0, 0)};
    const int offset = Sample().offset;
    return {TPt<int>(0, offset), TPt<int>(0, -offset)};
}

bool CNewStencilShapeDialog::Ok()
{
    Save();
    Refresh();
    if (!m_states.ok)
        return false;
    // Edited shapes are checked too, but never against the name they opened with.
    if ((m_new || m_working.name != m_openedName) && m_file.FindShape(values.name)) {
        char text[512];
        std::snprintf(text, sizeof text, "A shape named \"%s\" already exists, the new shape must have a different name.",
                      values.name.c_str());
        UiPort().ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
        return false;
    }
    m_target = m_working;
    return true;
}

CStencilShape& CurrentStencilShape()
{
    static CSessionValue<CStencilShape> v(SessionTier::Domain, "stencil.currentShape");
    return *v;
}

void SetNewStencilShapeWindow(NewStencilShapeRunner runner) { NewShapeRunner() = runner; }

bool RunNewStencilShape(CNewStencilShapeDialog& dialog)
{
    if (!NewShapeRunner()) {
        LogMessage(LOG_INFORMATION, "The new stencil shape dialog is not available here; nothing was changed.");
        return false;
    }
    return NewShapeRunner()(dialog);
}

bool EditCurrentStencilShape(const CStencilFile& file)
{
    CNewStencilShapeDialog dialog(CurrentStencilShape(), 0, false, file);
    return RunNewStencilShape(dialog);
}
