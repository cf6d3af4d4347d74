#pragma once
// Turns the record model into the design domain, in a fixed order of steps.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/StringTable.h"
#include "core/TList.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "libs/gencad/GenCADModel.h"

namespace pxdb {
class CPcbDomain;
class CDbBase;
class CDbObj;
class CNamedEntity;
class CLineContext;
class CFillContext;
class CContext;
class CAperture;
class CBoard;
class CPadStack;
class CShape;
class CPolygon;
class CPolyCrn;
class CFootprint;
class CDevice;
class CNet;
struct VARIABLE;
}  // namespace pxdb

namespace ambery {

class CGenCADReader;

// One corner of a vertex chain: a point, or an arc centre with its direction.
struct CVertex {
    TPt<int> pt;
    bool arc = false;
    bool cw = false;
    bool operator==(const CVertex& o) const { return pt == o.pt && arc == o.arc && cw == o.cw; }
};

// A chain of corners made from connected features, with the board-outline flag of the feature
// that started it.
struct CVertexArray {
    std::vector<CVertex> corners;
    bool boardOutline = false;
};
using CVertexArrayArray = std::vector<CVertexArray>;

// Connected features of one layer, track and fill, from a start index; false past the end.
bool GetFeatureRun(const CGenCADFeaturePointerArray& features, int start, std::vector<const CGenCADFeature*>& run);
void MakeVertexArrays(const std::vector<const CGenCADFeature*>& features, CVertexArrayArray& out);
void MakeVertexArrays(const CGenCADFeaturePointerArray& features, CVertexArrayArray& out);
// The extents a pad's features cover: arcs with the part of the circle they sweep.
Rect64 PadExtents(const CGenCADFeaturePointerArray& features);

// First-match name lookup over a record list that only grows.
class CNameIndex {
public:
    void Add(const std::string& name, int index) { m_map.emplace(name, index); }
    int Find(const std::string& name) const
    {
        auto it = m_map.find(name);
        return it == m_map.end() ? -1 : it->second;
    }
    void Clear() { m_map.clear(); }

private:
    std::unordered_map<std::string, int> m_map;
};

class CGenCADImporter {
public:
    // The program's limit on layers of one design.
    static constexpr int MAX_LAYERS = 999;

    // share: one pad stack and one footprint per name, shared by all their uses.
    explicit CGenCADImporter(bool share);
    ~CGenCADImporter();
    CGenCADImporter(const CGenCADImporter&) = delete;
    CGenCADImporter& operator=(const CGenCADImporter&) = delete;

    // False when the conversion stopped on a parser exception (its text in the domain's log).
    bool Import(CGenCADReader& reader, pxdb::CPcbDomain* domain);
    bool GetShare() const { return m_share; }

    pxdb::CLineContext* GetLineContext(pxdb::CPcbDomain* domain, int style, TPt<int> size);
    pxdb::CFillContext* GetFillContext(pxdb::CPcbDomain* domain, int style, int width);
    pxdb::CContext* GetContext(pxdb::CPcbDomain* domain, int lineStyle, TPt<int> size, int fillStyle, bool reuse);
    pxdb::CContext* GetDefaultPadContext() const { return m_padContext; }
    pxdb::CContext* GetOutlineContext() const { return m_outlineContext; }

    // Layer names.
    std::string GetComplementaryLayerName(const std::string& name) const;
    std::string GetComplementaryNumberedLayer(const std::string& prefix, const std::string& name) const;
    int CountLayersWithPrefix(const std::string& prefix) const;
    const std::vector<int>& GetLayerIndexes(const std::string& name);
    static int GetLayerUse(const std::string& name);
    static int GetSurface(const std::string& name);
    // Layer-table index plus one; 0 for a name the table lacks.
    int LayerNumber(const std::string& name) const;

    // The steps, in run order (public so that each can be driven on its own).
    void CreateLayers();
    void CreateDrillTools();
    void CreateNets();
    void CreateApertures();
    void CreatePadstacks();
    void CreateBoard();
    void CreateRoutes();
    void CreateComponents();
    void CreateNetPads();
    void CreateDrillLayers();
    void CreateMechanicalItems();
    // Texts are read but not drawn: one log line says how many, so that none goes without a word.
    void ReportUndrawnTexts();

    pxdb::CPadStack* BuildPadStack(CGenCADPadstack& record, const std::string& layer);
    pxdb::CFootprint* CreateFootprint(const std::string& shape, bool bottom);
    pxdb::CPadStack* GetPinPadStack(const std::string& name, const std::string& layer, bool bottom);
    pxdb::CDevice* GetDevice(const std::string& name);
    void PlaceArtwork(const CGenCADArtworkReference& ref, std::vector<pxdb::CShape*>& out);
    void PlacePad(const std::string& pad, TPt<int> loc, int rotation, int mirror, int layer, int drill,
                  pxdb::CNamedEntity* net, pxdb::CDbBase* parent);

    pxdb::CPolygon* MakePolygon(const CVertexArray& chain, const std::string& name, int layer, pxdb::CContext* context,
                                bool close);
    pxdb::CShape* MakeOutlineShape(const CVertexArray& chain, const std::string& name, int layer, TPt<int> loc,
                                   double rotation, bool mirror, bool close, pxdb::CContext* context);

    pxdb::CAperture* GetFallbackTrackAperture() const { return m_fallbackTrack; }
    pxdb::CBoard* GetBoard() const { return m_board; }
    // The drill of a pad object of a padstack; 0 when it has none.
    int PadDrill(pxdb::CDbBase* pad) const;
    CGenCADModel& Model();

private:
    pxdb::CAperture* MakeAperture(const std::string& name, int dcode, int type, pxdb::CNamedEntity* entity);
    pxdb::CAperture* MakeRoundAperture(const std::string& name, int dcode, int diameter);
    pxdb::CAperture* MakeRectAperture(const std::string& name, int dcode, int width, int height);
    pxdb::CAperture* MakeCustomAperture(const std::string& name, int dcode, const CGenCADFeaturePointerArray& features,
                                        pxdb::CContext* context);
    void MakeUniquePadStackName(pxdb::CPadStack* padstack);
    void MakeUniqueFootprintName(pxdb::CFootprint* footprint);
    // Copies of a pad's aperture entity into a padstack, one per layer index.
    void AddPadCopies(pxdb::CPadStack* padstack, pxdb::CNamedEntity* entity, const std::vector<int>& layers,
                      double rotation, int mirror, int drill);

    void CreateRouteItemsOnLayer(const CGenCADLayer& layer, const CGenCADRoute& route, pxdb::CShape* orphans);
    void CreateTracks(const CGenCADLayer& layer, const CGenCADRoute& route, pxdb::CShape* orphans);
    void CreateTestPads(const CGenCADLayer& layer, const CGenCADRoute& route, pxdb::CShape* orphans);
    void CreatePlanes(const CGenCADLayer& layer, const CGenCADRoute& route, pxdb::CShape* orphans);
    void CreateVias(const CGenCADRoute& route);
    pxdb::CNet* FindSignalNet(const CGenCADRoute& route);
    pxdb::CContext* GetTrackContext(int shape, int width, int height);
    void AddHoles(const std::vector<CGenCADHole>& holes, pxdb::CShape* orphans, int layer);

    // Record lists that grow during the import keep their indexes up to date through these.
    int AddPad(const CGenCADPad& pad);
    int AddPadstack(const CGenCADPadstack& padstack);
    void BuildIndexes();

    // Domain helpers.
    void Give(pxdb::CDbBase* obj);
    pxdb::CDbObj* Copy(const pxdb::CDbBase* obj);
    void Log(const std::string& text);
    void SetUserProp(pxdb::CNamedEntity* obj, STRID name, STRID value);

    pxdb::CPcbDomain* m_domain = nullptr;
    CGenCADReader* m_reader = nullptr;
    int m_dcode = 0;
    int m_placement = 0;
    pxdb::CBoard* m_board = nullptr;
    std::vector<pxdb::CLineContext*> m_lineContexts;
    std::vector<pxdb::CFillContext*> m_fillContexts;
    std::vector<pxdb::CContext*> m_contexts;
    pxdb::CAperture* m_fallbackTrack = nullptr;
    pxdb::CContext* m_padContext = nullptr;
    pxdb::CContext* m_outlineContext = nullptr;
    bool m_share;
    int m_footprintCounter = 0;
    int m_padstackCounter = 0;
    STRID m_netKey;
    STRID m_noName;

    // Drill sizes of the pad shapes placed in padstacks (the shapes carry no drill field).
    std::unordered_map<const pxdb::CDbBase*, int> m_shapeDrill;
    std::vector<int> m_layerIndexes;
    CNameIndex m_layerIndex, m_layerSetIndex, m_padIndex, m_padstackIndex, m_trackIndex, m_shapeIndex, m_artworkIndex,
        m_deviceIndex;
};

}  // namespace ambery
