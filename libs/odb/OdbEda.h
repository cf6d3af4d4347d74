#pragma once
// A step's EDA data (nets with their subnets and feature references, packages with pins and
// outlines) and its two components files (components with their toeprints). Records refer to
// each other by position: a net's index is its place in the net list, a component's its place
// in its side's list.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/TRct.h"
#include "libs/odb/OdbFileParser.h"
#include "pxdb/Props.h"

namespace pxdb {
class CComp;
class CFootprint;
class CFootprintPin;
class CPolygon;
}  // namespace pxdb

namespace quenby {

class CFeature;
class CLayerFeaturesFile;
class CMatrixLayer;
class CMatrixStep;
class COdbComp;
class COdbEdaParser;
class COdbSymbolStack;

// printf into a message (cut at 1,023 characters).
std::string OdbPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The quiet field reads the EDA and components records share: a record reports what it missed
// in its own words.
class COdbRecordParser : public COdbFileParser {
public:
    explicit COdbRecordParser(COdbManager* manager) : COdbFileParser(manager) {}
    const char* GetClassName() const override { return "COdbRecordParser"; }

protected:
    bool QInt(int& out);
    bool QWord(STRID& out);
    bool QLetter(char& out);
    bool QSize(int& out);
    bool QPoint(TPt<int>& out);
    // Thousandths of a degree, 0 to 359,999.
    bool QAngle(int& out);
};

enum FidType : std::uint8_t { FID_COPPER = 1, FID_LAMINATE = 2, FID_HOLE = 3 };

// A feature reference: a feature of a layer of the LYR line.
class CFid : public CoreBase {
public:
    const char* GetClassName() const override { return "CFid"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    std::uint8_t type = FID_COPPER;
    std::int16_t layer = 0;
    int feature = 0;
};

enum SubnetKind : int { SK_TOEPRINT = 1, SK_VIA = 2, SK_TRACE = 3, SK_PLANE = 4 };

class CSubnet : public CoreBase {
public:
    ~CSubnet() override;
    const char* GetClassName() const override { return "CSubnet"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    virtual int GetKind() const;
    void AddFid(CFid* fid);

    std::vector<std::unique_ptr<CFid>> fids;
    int netIndex = 0;
    int subnetIndex = 0;
};

class CToeSubnet : public CSubnet {
public:
    ~CToeSubnet() override;
    const char* GetClassName() const override { return "CToeSubnet"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    int GetKind() const override { return SK_TOEPRINT; }
    int pinIndex = 0;
    COdbSymbolStack* stack = nullptr;
    COdbComp* comp = nullptr;
    pxdb::CFootprintPin* footprintPin = nullptr;
    // The centre of the first layer's pads; located stays false for a subnet without a pad.
    TPt<int> loc;
    bool located = false;
    int group = 0;
};

class CViaSubnet : public CSubnet {
public:
    const char* GetClassName() const override { return "CViaSubnet"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    int GetKind() const override { return SK_VIA; }
    COdbSymbolStack* stack = nullptr;
    // The padstack's reference point (its first pads' centre); located stays false without a pad.
    TPt<int> loc;
    bool located = false;
};

class CTrcSubnet : public CSubnet {
public:
    const char* GetClassName() const override { return "CTrcSubnet"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    int GetKind() const override { return SK_TRACE; }
};

class CPlnSubnet : public CSubnet {
public:
    enum Fill : std::uint8_t { FILL_SOLID = 1, FILL_HATCHED = 2, FILL_OUTLINE = 3 };
    enum Cutout : std::uint8_t { CUT_CIRCLE = 1, CUT_RECTANGLE = 2, CUT_OCTAGON = 3, CUT_EXACT = 4 };
    const char* GetClassName() const override { return "CPlnSubnet"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    int GetKind() const override { return SK_PLANE; }
    std::uint8_t fillType = FILL_SOLID;
    std::uint8_t cutoutType = CUT_CIRCLE;
    int fillSize = 0;
};

class COdbNet : public CoreBase {
public:
    const char* GetClassName() const override { return "COdbNet"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    void AddSubnet(CSubnet* subnet);

    STRID name = 0;
    std::vector<std::unique_ptr<CSubnet>> subnets;
    // Trace subnets split off toeprint subnets; they follow the net's own once the file is read.
    std::vector<std::unique_ptr<CSubnet>> pending;
};

enum OutlineKind : int { OK_CIRCLE = 1, OK_SQUARE = 2, OK_RECTANGLE = 3, OK_CONTOUR = 4 };

class COdbOutline : public CoreBase {
public:
    ~COdbOutline() override;
    const char* GetClassName() const override { return "COdbOutline"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    bool operator==(const COdbOutline& other) const;

    int kind = OK_CIRCLE;
    // Centre (CR, SQ) or lower-left corner (RC).
    TPt<int> point;
    // Radius (CR), half side (SQ) or width (RC).
    int size = 0;
    // The size again (CR, SQ) or the height (RC).
    int size2 = 0;
    // Owned, with their corners (CT).
    std::vector<pxdb::CPolygon*> contour;
};

using OdbOutlines = std::vector<std::unique_ptr<COdbOutline>>;

enum PinType : std::uint8_t { PIN_THROUGH = 1, PIN_BLIND = 2, PIN_SURFACE = 3 };

class COdbPin : public CoreBase {
public:
    const char* GetClassName() const override { return "COdbPin"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    STRID name = 0;
    TPt<int> loc;
    std::uint8_t type = PIN_THROUGH;
    OdbOutlines outlines;
};

class COdbPackage : public CoreBase {
public:
    const char* GetClassName() const override { return "COdbPackage"; }
    std::size_t SizeOf() const override { return sizeof(*this); }

    void AddPin(int index, COdbPin* pin);
    // The pin that stands for the index (itself unless merged); null outside the pins.
    COdbPin* GetPin(int index) const;
    COdbPin* FindPin(STRID name) const;
    int CountDistinctPins() const;
    void MergePin(int k, int j);
    void MergeIdenticalPins();
    int GetPinCount() const { return (int)pins.size(); }

    STRID name = 0;
    int pitch = 0;
    TRct<int> bounds;
    std::vector<std::unique_ptr<COdbPin>> pins;
    OdbOutlines outlines;
    // Filled by the domain builder; not owned.
    std::vector<pxdb::CFootprint*> footprints;
    int footprintCount = 0;
    std::vector<CToeSubnet*> toeSubnets;
    std::vector<int> pinMap;
};

class CToe : public CoreBase {
public:
    const char* GetClassName() const override { return "CToe"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    int pin = 0;
    TPt<int> loc;
    unsigned rotation : 31 = 0;
    unsigned mirror : 1 = 0;
    int net = 0;
    int subnet = 0;
    STRID pinName = 0;
};

class COdbComp : public CoreBase {
public:
    ~COdbComp() override;
    const char* GetClassName() const override { return "COdbComp"; }
    std::size_t SizeOf() const override { return sizeof(*this); }

    // False when the package number names no package: the component is left out.
    bool MoveToeprints(COdbEdaParser& eda);
    CToeSubnet* FindToeSubnetAt(const TPt<int>& at, int net) const;
    CToeSubnet* FindToeSubnetByPin(int pin) const;
    CToeSubnet* FindToeSubnet(int pin, int net, int subnet) const;
    const TPt<int>& GetLocation() const { return loc; }

    int package = 0;
    TPt<int> loc;
    unsigned rotation : 30 = 0;
    unsigned mirror : 1 = 0;
    // Set when the package number names no package of the EDA data.
    unsigned badPackage : 1 = 0;
    STRID refdes = 0;
    STRID partName = 0;
    pxdb::CPropertyList properties;
    std::vector<std::unique_ptr<CToe>> toeprints;
    std::vector<std::unique_ptr<CToe>> pendingToeprints;
    // The toeprint subnets that name this component; not owned.
    std::vector<CToeSubnet*> toeSubnets;
    pxdb::CComp* comp = nullptr;
    int populated = 1;
    int height = 0;
};

using OdbComps = std::vector<std::unique_ptr<COdbComp>>;

class COdbCompParser : public COdbRecordParser {
public:
    explicit COdbCompParser(COdbManager* manager);
    const char* GetClassName() const override { return "COdbCompParser"; }
    bool ReadComponents(OdbComps& target);
    int GetCount() const { return m_count; }

private:
    COdbComp* ReadComponent();
    void ReadAttributes(COdbComp& comp);
    void ReadToeprint(COdbComp& comp);
    void ReadAttributeName(STRID word);

    struct Keywords {
        Keywords();
        STRID CMP, PRP, TOP, UNITS, ID, CPN, PKG, IPN, DSC, LNFILE, VPL_MPN, VPL_VND, MPN, VND, QLF, CHS, PRIORITY;
    } m_kw;
    int m_noPopAttr = -1;
    int m_heightAttr = -1;
    int m_count = 0;
};

class COdbEdaParser : public COdbRecordParser {
public:
    // Most errors of a job before its reading stops.
    static constexpr int MAX_ERRORS = 100;

    COdbEdaParser(COdbManager* manager, CMatrixStep* step);
    ~COdbEdaParser() override;
    const char* GetClassName() const override { return "COdbEdaParser"; }

    // Reads the open file (and, when asked, the step's components files before its records).
    bool ReadEdaData(const std::string& jobFolder, bool componentFiles);
    bool ReadComponentFiles(const std::string& jobFolder);

    // The step's matrix layer of the name, without regard to case; null when none.
    const CMatrixLayer* FindMatrixLayer(STRID name) const;
    // The features file of the layer at a position of the LYR line (null when not read).
    CLayerFeaturesFile* GetLyrFeatures(int position) const;
    // The feature a reference names; null when the layer or feature is not there.
    CFeature* GetFeature(const CFid& fid) const;
    COdbPackage* GetPackage(int index) const;
    int GetLayerMapCount() const { return (int)layerMap.size(); }

    // Record readers (after the record's keyword).
    COdbNet* FindOrAddNet();
    CSubnet* ReadSubnet();
    CSubnet* ReadToeprintSubnet();
    CSubnet* ReadViaSubnet();
    CSubnet* ReadTraceSubnet();
    CSubnet* ReadPlaneSubnet();
    CFid* ReadFid();
    COdbPackage* ReadPackage();
    COdbPin* ReadPin(COdbPackage& package);
    COdbOutline* ReadOutline(STRID word);

    CMatrixStep* step;
    OdbComps topComps;
    OdbComps bottomComps;
    std::vector<std::unique_ptr<COdbNet>> nets;
    std::vector<std::unique_ptr<COdbPackage>> packages;
    // Per LYR name: the matrix row of that layer, -1 when the matrix has none.
    std::vector<int> layerMap;

private:
    void ReadHeader();
    // Toeprint subnets that the EDA data gives to another component of the same designator go to
    // the component whose toeprint names them by net and subnet number.
    void ClaimToeprintSubnets();
    COdbOutline* ReadContour();
    pxdb::CPolygon* ReadContourPolygon();

    struct Keywords {
        Keywords();
        STRID HDR, LYR, NET, SNT, PKG, PIN, FGR, FID, PRP, TOP, VIA, TRC, PLN, CR, SQ, RC, CT, OB, OS, OC, OE, CE;
    } m_kw;
    int m_lastNet = -1;
    // Nets by name: a repeated NET record adds to the net of its name.
    std::unordered_map<STRID, COdbNet*> m_netsByName;
};

}  // namespace quenby
