#pragma once
// The PADS ASCII parser: one file, tokenised in place, read in two passes into one design domain.
// The first pass reads the banner, the design parameters and the miscellaneous data (layers); the
// second the geometry, parts, nets and pours, which are handed to the domain at the end.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/CoreBase.h"
#include "core/StringTable.h"
#include "core/TPt.h"

namespace pxdb {
class CDbBase;
class CDbObj;
class CPcbDomain;
class CNamedEntity;
class CNamedDbList;
class CLineContext;
class CFillContext;
class CContext;
class CPrimitive;
class CPadStack;
class CFootprint;
class CDevice;
class CComp;
class CNet;
class CPolygon;
class CText;
class CShape;
}  // namespace pxdb

namespace durnet {

// Line codes of the keyword table; data lines are 100.
enum PadsLine : int {
    PL_NONE = 0,
    PL_POWERPCB = 1,
    PL_PADS2000 = 2,
    PL_PERFORM = 3,
    PL_PCB = 4,
    PL_REMARK = 5,
    PL_TEXT = 6,
    PL_LINES = 7,
    PL_CLUSTER = 8,
    PL_VIA = 9,
    PL_PARTDECAL = 10,
    PL_PARTTYPE = 11,
    PL_PART = 12,
    PL_ROUTE = 13,
    PL_SIGNAL = 14,
    PL_POUR = 15,
    PL_TESTPOINT = 16,
    PL_MISC = 17,
    PL_END = 18,
    PL_EMPTY = 19,
    PL_DATA = 100,
};

// Layer uses and sides as the file's layer records give them (stored in the design in the
// database's own codes).
enum PadsUse : int {
    PU_UNASSIGNED = 1,
    PU_COMPONENT = 2,
    PU_ROUTING = 3,
    PU_PLANE = 4,
    PU_SOLDERMASK = 5,
    PU_PASTEMASK = 6,
    PU_SILK = 7,
    PU_ASSEMBLY = 8,
    PU_DRILL = 9,
};
enum PadsSide : int { PS_TOP = 1, PS_BOTTOM = 2, PS_UNDECIDED = 6 };

// A field longer than this is cut and logged.
constexpr int MAX_FIELD = 783;
// A pin reference longer than this is refused and logged.
constexpr int MAX_PIN_REF = 260;
constexpr int LAYER_RECORDS = 254;

struct PadsToken {
    enum Kind : int { INTEGER, REAL, WORD };
    Kind kind = WORD;
    int i = 0;
    double d = 0;
    STRID word = 0;
};

struct PadsLayerRecord {
    STRID name = 0;
    int designLayer = 0;
    int routing = 3;
    bool selectable = false;
    int thickness = 0;
    double copper = 0;
    double dielectric = 0;
    std::vector<STRID> nets;
};

struct PadsSigPin {
    STRID pin = 0;
    STRID net = 0;
    int width = 0;
};

struct PadsPartType {
    STRID name = 0;
    pxdb::CDevice* device = nullptr;
    std::vector<pxdb::CFootprint*> decals;
    std::vector<PadsSigPin> sigPins;
};

struct PadsPourEntry {
    STRID name = 0;
    STRID owner = 0;
    STRID type = 0;
    pxdb::CNet* ownNet = nullptr;
    bool superseded = false;
    pxdb::CNet* targetNet = nullptr;
    pxdb::CShape* shape = nullptr;
    std::vector<pxdb::CPolygon*> polygons;
};

// Objects of one kind in the order of reading, with the first of each name indexed.
template <class T>
struct PadsNamedList {
    std::vector<T*> items;
    std::unordered_map<STRID, T*> byName;
    void Add(T* obj, STRID name)
    {
        items.push_back(obj);
        byName.emplace(name, obj);
    }
    T* Find(STRID name) const
    {
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : it->second;
    }
};

class CPadsParser : public CoreBase {
public:
    CPadsParser(pxdb::CPcbDomain* domain, STRID path, char* buffer, long long length);
    ~CPadsParser() override;
    CPadsParser(const CPadsParser&) = delete;
    CPadsParser& operator=(const CPadsParser&) = delete;
    const char* GetClassName() const override { return "CPadsParser"; }
    std::size_t SizeOf() const override { return sizeof(*this); }

    // The two passes; the second hands everything read to the domain, also when it stops early.
    bool ReadHeaderSections();
    bool ParseBody();

    // Line reader and the header check.
    int ReadLine(bool skipEmpty);
    void Rewind();
    bool CheckHeader();
    bool ReportError(const char* text);
    bool HasMoreFields();
    // The rest of the current line from the field position (blanks skipped).
    const char* RestOfLine();
    // The current line from its first non-blank character.
    const char* LineText() const { return m_lineText; }
    int LineNumber() const { return m_lineNumber; }

    // Field readers.
    bool GetToken(PadsToken& token);
    bool GetWord(STRID& word);
    bool GetInteger(int& value);
    bool GetIntegerInRange(int& value, int low, int high);
    bool GetCoord(TPt<int>& point);
    bool GetSize(int& size);
    bool GetDecimal(double& value);
    bool GetAngle(int& angle);
    bool GetLayerField(int& layer, bool padFlag);
    bool ExpectDataLine();

    // Section readers.
    bool ReadPcbLine();
    int ReadMisc();
    bool ReadLayerData(pxdb::CNamedDbList* list);
    bool ReadGroup(pxdb::CNamedDbList* parent);
    void MoveLayerToOtherSide(int use, int side);
    void SetUpLayers();
    bool ReadTextItem();
    bool ReadLinesItem();
    bool ReadVia();
    bool ReadDecal();
    bool ReadPartType();
    bool ReadPart();
    pxdb::CNet* ReadSignalHeader();
    bool ReadRoute(pxdb::CNet* net, bool& stoppedAtLine);
    bool ReadPour();
    void EmitPours();

    // Pieces, texts and pads.
    pxdb::CPolygon* ReadPiece(STRID name, const TPt<int>& origin, int& terminal);
    pxdb::CText* ReadText(const TPt<int>& origin);
    pxdb::CText* ReadLabel();
    bool SkipFontLine();
    pxdb::CPadStack* ReadPadStack(STRID name, int lines, int drill, bool thermalCheck);
    pxdb::CPrimitive* ReadPadShape(int& layer, int& drill);
    // A field read by `read`; when it fails without a message of its own, the message names it.
    template <class F>
    bool NeedField(const char* field, F&& read)
    {
        const int before = m_errors;
        if (read())
            return true;
        if (m_errors == before)
            ReportError(("Syntax error. Expecting a value for " + std::string(field) + ".").c_str());
        return false;
    }
    pxdb::CPolygon* ReadPourPiece(STRID type, STRID name, const TPt<int>& origin, int flags);
    void AddPinPad(pxdb::CNet* net);
    // Moves the field position on by that many characters of the current line.
    void SkipFieldChars(int count);
    // Reads that many words, going on to the next data lines as a line runs out.
    bool ReadWordsAcross(int count, const std::function<void(int, STRID)>& take);

    pxdb::CLineContext* FindLineContext(int width, const char* prefix);
    pxdb::CFillContext* FindFillContext(int style, int width);
    pxdb::CContext* FindOrAddContext(pxdb::CLineContext* line, pxdb::CFillContext* fill);
    pxdb::CNet* FindOrAddNet(STRID name);
    PadsPartType* FindPartType(STRID name);

    // What the tests look at.
    pxdb::CPcbDomain* Domain() const { return m_domain; }
    double Scale() const { return m_scale; }
    void SetScale(double scale) { m_scale = scale; }
    bool IsBasic() const { return m_basic; }
    int Flavour() const { return m_flavour; }
    double Version() const { return m_version; }
    int HighestLayer() const { return m_highestLayer; }
    int ErrorCount() const { return m_errors; }
    int TopLayer() const { return m_top; }
    int BottomLayer() const { return m_bottom; }
    int InnerSet() const { return m_innerSet; }
    int AllSet() const { return m_allSet; }
    const PadsLayerRecord& LayerRecord(int n) const { return m_layerRecords[(std::size_t)n]; }
    int PadSlots() const { return m_highestLayer + 3; }
    pxdb::CPrimitive* NullPad(int layer) const;
    bool OldLayout() const;
    void SetContextName(STRID name) { m_contextName = name; }
    // The line that ends the current read is read again by the next ReadLine.
    void PushBackLine(int code);

    // Takes an object (and a polygon's corners) into the lists handed to the domain.
    template <class T>
    T* Keep(T* obj)
    {
        KeepObject(obj);
        return obj;
    }
    void KeepObject(pxdb::CDbBase* obj);
    void KeepPolygon(pxdb::CPolygon* poly);
    static void FreePolygon(pxdb::CPolygon* poly);

    // Lists handed over at the end, in this order.
    std::vector<pxdb::CDbBase*> m_contexts;
    std::vector<pxdb::CPrimitive*> m_primitives;
    std::vector<pxdb::CPadStack*> m_padStacks;
    PadsNamedList<pxdb::CFootprint> m_footprints;
    std::vector<pxdb::CDevice*> m_devices;
    PadsNamedList<pxdb::CComp> m_comps;
    PadsNamedList<pxdb::CNet> m_nets;
    std::vector<pxdb::CDbBase*> m_loose;

private:
    bool ConvertNumber(double value, int& out);
    // One decal with all its lines, for ReadDecal.
    bool ReadDecalLines();
    void HandOver();
    bool CheckedLayer(int n, int& design);
    // The file's routing layer 1 and its last routing layer as the component layers the file
    // did not mark.
    void AdoptOuterRoutingLayers();
    // A copper layer of the file: routing, plane or marked component.
    bool IsRoutingRecord(int n) const;

    pxdb::CPcbDomain* m_domain;
    STRID m_path;
    char* m_start;
    char* m_end;
    char* m_pos;
    char* m_lineStart;
    const char* m_lineText = "";
    char* m_field;
    int m_lineNumber = 1;
    int m_pushedCode = 0;
    bool m_fieldCutLogged = false;

    double m_scale = 1.0;
    bool m_basic = false;
    int m_flavour = 0;
    double m_version = 0;
    int m_errors = 0;
    int m_section = 0;
    STRID m_contextName = 0;
    int m_highestLayer = 30;
    // MAXIMUMLAYER of *PCB*: the number of routing layers, 0 when not given.
    int m_routingLayers = 0;
    std::vector<PadsLayerRecord> m_layerRecords;
    int m_top = 0, m_bottom = 0, m_innerSet = 0, m_allSet = 0;
    std::vector<pxdb::CPrimitive*> m_nullPads;

    std::map<int, pxdb::CLineContext*> m_lineContexts;
    std::map<std::pair<int, int>, pxdb::CFillContext*> m_fillContexts;
    std::map<std::pair<const void*, const void*>, pxdb::CContext*> m_joinContexts;
    std::vector<std::unique_ptr<PadsPartType>> m_partTypes;
    std::unordered_map<STRID, PadsPartType*> m_partTypeByName;
    std::unordered_set<STRID> m_viaNames;
    // Decals and part types that were refused, with the line of the fault: what names them later
    // says where it went wrong.
    std::unordered_map<STRID, int> m_refusedDecals;
    std::unordered_map<STRID, int> m_refusedPartTypes;
    // The last decal of the section was refused: its lines up to the next header are passed over.
    bool m_decalRefused = false;
    PadsNamedList<pxdb::CPadStack> m_stackByName;
    std::vector<PadsPourEntry> m_pours;
    std::unordered_map<STRID, std::size_t> m_pourByName;
    std::unordered_set<std::uint64_t> m_routePoints;
    // Corners, pins, holes, property lists, copies: owned until handed over with the rest.
    std::vector<pxdb::CDbBase*> m_subObjects;
    bool m_handedOver = false;
};

// Rotates a point about the origin by thousandths of a degree (quarter turns exact).
TPt<int> RotatePoint(const TPt<int>& p, int angle);
// A start angle plus a sweep (thousandths of a degree) brought into 0 to 359999.
int EndAngle(int start, int sweep);

// The process-wide values of the reader: the current "Misc Data" list and the pad serial.
pxdb::CNamedDbList*& CurrentMiscData();
long long NextPadSerial();

}  // namespace durnet
