/*
 * Holds the state behind the window of a centroid run: options loaded from the settings, the part
 * in hand formatted as text, and the side choice written straight into that part. ShowCentroid
 * keeps the caller's pointer and ChooseSide later writes through it, so the part must stay alive
 * and in place until another part or null is shown. Both share one session value, which carries a
 * side chosen for one part over to the next part without one.
 */
#include "assembly/identify/CentroidDataDialog.h"

#include <cstdio>
#include <cstdlib>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "assembly/identify/CentroidIdentify.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kCentroidDataSection = "Part Centroid Information";

}  // namespace

bool& CentroidSideOfPartsWithout()
{
    static CSessionValue<bool> top(SessionTier::Commands, "assembly.centroidSideOfPartsWithout", true);
    return *top;
}

CPartCentroidDataModel::CPartCentroidDataModel(const CLayerTable& design, std::size_t total) : m_total(total)
{
    const CSettingsFile& settings = AppSettings();
    tolerance = settings.GetInt(kCentroidDataSection, "Tolerance", kCentroidDefaultTolerance);
    // A negative stored value falls back to the default; 0 is kept, as AcceptCentroidTolerance
    // accepts it too.
    if (tolerance < 0)
        tolerance = kCentroidDefaultTolerance;
    toleranceText = FormatCoord(tolerance);
    silkOnTop = settings.GetInt(kCentroidDataSection, "SilkScreen On Top", 1) != 0;
    switchLayers = settings.GetInt(kCentroidDataSection, "Switch Layers", 1) != 0;
    // The key's spelling is the one users' settings hold.
    detectAdditional = settings.GetInt(kCentroidDataSection, "Automactic Detection", 1) != 0;
    // The lowest-numbered NC layer wins. The index counts from 0 and the text from 1, so index 2
    // shows as "3".
    for (int i = 0; i < design.GetCount(); ++i)
        if (const CLayer* l = design.GetLayer(i); l && l->Type == LT_NC) {
            drillLayer = i;
            drillLayerText = std::to_string(i + 1);
            break;
        }
}

void CPartCentroidDataModel::Save() const
{
    CSettingsFile& settings = AppSettings();
    settings.PutInt(kCentroidDataSection, "Tolerance", tolerance);
    settings.PutInt(kCentroidDataSection, "SilkScreen On Top", silkOnTop ? 1 : 0);
    settings.PutInt(kCentroidDataSection, "Switch Layers", switchLayers ? 1 : 0);
    settings.PutInt(kCentroidDataSection, "Automactic Detection", detectAdditional ? 1 : 0);
}

void CPartCentroidDataModel::ShowCentroid(CCentroidPart* part, std::size_t index)
{
    m_part = part;
    if (!part) {
        refDes = deviceName = partNumber = location = rotation = "???";
        sideTop = true;
        sideEnabled = false;
        progress = "Processing centroid ? of ? centroids.";
        return;
    }
    refDes = part->refDes;
    deviceName = part->deviceName;
    partNumber = part->partNumber;
    // Must be read before the next statement gives the part a side, after which it no longer
    // counts as undefined.
    sideEnabled = part->side == CENTROID_SIDE_UNDEFINED;
    if (sideEnabled)
        part->side = CentroidSideOfPartsWithout() ? CENTROID_SIDE_TOP : CENTROID_SIDE_BOTTOM;
    sideTop = part->side != CENTROID_SIDE_BOTTOM;
    location = FormatCoord(part->location.x) + "," + FormatCoord(part->location.y);
    char text[64];
    // Rotations are in thousandths of a degree: 90000 shows as "90.0".
    std::snprintf(text, sizeof text, "%.1f", part->rotation / 1000.0);
    rotation = text;
    progress = "Processing centroid " + std::to_string(index) + " of " + std::to_string(m_total) + " centroids.";
}

bool CPartCentroidDataModel::SetToleranceText(const std::string& text, std::string& warning)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // With no number at the start strtod does not advance; the text returns to the value in force,
    // and the empty warning tells this refusal from that of a negative value.
    if (end == text.c_str()) {
        warning.clear();
        toleranceText = FormatCoord(tolerance);
        return false;
    }
    const int value = UserToDbUnits(v, GetDesignEnv().ViewMetric != 0);
    if (!AcceptCentroidTolerance(value, tolerance, warning))
        return false;
    toleranceText = FormatCoord(tolerance);
    return true;
}

void CPartCentroidDataModel::ChooseSide(bool top)
{
    // The session value is set even with no part in hand, so the choice still applies to later
    // parts.
    CentroidSideOfPartsWithout() = top;
    sideTop = top;
    if (m_part)
        m_part->side = top ? CENTROID_SIDE_TOP : CENTROID_SIDE_BOTTOM;
    if (sideLayersChanged)
        sideLayersChanged(top);
}
