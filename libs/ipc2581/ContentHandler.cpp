/*
 * Turns the start and end tags of an XML file into steps, each with a board domain, and into
 * tables of layers, apertures, drill tools, colours, requirement sets, bills and one stack-up. A
 * depth counter and a stack of element handlers steer the reading: the top handler sees the direct
 * children of its element and pushes handlers for those it knows. The tables are shared by all
 * steps and are copied or handed to a domain by separate calls, layers before the drill layer sets
 * that look them up. The destructor frees what no domain took.
 */
#include "libs/ipc2581/ContentHandler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/Log.h"
#include "libs/ipc2581/Geometry.h"
#include "libs/ipc2581/Handlers.h"
#include "libs/ipc2581/MivvetInternal.h"
#include "libs/ipc2581/Numbers.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "libs/ipc2581/ReqSetElement.h"
#include "pxdb/PropNumbers.h"

namespace Mivvet {

// String ids of the element and attribute names, so that handlers compare numbers instead of text.
// They are valid only after RegisterNames has run.
Names N;

// Names.def holds one MIVVET_NAME line per name, and the macro turns each into an assignment to N.
// A new name is added there, not here.
void RegisterNames()
{
#define MIVVET_NAME(id, text) N.id = StringId(text);
#include "libs/ipc2581/Names.def"
#undef MIVVET_NAME
}

// The result is the unit code ToDb expects. The match is case-sensitive, and null or any other
// text gives 0, which ToDb reads as inches.
int UnitCode(const char* units)
{
    if (!units)
        return 0;
    if (std::strcmp(units, "MILLIMETER") == 0)
        return 3;
    if (std::strcmp(units, "MICRON") == 0)
        return 4;
    return 0;
}

// Sets a property by its number. A null object, a number without a property id and a refused set
// all end the same way: logged, with false returned.
bool SetProp(pxdb::CDbBase* obj, int number, pxdb::VARIABLE value)
{
    const std::optional<pxdb::PropId> id = pxdb::PropIdOfNumber(number);
    if (!obj || !id || !obj->Do(pxdb::DoAction::Set, *id, value)) {
        TRELIS_LOG_ASSUME();
        return false;
    }
    return true;
}

// ---- element handler base ------------------------------------------------------------------

CElementHandler::~CElementHandler() = default;

// Starts from a copy of this handler's context, so settings such as the unit pass down to the
// children. The element, line and attributes are those of the tag being read now, so this has to
// be called while that tag is being handled.
CHandlerContext CElementHandler::ChildContext()
{
    CHandlerContext c = m_ctx;
    // Must agree with m_depth. A handler at depth 2 gives its child 3; StartElement then raises
    // m_depth to 3, and the next start tag is reported to that child.
    c.depth = m_ctx.depth + 1;
    c.parent = this;
    c.element = Owner().CurrentElement();
    c.line = Owner().CurrentLine();
    c.attributes = Owner().CurrentAttributes();
    return c;
}

void CElementHandler::Push(std::unique_ptr<CElementHandler> handler) { Owner().PushHandler(std::move(handler)); }

double CElementHandler::Number(STRID name) { return LeadingDouble(Text(name)); }

int CElementHandler::Integer(STRID name) { return LeadingInt(Text(name)); }

bool CElementHandler::Truth(STRID name) { return strcasecmp(Text(name), "TRUE") == 0; }

int CElementHandler::Length(STRID name) { return Owner().ToDb(Number(name), m_ctx.unit); }

void CElementHandler::ReportUnknownPrimitive(const char* element)
{
    if (!Owner().FirstUnknownPrimitive(Id(N.a_id)))
        return;
    Owner().ReportMessage(std::string(element) + " id \"" + Text(N.a_id) + "\" on line " + std::to_string(m_ctx.line) +
                          " names no entry of the file's dictionaries; what it draws is left out.");
}

// ---- content handler -------------------------------------------------------------------------

CSAXContentHandler::CSAXContentHandler(TList<pxdb::CPcbDomain*>* domains) : m_domains(domains)
{
    // Has to come first, because the handlers compare element names with the ids in N.
    RegisterNames();
    CHandlerContext top;
    top.owner = this;
    m_stack.push_back(std::make_unique<CTopLevelElementHandler>(top));
}

CSAXContentHandler::~CSAXContentHandler()
{
    // The handlers go before the data they were filling.
    m_stack.clear();
    auto freeAll = [](std::vector<CFeature*>& v) {
        for (CFeature* f : v)
            delete f;
        v.clear();
    };
    for (auto& step : m_steps) {
        freeAll(step->features);
        for (CStepRepeatFeature* f : step->stepRepeats)
            delete f;
        freeAll(step->packageFeatures);
        freeAll(step->componentFeatures);
        freeAll(step->padStackFeatures);
        freeAll(step->logicalNets);
        // A domain that was never handed to the caller goes with the reader.
        if (!step->built && !(m_domains && m_domains->Contains(step->domain))) {
            // The stack-up is taken back before the domain dies, so that it is not freed along
            // with it. Clearing the holder then lets the code further down delete it, exactly
            // once.
            if (m_stackupHolder == step->domain)
                step->domain->TakeStackup(), m_stackupHolder = nullptr;
            delete step->domain;
        }
    }
    for (CUserDictionaryEntry& e : m_userDictionary)
        freeAll(e.features);
    auto freeAperture = [](pxdb::CAperture* ap) {
        // Apertures with this flag bit set are left alone.
        if (!ap || (ap->GetFlags() & 4u))
            return;
        // The entity is detached before it is deleted, so the aperture never points at freed
        // memory, and its pointer is fetched first because clearing the property loses it.
        pxdb::CNamedEntity* entity = ap->GetEntity();
        pxdb::VARIABLE none = pxdb::VARIABLE::Object(nullptr);
        ap->Do(pxdb::DoAction::Set, pxdb::PropId::Entity, none);
        delete entity;
        delete ap;
    };
    for (CPadAperture& a : m_padApertures)
        freeAperture(a.aperture);
    for (CLineAperture& a : m_lineApertures)
        freeAperture(a.aperture);
    for (CHoleDrillTool& t : m_holeTools)
        freeAperture(t.aperture);
    if (!m_reqSetsHanded)
        for (pxdb::CReqSet* s : m_reqSets)
            delete s;
    // With a holder set, the stack-up belongs to that domain and must not be freed here.
    if (!m_stackupHolder)
        delete m_stackup;
    // Bills no built domain took go with the reader.
    for (pxdb::CBom* b : m_boms)
        if (std::find(m_bomsOwned.begin(), m_bomsOwned.end(), b) == m_bomsOwned.end())
            delete b;
}

void CSAXContentHandler::SetFunctionMode(const char* mode, const char* level)
{
    // A std::string cannot be built from a null pointer, so null becomes the empty text.
    m_functionMode = mode ? mode : "";
    m_functionLevel = level ? level : "";
}

// Returns false so that callers can write "return Fail()". The flag tells a real failure from the
// deliberate stop in EndElement, which returns false as well.
bool CSAXContentHandler::Fail()
{
    m_failed = true;
    return false;
}

bool CSAXContentHandler::StartElement(const char* localName, const pxxml::XmlAttributes& attributes)
{
    // Element, line and attributes are stored before OnChildStart runs, since the handlers read
    // them from here.
    m_attributes.SetAttributes(attributes);
    m_element = StringId(localName);
    m_line = attributes.Line();
    if (!m_stack.empty()) {
        CElementHandler* top = m_stack.back().get();
        if (!top)
            return Fail();
        // Only direct children are reported. Under a handler at depth 2, an unknown child raises
        // m_depth to 3 and its own children no longer match, so the whole subtree is skipped. The
        // counter goes up after this call, so that a handler pushed meanwhile matches it.
        if (m_depth == top->Context().depth && !top->OnChildStart())
            return Fail();
    }
    ++m_depth;
    return true;
}

bool CSAXContentHandler::EndElement(const char* localName)
{
    m_element = StringId(localName);
    if (!m_stack.empty()) {
        CElementHandler* top = m_stack.back().get();
        if (!top)
            return Fail();
        // The counter still includes the closing element, so it equals the top handler's depth
        // only when that handler's own element ends. OnEnd runs while the handler is still on the
        // stack; the pop destroys it.
        if (m_depth == top->Context().depth) {
            if (!top->OnEnd())
                return Fail();
            m_stack.pop_back();
            if (m_finished) {
                // The partial pass has what it needs: its step and domain, and the parse ends.
                if (m_stackupOnly) {
                    // GetStep makes the step if it does not exist, so the partial pass yields a
                    // domain to carry the stack-up. Recording the holder passes ownership to that
                    // domain.
                    COffspringStep* step = GetStep(StringId("StackupOnly"));
                    if (step && step->domain && m_stackup) {
                        step->domain->SetStackup(m_stackup);
                        m_stackupHolder = step->domain;
                    }
                } else if (m_reqSetsOnly) {
                    GetStep(StringId("SpecsOnly"));
                }
                // False ends the parse early, with m_failed left as it was.
                return false;
            }
        }
    }
    --m_depth;
    return true;
}

void CSAXContentHandler::PushHandler(std::unique_ptr<CElementHandler> handler)
{
    if (!handler) {
        TRELIS_LOG_ASSUME();
        return;
    }
    m_stack.push_back(std::move(handler));
}

// The message goes to the log of the step last fetched through GetStep. Before there is any step
// it takes the route without a domain.
void CSAXContentHandler::ReportMessage(const std::string& text)
{
    if (m_domain) {
        m_domain->AddLogEntry(StringId(text));
        return;
    }
    ReportWithoutDomain(text);
}

// Converts a length to database units of 10 nanometres: 1 inch is 2540000, 1 millimetre 100000 and
// 1 micron 100, so 0.5 mm gives 50000. An unknown unit code gives 0.
int CSAXContentHandler::ToDb(double value, int unit)
{
    double factor;
    switch (unit) {
    case 0:
        factor = 2540000.0;
        break;
    case 3:
        factor = 100000.0;
        break;
    case 4:
        factor = 100.0;
        break;
    default:
        return 0;
    }
    const double product = value * factor;
    // Tested before the cast, because casting a value outside the int range is undefined. The
    // limits lie half a unit beyond the int range, so that 2147483647.4, which still rounds to
    // INT_MAX, is let through.
    if (std::isnan(product) || product >= 2147483647.5 || product <= -2147483648.5) {
        // Said once per reader, however many lengths are limited.
        if (!m_saturationReported) {
            m_saturationReported = true;
            char text[160];
            std::snprintf(text, sizeof text,
                          "A length of %g is beyond the range of database units; it was limited to the range.", value);
            ReportMessage(text);
        }
        if (std::isnan(product))
            return 0;
        return product > 0 ? INT_MAX : INT_MIN;
    }
    // The cast cuts towards zero, so half a unit is added away from zero first: 2.5 becomes 3 and
    // -2.5 becomes -3.
    return (int)(product >= 0 ? product + 0.5 : product - 0.5);
}

// ---- steps -----------------------------------------------------------------------------------

COffspringStep* CSAXContentHandler::FindStep(STRID name)
{
    // Unlike GetStep, this neither creates a step nor changes the current domain.
    for (auto& s : m_steps)
        if (s->name == name)
            return s.get();
    return nullptr;
}

// Finds or creates the step, and in both cases makes its domain the current one, to which
// ReportMessage writes. A new step starts with host information, a panel and a solid fill context
// in its domain.
COffspringStep* CSAXContentHandler::GetStep(STRID name)
{
    if (COffspringStep* found = FindStep(name)) {
        m_domain = found->domain;
        return found;
    }
    auto step = std::make_unique<COffspringStep>();
    step->name = name;
    auto* domain = new pxdb::CPcbDomain(name);
    step->domain = domain;
    if (!domain->GetHostInfo())
        domain->SetHostInfo(new pxdb::CHostInfo);
    SetProp(domain->GetHostInfo(), 75, pxdb::VARIABLE::Int(6));
    auto* panel = new pxdb::CPanel(name);
    // A refused object still belongs to the caller and has to be deleted here.
    if (!domain->AddObject(panel))
        delete panel;
    auto* fill = new pxdb::CFillContext(StringId("SolidFill"));
    SetProp(fill, 202, pxdb::VARIABLE::Int(0));
    SetProp(fill, 61, pxdb::VARIABLE::Int(2));
    auto* context = new pxdb::CContext((unsigned)kNoColor, nullptr, fill, nullptr);
    domain->AddObject(fill);
    domain->AddObject(context);
    // The step keeps plain pointers for later use; both objects were added to the domain just
    // above.
    step->fillContext = fill;
    step->context = context;
    m_steps.push_back(std::move(step));
    m_domain = domain;
    // The list holds owning pointers, so this address stays valid when more steps are added.
    return m_steps.back().get();
}

// For step names that come from the file: it limits how many steps are made, and returns null past
// the limit, which callers must expect. A name already known is still served then, because it
// needs no new step.
COffspringStep* CSAXContentHandler::GetFileStep(STRID name)
{
    if (FindStep(name) || m_steps.size() < kMaxSteps)
        return GetStep(name);
    if (!m_tooManySteps) {
        m_tooManySteps = true;
        ReportMessage("The file names more than " + std::to_string(kMaxSteps) + " steps; step " + StringPtr(name) +
                      " and the further ones are not read.");
    }
    return nullptr;
}

bool CSAXContentHandler::BuildStepByName(const std::string& name)
{
    const STRID id = StringPresent(name);
    // A text without a string id cannot be the name of any step, so the search is skipped.
    COffspringStep* step = id ? FindStep(id) : nullptr;
    return step && BuildStep(step);
}

// Creates the property list and the property on first use and overwrites the value of one that
// exists. The list is attached to the object only after the domain has accepted it, so a refused
// list can be deleted without leaving a pointer behind.
void CSAXContentHandler::SetUserProp(pxdb::CPcbDomain* domain, pxdb::CNamedEntity* obj, STRID name, STRID value)
{
    if (!domain || !obj) {
        TRELIS_LOG_ASSUME();
        return;
    }
    pxdb::CPropertyList* list = obj->GetUserPropList();
    if (!list) {
        list = new pxdb::CPropertyList;
        if (!domain->AddObject(list)) {
            delete list;
            TRELIS_LOG_ASSUME();
            return;
        }
        obj->SetUserPropList(list);
    }
    pxdb::CUserProp* prop = list->FindProp(name);
    if (!prop) {
        prop = new pxdb::CUserProp(name);
        list->AddProp(prop);
    }
    prop->SetValue(value);
}

// ---- layers ----------------------------------------------------------------------------------

namespace {
// Default colours, taken by the layer's position in the table and starting again after eight.
const unsigned kFlashPalette[8] = {0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF9999, 0xFF99FF, 0xC0C0C0};
const unsigned kDrawPalette[8] = {0x0000AE, 0x0057AE, 0x00AEAE, 0x00AE00, 0xC4C400, 0xFF0000, 0xFF00FF, 0x808080};
}  // namespace

// A name already in the table returns its record unchanged, and the other arguments are then
// ignored. The third layer has k = 2 and takes colour 2; the ninth has k = 8 and takes colour 0
// again.
COffspringLayer* CSAXContentHandler::GetOrAddLayer(STRID name, int function, int side, int polarity)
{
    if (COffspringLayer* found = FindLayerRecord(name))
        return found;
    const std::size_t k = m_layers.size();
    COffspringLayer record;
    record.name = name;
    record.flashColor = kFlashPalette[k % 8];
    record.drawColor = kDrawPalette[k % 8];
    record.function = function;
    record.side = side;
    record.polarity = polarity;
    m_layers.push_back(std::move(record));
    return &m_layers.back();
}

int CSAXContentHandler::FindLayerRecordIndex(STRID name) const
{
    for (std::size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i].name == name)
            return (int)i;
    return -1;
}

COffspringLayer* CSAXContentHandler::FindLayerRecord(STRID name)
{
    const int i = FindLayerRecordIndex(name);
    return i < 0 ? nullptr : &m_layers[(std::size_t)i];
}

// This and the flash colour setter do nothing for kNoColor or for a layer not in the table, so the
// default colour stays.
void CSAXContentHandler::SetLayerDrawColor(STRID layer, int color)
{
    if (color == kNoColor)
        return;
    if (COffspringLayer* r = FindLayerRecord(layer))
        r->drawColor = (unsigned)color;
}

void CSAXContentHandler::SetLayerFlashColor(STRID layer, int color)
{
    if (color == kNoColor)
        return;
    if (COffspringLayer* r = FindLayerRecord(layer))
        r->flashColor = (unsigned)color;
}

// Creates the domain's layers from the shared table in table order. Layers that find no room are
// counted and reported together at the end.
void CSAXContentHandler::CreateDomainLayers(pxdb::CPcbDomain* domain)
{
    const STRID panelProfile = StringId("PanelProfile");
    int left = 0;
    for (COffspringLayer& record : m_layers) {
        // The records serve several domains in turn, so the number left by the one before is
        // cleared first; 0 then means no layer in this domain.
        record.domainLayer = 0;
        if (domain->GetLayerCount() >= pxdb::CPcbDomain::MAX_LAYERS - 1) {
            ++left;
            continue;
        }
        pxdb::CSingleLayer* layer = domain->CreateLayer(record.name);
        if (!layer) {
            ++left;
            continue;
        }
        if (record.name == panelProfile)
            SetUserProp(domain, layer, StringId("^DeleteOnEmpty"), 0);
        SetProp(layer, 106, pxdb::VARIABLE::Int(LayerUseOfFunction(record.function)));
        SetProp(layer, 188, pxdb::VARIABLE::Int(SurfaceOfSide(record.side)));
        SetProp(layer, 69, pxdb::VARIABLE::Int(record.function));
        if (record.function == 21)
            SetUserProp(domain, layer, StringId("^2581_SCORE"), 0);
        SetProp(layer, 91, pxdb::VARIABLE::Bool(record.polarity != 2));
        // Colours are stored as decimal text: 0x0000FF becomes "255".
        SetUserProp(domain, layer, StringId("^FlashColor"), StringId(std::to_string(record.flashColor)));
        SetUserProp(domain, layer, StringId("^DrawColor"), StringId(std::to_string(record.drawColor)));
        for (STRID ref : record.reqSetRefs)
            layer->AddReqSetRefId(ref);
        // BuildDrillLayerSet reads this number, so it has to run after this method and for the
        // same domain.
        record.domainLayer = layer->GetLayerNumber();
    }
    if (left > 0)
        ReportMessage("A design holds " + std::to_string(pxdb::CPcbDomain::MAX_LAYERS - 1) +
                      " layers: " + std::to_string(left) + " layers of the file were left out.");
}

// ---- apertures and drill tools ---------------------------------------------------------------

pxdb::CAperture* CSAXContentHandler::MakeRoundAperture(const std::string& name, int number, int shape, int width)
{
    auto* prim = new pxdb::CPrimitive(0);
    SetPrimitiveShape(prim, shape);
    // A negative width means no size, and the two size properties are then not set.
    if (width >= 0) {
        SetProp(prim, 202, pxdb::VARIABLE::Int(width));
        SetProp(prim, 72, pxdb::VARIABLE::Int(width));
    }
    auto* ap = new pxdb::CAperture(StringId(name));
    // A higher number is not stored as a property and shows only in the aperture's name.
    if (number <= 29999)
        SetProp(ap, 36, pxdb::VARIABLE::Int(number));
    SetProp(ap, 10, pxdb::VARIABLE::Int(pxdb::CAperture::AT_STANDARD));  // a primitive aperture
    SetProp(ap, 242, pxdb::VARIABLE::Object(prim));
    return ap;
}

// Holes with the same diameter, tolerances and plating share one tool; a difference in any of the
// four makes a new one.
pxdb::CAperture* CSAXContentHandler::GetHoleDrillTool(int diameter, int tolMinus, int tolPlus, int plating)
{
    for (const CHoleDrillTool& t : m_holeTools)
        if (t.diameter == diameter && t.tolMinus == tolMinus && t.tolPlus == tolPlus && t.plating == plating)
            return t.aperture;
    // Numbers follow the table position from 1, so the first tool is T1. CreateDomainDrillTools
    // counts the same table the same way, which keeps both numberings in step as long as entries
    // are only appended.
    const int n = (int)m_holeTools.size() + 1;
    CHoleDrillTool t;
    t.diameter = diameter;
    t.tolMinus = tolMinus;
    t.tolPlus = tolPlus;
    t.plating = plating;
    t.aperture = MakeRoundAperture("T" + std::to_string(n), n, 0, diameter);
    m_holeTools.push_back(t);
    return t.aperture;
}

pxdb::CAperture* CSAXContentHandler::GetLineAperture(STRID entryId, int lineEnd, int width, int tolMinus, int tolPlus,
                                                     bool toolMode, int plating)
{
    if (toolMode)
        return GetHoleDrillTool(width, tolMinus, tolPlus, plating);
    // A line without a dictionary entry reuses any aperture of the same end and width. A
    // dictionary entry gets its own aperture even when an equal one exists, because FindLineDesc
    // has to find it by its id.
    if (entryId == 0)
        for (const CLineAperture& a : m_lineApertures)
            if (a.lineEnd == lineEnd && a.width == width)
                return a.aperture;
    const int number = m_nextAperture;
    // The counter stops at INT_MAX, as going further would overflow.
    if (m_nextAperture < INT_MAX)
        ++m_nextAperture;
    CLineAperture a;
    a.lineEnd = lineEnd;
    a.width = width;
    a.entryId = entryId;
    a.aperture = MakeRoundAperture("D" + std::to_string(number), number, lineEnd == 2 ? 0 : 2, width);
    m_lineApertures.push_back(a);
    return a.aperture;
}

// Apertures made without a dictionary entry have id 0, so asking for 0 finds the first of those.
pxdb::CAperture* CSAXContentHandler::FindLineDesc(STRID entryId) const
{
    for (const CLineAperture& a : m_lineApertures)
        if (a.entryId == entryId)
            return a.aperture;
    return nullptr;
}

// Writes the tool table into one domain as new objects, so it can be called for several domains.
void CSAXContentHandler::CreateDomainDrillTools(pxdb::CPcbDomain* domain)
{
    int i = 0;
    for (const CHoleDrillTool& t : m_holeTools) {
        auto* tool = new pxdb::CDrillTool;
        SetProp(tool, 192, pxdb::VARIABLE::Int(++i));
        SetProp(tool, 90, pxdb::VARIABLE::Bool(t.plating == 2));
        // A negative diameter is not written, as in MakeRoundAperture.
        if (t.diameter >= 0) {
            SetProp(tool, 64, pxdb::VARIABLE::Int(t.diameter));
            SetProp(tool, 45, pxdb::VARIABLE::Int(t.diameter));
        }
        SetProp(tool, 62, pxdb::VARIABLE::Int(t.tolMinus));
        SetProp(tool, 63, pxdb::VARIABLE::Int(t.tolPlus));
        if (!domain->AddObject(tool))
            delete tool;
    }
}

// Makes a layer set for a drill layer of function 15 or 20 whose span has both ends. The ends are
// looked up in the domain, so CreateDomainLayers must have run. An end the domain lacks is
// reported and no set is made.
void CSAXContentHandler::BuildDrillLayerSet(pxdb::CPcbDomain* domain, const COffspringLayer& record)
{
    if ((record.function != 15 && record.function != 20) || !record.spanStart || !record.spanEnd)
        return;
    const int b = domain->FindLayerIdx(record.spanStart);
    const int c = domain->FindLayerIdx(record.spanEnd);
    if (b < 1 || c < 1) {
        ReportMessage(std::string("The span of drill layer ") + StringPtr(record.name) +
                      " names a layer that is not defined: " + StringPtr(b < 1 ? record.spanStart : record.spanEnd) +
                      ".");
        return;
    }
    if (b > c)
        return;
    // For a drill layer named DRILL from layer 1 to layer 4 the name is DrillLayerSet_DRILL_1_4.
    const std::string name =
        std::string("DrillLayerSet_") + StringPtr(record.name) + "_" + std::to_string(b) + "_" + std::to_string(c);
    if (domain->GetLayerCount() >= pxdb::CPcbDomain::MAX_LAYERS - 1) {
        ReportMessage("No layer number is left for " + name + ".");
        return;
    }
    pxdb::CDrillLayerSet* set = domain->CreateDrillLayerSet(StringId(name));
    if (!set) {
        ReportMessage("No layer number is left for " + name + ".");
        return;
    }
    // A domainLayer of 0 means the drill layer got no place in this domain; the set then receives
    // -1.
    set->SetDrillLayer(record.domainLayer > 0 ? record.domainLayer : -1);
    // Both ends are included. Only mixed, signal and power layers join; others inside the span are
    // passed over.
    for (int k = b; k <= c; ++k) {
        auto* layer = dynamic_cast<pxdb::CSingleLayer*>(domain->GetLayer(k));
        if (layer && (layer->GetLayerUse() == pxdb::LU_MIXED || layer->GetLayerUse() == pxdb::LU_SIGNAL ||
                      layer->GetLayerUse() == pxdb::LU_POWER))
            set->AddChild(layer);
    }
}

// Returns an index into m_layers, not a layer number of a domain, or -1 when nothing fits. A span
// with an end missing counts as a through hole, and so does one from a copper layer on side 1 to
// one on side 2.
int CSAXContentHandler::FindDrillLayerForSpan(STRID start, STRID end) const
{
    bool through = !start || !end;
    if (!through) {
        const int s = FindLayerRecordIndex(start), e = FindLayerRecordIndex(end);
        if (s < 0 || e < 0)
            return -1;
        const COffspringLayer& a = m_layers[(std::size_t)s];
        const COffspringLayer& b = m_layers[(std::size_t)e];
        if (!IsCopperFunction(a.function) || !IsCopperFunction(b.function))
            return -1;
        through = a.side == 1 && b.side == 2;
    }
    int last = -1;
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        const COffspringLayer& r = m_layers[i];
        if (!IsDrillFunction(r.function))
            continue;
        const bool hasSpan = r.spanStart && r.spanEnd;
        const bool same = hasSpan && r.spanStart == start && r.spanEnd == end;
        // A through hole also accepts drill layers that give no span; any other hole needs one
        // with exactly the same two ends.
        const bool match = through ? (!hasSpan || same) : same;
        if (!match)
            continue;
        // A layer of function 15 is taken at once. Otherwise the search runs to the end and the
        // last fitting layer is the answer.
        if (r.function == 15)
            return (int)i;
        last = (int)i;
    }
    return last;
}

// ---- colours ---------------------------------------------------------------------------------

int CSAXContentHandler::AddColor(STRID id, int color)
{
    // The first colour stored under an id stays; adding the id again only returns its index.
    for (std::size_t i = 0; i < m_colors.size(); ++i)
        if (m_colors[i].id == id)
            return (int)i;
    m_colors.push_back({id, color});
    return (int)m_colors.size() - 1;
}

const CColorDictionaryEntry* CSAXContentHandler::FindColor(STRID id) const
{
    for (const CColorDictionaryEntry& e : m_colors)
        if (e.id == id)
            return &e;
    return nullptr;
}

// ---- requirement sets and stack-up -----------------------------------------------------------

void CSAXContentHandler::AddReqSet(pxdb::CReqSet* reqSet)
{
    if (reqSet)
        m_reqSets.AddTail(reqSet);
}

void CSAXContentHandler::SetStackup(pxdb::CStackup* stackup)
{
    // Without this test, setting the same stack-up again would delete it and then keep the dead
    // pointer.
    if (stackup == m_stackup)
        return;
    // A later stack-up replaces the earlier one, which nobody else holds.
    if (m_stackupHolder) {
        // The domain has to let go before the delete below, or it would keep a pointer to freed
        // memory.
        m_stackupHolder->TakeStackup();
        m_stackupHolder = nullptr;
    }
    delete m_stackup;
    m_stackup = stackup;
}

void CSAXContentHandler::HandOverTo(pxdb::CPcbDomain* domain)
{
    if (!domain)
        return;
    // The stack-up has one holder at a time and moves to the domain given last, while the
    // requirement sets stay with the first. After calls for A and then B, B has the stack-up and A
    // the sets.
    if (m_stackupHolder && m_stackupHolder != domain)
        m_stackupHolder->TakeStackup();
    domain->SetStackup(m_stackup);
    m_stackupHolder = m_stackup ? domain : nullptr;
    if (m_reqSetsHanded)
        return;  // one owner only
    auto* list = new TList<pxdb::CReqSet*>;
    for (pxdb::CReqSet* s : m_reqSets)
        list->AddTail(s);
    domain->SetReqSets(list);
    m_reqSetsHanded = true;
}

void CSAXContentHandler::HandReqSetsTo(TList<pxdb::CReqSet*>& list)
{
    list.RemoveAll();
    for (pxdb::CReqSet* s : m_reqSets)
        list.AddTail(s);
    // From here on the sets belong to the holder of the list, and the destructor leaves them
    // alone.
    m_reqSetsHanded = true;
}

}  // namespace Mivvet
