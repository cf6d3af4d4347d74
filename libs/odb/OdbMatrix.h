#pragma once
// The job's matrix (steps and layers), the step headers with their step-and-repeat blocks, and
// the per-step reading that makes one domain per chosen and repeated step.
#include <memory>
#include <string>
#include <vector>

#include "libs/odb/OdbFileParser.h"

namespace pxdb {
class CAperture;
class CContext;
class CDbObj;
class CFillContext;
class CFootprint;
class CLineContext;
class CNamedEntity;
class CPcbDomain;
class CPrimitive;
class CProfile;
class CShape;
}  // namespace pxdb

namespace quenby {

class CFeature;
class CLayerFeaturesFile;
class COdbEdaParser;
class COdbFont;
class COdbManager;
class COdbSymbolStack;
class CFid;
class CSubnet;
class COdbNet;
class COdbComp;
class COdbPackage;
class COdbOutline;
class COdbPin;
class CToe;
class CSymbolInstance;
class CViaSubnet;
class CToeSubnet;
struct OdbBuildLists;

enum OdbLayerType : int {
    LT_COMPONENT = 2,
    LT_SIGNAL = 3,
    LT_SOLDER_MASK = 5,
    LT_SOLDER_PASTE = 6,
    LT_SILK_SCREEN = 7,
    LT_DRILL = 10,
    LT_OTHER = 11,
};
enum OdbSide : int { SIDE_TOP = 1, SIDE_BOTTOM = 2, SIDE_NONE = 6 };

class CMatrixLayer : public CoreBase {
public:
    const char* GetClassName() const override { return "CMatrixLayer"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    int row = 0;
    bool boardContext = false;
    int type = LT_OTHER;
    int side = SIDE_NONE;
    STRID name = 0;
    bool negative = true;
    // TYPE=ROUT: read as a drill layer, kept a rout layer.
    bool rout = false;
    STRID oldName = 0, startName = 0, endName = 0;
};

class CStepRepeat : public CoreBase {
public:
    const char* GetClassName() const override { return "CStepRepeat"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    bool Read(COdbFileParser& parser);
    STRID name = 0;
    int x = 0, y = 0, dx = 0, dy = 0;
    int nx = 0, ny = 0;
    int angle = 0;
    bool flip = false, mirror = false;
};

class CMatrixStep;

class CStepHdr : public CoreBase {
public:
    explicit CStepHdr(COdbManager* manager) : m_manager(manager) {}
    const char* GetClassName() const override { return "CStepHdr"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    bool Read(CMatrixStep& step);
    // The header's lines from an open parser.
    bool ReadFrom(COdbFileParser& parser);
    bool IsPanel() const { return !repeats.empty(); }

    int xDatum = 0, yDatum = 0, xOrigin = 0, yOrigin = 0;
    std::vector<std::unique_ptr<CStepRepeat>> repeats;
    int topActive = 0, bottomActive = 0, rightActive = 0, leftActive = 0;

private:
    COdbManager* m_manager;
};

class CMatrixStep : public CoreBase {
public:
    ~CMatrixStep() override;
    const char* GetClassName() const override { return "CMatrixStep"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    int column = 0;
    STRID name = 0;
    const std::vector<std::unique_ptr<CMatrixLayer>>* layers = nullptr;
    pxdb::CPcbDomain* domain = nullptr;
    std::vector<std::unique_ptr<CLayerFeaturesFile>> layerFiles;
    std::unique_ptr<CStepHdr> header;
    // The step's EDA data and components, kept for the domain builder (null without a file).
    std::unique_ptr<COdbEdaParser> eda;
    bool handedOver = false;
};

class COdbMatrixParser : public COdbFileParser {
public:
    COdbMatrixParser(COdbManager* manager, bool createComponents);
    ~COdbMatrixParser() override;
    const char* GetClassName() const override { return "COdbMatrixParser"; }

    bool ReadMatrix(bool& componentFiles);
    bool ReadStandardFont(const std::string& jobFolder);
    bool ReadSteps(TList<pxdb::CPcbDomain*>& domains, const std::string& jobFolder, bool layersOnly,
                   bool* componentFiles, STRID stepName);

    void AttachLayers(CMatrixStep& step);
    bool ReadLayers(CMatrixStep& step, const std::string& jobFolder, bool layersOnly);
    bool ReadLayer(CMatrixStep& step, const CMatrixLayer& layer, const std::string& jobFolder);
    bool ReadProfile(CMatrixStep& step, const std::string& jobFolder);
    bool ReadEda(CMatrixStep& step, const std::string& jobFolder, bool componentFiles);
    // The domain builder: the step's parsed records into its domain. Always true.
    bool EmitStep(CMatrixStep& step, bool layersOnly);
    void EmitLayers(CMatrixStep& step);
    void EmitDrillLayerSets();
    bool EmitOrphans(pxdb::CPcbDomain* domain, CMatrixStep& step);

    // The step's contexts whose settings are these (the lookups of every pass); null when none.
    pxdb::CLineContext* FindLineContext(int width, int height, int length, int space, int teardrop, int endStyle,
                                        int paramA, int whichEnd, int paramB, int paramC, int style);
    pxdb::CContext* FindDrawingContext(unsigned flags, const pxdb::CLineContext* line, const pxdb::CFillContext* fill,
                                       const pxdb::CProfile* profile);
    void AddLineContext(pxdb::CLineContext* context);
    void AddDrawingContext(pxdb::CContext* context);
    // Found or made: a line context of the width (with the second size and end style when
    // given) and a drawing context of it and the fill.
    pxdb::CContext* LineDrawingContext(int width, const pxdb::CFillContext* fill, int height = -1, int endStyle = -1);
    // The context of a line or arc stroked with the symbol, at the sizes the caller settled: round
    // and square symbols end flat, others round.
    pxdb::CContext* StrokeDrawingContext(const pxdb::CPrimitive& symbol, int width, int height);
    // The context of a surface: an outline as wide as its symbol, or solid fill without one.
    pxdb::CContext* SurfaceDrawingContext(const CFeature& surface);
    // "^SequenceNumber" on the object.
    void SetSequenceNumber(int number, pxdb::CNamedEntity* obj);
    // A user property of the object (a property list the domain owns is made when missing).
    void SetUserField(pxdb::CNamedEntity* obj, const char* name, STRID value);
    pxdb::CFillContext* GetSolidFill() const { return m_solidFill; }

    // Padstacks from the pads of the step's pins and vias.
    bool GeneratePadstacks(pxdb::CPcbDomain* domain);
    bool LocateToeprintSubnets(pxdb::CPcbDomain* domain);
    CSymbolInstance* MakeSymbolInstance(pxdb::CPcbDomain* domain, pxdb::CAperture* aperture, int edaLayer, int rotation,
                                        bool mirror, int tool, int sequence);
    COdbSymbolStack* MakeSymbolStack(pxdb::CPcbDomain* domain, const std::vector<CSymbolInstance*>& entries);
    CViaSubnet* MakeOffsetVia(const std::vector<const CFid*>& run, int edaLayer, const TPt<int>& centre, int layers,
                              int net, int subnet);
    // The aperture of a layer of a pin or via: a single pad's symbol, or a multi-pad custom.
    pxdb::CAperture* MakePadAperture(int net, int subnet, const TPt<int>& reference,
                                     const std::vector<const CFid*>& run, int& rotation, bool& mirror, int& tool,
                                     int* sequence);
    bool FindToeprint(int net, int subnet, bool top, COdbComp*& comp, COdbPackage*& package, COdbPin*& pin,
                      CToe*& toe) const;
    const OdbBuildLists& GetBuildLists() const { return *m_build; }

    // Components with footprints and pins (side: true top), and the nets with their pads,
    // traces and planes.
    bool CreateComponents(pxdb::CPcbDomain* domain, bool top);
    void AddPackageOutline(pxdb::CPcbDomain* domain, pxdb::CFootprint* footprint, const COdbOutline& outline, bool top);
    void ReturnUnusedToeprintPads();
    bool CreateNets(pxdb::CPcbDomain* domain);
    // The outlines, pin-1 marks and designators of a side's components as features of the
    // side's component layer; false when the job has no such layer.
    bool CreateOutlineLayer(CMatrixStep& step, bool top);
    pxdb::CAperture* GetPlaceholderAperture() const { return m_r0; }

    const std::vector<std::unique_ptr<CMatrixStep>>& GetSteps() const { return m_steps; }
    const std::vector<std::unique_ptr<CMatrixLayer>>& GetLayers() const { return m_layers; }
    COdbFont* GetFont() const { return m_font.get(); }
    // The entries the step chooser shows: panels followed by " [panel]".
    std::vector<std::string> ChooserEntries() const;

private:
    bool ReadLayerRecord(bool& componentFiles);
    bool ReadStepRecord();

    std::vector<std::unique_ptr<CMatrixStep>> m_steps;
    std::vector<std::unique_ptr<CMatrixLayer>> m_layers;
    std::unique_ptr<COdbFont> m_font;
    bool m_createComponents;

    // The domain builder's state, for the step being built.
    void AddOrphanPad(CMatrixStep& step, pxdb::CShape* orphans, const CFeature& f, int layer, int m, const TPt<int>& at,
                      int rotation, bool mirror, bool viaMark);
    pxdb::CPcbDomain* m_emitDomain = nullptr;
    pxdb::CFillContext* m_solidFill = nullptr;
    pxdb::CAperture* m_r0 = nullptr;
    std::vector<pxdb::CLineContext*> m_lineContexts;
    std::vector<pxdb::CContext*> m_drawingContexts;
    int m_multiPadCount = 0;
    int m_padstackCount = 0;
    CMatrixStep* m_emitStep = nullptr;
    std::unique_ptr<OdbBuildLists> m_build;
    // Subnets standing in for toeprints that no subnet names.
    std::vector<std::unique_ptr<CToeSubnet>> m_placeholders;
};

// The source-format code of an ODB++ job.
constexpr int HOST_FORMAT_ODB = 4;
// Sets the source format on the domain's host information (made when missing).
void SetOdbHostFormat(pxdb::CPcbDomain* domain);

}  // namespace quenby
