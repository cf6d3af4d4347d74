#pragma once
// The content handler: turns the XML reader's element events into calls on a stack of element
// handlers, collects what they read, and builds a step's design domain after the parse.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/StringTable.h"
#include "core/TList.h"
#include "libs/ipc2581/Features.h"
#include "libs/ipc2581/SAXAttributes.h"
#include "platform/xml/XmlReader.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Props.h"
#include "pxdb/stackup/ReqSet.h"
#include "pxdb/stackup/StackupModel.h"

namespace pxdb {
class CAperture;
class CContext;
class CFillContext;
class CBom;
class CComp;
class CFootprint;
class CGraphic;
class CLineContext;
class CNet;
class CPadStack;
class CShape;
}  // namespace pxdb

namespace Mivvet {

// The interned texts every comparison uses (registered by the content handler's constructor).
struct Names {
#define MIVVET_NAME(id, text) STRID id = 0;
#include "libs/ipc2581/Names.def"
#undef MIVVET_NAME
};
extern Names N;
void RegisterNames();

// No colour set.
inline constexpr int kNoColor = 0x40000000;
// The failure code of an element event that ends the parse.
inline constexpr unsigned kEventFailed = 0x80004005u;

// Unit codes of a context: 0 inch, 3 millimetre, 4 micron.
int UnitCode(const char* units);

class CSAXContentHandler;
class CElementHandler;
// pads, pad stacks, packages, nets and bills of materials
class CPadStackFeature;
class CPackageFeature;
class CComponentFeature;

struct COffspringStep {
    STRID name = 0;
    pxdb::CPcbDomain* domain = nullptr;  // owned until the step is built (then the caller's)
    pxdb::CFillContext* fillContext = nullptr;
    pxdb::CContext* context = nullptr;
    int datumX = 0, datumY = 0;
    std::vector<CFeature*> features;
    std::vector<CStepRepeatFeature*> stepRepeats;
    bool built = false;
    std::vector<CFeature*> packageFeatures;
    std::vector<CFeature*> componentFeatures;
    std::vector<CFeature*> padStackFeatures;
    // pads, pad stacks, packages, nets and bills of materials
    std::vector<CFeature*> logicalNets;  // CLogicalNet records, in file order
};

struct COffspringDrillTool {
    STRID name = 0;
    int type = 0;  // 1 CARBIDE, 2 ROUTER, 3 LASER, 4 FLATNOSE, 5 EXTENSION
    int tolPlus = 0, tolMinus = 0;
    int bitUnit = 0;  // 1 CUSTOM, 2 INCHFRACTION, 3 WIREGAUGE, 4 LETTER, 5 MILLIMETER
    int finishSize = 0;
    std::string drillSize;
};

struct COffspringLayer {
    STRID name = 0;
    unsigned flashColor = 0;
    unsigned drawColor = 0;
    int function = 0;
    int side = 0;
    int polarity = 0;  // 1 POSITIVE, 2 NEGATIVE
    std::vector<COffspringDrillTool> drillTools;
    STRID spanStart = 0, spanEnd = 0;
    int domainLayer = 0;  // the layer number in the domain built last; 0 before
    bool panelProfile = false;
    TList<STRID> reqSetRefs;
};

struct CHoleDrillTool {
    int diameter = 0, tolMinus = 0, tolPlus = 0, plating = 0;
    pxdb::CAperture* aperture = nullptr;
};

struct CLineAperture {
    int lineEnd = 0;  // 1 NONE, 2 ROUND, 3 SQUARE
    int width = 0;
    STRID entryId = 0;
    pxdb::CAperture* aperture = nullptr;
};

struct CPadAperture {
    STRID entryId = 0;
    pxdb::CAperture* aperture = nullptr;
};

struct CColorDictionaryEntry {
    STRID id = 0;
    int color = 0;
};

struct CUserDictionaryEntry {
    STRID name = 0;
    std::vector<CFeature*> features;
};

// What a handler inherits from its parent's preparation.
struct CHandlerContext {
    CSAXContentHandler* owner = nullptr;
    CElementHandler* parent = nullptr;
    COffspringStep* step = nullptr;
    int depth = 0;
    STRID layer = 0;
    STRID element = 0;
    unsigned long line = 0;  // of the element's start tag
    CSAXAttributes attributes;
    int unit = 0;
    STRID entryId = 0;
    STRID net = 0;
    int polarity = 0;
    int padUsage = 0;
    bool testPoint = false;
    std::string geometry;
    bool plate = false;
    STRID toolRef = 0;
    int datumX = 0, datumY = 0;
    bool inSlot = false;
    int plating = 0;
    int tolPlus = 0, tolMinus = 0;
    pxdb::CAperture* aperture = nullptr;
    TList<pxdb::CReqSet*> reqSetRefs;
    TList<pxdb::CReqSet*> specRefs2;
    TList<pxdb::CUserProp> userProps;
};

// The base of every element handler: made when its element starts, destroyed when it ends.
class CElementHandler {
public:
    explicit CElementHandler(const CHandlerContext& context) : m_ctx(context) {}
    virtual ~CElementHandler();
    CElementHandler(const CElementHandler&) = delete;
    CElementHandler& operator=(const CElementHandler&) = delete;

    // A direct child of the element started (the current element); false ends the parse.
    virtual bool OnChildStart() { return true; }
    // The element ended; false ends the parse.
    virtual bool OnEnd() { return true; }

    CHandlerContext& Context() { return m_ctx; }
    const CHandlerContext& Context() const { return m_ctx; }

    // The context a child of this element gets: a copy of this one, one deeper, this handler as
    // parent, the current element's name and attributes.
    CHandlerContext ChildContext();
    // Makes the child handler from that context and pushes it.
    template <class H>
    void PushChild()
    {
        Push(std::make_unique<H>(ChildContext()));
    }
    void Push(std::unique_ptr<CElementHandler> handler);
    CSAXContentHandler& Owner() const { return *m_ctx.owner; }

protected:
    // Attribute readers of the handler's own element (a missing attribute reads as empty).
    bool Has(STRID name) const { return m_ctx.attributes.Find(name) >= 0; }
    const char* Text(STRID name) { return m_ctx.attributes[name].GetValue(); }
    STRID Id(STRID name) { return StringId(Text(name)); }
    double Number(STRID name);
    int Integer(STRID name);
    bool Truth(STRID name);
    // A length in database units, by the context's unit.
    int Length(STRID name);
    // A hole as a Hole or LayerHole element gives it: placed less the datum, with the set's net,
    // layer and polarity.
    CHoleFeature HoleOfElement();
    // A primitive reference whose id no dictionary entry has: said, with the element's line.
    void ReportUnknownPrimitive(const char* element);

    CHandlerContext m_ctx;
    bool m_owned = true;
};

// Receivers a child hands what it read to (its parent implements the one it needs).
class CColorHandler {
public:
    virtual ~CColorHandler() = default;
    virtual void SetColor(int color) = 0;
};
class CLineDescGroupHandler {
public:
    virtual ~CLineDescGroupHandler() = default;
    virtual void SetLineDesc(pxdb::CAperture* aperture) = 0;
};
class CSpecRefHandler {
public:
    virtual ~CSpecRefHandler() = default;
    virtual void AddReqSetRef(pxdb::CReqSet* reqSet) = 0;
};
class CSpecPropertyHandler {
public:
    virtual ~CSpecPropertyHandler() = default;
    virtual void AddReqSetProperty(const pxdb::CReqSetProperty& property) = 0;
};
class CStackupMatDesHandler {
public:
    virtual ~CStackupMatDesHandler() = default;
    virtual void SetMatDes(const char* text) = 0;
};
class CPadHandler {
public:
    virtual ~CPadHandler() = default;
    virtual void AddPad(CPadFeature* pad) = 0;
};

// ---- receivers of the drawing elements ------------------------------------------------------
// A parent of primitives: each hands its aperture (standard primitives, references) or its record
// (the receiver copies what it keeps).
class CFeatureHandler {
public:
    virtual ~CFeatureHandler() = default;
    virtual void AddPad(pxdb::CAperture* aperture) { (void)aperture; }
    virtual void AddArc(const CArcFeature& arc) { (void)arc; }
    virtual void AddLine(const CLineFeature& line) { (void)line; }
    virtual void AddContour(const CContourFeature& contour) { (void)contour; }
    virtual void AddPolyline(const CPolylineFeature& polyline) { (void)polyline; }
    virtual void AddText(const CTextFeature& text) { (void)text; }
};
class CTransformHandler {
public:
    virtual ~CTransformHandler() = default;
    virtual void SetXform(const CXform& xform) = 0;
};
class CLocationHandler {
public:
    virtual ~CLocationHandler() = default;
    virtual void SetLocation(const TPt<int>& location) = 0;
};
class CBoundingBoxHandler {
public:
    virtual ~CBoundingBoxHandler() = default;
    virtual void SetBoundingBox(const TPt<int>& lowerLeft, const TPt<int>& upperRight) = 0;
};
// The steps of a path.
class CPolygonHandler {
public:
    virtual ~CPolygonHandler() = default;
    virtual void PolyBegin(const TPt<int>& p);
    virtual void PolyStepSegment(const TPt<int>& p);
    virtual void PolyStepCurve(const TPt<int>& end, const TPt<int>& centre, bool clockwise);
    // The current point, converted and as written.
    TPt<int> current;
    double writtenX = 0, writtenY = 0;
    CVertexArray corners;
};
class CContourTypeHandler {
public:
    virtual ~CContourTypeHandler() = default;
    virtual void SetPolygon(const CVertexArray& polygon) = 0;
    virtual void AddCutout(const CVertexArray& cutout) = 0;
};
// A PinRef (or LogicalNetPin): component reference, pin and title.
class CPinRefHandler {
public:
    virtual ~CPinRefHandler() = default;
    virtual void AddPinRef(STRID componentRef, STRID pin, STRID title) = 0;
};

// Pushes the handler of a standard primitive (or its reference) / of a user primitive when the
// current element is one.
bool DispatchStandardPrimitive(CElementHandler& parent);
bool DispatchUserPrimitive(CElementHandler& parent);
// Pushes the handler of a path step / of a Polygon or Cutout.
bool DispatchPathStep(CElementHandler& parent);
bool DispatchPolygon(CElementHandler& parent);

// Pushes the colour handler of the current element when it is Color, ColorRef or ColorTerm.
bool DispatchColor(CElementHandler& parent);
// Pushes the line-description handler of the current element when it is LineDesc or
// LineDescRef (`withLineDesc` false: LineDescRef only).
bool DispatchLineDesc(CElementHandler& parent, bool withLineDesc);

// Host information read from HistoryRecord.
struct HostInformation {
    bool read = false;
    STRID software = 0;
    STRID number = 0;
    STRID origination = 0;
    STRID lastChange = 0;
};

class CSAXContentHandler : public pxxml::IXmlHandler {
public:
    explicit CSAXContentHandler(TList<pxdb::CPcbDomain*>* domains);
    ~CSAXContentHandler() override;
    CSAXContentHandler(const CSAXContentHandler&) = delete;
    CSAXContentHandler& operator=(const CSAXContentHandler&) = delete;

    bool StartElement(const char* localName, const pxxml::XmlAttributes& attributes) override;
    bool EndElement(const char* localName) override;

    void SetStackupOnly(bool on) { m_stackupOnly = on; }
    void SetReqSetsOnly(bool on) { m_reqSetsOnly = on; }
    bool IsStackupOnly() const { return m_stackupOnly; }
    bool IsReqSetsOnly() const { return m_reqSetsOnly; }
    bool IsFinished() const { return m_finished; }
    void SetFinished() { m_finished = true; }
    // True when an element event ended the parse with a failure.
    bool HasFailed() const { return m_failed; }

    int GetRevision() const { return m_revision; }
    void SetRevision(int code) { m_revision = code; }
    const std::string& GetFunctionMode() const { return m_functionMode; }
    const std::string& GetFunctionLevel() const { return m_functionLevel; }
    void SetFunctionMode(const char* mode, const char* level);
    HostInformation& Host() { return m_host; }

    // The current element's name, attributes and the line its start tag is on (0: not known).
    STRID CurrentElement() const { return m_element; }
    unsigned long CurrentLine() const { return m_line; }
    const CSAXAttributes& CurrentAttributes() const { return m_attributes; }
    int Depth() const { return m_depth; }

    void PushHandler(std::unique_ptr<CElementHandler> handler);
    // Into the current domain's log; without one, to the installed reporter.
    void ReportMessage(const std::string& text);
    // True the first time a primitive reference names the id that no entry has.
    bool FirstUnknownPrimitive(STRID id) { return m_unknownPrimitivesReported.insert(id).second; }
    pxdb::CPcbDomain* GetCurrentDomain() const { return m_domain; }

    // Database units of a number by a unit code, rounded half away from zero; beyond 32 bits
    // limited to them (said once per pass).
    int ToDb(double value, int unit);

    // Steps. A file names at most kMaxSteps steps: a Step element of a further name gets no record
    // (null; said once) and its content is not read.
    static constexpr std::size_t kMaxSteps = 1024;
    COffspringStep* GetStep(STRID name);
    COffspringStep* GetFileStep(STRID name);
    COffspringStep* FindStep(STRID name);
    bool BuildStepByName(const std::string& name);
    bool BuildStep(COffspringStep* step);
    const std::vector<std::unique_ptr<COffspringStep>>& GetSteps() const { return m_steps; }

    // Layers.
    COffspringLayer* GetOrAddLayer(STRID name, int function, int side, int polarity);
    COffspringLayer* FindLayerRecord(STRID name);
    int FindLayerRecordIndex(STRID name) const;
    const std::vector<COffspringLayer>& GetLayers() const { return m_layers; }
    void SetLayerDrawColor(STRID layer, int color);
    void SetLayerFlashColor(STRID layer, int color);
    int GetCurrentColor() const { return m_color; }
    void SetCurrentColor(int color) { m_color = color; }

    // Apertures and drill tools.
    pxdb::CAperture* GetLineAperture(STRID entryId, int lineEnd, int width, int tolMinus, int tolPlus, bool toolMode,
                                     int plating);
    pxdb::CAperture* FindLineDesc(STRID entryId) const;
    pxdb::CAperture* GetHoleDrillTool(int diameter, int tolMinus, int tolPlus, int plating);
    const std::vector<CLineAperture>& GetLineApertures() const { return m_lineApertures; }
    const std::vector<CHoleDrillTool>& GetHoleDrillTools() const { return m_holeTools; }
    int GetNextApertureNumber() const { return m_nextAperture; }
    int FindDrillLayerForSpan(STRID start, STRID end) const;

    // Colours.
    int AddColor(STRID id, int color);
    const CColorDictionaryEntry* FindColor(STRID id) const;

    // Requirement sets and stack-up.
    void AddReqSet(pxdb::CReqSet* reqSet);
    const TList<pxdb::CReqSet*>& GetReqSets() const { return m_reqSets; }
    // Takes the stack-up; an earlier one is freed.
    void SetStackup(pxdb::CStackup* stackup);
    pxdb::CStackup* GetStackup() const { return m_stackup; }

    // Hands the stack-up and the requirement sets to the domain (a new list of them), or the
    // requirement sets to the caller's list; from then on they are not freed here.
    void HandOverTo(pxdb::CPcbDomain* domain);
    void HandReqSetsTo(TList<pxdb::CReqSet*>& list);

    // Gives an object a user property (its list made in the domain when it has none).
    static void SetUserProp(pxdb::CPcbDomain* domain, pxdb::CNamedEntity* obj, STRID name, STRID value);

    // ---- primitives, user dictionary and step build ----
    // The aperture registered under a dictionary id (not 0), else a new aperture of the kind for
    // the entity, registered under the id. The entity is then the dictionary's (not used when an
    // aperture is found: the caller frees it).
    pxdb::CAperture* FindOrAddPrimitiveAperture(STRID entryId, int kind, pxdb::CNamedEntity* entity);
    pxdb::CAperture* FindPrimitiveAperture(STRID entryId) const;
    // A pin's aperture: a primitive of that shape and size, shared by pins that match.
    pxdb::CAperture* FindOrAddPinAperture(int shape, int width, int height);
    const std::vector<CPadAperture>& GetPadApertures() const { return m_padApertures; }
    // Takes the record into the user dictionary's entry of the id.
    void AddUserEntryFeature(STRID entryId, CFeature* feature);
    // Every user dictionary entry becomes a custom aperture.
    void BuildUserPrimitives();
    // Keeps a graphic of the dictionary's primitives as long as the reader.
    pxdb::CGraphic* KeepGraphic(pxdb::CGraphic* graphic);
    // Keeps an object no domain holds (a custom shape's primitive, an unused entity) as long as
    // the reader.
    template <class T>
    T* KeepObject(T* obj)
    {
        if (obj)
            m_keptObjects.emplace_back(obj);
        return obj;
    }
    // The domain's own copy of a graphic of the reader (made on first need, freed with the domain).
    pxdb::CGraphic* DomainGraphic(pxdb::CPcbDomain* domain, const pxdb::CGraphic* graphic);
    // A database copy of a pad primitive or shape whose graphics are the domain's.
    pxdb::CDbBase* CopyIntoDomain(pxdb::CPcbDomain* domain, const pxdb::CDbBase* obj);

    // The step-transform stack and the counters of the step being built.
    CStepTransformArray& StepTransforms() { return m_stepTransforms; }
    int NextSequenceNumber() { return m_sequence++; }
    // The orphan counter: placed features, then pad stacks and footprints, number on with it.
    int& OrphanCounter() { return m_orphans; }
    // Gives an object "^SequenceNumber" and counts it.
    void StampSequence(pxdb::CNamedEntity* obj);
    // PDMark1, PDMark2, ... through the pass.
    int NextMarkingNumber() { return ++m_markingCounter; }
    // The nets made for the step being built.
    pxdb::CNet* FindBuiltNet(STRID name) const;
    // The line context of the end code and sizes in the current domain, and the context holding it.
    pxdb::CLineContext* FindLineContext(pxdb::CPcbDomain* domain, int endCode, int width, int height);
    pxdb::CContext* FindContextForLine(pxdb::CPcbDomain* domain, int endCode, int width, int height);
    // True when a step could not be built (a repeated step missing or repeating itself).
    bool HasBuildFailed() const { return m_buildFailed; }
    // Places the step's features into its layers.
    void BuildLayerFeatures(COffspringStep& step);
    void PlaceLayerFeatures(const COffspringLayer& record, COffspringStep& step, pxdb::CShape* orphans,
                            int layerNumber);

    // Pad stacks of the step into the current domain: each pending record is instantiated and
    // freed. A stack is made with what could be placed; false when the record had nothing.
    void InstantiatePadStacks(COffspringStep* step);
    bool InstantiatePadStack(const CPadStackFeature& record);
    bool AddPadStackHole(pxdb::CPadStack* stack, const CHoleFeature& hole, STRID spanStart, STRID spanEnd,
                         const TPt<int>& at);
    bool AddPadStackPad(pxdb::CPadStack* stack, const CPadFeature& pad, const TPt<int>& at);

    // Footprints from the step's packages and components placing them (the records are freed).
    void CreateComponents(COffspringStep* step);
    pxdb::CFootprint* CreateFootprint(const CPackageFeature& package, int layer);
    pxdb::CComp* CreateComp(const CComponentFeature& component);
    // The pin outline report is given once per session.
    void ReportDeprecatedPinOutline();

    // Bills of materials, in file order; each goes to the built domains its step references name
    // (the first such domain owns it, the others get a copy sharing its items), or is freed
    // with the reader.
    void AddBom(pxdb::CBom* bom);
    const TList<pxdb::CBom*>& GetBoms() const { return m_boms; }
    void AttachBoms(COffspringStep* step);

private:
    // The nets the built step's features name, made in the current domain (the array is emptied
    // first); the first of a name.
    void CreateStepNets(COffspringStep& step);
    bool BuildStepContent(COffspringStep* step);

    std::vector<std::unique_ptr<pxdb::CGraphic>> m_graphics;
    std::vector<std::unique_ptr<pxdb::CDbBase>> m_keptObjects;
    struct DomainGraphicEntry {
        pxdb::CPcbDomain* domain;
        const pxdb::CGraphic* source;
        pxdb::CGraphic* copy;
    };
    std::vector<DomainGraphicEntry> m_domainGraphics;
    // Per domain: the reader's graphic (or the domain's copy) to the domain's copy.
    std::unordered_map<const pxdb::CPcbDomain*, std::unordered_map<const pxdb::CGraphic*, pxdb::CGraphic*>>
        m_domainGraphicIndex;
    CStepTransformArray m_stepTransforms;
    int m_sequence = 0, m_orphans = 0, m_markingCounter = 0;
    std::vector<pxdb::CNet*> m_nets;
    std::unordered_map<STRID, pxdb::CNet*> m_netIndex;
    struct LineContextEntry {
        pxdb::CPcbDomain* domain;
        int endCode, width, height;
        pxdb::CLineContext* line;
        pxdb::CContext* context;
    };
    std::vector<LineContextEntry> m_lineContexts;
    // (domain, end code, width, height) to the entry of m_lineContexts.
    std::map<std::tuple<const pxdb::CPcbDomain*, int, int, int>, std::size_t> m_lineContextIndex;
    std::vector<COffspringStep*> m_building;
    bool m_buildFailed = false;

private:
    bool Fail();
    void CreateDomainLayers(pxdb::CPcbDomain* domain);
    void CreateDomainDrillTools(pxdb::CPcbDomain* domain);
    void BuildDrillLayerSet(pxdb::CPcbDomain* domain, const COffspringLayer& record);
    pxdb::CAperture* MakeRoundAperture(const std::string& name, int number, int shape, int width);

    bool m_stackupOnly = false, m_reqSetsOnly = false, m_finished = false, m_failed = false;
    int m_revision = 0;
    std::string m_functionMode, m_functionLevel;
    CSAXAttributes m_attributes;
    STRID m_element = 0;
    unsigned long m_line = 0;
    int m_depth = 0;
    pxdb::CPcbDomain* m_domain = nullptr;
    TList<pxdb::CPcbDomain*>* m_domains;
    std::vector<std::unique_ptr<CElementHandler>> m_stack;
    int m_nextAperture = 10;
    std::vector<std::unique_ptr<COffspringStep>> m_steps;
    std::vector<CLineAperture> m_lineApertures;
    std::vector<CHoleDrillTool> m_holeTools;
    std::vector<CPadAperture> m_padApertures;
    std::vector<CColorDictionaryEntry> m_colors;
    int m_color = kNoColor;
    std::vector<CUserDictionaryEntry> m_userDictionary;
    std::vector<COffspringLayer> m_layers;
    TList<pxdb::CReqSet*> m_reqSets;
    bool m_reqSetsHanded = false;
    pxdb::CStackup* m_stackup = nullptr;
    pxdb::CPcbDomain* m_stackupHolder = nullptr;
    HostInformation m_host;
    bool m_saturationReported = false;
    std::unordered_set<STRID> m_unknownPrimitivesReported;
    bool m_tooManySteps = false;

    // bills of materials
    TList<pxdb::CBom*> m_boms;
    std::vector<pxdb::CBom*> m_bomsOwned;  // handed to a domain
};

}  // namespace Mivvet
