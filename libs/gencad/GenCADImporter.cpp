/*
 * Turns the GenCAD record model of a reader into design domain objects; the code here holds the
 * import sequence, the shared contexts, the name indexes and the layer table. Import stores the
 * reader and the domain, builds the indexes and two default contexts, then runs the steps in a
 * fixed order. A parser exception or failed allocation in a step ends the run with a log entry and
 * false. Records are found by name, so code that adds or reorders records must keep the matching
 * index in step. A layer's name decides its complement, its use and its surface.
 */
#include "libs/gencad/GenCADImporter.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "libs/gencad/GenCADImportSupport.h"
#include "libs/gencad/GenCADReader.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Props.h"

namespace ambery {

using namespace importdetail;

namespace {

// First argument of the contexts made in both Import and GetContext. Both places need the same
// value, because GetContext hands out contexts from either one after comparing only their line and
// fill parts.
constexpr unsigned CONTEXT_FLAGS = 1073741824u;

// Compares at most the length of word, and a name shorter than word simply compares unequal, so an
// empty or short name gives false instead of an exception. The match is case sensitive.
bool BeginsWith(const std::string& name, const char* word)
{
    return name.compare(0, std::char_traits<char>::length(word), word) == 0;
}

}  // namespace

CGenCADImporter::CGenCADImporter(bool share) : m_share(share), m_netKey(StringId("^NET")), m_noName(StringId("")) {}

CGenCADImporter::~CGenCADImporter() = default;

// Needs m_reader, which Import sets first. The reference leads to the reader's own model, so
// layers, pads and padstacks added during the import change what the reader holds.
CGenCADModel& CGenCADImporter::Model() { return m_reader->GetModel(); }

// Hands an object to the domain or ends the import. When the domain refuses it, the object is
// deleted before the throw, so a caller must not touch or delete it afterwards; after success this
// class no longer deletes it.
void CGenCADImporter::Give(pxdb::CDbBase* obj)
{
    if (!m_domain->AddObject(obj)) {
        // A full table: the object cannot be kept, and the import cannot go on.
        delete obj;
        throw CParserException("Memory allocation failure");
    }
}

void CGenCADImporter::Log(const std::string& text) { m_domain->AddLogEntry(StringId(text)); }

// Sets or overwrites one user property. The list and the property are created on first use, and a
// second call with the same name finds the existing property and only changes its value.
void CGenCADImporter::SetUserProp(pxdb::CNamedEntity* obj, STRID name, STRID value)
{
    pxdb::CPropertyList* list = obj->GetUserPropList();
    if (!list) {
        list = new pxdb::CPropertyList;
        // The list goes to the domain before the object points to it: if Give throws, the list is
        // already deleted and the object must not be left holding it.
        Give(list);
        obj->SetUserPropList(list);
    }
    pxdb::CUserProp* prop = list->FindProp(name);
    if (!prop) {
        prop = new pxdb::CUserProp(name);
        list->AddProp(prop);
    }
    prop->SetValue(value);
}

// Runs the whole conversion against one reader and one domain, both of which must outlive the call
// because they are kept as plain pointers. On failure it returns false without rolling back, so
// objects added by earlier steps stay in the domain.
bool CGenCADImporter::Import(CGenCADReader& reader, pxdb::CPcbDomain* domain)
{
    m_reader = &reader;
    m_domain = domain;
    try {
        // Comes before the steps because name lookups go through these indexes; an empty index
        // would report the records as absent.
        BuildIndexes();
        pxdb::CLineContext* line = GetLineContext(domain, 2, TPt<int>(0, 0));
        pxdb::CFillContext* fill = GetFillContext(domain, 2, 0);
        m_padContext = new pxdb::CContext(CONTEXT_FLAGS, line, fill, nullptr);
        // Registered in m_contexts so that a later GetContext call with reuse and the same line
        // and fill parts gets this object instead of a duplicate.
        m_contexts.push_back(m_padContext);
        Give(m_padContext);
        line = GetLineContext(domain, 2, TPt<int>(2540, 2540));
        // The null fill matches what GetContext builds for fill style 1, so the outline context
        // can be shared with such requests too.
        m_outlineContext = new pxdb::CContext(CONTEXT_FLAGS, line, nullptr, nullptr);
        m_contexts.push_back(m_outlineContext);
        Give(m_outlineContext);

        // Runs first because it extends and may reorder the layer table, then rebuilds
        // m_layerIndex. A layer number taken before this point could name a different layer
        // afterwards.
        CreateLayers();
        CreateDrillTools();
        CreateNets();
        CreateApertures();
        CreatePadstacks();
        CreateBoard();
        CreateRoutes();
        CreateComponents();
        CreateNetPads();
        CreateDrillLayers();
        CreateMechanicalItems();
        ReportUndrawnTexts();
    } catch (const CParserException& e) {
        domain->AddLogEntry(StringId(e.GetText()));
        return false;
    } catch (const std::bad_alloc&) {
        domain->AddLogEntry(StringId("Memory allocation failure"));
        return false;
    }
    return true;
}

// Adds up the texts of components, artworks, routes and fixture pins and logs them in a single
// line, or logs nothing when there are none. Two route texts and one test pin text give a total of
// 3 and the detail "2 of routes, 1 of test and power pins".
void CGenCADImporter::ReportUndrawnTexts()
{
    const CGenCADModel& m = Model();
    std::size_t parts = 0, artworks = 0, routes = 0, pins = 0;
    for (const auto& item : m.m_components.Items())
        parts += item.second->m_texts.size();
    for (const CGenCADArtwork& a : m.m_artworks)
        artworks += a.m_texts.size();
    for (const CGenCADRoute& r : m.m_routes)
        routes += r.m_texts.size();
    for (const CGenCADFixturePin& p : m.m_testPins)
        pins += p.m_texts.size();
    for (const CGenCADFixturePin& p : m.m_powerPins)
        pins += p.m_texts.size();
    const std::size_t total = parts + artworks + routes + pins;
    if (total == 0)
        return;
    std::string detail;
    // Skips groups with a zero count and puts the comma before each later group, so the detail
    // never starts or ends with a separator.
    const auto add = [&detail](std::size_t n, const char* what) {
        if (n == 0)
            return;
        if (!detail.empty())
            detail += ", ";
        detail += Format("%zu of %s", n, what);
    };
    add(parts, "components (designators and values)");
    add(artworks, "artworks");
    add(routes, "routes");
    add(pins, "test and power pins");
    Log(Format("%zu TEXT line(s) not drawn, the import places no texts: %s", total, detail.c_str()));
}

// ---- contexts --------------------------------------------------------------------------------

pxdb::CLineContext* CGenCADImporter::GetLineContext(pxdb::CPcbDomain* domain, int style, TPt<int> size)
{
    for (pxdb::CLineContext* c : m_lineContexts)
        if (c->GetEndCap() == style && c->GetWidth() == size.x && c->GetHeight() == size.y)
            return c;
    auto* c = new pxdb::CLineContext(0);
    m_lineContexts.push_back(c);
    c->SetName(domain->GenerateName("Line"));
    SetInt(c, 202, size.x);
    SetInt(c, 72, size.y);
    SetInt(c, 52, style);
    if (!domain->AddObject(c)) {
        // The new entry is still the last one, so pop_back removes exactly it. Without this the
        // cache would keep a pointer to the object deleted on the next line.
        m_lineContexts.pop_back();
        delete c;
        throw CParserException("Memory allocation failure");
    }
    return c;
}

// Works like GetLineContext, but matches on style and width only. A failed add is taken out of the
// cache again before the throw.
pxdb::CFillContext* CGenCADImporter::GetFillContext(pxdb::CPcbDomain* domain, int style, int width)
{
    for (pxdb::CFillContext* c : m_fillContexts)
        if (c->GetStyle() == style && c->GetWidth() == width)
            return c;
    auto* c = new pxdb::CFillContext(0);
    m_fillContexts.push_back(c);
    c->SetName(domain->GenerateName("Fill"));
    SetInt(c, 61, style);
    SetInt(c, 202, width);
    if (!domain->AddObject(c)) {
        m_fillContexts.pop_back();
        delete c;
        throw CParserException("Memory allocation failure");
    }
    return c;
}

// Combines a line and a fill context into one draw context. Fill style 1 means no fill part at
// all; for other styles the fill takes its width from size.x. With reuse set, the first registered
// context with the same two parts is returned.
pxdb::CContext* CGenCADImporter::GetContext(pxdb::CPcbDomain* domain, int lineStyle, TPt<int> size, int fillStyle,
                                            bool reuse)
{
    pxdb::CLineContext* line = GetLineContext(domain, lineStyle, size);
    pxdb::CFillContext* fill = fillStyle == 1 ? nullptr : GetFillContext(domain, fillStyle, size.x);
    // Comparing pointers is enough, because the two getters above return the same object for equal
    // settings.
    if (reuse)
        for (pxdb::CContext* c : m_contexts)
            if (c->GetLineContext() == line && c->GetFillContext() == fill)
                return c;
    auto* c = new pxdb::CContext(CONTEXT_FLAGS, line, fill, nullptr);
    // Registered even when reuse is false, so a later call with reuse set may return this context
    // as well.
    m_contexts.push_back(c);
    if (!domain->AddObject(c)) {
        m_contexts.pop_back();
        delete c;
        throw CParserException("Memory allocation failure");
    }
    return c;
}

// ---- indexes ---------------------------------------------------------------------------------

void CGenCADImporter::BuildIndexes()
{
    CGenCADModel& m = Model();
    m_padIndex.Clear();
    for (int i = 0; i < m.m_pads.GetCount(); ++i)
        m_padIndex.Add(m.m_pads[(std::size_t)i].m_name, i);
    m_padstackIndex.Clear();
    for (int i = 0; i < m.m_padstacks.GetCount(); ++i)
        m_padstackIndex.Add(m.m_padstacks[(std::size_t)i].m_name, i);
    m_trackIndex.Clear();
    for (int i = 0; i < m.m_tracks.GetCount(); ++i)
        m_trackIndex.Add(m.m_tracks[(std::size_t)i].m_name, i);
    m_shapeIndex.Clear();
    for (int i = 0; i < m.m_shapes.GetCount(); ++i)
        m_shapeIndex.Add(m.m_shapes[(std::size_t)i].m_name, i);
    m_artworkIndex.Clear();
    for (int i = 0; i < m.m_artworks.GetCount(); ++i)
        m_artworkIndex.Add(m.m_artworks[(std::size_t)i].m_name, i);
    m_deviceIndex.Clear();
    for (int i = 0; i < m.m_devices.GetCount(); ++i)
        m_deviceIndex.Add(m.m_devices[(std::size_t)i].m_name, i);
    m_layerSetIndex.Clear();
    for (int i = 0; i < m.m_layerSets.GetCount(); ++i)
        m_layerSetIndex.Add(m.m_layerSets[(std::size_t)i].m_name, i);
    m_layerIndex.Clear();
    for (int i = 0; i < m.m_layers.GetCount(); ++i)
        m_layerIndex.Add(m.m_layers[(std::size_t)i].m_name, i);
}

// Adds the record and its index entry together. If the name is already taken, the returned index
// is that of the new pad while lookups by name still give the earlier one. Growing the list can
// move its records, so references to pads held across this call become invalid.
int CGenCADImporter::AddPad(const CGenCADPad& pad)
{
    const int i = Model().m_pads.Add(pad);
    m_padIndex.Add(pad.m_name, i);
    return i;
}

// Follows the same rules as AddPad: the new index is returned, an earlier record keeps the name,
// and references into the padstack list do not survive the call.
int CGenCADImporter::AddPadstack(const CGenCADPadstack& padstack)
{
    const int i = Model().m_padstacks.Add(padstack);
    m_padstackIndex.Add(padstack.m_name, i);
    return i;
}

// ---- layers ----------------------------------------------------------------------------------

int CGenCADImporter::CountLayersWithPrefix(const std::string& prefix) const
{
    int n = 0;
    for (const CGenCADLayer& l : m_reader->GetModel().m_layers)
        if (BeginsWith(l.m_name, prefix.c_str()))
            ++n;
    return n;
}

// Mirrors the number within its family: with three INNER layers, INNER1 gives 3 - 1 + 1 = INNER3
// and INNER2 gives itself. A number above the count, such as INNER7 here, has no partner and the
// name comes back unchanged.
std::string CGenCADImporter::GetComplementaryNumberedLayer(const std::string& prefix, const std::string& name) const
{
    // The 64-bit type keeps a - v + 1 from overflowing when the text after the prefix reads as a
    // large negative number.
    const long long a = CountLayersWithPrefix(prefix);
    // The minimum keeps the pointer inside a name shorter than the prefix; atoi then reads the
    // terminator and gives 0, as it does for a suffix that does not begin with a number.
    const long long v = std::atoi(name.c_str() + std::min(prefix.size(), name.size()));
    if (a < v)
        return name;
    return Format("%s%lld", prefix.c_str(), a - v + 1);
}

// Gives the name of the layer on the opposite side. A name without a counterpart is returned as it
// is, which CreateLayers takes as nothing to add, since that name is already in its table.
std::string CGenCADImporter::GetComplementaryLayerName(const std::string& n) const
{
    static const char* const pairs[][2] = {{"TOP", "BOTTOM"},
                                           {"BOTTOM", "TOP"},
                                           {"SOLDERMASK_TOP", "SOLDERMASK_BOTTOM"},
                                           {"SOLDERMASK_BOTTOM", "SOLDERMASK_TOP"},
                                           {"SILKSCREEN_TOP", "SILKSCREEN_BOTTOM"},
                                           {"SILKSCREEN_BOTTOM", "SILKSCREEN_TOP"},
                                           {"SOLDERPASTE_TOP", "SOLDERPASTE_BOTTOM"},
                                           {"SOLDERPASTE_BOTTOM", "SOLDERPASTE_TOP"}};
    for (const auto& p : pairs)
        if (n == p[0])
            return p[1];
    if (BeginsWith(n, "POWER"))
        return GetComplementaryNumberedLayer("POWER", n);
    if (BeginsWith(n, "GROUND"))
        return GetComplementaryNumberedLayer("GROUND", n);
    // Must come before the prefix test, which would otherwise treat the bare word as number 0 and
    // return a numbered name.
    if (n == "INNER")
        return n;
    if (BeginsWith(n, "INNER"))
        return GetComplementaryNumberedLayer("INNER", n);
    // LAYERSET names also begin with LAYER, so they have to be caught before the numbered LAYER
    // case.
    if (n == "ALL" || BeginsWith(n, "LAYERSET"))
        return n;
    if (BeginsWith(n, "LAYER"))
        return GetComplementaryNumberedLayer("LAYER", n);
    // The prefix match drops any suffix: COMPONENT_TOP_A and COMPONENT_TOP_B both lead to plain
    // COMPONENT_BOTTOM.
    if (BeginsWith(n, "COMPONENT_TOP"))
        return "COMPONENT_BOTTOM";
    if (BeginsWith(n, "COMPONENT_BOTTOM"))
        return "COMPONENT_TOP";
    if (BeginsWith(n, "NC") || n == "Profile")
        return n;
    if (n == "TopPartOutline")
        return "BottomPartOutline";
    if (n == "BottomPartOutline")
        return "TopPartOutline";
    return n;
}

// Maps a layer name to a use code, which CreateLayers passes through DbLayerUse before storing.
// Code 3 has a second role: GetLayerIndexes picks the members of ALL by it, so moving a name into
// or out of that group changes what ALL covers. Names that match nothing give 0.
int CGenCADImporter::GetLayerUse(const std::string& n)
{
    if (n == "TOP" || n == "BOTTOM")
        return 3;
    if (n == "SOLDERMASK_TOP" || n == "SOLDERMASK_BOTTOM")
        return 5;
    if (n == "SILKSCREEN_TOP" || n == "SILKSCREEN_BOTTOM")
        return 7;
    if (n == "SOLDERPASTE_TOP" || n == "SOLDERPASTE_BOTTOM")
        return 6;
    if (BeginsWith(n, "POWER") || BeginsWith(n, "GROUND") || BeginsWith(n, "INNER") || n == "ALL")
        return 3;
    if (BeginsWith(n, "LAYERSET") || BeginsWith(n, "LAYER"))
        return 11;
    if (BeginsWith(n, "COMPONENT_TOP") || BeginsWith(n, "COMPONENT_BOTTOM"))
        return 8;
    if (BeginsWith(n, "NC"))
        return 10;
    if (n == "Profile")
        return 11;
    if (n == "BoardSection" || n == "TopPartOutline" || n == "BottomPartOutline")
        return 8;
    return 0;
}

// Maps a layer name to a surface code, stored by way of DbSurface. The first match decides, and
// unknown names give 0, the same code as numbered LAYER names.
int CGenCADImporter::GetSurface(const std::string& n)
{
    if (n == "TOP" || n == "SOLDERMASK_TOP" || n == "SILKSCREEN_TOP" || n == "SOLDERPASTE_TOP")
        return 1;
    if (n == "BOTTOM" || n == "SOLDERMASK_BOTTOM" || n == "SILKSCREEN_BOTTOM" || n == "SOLDERPASTE_BOTTOM")
        return 2;
    if (BeginsWith(n, "POWER") || BeginsWith(n, "GROUND"))
        return 6;
    if (BeginsWith(n, "INNER"))
        return 3;
    // Tested ahead of the LAYER prefix, which would otherwise claim LAYERSET names and return 0.
    if (n == "ALL" || BeginsWith(n, "LAYERSET"))
        return 6;
    if (BeginsWith(n, "LAYER"))
        return 0;
    if (BeginsWith(n, "COMPONENT_TOP"))
        return 1;
    if (BeginsWith(n, "COMPONENT_BOTTOM"))
        return 2;
    if (BeginsWith(n, "NC") || n == "Profile" || n == "BoardSection")
        return 6;
    if (n == "TopPartOutline")
        return 1;
    if (n == "BottomPartOutline")
        return 2;
    return 0;
}

// Find returns -1 for an unknown name, so the added one makes 0 mean absent and the first table
// entry 1.
int CGenCADImporter::LayerNumber(const std::string& name) const { return m_layerIndex.Find(name) + 1; }

// Resolves a layer set, a group word or a plain name to table indexes. The result lives in a
// member that the next call clears, so a caller that needs it longer must copy it. An unknown name
// gives an empty list.
const std::vector<int>& CGenCADImporter::GetLayerIndexes(const std::string& name)
{
    m_layerIndexes.clear();
    const CGenCADModel& m = Model();
    // Layer sets are checked first, so a set defined under the name ALL or INNER overrides the
    // built-in meaning.
    const int set = m_layerSetIndex.Find(name);
    if (set >= 0) {
        for (const std::string& member : m.m_layerSets[(std::size_t)set].m_layers) {
            const int i = m_layerIndex.Find(member);
            // Set members that are not in the layer table are left out silently.
            if (i >= 0)
                m_layerIndexes.push_back(i);
        }
        return m_layerIndexes;
    }
    if (name == "ALL") {
        for (int i = 0; i < m.m_layers.GetCount(); ++i)
            if (GetLayerUse(m.m_layers[(std::size_t)i].m_name) == 3)
                m_layerIndexes.push_back(i);
    } else if (name == "INNER") {
        for (int i = 0; i < m.m_layers.GetCount(); ++i)
            if (BeginsWith(m.m_layers[(std::size_t)i].m_name, "INNER"))
                m_layerIndexes.push_back(i);
    } else {
        // Every layer of exactly that name, in table order.
        for (int i = m_layerIndex.Find(name); i >= 0 && i < m.m_layers.GetCount(); ++i)
            if (m.m_layers[(std::size_t)i].m_name == name)
                m_layerIndexes.push_back(i);
    }
    return m_layerIndexes;
}

// Completes the layer table and makes the domain layers from it: add complements, sort unless the
// file defined its layers, append the extras, rebuild m_layerIndex, then create the layers. The
// extras come after the complement pass, so they get no complements of their own.
void CGenCADImporter::CreateLayers()
{
    CGenCADModel& m = Model();
    static const char* const extras[] = {"NC_TH_DRILL",    "Profile",           "BoardSection",
                                         "TopPartOutline", "BottomPartOutline", "!CatchAll"};
    // Must equal the number of names in extras. It reserves their slots: 999 - 6 leaves 993 for
    // file layers and complements, so the extras can be appended later without another check.
    constexpr int EXTRA_COUNT = 6;
    auto makeLayer = [](const std::string& name) {
        CGenCADLayer l;
        l.m_name = name;
        l.m_type = "Complementary";
        return l;
    };

    // Complements. The table grows while it is walked; complements of numbered names can keep
    // adding layers, so the table stops where the program's layer limit leaves room for the
    // extra layers.
    if (m.m_layers.GetCount() > MAX_LAYERS - EXTRA_COUNT)
        throw CParserException(Format("Too many layers: the design holds at most %d", MAX_LAYERS));
    CNameIndex names;
    for (int i = 0; i < m.m_layers.GetCount(); ++i)
        names.Add(m.m_layers[(std::size_t)i].m_name, i);
    bool full = false;
    // The count is read again on each turn, so added complements are visited too. Starting from
    // TOP alone, the first turn adds BOTTOM, the second finds TOP already known, and the walk
    // ends.
    for (int i = 0; i < m.m_layers.GetCount(); ++i) {
        const std::string c = GetComplementaryLayerName(m.m_layers[(std::size_t)i].m_name);
        if (names.Find(c) >= 0)
            continue;
        if (m.m_layers.GetCount() >= MAX_LAYERS - EXTRA_COUNT) {
            full = true;
            break;
        }
        // The name is recorded as soon as its layer is added, otherwise a later layer with the
        // same complement would add it twice.
        names.Add(c, m.m_layers.Add(makeLayer(c)));
    }
    if (full)
        Log(Format("Too many layers: the design holds at most %d, further complementary layers are left out",
                   MAX_LAYERS));

    // Order, unless the file defined its layers.
    if (!m_reader->GetLayersDefined()) {
        static const char* const order[] = {"TOP",
                                            "INNER",
                                            "POWER",
                                            "GROUND",
                                            "BOTTOM",
                                            "SOLDERPASTE_TOP",
                                            "SOLDERMASK_TOP",
                                            "SILKSCREEN_TOP",
                                            "SILKSCREEN_BOTTOM",
                                            "SOLDERMASK_BOTTOM",
                                            "SOLDERPASTE_BOTTOM",
                                            "LAYER"};
        TExtendedArray<CGenCADLayer> sorted;
        CNameIndex taken;
        // Copies a layer to the sorted table and notes its name, so that the closing pass can tell
        // which names are already placed.
        auto take = [&](const CGenCADLayer& l) { taken.Add(l.m_name, sorted.Add(l)); };
        for (const char* word : order) {
            const std::string w(word);
            // These words stand for all names with that prefix, taken in table order; the other
            // words must match a name exactly and place one layer.
            const bool family = w == "INNER" || w == "POWER" || w == "GROUND" || w == "LAYER";
            if (family) {
                for (const CGenCADLayer& l : m.m_layers)
                    if (BeginsWith(l.m_name, word))
                        take(l);
            } else {
                const int i = names.Find(w);
                if (i >= 0)
                    take(m.m_layers[(std::size_t)i]);
            }
        }
        // Layers that no word covers follow in their old order. Since the check is by name, only
        // the first of several such layers with equal names is carried over.
        for (const CGenCADLayer& l : m.m_layers)
            if (taken.Find(l.m_name) < 0)
                take(l);
        // From here on the positions in names no longer fit the table; lookups must use
        // m_layerIndex, which is rebuilt below.
        m.m_layers = std::move(sorted);
    }

    for (const char* name : extras)
        m.m_layers.Add(makeLayer(name));
    m_layerIndex.Clear();
    for (int i = 0; i < m.m_layers.GetCount(); ++i)
        m_layerIndex.Add(m.m_layers[(std::size_t)i].m_name, i);

    const STRID flashKey = StringId("^FlashColor");
    const STRID drawKey = StringId("^DrawColor");
    const STRID deleteKey = StringId("^DeleteOnEmpty");
    for (CGenCADLayer& l : m.m_layers) {
        // These two are group words rather than layers, so they stay in the table but get no
        // domain layer and their m_link stays null.
        if (l.m_name == "ALL" || l.m_name == "INNER")
            continue;
        // A type read from the file is shown in front of the name: type SIGNAL on TOP gives
        // "SIGNAL (TOP)". The type given to complements and extras is not shown.
        const bool plain = l.m_type.empty() || l.m_type == "Complementary";
        const std::string display = plain ? l.m_name : Format("%s (%s)", l.m_type.c_str(), l.m_name.c_str());
        pxdb::CSingleLayer* layer = m_domain->CreateLayer(StringId(display));
        if (!layer)
            throw CParserException(
                Format("Too many layers: the design holds at most %d", pxdb::CPcbDomain::MAX_LAYERS - 1));
        // Keeps the domain layer with its record; the record does not own it.
        l.m_link = layer;
        SetInt(layer, 106, DbLayerUse(GetLayerUse(l.m_name)));
        SetInt(layer, 188, DbSurface(GetSurface(l.m_name)));
        SetBool(layer, 91, true);
        SetUserProp(layer, flashKey, StringId(Format("%u", (unsigned)l.m_flashColor)));
        SetUserProp(layer, drawKey, StringId(Format("%u", (unsigned)l.m_drawColor)));
        // Only layers made by makeLayer, both complements and extras, get this property, unless a
        // record from the file carries the same type text.
        if (l.m_type == "Complementary")
            SetUserProp(layer, deleteKey, StringId(""));
    }
}

}  // namespace ambery
