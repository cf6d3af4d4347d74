// The FATF (FABmaster ASCII Transfer Format, revision 11.1) file of a design: its parts, nets,
// pad stacks, packages, test points and layer graphics for assembly and in-circuit test lines.
//
// One exporter object holds everything of one export: the pad stacks, the numbers given to
// parts, nets, layers and pad symbols, and the D-codes made for rotated pads. Nothing of it is
// written into the design, so a second export starts from the same state; the D-codes it adds
// to the aperture list are removed again when the exporter ends.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/TPt.h"
#include "io/FormatWriter.h"
#include "io/fatf/FatfSettings.h"

class CApertureList;
class CDbItem;
class CFootPrint;
class CLayer;
class CLayerTable;
class CPartBlock;
class CPolygon;

struct tagFATFPADSTACK {
    int number = 0;
    int top = -1;  // D-code of the pad on the top (a part's own) side; -1 none
    int bottom = -1;
    int drill = 0;  // database units; 0 a surface pad
};

// Kinds of a pad stack in the file: N (no pad), B (one side), P (both sides).
char FatfPadStackKind(const tagFATFPADSTACK& stack);

class CFatfExporter {
public:
    // shiftHeld: the drill questions are asked even when their box was told to stay quiet.
    CFatfExporter(const CLayerTable& design, tagFATFOPTIONS options, bool shiftHeld = false);
    ~CFatfExporter();
    CFatfExporter(const CFatfExporter&) = delete;
    CFatfExporter& operator=(const CFatfExporter&) = delete;

    // Parts, pin numbers and pad stacks; false after the reason was shown (or the user declined).
    bool Prepare();
    // Every section after Prepare; false with the name of the section that failed.
    bool Write(std::string& out, std::string* failedSection = nullptr);

    // --- what Prepare gathered (for the tests)
    const std::vector<tagFATFPADSTACK>& PadStacks() const { return m_stacks; }
    const std::vector<int>& CreatedDCodes() const { return m_created; }
    // The pad stack of a flash or drill hit; 0 none.
    int ItemPadStack(const CDbItem* item) const;
    const std::string& DuplicatePinFootprints() const { return m_duplicatePins; }

    // The pad stack of equal drill and pads, added when add is set; -1 when missing.
    int FindOrAddPadStack(int top, int bottom, int drill, bool add = true);
    // Replaces the D-code by the one of its aperture turned by the angle (created when missing).
    bool RotatePadAperture(int& dcode, int angle);

private:
    struct FlashGrid;

    void Warn(const std::string& text);
    void Record(const std::string& text);
    int Units(long long v) const;
    TPt<int> Units(const TPt<int>& p) const { return TPt<int>(Units(p.x), Units(p.y)); }
    bool IsExportedLayer(const CLayer* layer) const;

    bool CollectParts();
    bool GeneratePadStacks();
    void ThruHolePartPadStacks();
    // The drill layers of drill layer sets that reach one outer layer only.
    bool BlindPadStacks();
    bool DrillPadStack(CDbItem& drill, CLayer* top, CLayer* bottom);
    bool AskPadStackError(const std::string& text, bool& state);
    const FlashGrid& Grid(CLayer* layer);

    void WriteHeader();
    void WriteBoardData();
    void WriteParts();
    void WriteNets();
    void WritePadSymbols();
    void WriteLayerNames();
    void WriteLayerSets();
    bool WritePadStacks();
    void WritePads();
    void WriteFonts();
    void WritePackages();
    void WriteTestPoints();
    void WriteLayers();
    bool WriteFiducials();

    std::string PadSymbolShape(int number, int dcode);
    // A footprint pin's pad; its D-code is one of the footprint library's apertures.
    std::string PinPadShape(const CApertureList& apertures, int dcode, const TPt<int>& at);
    std::string FlashGraphic(int dcode, const TPt<int>& at);
    std::string ItemGraphic(const CDbItem& item);
    void CheckDuplicatePins(const CFootPrint& footprint, const CPartBlock& part);
    int Symbol(int dcode) const;
    int NetNumber(uint64_t net) const;

    const CLayerTable& m_design;
    CApertureList* m_apertures = nullptr;
    tagFATFOPTIONS m_options;
    bool m_shiftHeld = false;
    double m_scale = 1.0;
    std::string* m_out = nullptr;

    std::vector<CPartBlock*> m_parts;
    std::vector<tagFATFPADSTACK> m_stacks;
    std::map<std::tuple<int, int, int>, int> m_stackIndex;  // (drill, top, bottom) -> number
    std::vector<int> m_created;
    std::unordered_map<const CDbItem*, int> m_itemStacks;
    std::unordered_map<const CFootPrint*, std::vector<int>> m_pinStacks;
    std::unordered_map<const CLayer*, std::unique_ptr<FlashGrid>> m_grids;
    bool m_pinError = false;

    CLayer* m_top = nullptr;
    CLayer* m_bottom = nullptr;
    CLayer* m_drill = nullptr;

    std::unordered_map<const CPartBlock*, int> m_partNumbers;
    std::unordered_map<uint64_t, int> m_netNumbers;
    std::vector<int> m_layerNumbers;  // by layer index; 0 not exported
    std::vector<int> m_symbols;  // by D-code; 0 none
    int m_topNumber = 0;
    int m_bottomNumber = 0;
    int m_assemblyNumber = 0;
    std::string m_duplicatePins;
    int m_textsSkipped = 0;
    int m_voidsSkipped = 0;
    int m_skippedPartPins = 0;
};

// The question states of the pad-stack error boxes, for the rest of the run (session values).
bool& FatfDrillQuestionQuiet();
bool& FatfThruPartQuestionQuiet();

// The whole export to a file: temporary file, every write and the close checked, then renamed
// over the target; a failure is reported and the old file stays. Shows "completed" only when the
// file is in place. The caller has asked its questions before.
bool ExportFatfFile(const CLayerTable& design, const tagFATFOPTIONS& options, bool shiftHeld = false);

// The registry's writer "FATF": ExportFatfFile to the request's path, with the options of
// TFormatOptions<tagFATFOPTIONS> (none: the stored ones); the options' own file name gives way to
// the request's path.
std::unique_ptr<IFormatWriter> MakeFatfFormatWriter();
