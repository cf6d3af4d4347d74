/*
 * Holds the state behind the mapping dialog as two trees, one made from the CAD layer list and one
 * from the design's map. Drops edit only the CAM tree, while the buttons rewrite the design's map
 * and refill the tree from it, so drops made before a button press are lost. Ok turns the tree
 * back into the map; Cancel puts back the copy taken before anything was changed.
 */
#include "assembly/parts/CrossProbeLayerMapDialog.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "appsvc/Options.h"
#include "assembly/parts/CrossProbeLink.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

namespace {

constexpr const char* kSettingsSection = "Settings";

}  // namespace

CCrossProbeLayerMapDialog::CCrossProbeLayerMapDialog(CLayerTable& design)
    : m_design(design), m_kept(DesignCrossProbeMap())
{
    // A CAD side that does not answer leaves a tree empty; the names already mapped stay editable.
    CrossProbeGetLayers(false);
    // This refills the film records that MapToArtwork uses later, so that button asks the CAD side
    // again only if they are empty.
    CrossProbeGetFilmRecords(design, true);
    FillCad();
    FillCam();
}

void CCrossProbeLayerMapDialog::FillCad()
{
    m_cad.clear();
    std::string previous;
    for (const std::string& name : CrossProbeCadLayers()) {
        // The first slash splits the name: "ETCH/TOP" becomes class "ETCH" and subclass "TOP".
        // Without a slash the whole name is the class and the subclass is empty.
        const std::size_t slash = name.find('/');
        const std::string cls = name.substr(0, slash);
        const std::string sub = slash == std::string::npos ? std::string() : name.substr(slash + 1);
        // The test for an empty tree is needed because previous starts out empty: a first name
        // with an empty class would otherwise reach back() on an empty vector.
        if (m_cad.empty() || cls != previous)
            m_cad.push_back({cls, {}});
        previous = cls;
        m_cad.back().subclasses.push_back(sub);
    }
}

void CCrossProbeLayerMapDialog::FillCam()
{
    m_cam.clear();
    CrossProbeLayerMap& map = DesignCrossProbeMap();
    // This writes to the design's map itself, not to a copy; Cancel undoes it from m_kept.
    if (map.empty())
        map = CrossProbeClearedMap(m_design);
    for (const tagCROSSPROBEMAPENTRY& e : map) {
        // Entries whose layer no longer exists get no tree item, so Ok, which builds the map from
        // the tree, drops them.
        const CLayer* layer = e.layerId != 0 ? m_design.FindLayerById(e.layerId) : nullptr;
        if (!layer)
            continue;
        m_cam.push_back({e.layerId, layer->LyrName, layer->Type, e.cadLayers});
    }
}

bool CCrossProbeLayerMapDialog::IsMapped(const std::string& cadLayer) const
{
    return std::any_of(m_cam.begin(), m_cam.end(), [&](const tagCAMLAYER& l) {
        return std::find(l.cadLayers.begin(), l.cadLayers.end(), cadLayer) != l.cadLayers.end();
    });
}

bool CCrossProbeLayerMapDialog::DropOnCam(const std::string& cadLayer, int camLayer, int child)
{
    if (camLayer < 0 || static_cast<std::size_t>(camLayer) >= m_cam.size())
        return false;
    std::vector<std::string>& names = m_cam[static_cast<std::size_t>(camLayer)].cadLayers;
    if (child < 0) {
        names.push_back(cadLayer);
        return true;
    }
    if (static_cast<std::size_t>(child) >= names.size())
        return false;
    // With names A and B, dropping X on child 1 gives A, X, B. A child equal to the count was
    // refused above; appending is asked for with a negative child.
    names.insert(names.begin() + child, cadLayer);
    return true;
}

bool CCrossProbeLayerMapDialog::DropOnCad(int camLayer, int child)
{
    if (camLayer < 0 || static_cast<std::size_t>(camLayer) >= m_cam.size())
        return false;
    std::vector<std::string>& names = m_cam[static_cast<std::size_t>(camLayer)].cadLayers;
    if (child < 0 || static_cast<std::size_t>(child) >= names.size())
        return false;
    names.erase(names.begin() + child);
    return true;
}

void CCrossProbeLayerMapDialog::MapToArtwork()
{
    CrossProbeAutoMapDesign(m_design);
    FillCam();
}

void CCrossProbeLayerMapDialog::Defaults()
{
    DesignCrossProbeMap() = CrossProbeDefaultMap(m_design, CrossProbeCadLayers());
    FillCam();
}

void CCrossProbeLayerMapDialog::Clear()
{
    DesignCrossProbeMap() = CrossProbeClearedMap(m_design);
    FillCam();
}

void CCrossProbeLayerMapDialog::Ok(int left, int top, int width, int height)
{
    CrossProbeLayerMap map;
    for (const tagCAMLAYER& l : m_cam)
        map.push_back({l.layerId, false, l.cadLayers});
    DesignCrossProbeMap() = std::move(map);
    char place[64];
    std::snprintf(place, sizeof place, "%d %d %d %d", left, top, width, height);
    ProfilePutString(kSettingsSection, kPositionEntry, place);
}

bool CCrossProbeLayerMapDialog::Cancel(bool dragging)
{
    if (dragging)
        return false;
    DesignCrossProbeMap() = m_kept;
    return true;
}

std::optional<std::array<int, 4>> CCrossProbeLayerMapDialog::StoredPlace()
{
    const std::string text = ProfileGetString(kSettingsSection, kPositionEntry);
    std::array<int, 4> v{};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    // Four integers separated by blanks; anything else (or a number out of range) is no place.
    for (int& n : v) {
        // from_chars does not skip leading blanks, so they are passed over here. An empty setting
        // fails at the first number.
        while (at < end && *at == ' ')
            ++at;
        const std::from_chars_result r = std::from_chars(at, end, n);
        if (r.ec != std::errc())
            return std::nullopt;
        at = r.ptr;
    }
    // Left and top may be negative, but a place without a positive width and height is not used.
    if (v[2] <= 0 || v[3] <= 0)
        return std::nullopt;
    return v;
}
