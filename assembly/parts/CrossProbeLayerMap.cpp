/*
 * Builds, saves and reads back the map from design layers to CAD layer names. The three builders
 * walk the same list of layers in use, so each gives one entry per such layer in table order; they
 * differ only in the names they put in. The writer and the reader are a pair, sharing hexadecimal
 * ids and one name per line. The design's own map lives in static storage and is emptied by a
 * session reset, while the other functions work on what they are passed.
 */
#include "assembly/parts/CrossProbeLayerMap.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

bool StartsNoCase(std::string_view s, std::string_view p)
{
    if (s.size() < p.size())
        return false;
    // The casts matter because std::tolower is undefined for negative values, which a plain char
    // may hold.
    for (std::size_t i = 0; i < p.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(p[i])))
            return false;
    return true;
}

std::string_view TrimStart(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

std::string_view TrimEnd(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A layer without name and with an undefined type is not in use.
std::vector<const CLayer*> LayersInUse(const CLayerTable& design)
{
    std::vector<const CLayer*> out;
    for (int n = 0; n < design.GetCount(); ++n)
        if (const CLayer* l = design.GetLayer(n); l && !(l->LyrName.empty() && l->Type == LT_UNDEFINED))
            out.push_back(l);
    return out;
}

// Id 0 stands for no layer: it is the default of an entry and what an unreadable id leaves behind.
bool LayerExists(const CLayerTable& design, uint32_t id) { return id != 0 && design.FindLayerById(id) != nullptr; }

}  // namespace

CrossProbeLayerMap& DesignCrossProbeMap()
{
    static CrossProbeLayerMap map;
    // Being static, the handle registers the reset once, on the first call. The callback clears
    // the vector in place, so references handed out earlier stay valid.
    static const int handle = RegisterSessionReset(SessionTier::Domain, "assembly.crossProbeMap", [] { map.clear(); });
    (void)handle;
    return map;
}

bool CrossProbeLayerMapIsEmpty(const CrossProbeLayerMap& map, const CLayerTable& design)
{
    // Names kept for a layer that is gone do not count. A map with no entries is empty too, as
    // none_of is true over an empty range.
    return std::none_of(map.begin(), map.end(), [&](const tagCROSSPROBEMAPENTRY& e) {
        return !e.cadLayers.empty() && LayerExists(design, e.layerId);
    });
}

CrossProbeLayerMap CrossProbeAutoMap(const CLayerTable& design, const std::vector<tagCROSSPROBEFILM>& films)
{
    CrossProbeLayerMap map;
    for (const CLayer* layer : LayersInUse(design)) {
        tagCROSSPROBEMAPENTRY entry;
        entry.layerId = static_cast<uint32_t>(layer->ID);
        // The names must match exactly, case included. Several films of one name add up in film
        // order, and repeated CAD layers are kept.
        for (const tagCROSSPROBEFILM& film : films)
            if (film.name == layer->LyrName)
                entry.cadLayers.insert(entry.cadLayers.end(), film.layers.begin(), film.layers.end());
        map.push_back(std::move(entry));
    }
    return map;
}

CrossProbeLayerMap CrossProbeClearedMap(const CLayerTable& design)
{
    CrossProbeLayerMap map;
    for (const CLayer* layer : LayersInUse(design)) {
        tagCROSSPROBEMAPENTRY entry;
        entry.layerId = static_cast<uint32_t>(layer->ID);
        map.push_back(std::move(entry));
    }
    return map;
}

CrossProbeLayerMap CrossProbeDefaultMap(const CLayerTable& design, const std::vector<std::string>& cadLayers)
{
    CrossProbeLayerMap map;
    for (const CLayer* layer : LayersInUse(design)) {
        tagCROSSPROBEMAPENTRY entry;
        entry.layerId = static_cast<uint32_t>(layer->ID);
        // An inner layer named "L2" tries "ETCH/L2", "PIN/L2" and so on, and keeps those the CAD
        // list holds in exactly that spelling. A layer of another type leaves the candidate empty
        // and still gets its entry, without names.
        for (const char* cls : {"ETCH", "PIN", "VIA CLASS", "DRC ERROR CLASS"}) {
            std::string candidate;
            if (layer->Type == LT_TOP)
                candidate = std::string(cls) + "/TOP";
            else if (layer->Type == LT_BOTTOM)
                candidate = std::string(cls) + "/BOTTOM";
            else if (layer->Type == LT_INNER || layer->Type == LT_PLANE_NEG || layer->Type == LT_PLANE_POS)
                candidate = std::string(cls) + "/" + layer->LyrName;
            if (!candidate.empty() && std::find(cadLayers.begin(), cadLayers.end(), candidate) != cadLayers.end())
                entry.cadLayers.push_back(candidate);
        }
        map.push_back(std::move(entry));
    }
    return map;
}

std::string WriteCrossProbeLayerMap(const CrossProbeLayerMap& map, const CLayerTable& design)
{
    std::string out;
    for (const tagCROSSPROBEMAPENTRY& e : map) {
        if (!LayerExists(design, e.layerId))
            continue;
        char head[32];
        std::snprintf(head, sizeof head, "\t$LayerMap\t%x\n", e.layerId);
        out += head;
        for (const std::string& name : e.cadLayers)
            out += "\t\t\"" + name + "\"\n";
        out += "\t$End\n";
    }
    return out;
}

CrossProbeLayerMap ReadCrossProbeLayerMap(std::string_view body)
{
    CrossProbeLayerMap map;
    tagCROSSPROBEMAPENTRY entry;
    bool inEntry = false;
    std::size_t pos = 0;
    while (pos < body.size()) {
        std::size_t end = body.find('\n', pos);
        if (end == std::string_view::npos)
            end = body.size();
        std::string_view line = TrimStart(body.substr(pos, end - pos));
        pos = end + 1;
        if (StartsNoCase(line, "$LayerMap")) {
            // A second start without an end keeps the entry begun.
            if (inEntry)
                map.push_back(entry);
            entry = tagCROSSPROBEMAPENTRY();
            inEntry = true;
            // The keyword has 9 characters, so 10 skips it and one separator: "$LayerMap\t1a"
            // leaves "1a", which is read as 26.
            std::string_view id = line.size() > 10 ? TrimEnd(TrimStart(line.substr(10))) : std::string_view();
            uint32_t v = 0;
            // On failure from_chars leaves v at 0, so the entry is kept but matches no layer.
            std::from_chars(id.data(), id.data() + id.size(), v, 16);
            entry.layerId = v;
        } else if (StartsNoCase(line, "$End")) {
            // An "$End" outside an entry closes the whole section, and what follows it is not
            // read.
            if (!inEntry)
                break;
            map.push_back(entry);
            inEntry = false;
        } else if (!line.empty() && line.front() == '$') {
            continue;
        } else if (inEntry) {
            std::string name(TrimEnd(line));
            std::erase(name, '"');
            // A name line cannot hold a line end: the writer puts each name on one line.
            entry.cadLayers.push_back(std::move(name));
        }
    }
    // A body that stops before the entry's "$End" still yields that entry.
    if (inEntry)
        map.push_back(entry);
    return map;
}
