/*
 * Parses a step's EDA data file into nets with subnets, and packages with pins and outlines, then
 * ties them to the components. ReadEdaData drives it: the header maps layer numbers to matrix
 * rows, the component files are loaded, and each further line is dispatched by its keyword. Field
 * readers such as QInt and QPoint return false on failure, and the record readers report the error
 * and return null. The order matters: TOP subnets index the components and FIDs index the layer
 * feature files, so both must be loaded before the NET section. Pin merging, toeprint placement
 * and subnet claiming follow once all lines are read.
 */
#include "libs/odb/OdbEda.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/LogRange.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbManager.h"
#include "libs/odb/OdbMatrix.h"
#include "libs/odb/OdbText.h"
#include "pxdb/Geometry.h"

namespace quenby {

namespace {

// Restores the parser's comma mode on every way out of a read.
class EdaCommaMode {
public:
    // m_was is filled from the parser before the body changes the mode, so nested guards unwind to
    // the right value.
    EdaCommaMode(COdbFileParser& p, bool on) : m_p(p), m_was(p.GetCommaMode()) { p.SetCommaMode(on); }
    ~EdaCommaMode() { m_p.SetCommaMode(m_was); }
    EdaCommaMode(const EdaCommaMode&) = delete;
    EdaCommaMode& operator=(const EdaCommaMode&) = delete;

private:
    COdbFileParser& m_p;
    bool m_was;
};

}  // namespace

// Text beyond 1023 characters is cut off, since vsnprintf stops at the buffer's size.
std::string OdbPrintf(const char* fmt, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

namespace {

bool OutlineListsIdentical(const OdbOutlines& a, const OdbOutlines& b)
{
    // Walked side by side until one list ends: a list and a longer one that starts with it match.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (!(*a[i] == *b[i]))
            return false;
    return true;
}

}  // namespace

// ---- quiet field reads ----

bool COdbRecordParser::QInt(int& out)
{
    // Reads an integer and also takes a decimal, cut toward zero: 3.9 gives 3 and -3.9 gives -3.
    // The 2.0e9 limit keeps the conversion of a decimal within int.
    pxdb::VARIABLE& t = CurrentToken();
    if (!NextToken(t, false, pxdb::VarType::None, false, nullptr))
        return false;
    if (t.type == pxdb::VarType::Int) {
        out = (int)t.i;
        return true;
    }
    if (t.type == pxdb::VarType::Double && std::fabs(t.d) < 2.0e9) {
        out = (int)std::trunc(t.d);
        return true;
    }
    return false;
}

bool COdbRecordParser::QWord(STRID& out)
{
    pxdb::VARIABLE& t = CurrentToken();
    if (!NextToken(t, false, pxdb::VarType::Str, false, nullptr))
        return false;
    out = (STRID)t.i;
    // Id 0 stands for no word, so it counts as a failed read.
    return out != 0;
}

// Only the first character is kept, so "Top" yields 'T'. A successful read never yields a zero
// character, and the strchr lookups in ReadPlaneSubnet and ReadFid depend on that, since strchr
// would find the string's terminator.
bool COdbRecordParser::QLetter(char& out)
{
    STRID w = 0;
    if (!QWord(w))
        return false;
    out = Text(w)[0];
    return out != 0;
}

bool COdbRecordParser::QSize(int& out)
{
    pxdb::VARIABLE& t = CurrentToken();
    if (!NextToken(t, false, pxdb::VarType::None, false, nullptr))
        return false;
    double v = 0;
    if (t.type == pxdb::VarType::Int)
        v = (double)t.i;
    else if (t.type == pxdb::VarType::Double && std::isfinite(t.d))
        v = t.d;
    else
        return false;
    // Both factors lead to the same unit, 100000 to the millimetre: 1.5 mm becomes 150000 and 0.05
    // inch becomes 127000. Unlike the other field readers, this one reports an error itself when
    // the result does not fit an int.
    if (!RoundToInt(v * (IsUnitsMM() ? 100000.0 : 2540000.0), out)) {
        ParseError("Unable to scale. Value out of range.");
        return false;
    }
    return true;
}

bool COdbRecordParser::QPoint(TPt<int>& out)
{
    int x = 0, y = 0;
    if (!QSize(x) || !QSize(y))
        return false;
    // Assigned only once both coordinates are read, so a failed read leaves the caller's point
    // untouched.
    out = TPt<int>(x, y);
    return true;
}

bool COdbRecordParser::QAngle(int& out)
{
    pxdb::VARIABLE& t = CurrentToken();
    if (!NextToken(t, false, pxdb::VarType::None, false, nullptr))
        return false;
    long long a = 0;
    if (t.type == pxdb::VarType::Int)
        a = t.i * 1000;
    else if (t.type == pxdb::VarType::Double && std::isfinite(t.d) && std::fabs(t.d) < 1.0e12)
        a = (long long)std::trunc(t.d * 1000.0);
    else
        return false;
    // Angles are thousandths of a degree in the range 0 to 359999. The remainder keeps the sign of
    // its operand, hence the correction: -90 becomes -90000 and then 270000, while 450 becomes
    // 90000.
    a %= 360000;
    if (a < 0)
        a += 360000;
    out = (int)a;
    return true;
}

// ---- records' classes ----

CSubnet::~CSubnet() = default;

// Reaching the base version is logged as an error; the kinds that the parser tests for come from
// the derived subnets.
int CSubnet::GetKind() const
{
    TRELIS_LOG_ERROR();
    return 0;
}

// Takes ownership of the fid.
void CSubnet::AddFid(CFid* fid)
{
    if (!fid) {
        TRELIS_LOG_ASSUME();
        return;
    }
    fids.emplace_back(fid);
}

CToeSubnet::~CToeSubnet()
{
    // A subnet dropped before its file was read must not stay in its component's list.
    if (comp) {
        // comp is null here when the component was destroyed first, because its destructor clears
        // the pointer in each subnet it lists.
        auto& list = comp->toeSubnets;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == this) {
                list.erase(it);
                break;
            }
    }
}

void COdbNet::AddSubnet(CSubnet* subnet)
{
    if (!subnet) {
        TRELIS_LOG_ASSUME();
        return;
    }
    subnets.emplace_back(subnet);
}

COdbOutline::~COdbOutline()
{
    for (pxdb::CPolygon* p : contour)
        DeletePolygon(p);
}

bool COdbOutline::operator==(const COdbOutline& o) const
{
    if (kind != o.kind)
        return false;
    switch (kind) {
    case OK_CIRCLE:
    case OK_SQUARE:
        return point == o.point && size == o.size;
    case OK_RECTANGLE:
        return point == o.point && size == o.size && size2 == o.size2;
    case OK_CONTOUR:
        // Contours are compared over the polygons both have, so a shorter contour equals a longer
        // one that begins with the same polygons.
        for (std::size_t i = 0; i < contour.size() && i < o.contour.size(); ++i)
            if (*contour[i] != *o.contour[i])
                return false;
        return true;
    default:
        // An outline of any other kind equals nothing, itself included.
        return false;
    }
}

// Takes ownership of the pin, even on failure, when it is deleted. pins and pinMap grow together;
// a skipped index has a null pin and a map entry of -1, and a fresh pin maps to itself.
void COdbPackage::AddPin(int index, COdbPin* pin)
{
    if (index < 0 || !pin) {
        TRELIS_LOG_ASSUME();
        delete pin;
        return;
    }
    if ((int)pins.size() <= index) {
        pins.resize((std::size_t)index + 1);
        pinMap.resize((std::size_t)index + 1, -1);
    }
    pins[(std::size_t)index].reset(pin);
    pinMap[(std::size_t)index] = index;
}

COdbPin* COdbPackage::GetPin(int index) const
{
    if (index < 0 || index >= (int)pinMap.size()) {
        LogRange(__FILE__, __LINE__);
        return nullptr;
    }
    // Lookups go through pinMap, so the index of a merged pin returns the pin it was merged into.
    const int to = pinMap[(std::size_t)index];
    if (to < 0 || to >= (int)pins.size())
        return nullptr;
    return pins[(std::size_t)to].get();
}

COdbPin* COdbPackage::FindPin(STRID pinName) const
{
    for (const auto& p : pins)
        if (p && p->name == pinName)
            return p.get();
    return nullptr;
}

int COdbPackage::CountDistinctPins() const
{
    int n = 0;
    // A pin that still maps to itself has not been merged away: a pinMap of 0, 1, 0, 3 gives 3.
    for (std::size_t i = 0; i < pinMap.size(); ++i)
        n += pinMap[i] == (int)i ? 1 : 0;
    return n;
}

void COdbPackage::MergePin(int k, int j)
{
    if (k < 0 || j < 0 || k >= (int)pinMap.size() || j >= (int)pinMap.size()) {
        LogRange(__FILE__, __LINE__);
        return;
    }
    // Copies the target of j rather than j itself. If j was already merged into 0, k goes to 0 as
    // well, so GetPin needs just one step.
    pinMap[(std::size_t)k] = pinMap[(std::size_t)j];
}

void COdbPackage::MergeIdenticalPins()
{
    const int n = (int)pinMap.size();
    // The lowest index of a group of identical pins survives: if pins 0 and 2 match, pinMap
    // becomes 0, 1, 0. Neither vector shrinks, so pin numbers in toeprints stay valid. The test b
    // != a skips pins that have already been merged.
    for (int j = 0; j < n; ++j) {
        const COdbPin* a = GetPin(j);
        if (!a)
            continue;
        for (int k = j + 1; k < n; ++k) {
            const COdbPin* b = GetPin(k);
            if (b && b != a && b->name == a->name && b->loc == a->loc && b->type == a->type &&
                OutlineListsIdentical(a->outlines, b->outlines))
                MergePin(k, j);
        }
    }
}

// ---- the EDA data file ----

COdbEdaParser::Keywords::Keywords()
    : HDR(StringId("HDR")), LYR(StringId("LYR")), NET(StringId("NET")), SNT(StringId("SNT")), PKG(StringId("PKG")),
      PIN(StringId("PIN")), FGR(StringId("FGR")), FID(StringId("FID")), PRP(StringId("PRP")), TOP(StringId("TOP")),
      VIA(StringId("VIA")), TRC(StringId("TRC")), PLN(StringId("PLN")), CR(StringId("CR")), SQ(StringId("SQ")),
      RC(StringId("RC")), CT(StringId("CT")), OB(StringId("OB")), OS(StringId("OS")), OC(StringId("OC")),
      OE(StringId("OE")), CE(StringId("CE"))
{}

COdbEdaParser::COdbEdaParser(COdbManager* manager, CMatrixStep* step_) : COdbRecordParser(manager), step(step_)
{
    if (!step)
        TRELIS_LOG_ASSUME();
}

COdbEdaParser::~COdbEdaParser()
{
    // Toeprint subnets take themselves out of their components' lists: the nets go first.
    m_netsByName.clear();
    nets.clear();
    topComps.clear();
    bottomComps.clear();
    packages.clear();
}

// Names are compared without regard to case, and the first matching layer wins.
const CMatrixLayer* COdbEdaParser::FindMatrixLayer(STRID name) const
{
    if (!step || !step->layers || !name)
        return nullptr;
    for (const auto& l : *step->layers)
        if (l->name && strcasecmp(Text(l->name), Text(name)) == 0)
            return l.get();
    return nullptr;
}

CLayerFeaturesFile* COdbEdaParser::GetLyrFeatures(int position) const
{
    if (position < 0 || position >= (int)layerMap.size()) {
        LogRange(__FILE__, __LINE__);
        return nullptr;
    }
    // Two steps lead to the file: the position in the LYR line gives a matrix row, and the row
    // indexes the step's layer files. A name that matched no layer has row -1 and yields null.
    const int row = layerMap[(std::size_t)position];
    if (!step || row < 0 || row >= (int)step->layerFiles.size())
        return nullptr;
    return step->layerFiles[(std::size_t)row].get();
}

CFeature* COdbEdaParser::GetFeature(const CFid& fid) const
{
    // Checked here too, so that a bad layer number returns null without the range log of
    // GetLyrFeatures.
    if (fid.layer < 0 || fid.layer >= (int)layerMap.size())
        return nullptr;
    CLayerFeaturesFile* f = GetLyrFeatures(fid.layer);
    if (!f || fid.feature < 0 || fid.feature >= f->GetFeatureCount())
        return nullptr;
    return f->GetFeature(fid.feature);
}

COdbPackage* COdbEdaParser::GetPackage(int index) const
{
    if (index < 0 || index >= (int)packages.size())
        return nullptr;
    return packages[(std::size_t)index].get();
}

void COdbEdaParser::ReadHeader()
{
    // HDR and UNITS= come in either order ahead of LYR: writers differ.
    bool haveHdr = false, haveUnits = false;
    for (;;) {
        if (ReadLine() == LS_EOF) {
            if (!haveHdr)
                ParseError("Expecting file to begin with a HDR statement.");
            ParseError("Missing expected LYR statement.");
            return;
        }
        const char* c = GetCursor();
        if (!haveHdr && std::strncmp(c, "HDR", 3) == 0 && (c[3] == 0 || c[3] == ' ' || c[3] == '\t')) {
            haveHdr = true;
            continue;
        }
        if (!haveUnits && std::strncmp(c, "UNITS=", 6) == 0) {
            haveUnits = true;
            std::size_t n = 0;
            while (c[6 + n] && c[6 + n] != ' ' && c[6 + n] != '\t')
                ++n;
            SetUnits(std::string_view(c + 6, n) == "MM" ? FU_MM : FU_INCH);
            continue;
        }
        // The first line that is neither header record is left unread, and it has to be the LYR
        // line. A second HDR or UNITS line also ends up here.
        break;
    }
    if (!haveHdr)
        ParseError("Expecting file to begin with a HDR statement.");
    STRID w = 0;
    if (!GetWord(w, true) || w != m_kw.LYR) {
        ParseError("Missing expected LYR statement.");
        return;
    }
    while (TokenAvail()) {
        if (!GetWord(w, true)) {
            ParseError("Lex error.");
            break;
        }
        const CMatrixLayer* l = FindMatrixLayer(w);
        if (!l && step && step->layers) {
            // A layer name with blanks ("DIMENSIONS BOTTOM") spans words here: the longest run of
            // words that names a layer is that layer.
            std::string joined = Text(w);
            const char* after = nullptr;
            STRID next = 0;
            const char* save = GetCursor();
            while (TokenAvail() && GetWord(next, true)) {
                joined += ' ';
                joined += Text(next);
                for (const auto& m : *step->layers)
                    if (m->name && strcasecmp(Text(m->name), joined.c_str()) == 0) {
                        l = m.get();
                        after = GetCursor();
                    }
            }
            // Without a match, the cursor returns to just after the first word, so the words tried
            // in the run are looked up again as names of their own.
            SetCursor(after ? after : save);
        }
        // Every name gets an entry, even an unknown one, because FIDs refer to layers by their
        // position in this line. Leaving one out would shift all later layers.
        layerMap.push_back(l ? l->row : -1);
    }
}

COdbNet* COdbEdaParser::FindOrAddNet()
{
    const char* c = GetCursor();
    while (*c == ' ' || *c == '\t')
        ++c;
    const char* end = std::strchr(c, ';');
    // The name is everything up to ';' without its outer blanks, so " GND PLANE ;1" gives "GND
    // PLANE". Reading it as words would lose the inner blank.
    std::size_t n = end ? (std::size_t)(end - c) : std::strlen(c);
    while (n > 0 && (c[n - 1] == ' ' || c[n - 1] == '\t'))
        --n;
    SetCursor(c + std::strlen(c));
    if (n == 0) {
        ParseError("Expected net name not found.");
        return nullptr;
    }
    const STRID name = StringId(std::string(c, n));
    // A reference to the map's slot, so storing the new net below also registers it. A name met
    // again returns the first net, and the later subnets join it.
    COdbNet*& held = m_netsByName[name];
    if (held)
        return held;
    auto* net = new COdbNet;
    net->name = name;
    nets.emplace_back(net);
    held = net;
    m_lastNet = (int)nets.size() - 1;
    GetManager()->StatusStep();
    return net;
}

CSubnet* COdbEdaParser::ReadSubnet()
{
    STRID w = 0;
    if (!TokenAvail() || !QWord(w)) {
        ParseError("Expected net name not found.");
        return nullptr;
    }
    if (w == m_kw.TOP)
        return ReadToeprintSubnet();
    if (w == m_kw.VIA)
        return ReadViaSubnet();
    if (w == m_kw.TRC)
        return ReadTraceSubnet();
    if (w == m_kw.PLN)
        return ReadPlaneSubnet();
    ParseError("Unrecognized Subnet type.");
    return nullptr;
}

CSubnet* COdbEdaParser::ReadToeprintSubnet()
{
    char side = 0;
    if (!TokenAvail() || !QLetter(side)) {
        ParseError("Expected toeprint board side (T or B).");
        return nullptr;
    }
    if (side != 'T' && side != 'B') {
        ParseError("Unrecognized toeprint board side.");
        return nullptr;
    }
    int comp = 0, pin = 0;
    if (!QInt(comp)) {
        ParseError("Expected a component index.");
        return nullptr;
    }
    if (!QInt(pin)) {
        ParseError("Expected a component pin index.");
        return nullptr;
    }
    OdbComps& comps = side == 'T' ? topComps : bottomComps;
    // Only loaded components can be matched, so every TOP subnet is rejected here if the component
    // files were not read.
    if (comp < 0 || comp >= (int)comps.size()) {
        ParseError("Component index out of range.");
        return nullptr;
    }
    auto* s = new CToeSubnet;
    s->pinIndex = pin;
    s->comp = comps[(std::size_t)comp].get();
    // The component lists the subnet before any net owns it. If ReadEdaData later drops the
    // subnet, its destructor takes it out again.
    s->comp->toeSubnets.push_back(s);
    return s;
}

CSubnet* COdbEdaParser::ReadViaSubnet()
{
    // VIA takes no fields, and extra data makes the whole subnet invalid.
    if (TokenAvail()) {
        ParseError("Unexpected data after VIA keyword.");
        return nullptr;
    }
    return new CViaSubnet;
}

CSubnet* COdbEdaParser::ReadTraceSubnet()
{
    if (TokenAvail()) {
        ParseError("Unexpected data after TRC keyword.");
        return nullptr;
    }
    return new CTrcSubnet;
}

CSubnet* COdbEdaParser::ReadPlaneSubnet()
{
    char fill = 0, cut = 0;
    if (!TokenAvail() || !QLetter(fill)) {
        ParseError("Expected plane fill type.");
        return nullptr;
    }
    const char* fills = "SHO";
    const char* f = std::strchr(fills, fill);
    if (!f) {
        ParseError("Unrecognized plane fill type.");
        return nullptr;
    }
    if (!TokenAvail() || !QLetter(cut)) {
        ParseError("Expected plane cutout type.");
        return nullptr;
    }
    const char* cuts = "CROE";
    const char* k = std::strchr(cuts, cut);
    if (!k) {
        ParseError("Unrecognized plane cutout type.");
        return nullptr;
    }
    int size = 0;
    if (!TokenAvail() || !QSize(size)) {
        ParseError("Expected plane fill size.");
        return nullptr;
    }
    if (size < 0) {
        ParseError("Plane fill size must be 0 or greater.");
        return nullptr;
    }
    auto* s = new CPlnSubnet;
    // Types are stored as the letter's place in the string, counted from 1: S, H, O give 1, 2, 3
    // and C, R, O, E give 1 to 4. Reordering either string changes the stored values.
    s->fillType = (std::uint8_t)(f - fills + 1);
    s->cutoutType = (std::uint8_t)(k - cuts + 1);
    s->fillSize = size;
    return s;
}

CFid* COdbEdaParser::ReadFid()
{
    char type = 0;
    if (!TokenAvail() || !QLetter(type)) {
        ParseError("Expected a FID type (C, L, or H).");
        return nullptr;
    }
    const char* types = "CLH";
    const char* t = std::strchr(types, type);
    if (!t) {
        ParseError("Unrecognized FID type.");
        return nullptr;
    }
    int layer = 0, feature = 0;
    if (!QInt(layer)) {
        ParseError("Expected a layer number for FID.");
        return nullptr;
    }
    if (layer < 0 || layer >= (int)layerMap.size()) {
        ParseError("FID layer out of range.", true);
        if (COdbManager* m = GetManager())
            ++m->losses;
        return nullptr;
    }
    if (!QInt(feature)) {
        ParseError("Expected a feature number.");
        return nullptr;
    }
    // A layer the matrix or the step lacks is dropped without a word.
    CLayerFeaturesFile* file = layerMap[(std::size_t)layer] < 0 ? nullptr : GetLyrFeatures(layer);
    if (!file)
        return nullptr;
    // The check uses the feature count of the layer file, so the layer files must be loaded before
    // the EDA data. A feature out of range counts as a loss.
    if (feature < 0 || feature >= file->GetFeatureCount()) {
        ParseError("Feature number out of range.", true);
        if (COdbManager* m = GetManager())
            ++m->losses;
        return nullptr;
    }
    auto* fid = new CFid;
    fid->type = (std::uint8_t)(t - types + 1);
    fid->layer = (std::int16_t)layer;
    fid->feature = feature;
    return fid;
}

COdbPackage* COdbEdaParser::ReadPackage()
{
    STRID name = 0;
    {
        // Only the name is read with comma mode off. The guard ends with this block, so the
        // earlier mode is back before the pitch is read.
        EdaCommaMode plain(*this, false);
        if (!TokenAvail() || !QWord(name)) {
            ParseError("Expecting package name.");
            return nullptr;
        }
    }
    int pitch = 0;
    if (!QSize(pitch)) {
        ParseError("Expecting package pitch.");
        return nullptr;
    }
    TPt<int> lo, hi;
    if (!QPoint(lo) || !QPoint(hi)) {
        ParseError("Expecting package bounds.");
        return nullptr;
    }
    // A repeated name is reported but the package is still added: components refer to packages by
    // number, and skipping one would shift those after it.
    for (const auto& p : packages)
        if (p->name == name) {
            ParseError("Package name already defined.", true);
            break;
        }
    auto* pkg = new COdbPackage;
    pkg->name = name;
    pkg->pitch = pitch;
    pkg->bounds = TRct<int>(lo.x, lo.y, hi.x, hi.y);
    // Corners may come in any order and are sorted, so x from 500 to -500 is stored as -500 to
    // 500. The empty value is left as it is.
    if (!pkg->bounds.IsEmptyValue()) {
        if (pkg->bounds.x1 > pkg->bounds.x2)
            std::swap(pkg->bounds.x1, pkg->bounds.x2);
        if (pkg->bounds.y1 > pkg->bounds.y2)
            std::swap(pkg->bounds.y1, pkg->bounds.y2);
    }
    packages.emplace_back(pkg);
    return pkg;
}

COdbPin* COdbEdaParser::ReadPin(COdbPackage& package)
{
    STRID name = 0;
    if (!TokenAvail() || !QWord(name)) {
        ParseError("Expecting pin name.");
        return nullptr;
    }
    char type = 0;
    if (!TokenAvail() || !QLetter(type)) {
        ParseError("Expecting pin type.");
        return nullptr;
    }
    // An unrecognized type is reported and the pin is kept as a through-hole pin.
    std::uint8_t pt = PIN_THROUGH;
    if (type == 'T') {
        pt = PIN_THROUGH;
    } else if (type == 'B') {
        pt = PIN_BLIND;
    } else if (type == 'S') {
        pt = PIN_SURFACE;
    } else {
        ParseError(OdbPrintf("%s:%s - Unrecognized pin type: %c, defaulting to thru-hole.", Text(package.name),
                             Text(name), type),
                   true);
    }
    TPt<int> at;
    if (!QPoint(at)) {
        ParseError("Expecting a pin location.");
        return nullptr;
    }
    // The pin joins the package at its current pin count, so pins are numbered in file order. The
    // package owns it; the returned pointer only serves to attach outlines.
    auto* pin = new COdbPin;
    pin->name = name;
    pin->type = pt;
    pin->loc = at;
    package.AddPin(package.GetPinCount(), pin);
    return pin;
}

COdbOutline* COdbEdaParser::ReadOutline(STRID word)
{
    // ReadEdaData passes only CR, SQ, RC or CT, so a word that is none of the first three tested
    // here is handled as a rectangle with width and height.
    if (word == m_kw.CT)
        return ReadContour();
    TPt<int> at;
    if (!QPoint(at)) {
        ParseError("Expecting a outline location.");
        return nullptr;
    }
    auto o = std::make_unique<COdbOutline>();
    o->point = at;
    if (word == m_kw.CR || word == m_kw.SQ) {
        if (!QSize(o->size)) {
            ParseError("Expected a outline size.");
            return nullptr;
        }
        o->kind = word == m_kw.CR ? OK_CIRCLE : OK_SQUARE;
        o->size2 = o->size;
        return o.release();
    }
    if (!QSize(o->size)) {
        ParseError("Expected a outline width.");
        return nullptr;
    }
    if (!QSize(o->size2)) {
        ParseError("Expected a outline height.");
        return nullptr;
    }
    o->kind = OK_RECTANGLE;
    return o.release();
}

COdbOutline* COdbEdaParser::ReadContour()
{
    // Stays null until the first polygon, so a contour closed by CE without one returns null and
    // the caller skips it. On an early return, the polygons gathered so far are freed with the
    // outline.
    std::unique_ptr<COdbOutline> o;
    for (;;) {
        if (ReadLine() == LS_EOF) {
            ParseError("Unexpected EOF. Missing CE.");
            return nullptr;
        }
        if (GetManager()->errorCount > MAX_ERRORS - 1) {
            ShowError("Massive errors. Translation aborted.");
            return nullptr;
        }
        STRID w = 0;
        if (!GetWord(w, true)) {
            ParseError("Lex error.");
            continue;
        }
        if (w == m_kw.CE)
            return o.release();
        if (w != m_kw.OB)
            continue;
        // The polygon ends the contour when the file or the job's error allowance ran out in it.
        pxdb::CPolygon* poly = ReadContourPolygon();
        if (!poly)
            return nullptr;
        if (!o) {
            o = std::make_unique<COdbOutline>();
            o->kind = OK_CONTOUR;
        }
        o->contour.push_back(poly);
    }
}

pxdb::CPolygon* COdbEdaParser::ReadContourPolygon()
{
    TPt<int> start;
    if (!QPoint(start))
        ParseError("Failed to read surface poly starting point.");
    bool hole = false;
    char t = 0;
    if (TokenAvail() && QLetter(t))
        hole = t == 'H';
    else
        ParseError("Expected 'H' or 'I' surface poly type is missing. Defaulting to 'I'.", true);
    // Owned by hand until it is returned, so each early return has to call DeletePolygon first.
    auto* poly = new pxdb::CPolygon;
    pxdb::VARIABLE v = pxdb::VARIABLE::Int(hole ? 1 : 0);
    poly->Do(pxdb::DoAction::Set, pxdb::PropId::Cutout, v);
    poly->AddCorner(new pxdb::CPolyCrn(start));
    for (;;) {
        if (ReadLine() == LS_EOF) {
            ParseError("End-Of-File reached before End-Of-Poly (OE) code.");
            DeletePolygon(poly);
            return nullptr;
        }
        if (GetManager()->errorCount >= MAX_ERRORS) {
            ShowError("Massive errors. Translation aborted.");
            DeletePolygon(poly);
            return nullptr;
        }
        STRID k = 0;
        if (!GetWord(k, true)) {
            ParseError("Unrecognized surface poly data.");
            continue;
        }
        if (k == m_kw.OS) {
            TPt<int> p;
            if (!QPoint(p))
                ParseError("Failed to read poly corner.");
            poly->AddCorner(new pxdb::CPolyCrn(p));
        } else if (k == m_kw.OC) {
            TPt<int> e, c;
            if (!QPoint(e)) {
                ParseError("Failed to read poly arc endpoint.");
                continue;
            }
            if (!QPoint(c)) {
                ParseError("Failed to read poly arc center point.");
                continue;
            }
            bool cw = true;
            char d = 0;
            if (!TokenAvail() || !QLetter(d))
                ParseError("Expected cw/ccw field is missing from arc.");
            else if (d == 'N')
                cw = false;
            else if (d != 'Y')
                ParseError("Expected 'Y' or 'N' for cw/ccw field is missing.");
            // An arc adds two corners: its center, flagged as an arc with its direction, and then
            // its end point. "OC 10 0 5 0 Y" adds center (5, 0), clockwise, then (10, 0), and the
            // arc starts at the corner before them. A missing or unknown direction is reported and
            // taken as clockwise.
            poly->AddCorner(new pxdb::CPolyCrn(c, true, cw));
            poly->AddCorner(new pxdb::CPolyCrn(e));
        } else if (k == m_kw.OE) {
            return poly;
        } else {
            ParseError("Unrecognized surface poly data.");
        }
    }
}

}  // namespace quenby

namespace quenby {

bool COdbEdaParser::ReadEdaData(const std::string& jobFolder, bool componentFiles)
{
    COdbManager* m = GetManager();
    EdaCommaMode commas(*this, true);
    ReadHeader();
    if (componentFiles && !ReadComponentFiles(jobFolder))
        ShowError("Matrix failed to read component file(s).");
    // The count belongs to the manager, so errors recorded before this file also stop the read
    // here.
    if (m->errorCount != 0)
        return false;

    COdbNet* net = nullptr;
    // The current subnet; owned here until it is added to its net.
    CSubnet* subnet = nullptr;
    // Owns the current subnet until its first stored FID or the next NET line moves it to the net.
    // The plain pointer subnet stays usable after that, so further FIDs still reach it.
    std::unique_ptr<CSubnet> unadded;
    int subnetCount = 0;
    COdbPackage* package = nullptr;
    COdbPin* pin = nullptr;
    bool outlinesToPackage = false;
    bool sawPackage = false;

    auto addCurrent = [&] {
        if (unadded && net)
            net->AddSubnet(unadded.release());
        unadded.reset();
    };
    auto finishCurrent = [&] {
        // When another SNT line or the end of the file comes, a subnet that got no FID is dropped
        // unless it is a toeprint, which still links a component pin to the net.
        if (unadded && (!unadded->fids.empty() || unadded->GetKind() == SK_TOEPRINT))
            addCurrent();
        unadded.reset();
    };

    while (ReadLine() != LS_EOF) {
        if (m->errorCount >= MAX_ERRORS) {
            ShowError("Massive errors. Translation aborted.");
            return false;
        }
        STRID w = 0;
        if (!GetWord(w, true)) {
            ParseError("Lex error.");
            continue;
        }
        if (w == m_kw.NET) {
            // Must run before net changes, or the last subnet would land in the new net.
            addCurrent();
            net = FindOrAddNet();
            subnet = nullptr;
            subnetCount = 0;
        } else if (w == m_kw.SNT) {
            if (!net) {
                ParseError("Skipping orphan subnet.");
                continue;
            }
            finishCurrent();
            CSubnet* s = ReadSubnet();
            // A number is used up even when the subnet cannot be read. Toeprints name their subnet
            // by this number, so the later ones must keep their place in the file.
            const int index = subnetCount++;
            subnet = s;
            if (s) {
                s->netIndex = m_lastNet;
                s->subnetIndex = index;
                unadded.reset(s);
            }
        } else if (w == m_kw.FID) {
            if (!subnet)
                continue;
            std::unique_ptr<CFid> fid(ReadFid());
            // The FID is still read, so its errors are reported, but after the first PKG line it
            // no longer belongs to the last subnet.
            if (!fid || sawPackage)
                continue;
            CFeature* f = GetFeature(*fid);
            // A toeprint subnet keeps only pads. Any other feature goes into a trace subnet of its
            // own with the same net and subnet numbers, which waits in pending and is appended
            // after the net's other subnets when the file ends.
            if (subnet->GetKind() == SK_TOEPRINT && f && f->GetKind() != FK_PAD) {
                auto* trace = new CTrcSubnet;
                trace->netIndex = subnet->netIndex;
                trace->subnetIndex = subnet->subnetIndex;
                trace->AddFid(fid.release());
                net->pending.emplace_back(trace);
            } else {
                if (unadded.get() == subnet)
                    addCurrent();
                subnet->AddFid(fid.release());
            }
        } else if (w == m_kw.PKG) {
            sawPackage = true;
            package = ReadPackage();
            // Outlines after PKG describe the package until the first PIN line; from then on they
            // go to the latest pin.
            outlinesToPackage = package != nullptr;
        } else if (w == m_kw.PIN) {
            if (!package) {
                ParseError("Skipping orphan pin.");
                continue;
            }
            pin = ReadPin(*package);
            outlinesToPackage = false;
        } else if (w == m_kw.FGR || w == m_kw.PRP) {
        } else if (w == m_kw.CR || w == m_kw.SQ || w == m_kw.RC || w == m_kw.CT) {
            std::unique_ptr<COdbOutline> o(ReadOutline(w));
            if (!o)
                continue;
            if (outlinesToPackage && package)
                package->outlines.push_back(std::move(o));
            else if (pin)
                pin->outlines.push_back(std::move(o));
        } else {
            ParseError("Unrecognized keyword.");
        }
    }
    // Repeats the test from the loop, because the last line can be the one that reaches the limit.
    if (m->errorCount >= MAX_ERRORS)
        return false;
    finishCurrent();
    for (auto& n : nets) {
        for (auto& s : n->pending)
            n->subnets.push_back(std::move(s));
        n->pending.clear();
    }
    // The order of these steps matters: MoveToeprints needs the finished packages, and
    // ClaimToeprintSubnets compares the toeprints that MoveToeprints has put in place.
    for (auto& p : packages)
        p->MergeIdenticalPins();
    for (auto& c : topComps)
        c->MoveToeprints(*this);
    for (auto& c : bottomComps)
        c->MoveToeprints(*this);
    ClaimToeprintSubnets();
    return true;
}

void COdbEdaParser::ClaimToeprintSubnets()
{
    // Writers that find a component by its designator give every part of one designator the
    // first one's index in the subnets; each part's toeprints still name their own subnets by net
    // and subnet number, and two parts must not share pads.
    std::unordered_map<STRID, int> count;
    // Holds the designators in order of first appearance, so the messages follow the component
    // lists and not the hash order of count.
    std::vector<STRID> order;
    for (const OdbComps* side : {&topComps, &bottomComps})
        for (const auto& c : *side)
            if (count[c->refdes]++ == 0)
                order.push_back(c->refdes);
    bool repeated = false;
    for (const STRID name : order)
        if (count[name] > 1) {
            repeated = true;
            ShowError(OdbPrintf("Designator %s is given to %d components; each keeps the pads its toeprints name.",
                                Text(name), count[name]),
                      true);
        }
    if (!repeated)
        return;
    // Only toeprint subnets are entered, since a trace split off from one carries the same pair of
    // numbers. If a pair occurs twice, emplace keeps the first.
    std::map<std::pair<int, int>, CToeSubnet*> byNumber;
    for (const auto& n : nets)
        for (const auto& s : n->subnets)
            if (s->GetKind() == SK_TOEPRINT)
                byNumber.emplace(std::make_pair(s->netIndex, s->subnetIndex), static_cast<CToeSubnet*>(s.get()));
    auto names = [](const COdbComp& c, const CToeSubnet& s) {
        for (const auto& t : c.toeprints)
            if (t->net == s.netIndex && t->subnet == s.subnetIndex)
                return true;
        return false;
    };
    for (const OdbComps* side : {&topComps, &bottomComps})
        for (const auto& c : *side) {
            if (count[c->refdes] < 2)
                continue;
            for (const auto& t : c->toeprints) {
                const auto found = byNumber.find({t->net, t->subnet});
                if (found == byNumber.end())
                    continue;
                CToeSubnet* s = found->second;
                // Take two parts named R1, with every subnet assigned to the first. If a toeprint
                // of the second names net 5, subnet 2, and none of the first does, that subnet
                // moves to the second. A subnet held by a part with another designator is left
                // alone.
                COdbComp* owner = s->comp;
                // Left where it is when its own part names it too (toeprints that give no numbers).
                if (!owner || owner == c.get() || owner->refdes != c->refdes || names(*owner, *s))
                    continue;
                auto& from = owner->toeSubnets;
                // The old list, comp and the new list have to change together, because the
                // destructors on both sides follow these pointers.
                from.erase(std::remove(from.begin(), from.end(), s), from.end());
                s->comp = c.get();
                c->toeSubnets.push_back(s);
            }
        }
}

}  // namespace quenby
