// The DRC records of a CAM350 database: the rule settings (into the design's analysis setup), the
// "*DRC_ERRORS" entries with their error objects, the fabrication and compare error blocks and
// their parameter records.
#include <algorithm>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "appsvc/LogList.h"
#include "io/cam350/Cam350Drc.h"
#include "io/cam350/Cam350Read.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/TextItem.h"

namespace cam350 {

namespace {

// Check types of the rule records.
enum : int {
    // These numbers are what FindCheck is asked for, so they have to agree with the check types of
    // the analysis setup.
    kCheckPadPad = 32,
    kCheckPadTrace = 33,
    kCheckTraceTrace = 34,
    kCheckBorder = 35,
    kCheckMinPad = 36,
    kCheckMinTrace = 37,
    kCheckDrillAnnulus = 40,
    kCheckDrillCopper = 42,
    kCheckMissingDrill = 45,
    kCheckPadTopMask = 49,
    kCheckPadBotMask = 50,
    kCheckDrillTopMask = 53,
    kCheckDrillBotMask = 54,
};

// A missing pass or check is passed over silently. The value is stored even when the rule is off,
// but only in checks that are a CDrcCheck.
void SetRule(CAnalysisPass* pass, int checkType, bool on, int value)
{
    CAnalysisCheck* check = pass ? pass->FindCheck(checkType) : nullptr;
    if (!check)
        return;
    check->selected = on ? 1 : 0;
    if (auto* drc = dynamic_cast<CDrcCheck*>(check))
        drc->spacing = value;
}

// For records that carry a flag without a distance: the spacing of the check stays as it was.
void SetEnabled(CAnalysisPass* pass, int checkType, bool on)
{
    if (CAnalysisCheck* check = pass ? pass->FindCheck(checkType) : nullptr)
        check->selected = on ? 1 : 0;
}

// The keywords that open a block, start each of its entries and close it.
struct FabBlock {
    Kw block;
    Kw item;
    Kw end;
};
// A row's position is the kind that FabricationBlockKind returns and AddBlockError receives, so
// moving or inserting rows renumbers the kinds.
constexpr FabBlock kFabBlocks[] = {
    {Kw::ks_ACID_TRAPS2, Kw::kACID_TRAP, Kw::ks_END_ACID_TRAPS},
    {Kw::ks_SLIVERS2, Kw::kSLIVER, Kw::ks_END_SLIVERS},
    {Kw::ks_BRIDGES1, Kw::kBRIDGE, Kw::ks_END_BRIDGES},
    {Kw::ks_LYR_COMPARE1, Kw::kLYR_COMPARE, Kw::ks_END_LYR_COMPARE},
    {Kw::ks_STARVED_THERMALS1, Kw::kSTARVED_THERMAL, Kw::ks_STARVED_THERMALS},
    {Kw::ks_PART2PART_ERRORS, Kw::kPART2PART_ERROR, Kw::ks_END_PART2PART_ERRORS},
    {Kw::ks_SILKSCR_ERRORS, Kw::kSILKSCR_ERROR, Kw::ks_END_SILKSCR_ERRORS},
    {Kw::ks_ELECSOLD_ERRORS, Kw::kELECSOLD_ERROR, Kw::ks_END_ELECSOLD_ERRORS},
    {Kw::ks_DRILL_ERRORS1, Kw::kDRILL_ERROR, Kw::ks_END_DRILL_ERRORS},
    {Kw::ks_MILL_ERRORS1, Kw::kMILL_ERROR, Kw::ks_END_MILL_ERRORS},
};

}  // namespace

int FabricationBlockKind(Kw block)
{
    // Only the opening keyword is compared. The -1 for other blocks must not reach
    // ReadFabricationErrors, which uses its kind as an index without a test.
    for (std::size_t i = 0; i < std::size(kFabBlocks); ++i)
        if (kFabBlocks[i].block == block)
            return static_cast<int>(i);
    return -1;
}

// Unknown words are logged with the block's context and skip their line, skip-line keywords skip
// theirs; the answer says whether the word was one of those.
bool CCam350Reader::SkipOtherRecord(const std::string& word, int context, int& result)
{
    const KeywordEntry* e = FindKeyword(word);
    if (!e) {
        LogUnknownRecord(context, word);
        // The result of SkipLine is handed on, so a failure while skipping still reaches the
        // caller although the word itself is tolerated.
        result = SkipLine();
        return true;
    }
    if (e->kind == KeywordKind::SkipLine) {
        result = SkipLine();
        return true;
    }
    // Nothing has been skipped in this case: the rest of the line is still there for the caller to
    // read.
    result = kDone;
    return false;
}

// Writes the rule records straight into the analysis setup. Some records act on the current pass
// and some on pass 0, and the drill layer and the drill-to-mask rule are held in locals because
// they are applied by later records. With form 1 the pass record has no layer list of its own;
// otherwise the list follows the name.
int CCam350Reader::ReadDrcRules(int form)
{
    CAnalysisSetup& setup = AnalysisSetup();
    // Makes sure pass 0 exists before any record asks for it; a pass named DEFAULT also stands for
    // index 0.
    if (setup.GetPassCount() == 0)
        setup.AddPass("DEFAULT");
    int drillLayer = -1;
    // Tells whether a record has already given the drill layer, so that the later layer records do
    // not replace it.
    bool drillLayerRead = false;
    bool drillMaskOn = false;
    int drillMaskValue = 0;
    // Reads the flag, then the size, then drops the rest of the line; the first failure stops it
    // and is returned.
    auto flagAndValue = [&](bool& on, int& value) {
        int res;
        if ((res = ReadFlag(on)) != kDone || (res = ReadSize(value)) != kDone)
            return res;
        return SkipLine();
    };
    auto readLayerList = [&]() {
        // The list has no count and ends at -1. Numbers that map to no layer of the design, or to
        // one that is not copper, are left out without an error.
        for (;;) {
            int number = 0;
            if (const int res = ReadInteger(number); res != kDone)
                return res;
            if (number == -1)
                return SkipLine();
            const int index = MapLayer(number);
            CAnalysisPass* pass = setup.GetCurrentPass();
            if (pass && index >= 0 && index < m_design.GetCount() && IsCopperType(m_design.GetLayer(index)->Type))
                pass->layers.push_back(index);
        }
    };
    return ReadBlockRecords(13, [&](Kw id) -> RecordStep {
        // Fetched again for each record, because a pass record in between can change which pass is
        // current.
        CAnalysisPass* current = setup.GetCurrentPass();
        CAnalysisPass* first = setup.GetPass(0);
        bool on = false;
        int value = 0;
        int r = kDone;
        switch (id) {
        case Kw::kDRC_PASS: {
            std::string name;
            if ((r = ReadQuotedText(name, 128)) != kDone)
                return r;
            // DEFAULT selects the existing first pass instead of adding a second one of that name.
            if (name == "DEFAULT")
                setup.currentPass = 0;
            else
                setup.AddPass(name.c_str());
            return form == 1 ? SkipLine() : readLayerList();
        }
        case Kw::kDRC_LYRLIST_LYR:
            return readLayerList();
        case Kw::kDRC_TRK2TRK:
        case Kw::kDRC_TRK2PAD:
        case Kw::kDRC_PAD2PAD:
        case Kw::kDRC_OUTLINE:
        case Kw::kDRC_MINTRK:
        case Kw::kDRC_MINPAD:
        case Kw::kDRC_PAD2MASK_TOP:
        case Kw::kDRC_PAD2MASK_BOT:
        case Kw::kDRC_DRILL2PAD:
        case Kw::kDRC_DRILL_PAD: {
            if ((r = flagAndValue(on, value)) != kDone)
                return r;
            // Two keywords reach the last choice, kDRC_DRILL2PAD and kDRC_DRILL_PAD: both set the
            // drill annulus check, but the latter does so in pass 0.
            const int check = id == Kw::kDRC_TRK2TRK       ? kCheckTraceTrace
                              : id == Kw::kDRC_TRK2PAD     ? kCheckPadTrace
                              : id == Kw::kDRC_PAD2PAD     ? kCheckPadPad
                              : id == Kw::kDRC_OUTLINE     ? kCheckBorder
                              : id == Kw::kDRC_MINTRK      ? kCheckMinTrace
                              : id == Kw::kDRC_MINPAD      ? kCheckMinPad
                              : id == Kw::kDRC_PAD2MASK_TOP ? kCheckPadTopMask
                              : id == Kw::kDRC_PAD2MASK_BOT ? kCheckPadBotMask
                                                           : kCheckDrillAnnulus;
            SetRule(id == Kw::kDRC_DRILL_PAD ? first : current, check, on, value);
            return kDone;
        }
        case Kw::kDRC_PAD_MASK:
        case Kw::kDRC_DRILL_MASK: {
            if ((r = flagAndValue(on, value)) != kDone)
                return r;
            // One record serves both sides of the board. A side is switched on only if the design
            // has a mask layer there: with a top mask alone, the top check is selected and the
            // bottom one is not, while both get the value. The mask layers therefore have to be in
            // the design by now.
            const bool pad = id == Kw::kDRC_PAD_MASK;
            SetRule(first, pad ? kCheckPadTopMask : kCheckDrillTopMask,
                    on && m_design.FindLayerByType(LT_MASK_TOP) != nullptr, value);
            SetRule(first, pad ? kCheckPadBotMask : kCheckDrillBotMask,
                    on && m_design.FindLayerByType(LT_MASK_BOT) != nullptr, value);
            return kDone;
        }
        case Kw::kDRC_DRILLS2COPPER:
        case Kw::kDRC_UPLDRILLS2COPPER: {
            if ((r = flagAndValue(on, value)) != kDone)
                return r;
            // Both records share one check: each sets its own distance, but they write the same
            // selected flag, so the later record decides it.
            if (CAnalysisCheck* check = current ? current->FindCheck(kCheckDrillCopper) : nullptr) {
                check->selected = on ? 1 : 0;
                if (auto* copper = dynamic_cast<CDrcDrillToCopperCheck*>(check)) {
                    if (id == Kw::kDRC_DRILLS2COPPER)
                        copper->spacing = value;
                    else
                        copper->nonPlatedSpacing = value;
                }
            }
            return kDone;
        }
        case Kw::kDRC_PAD_WO_DRILL:
            if ((r = ReadFlag(on)) != kDone || (r = ReadLayerRef(drillLayer)) != kDone)
                return r;
            SetEnabled(first, kCheckMissingDrill, on);
            // Set after the layer has been read, so the drill layer records further on only skip
            // their line.
            drillLayerRead = true;
            return SkipLine();
        case Kw::kDRC_PADS_WO_DRILLS:
            if ((r = ReadFlag(on)) != kDone)
                return r;
            SetEnabled(first, kCheckMissingDrill, on);
            return SkipLine();
        case Kw::kDRC_DRILL2MASK:
            // Only remembered here. The rule takes effect when a mask layer record follows and
            // tells which side it is for.
            return flagAndValue(drillMaskOn, drillMaskValue);
        case Kw::kDRC_DRILL2MASK_MASK_LYR: {
            int number = 0;
            if ((r = ReadInteger(number)) != kDone)
                return r;
            // The file's layer number is mapped to the design first; a layer that is neither top
            // nor bottom mask sets no rule.
            const int type = CDrcConversion(m_design).LayerType(MapLayer(number));
            if (type == LT_MASK_TOP)
                SetRule(current, kCheckDrillTopMask, drillMaskOn, drillMaskValue);
            else if (type == LT_MASK_BOT)
                SetRule(current, kCheckDrillBotMask, drillMaskOn, drillMaskValue);
            return SkipLine();
        }
        case Kw::kDRC_DRILL2MASK_DRILL_LYR:
        case Kw::kDRC_DRILL2PAD_DRILL_LYR:
            // The first of these records to arrive gives the layer, unless kDRC_PAD_WO_DRILL has
            // already done so.
            if (!drillLayerRead) {
                if ((r = ReadLayerRef(drillLayer)) != kDone)
                    return r;
                drillLayerRead = true;
            }
            return SkipLine();
        case Kw::kDRC_REDUNDANTPAD:
        case Kw::kDRC_DRILL_TO_TRK:
        case Kw::kDRC_DRILL_WO_PAD:
        case Kw::kDRC_DELALL:
        case Kw::kDRC_DELFILE:
        case Kw::kDRC_DRILL2PAD_PAD_LYR:
        case Kw::kDRC_SPCHK_DRILL_LYR:
        case Kw::kDRC_SPCHK_COPPER_LYR:
            return SkipLine();
        case Kw::ks_END_DRC_RULES:
            // The drill layer is handed out only here, so that passes added after it was read get
            // it too.
            SkipBlockEndLine();
            // a layer number the design has no layer for names no drill layer
            if (drillLayerRead && drillLayer >= 0 && drillLayer < m_design.GetCount())
                for (CAnalysisPass* pass : setup.Passes())
                    pass->drillLayer = drillLayer;
            return RecordStep::End(kDone);
        default:
            return RecordStep::Other();
        }
    });
}

int CCam350Reader::ReadDrcErrors() { return ReadRecordList(Kw::ks_DRC_ERROR, Kw::ks_END_DRC_ERRORS, 25, &CCam350Reader::ReadDrcError); }

// The fields are collected in locals and the entry is made at the end record, because its class
// depends on the type, which is known for certain only then.
int CCam350Reader::ReadDrcError()
{
    TPt<int> p1(0, 0), p2(0, 0);
    int tolerance = 0, distance = 0, type = 0, passId = -1;
    std::unique_ptr<CDRCErrObj> first, second;
    return ReadBlockRecords(24, [&](Kw id) -> RecordStep {
        int r = kDone;
        switch (id) {
        case Kw::kDRC_POINT1: return ReadPoint(p1);
        case Kw::kDRC_POINT2: return ReadPoint(p2);
        case Kw::kDRC_TOL: return ReadSize(tolerance);
        case Kw::kDRC_DIST: return ReadSize(distance);
        case Kw::kDRC_TYPE: {
            int value = 0;
            // The file's number is turned into the kind that MakeDrcEntry and the tests at the end
            // record use.
            if ((r = ReadInteger(value)) == kDone)
                type = DrcKindOfType(value);
            return r;
        }
        case Kw::kDRC_PASSID: return ReadInteger(passId);
        case Kw::ks_DRC_ERROBJ: {
            std::unique_ptr<CDRCErrObj> obj;
            if ((r = ReadDrcErrObj(obj)) != kDone)
                return r;
            // The first object takes point 2 as its reference and a later one point 1, so the
            // point records have to come before the objects; otherwise the reference is (0, 0). A
            // third object would replace the second.
            if (obj) {
                obj->reference = first ? p1 : p2;
                (first ? second : first) = std::move(obj);
            }
            return kDone;
        }
        case Kw::ks_END_DRC_ERROR: {
            SkipBlockEndLine();
            // Without an entry for the type, the two objects are freed with the locals and reading
            // goes on after the block.
            std::unique_ptr<CDRC> entry = MakeDrcEntry(type);
            if (!entry)
                return RecordStep::End(kDone);  // a type no kind has: dropped
            entry->point1 = p1;
            entry->point2 = p2;
            entry->tolerance = tolerance;
            entry->distance = distance;
            entry->passId = passId;
            entry->object1 = std::move(first);
            entry->object2 = std::move(second);
            if (type == 7 || type == 11)
                entry->hairlineDcode = GetHairlineDcode();
            else if (type == 13)
                (void)GetHairlineDcode();  // made as for the others, the entry keeps none
            m_drcEntries.push_back(std::move(entry));
            return RecordStep::End(kDone);
        }
        default:
            return RecordStep::Other();
        }
    });
}

// The layer and type records have to come before the data block: the type picks its reader and the
// layer is copied into the finished object.
int CCam350Reader::ReadDrcErrObj(std::unique_ptr<CDRCErrObj>& obj)
{
    // Clears what the caller passed in, so an empty pointer on return means that no object was
    // made.
    obj.reset();
    int layer = -1, type = 0;
    return ReadBlockRecords(23, [&](Kw id) -> RecordStep {
        switch (id) {
        case Kw::kDRC_OBJ_LYR: return ReadLayerRef(layer);
        case Kw::kDRC_OBJ_TYPE: return ReadInteger(type);
        case Kw::ks_DRC_ERROBJ_PTR1: {
            std::unique_ptr<CDRCErrObj> made;
            int r = kDone;
            // Type 1 is a graphic, 6 a pad and 46 a drill. With any other type nothing is made,
            // and the lines of the block come to this loop as further records.
            if (type == 1)
                r = ReadDrcGraphicObj(made);
            else if (type == 6)
                r = ReadDrcPadObj(made);
            else if (type == 46)
                r = ReadDrcDrillObj(made);
            // Tested apart from r, because a reader can hand over an object and still fail; the
            // object is then kept and the error returned.
            if (made) {
                made->layer = layer;
                obj = std::move(made);
            }
            return r;
        }
        case Kw::ks_DRC_ERROBJ_PTR2:
            // The second data block is passed over whole, without reading its records.
            return SeekEndKeyword("*END_DRC_ERROBJ_PTR2");
        case Kw::ks_END_DRC_ERROBJ:
            return EndBlockLine();
        default:
            return RecordStep::Other();
        }
    });
}

// Makes one object from one shape record: the block is finished as soon as a shape has been read.
// An end keyword reached first leaves obj empty.
int CCam350Reader::ReadDrcGraphicObj(std::unique_ptr<CDRCErrObj>& obj)
{
    return ReadBlockRecords(21, [&](Kw id) -> RecordStep {
        // Modal records come first, so that m_dcode holds the value in force when the shape below
        // copies it.
        if (int modal = kDone; ReadModalRecord(id, modal))
            return modal;
        int r = kDone;
        switch (id) {
        case Kw::kLINE: {
            auto line = std::make_unique<CDRCErrObjGrLine>();
            // Read only to get past the number that stands before the two points.
            int dropped = 0;
            if ((r = ReadInteger(dropped)) != kDone || (r = ReadPoint(line->start)) != kDone ||
                (r = ReadPoint(line->end)) != kDone)
                return r;
            line->dcode = m_dcode;
            obj = std::move(line);
            return EndBlockLine();
        }
        case Kw::kPOLYGON: {
            auto poly = std::make_unique<CDRCErrObjGrPoly>();
            poly->dcode = m_dcode;
            std::string typeWord;
            int polyType = 0;
            r = ReadVertexList(poly->points, poly->value);
            // A polygon that cannot be read is still handed over, without points. The end of the
            // input is reported as such and every other failure as a format error.
            if (r != kDone) {
                poly->points.clear();
                obj = std::move(poly);
                return r == kEndOfInput ? r : kFormatError;
            }
            // The word and the number after the vertices are checked for being there but not kept.
            if ((r = ReadWord(typeWord, 1024)) != kDone || (r = ReadInteger(polyType)) != kDone)
                return r;
            obj = std::move(poly);
            return EndBlockLine();
        }
        case Kw::kARC: {
            auto arc = std::make_unique<CDRCErrObjGrArc>();
            // ReadArcFields gives a size as well, which the error object has no use for: it keeps
            // the three points and the value.
            int size = 0;
            if ((r = ReadArcFields(arc->centre, arc->start, arc->end, size, arc->value)) != kDone)
                return r;
            arc->dcode = m_dcode;
            obj = std::move(arc);
            return EndBlockLine();
        }
        case Kw::kCIRC: {
            auto circle = std::make_unique<CDRCErrObjGrCirc>();
            // Unlike the arc, the circle keeps its radius and drops the value.
            int dropped = 0;
            if ((r = ReadCircleFields(circle->centre, circle->radius, dropped)) != kDone)
                return r;
            circle->dcode = m_dcode;
            obj = std::move(circle);
            return EndBlockLine();
        }
        case Kw::kTEXT2: {
            auto text = std::make_unique<CDRCErrObjGrText>();
            int value = 0;
            if ((r = ReadTextItem(text->text, value)) != kDone)
                return r;
            // The text reader can succeed without giving an item, and an error object without its
            // text is refused.
            if (!text->text)
                return kFormatError;
            text->dcode = m_dcode;
            obj = std::move(text);
            return RecordStep::End(kDone);  // the text record took its whole line
        }
        case Kw::ks_END_DRC_ERROBJ_PTR1:
            return EndBlockLine();
        default:
            return RecordStep::Other();
        }
    });
}

// The pad's fields follow directly, without keywords, so they are read in fixed order instead of
// through a record loop. obj is set only when all three were read, and the rest of the block is
// then skipped.
int CCam350Reader::ReadDrcPadObj(std::unique_ptr<CDRCErrObj>& obj)
{
    auto pad = std::make_unique<CDRCErrObjPad>();
    int dropped = 0;
    int r;
    if ((r = ReadPoint(pad->location)) != kDone || (r = ReadInteger(dropped)) != kDone ||
        (r = ReadApertureRef(pad->dcode)) != kDone)
        return r;
    obj = std::move(pad);
    return SeekEndKeyword("*END_DRC_ERROBJ_PTR1");
}

// The object is made up front and filled by records in any order. It reaches the caller only at
// the end keyword, so an earlier error leaves obj empty.
int CCam350Reader::ReadDrcDrillObj(std::unique_ptr<CDRCErrObj>& obj)
{
    auto drill = std::make_unique<CDRCErrObjDrill>();
    return ReadBlockRecords(22, [&](Kw id) -> RecordStep {
        int r = kDone;
        switch (id) {
        case Kw::kDRC_DRL_LOC: return ReadPoint(drill->location);
        case Kw::kDRC_DRL_SIZE:
            if ((r = ReadSize(drill->size)) == kDone)
                r = SkipLine();
            return r;
        case Kw::ks_DRC_DRL:
        case Kw::ks_END_DRC_DRL:
            return SkipLine();
        case Kw::ks_END_DRC_ERROBJ_PTR1:
            r = SkipLine();
            // Moves the pointer out, so no further record may touch drill; the step returned next
            // ends the loop, whatever SkipLine gave.
            obj = std::move(drill);
            return RecordStep::End(r);
        default:
            return RecordStep::Other();
        }
    });
}

// kind has to be a row of kFabBlocks, as FabricationBlockKind returns it for a known block.
int CCam350Reader::ReadFabricationErrors(int kind)
{
    const FabBlock& block = kFabBlocks[kind];
    return ReadBlockRecords(20, [&](Kw id, const std::string& word) -> RecordStep {
        int r = kDone;
        // The entry and end keywords differ from block to block, so they are compared at run time,
        // where a switch would need constants.
        if (id == block.item) {
            int layer = -1, ident = 0, dropped = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if ((r = ReadLayerRef(layer)) != kDone || (r = ReadInteger(ident)) != kDone)
                return r;
            // Four integers lie between the identifier and the corners; they are read past and not
            // kept.
            for (int i = 0; i < 4; ++i)
                if ((r = ReadInteger(dropped)) != kDone)
                    return r;
            if ((r = ReadSize(x1)) != kDone || (r = ReadSize(y1)) != kDone || (r = ReadSize(x2)) != kDone ||
                (r = ReadSize(y2)) != kDone)
                return r;
            // The file may give the corners in any order, so they are sorted: (500, 100) and (200,
            // 300) become the rectangle 200, 100, 500, 300.
            AddBlockError(kind, layer, ident,
                          TRct<int>(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)));
            return kDone;
        }
        // Words not in the keyword table and skip-line keywords are dealt with here; the end
        // keyword and other known ones are left for the lines below.
        if (SkipOtherRecord(word, 20, r))
            return r;
        if (id == block.end)
            return EndBlockLine();
        return SkipLine();
    });
}

// Each record adds one parameter set. Its first number, 0 to 3, matches the rows of kFabBlocks for
// acid traps, slivers, bridges and layer compare.
int CCam350Reader::ReadDrcParameters()
{
    return ReadBlockRecords(26, [&](Kw id) -> RecordStep {
        int a = 0, b = 0, s = 0, r = kDone;
        switch (id) {
        case Kw::kACID_TRAP_ERROR:
            if ((r = ReadInteger(a)) != kDone || (r = ReadSize(s)) != kDone || (r = ReadInteger(b)) != kDone)
                return r;
            AddDrcParameter({0, a, s, b});
            return SkipLine();
        case Kw::kSLIVER_ERROR:
            if ((r = ReadInteger(a)) != kDone || (r = ReadSize(s)) != kDone)
                return r;
            // This record has no second integer, so the last place is filled with 0.
            AddDrcParameter({1, a, s, 0});
            return SkipLine();
        case Kw::kBRIDGE_ERROR:
            if ((r = ReadInteger(a)) != kDone || (r = ReadInteger(b)) != kDone || (r = ReadSize(s)) != kDone)
                return r;
            // The file gives the size last, but it is stored in third place, as for acid traps and
            // slivers.
            AddDrcParameter({2, a, s, b});
            return SkipLine();
        case Kw::kLYR_COMPARE_ERROR:
            if ((r = ReadInteger(a)) != kDone || (r = ReadInteger(b)) != kDone || (r = ReadSize(s)) != kDone)
                return r;
            // Stored in the order of the file, so here the size comes last and the second integer
            // third.
            AddDrcParameter({3, a, b, s});
            return SkipLine();
        case Kw::ks_ACID_TRAP_ERROR_END:
        case Kw::ks_SLIVER_ERROR_END:
        case Kw::ks_BRIDGE_ERROR_END:
        case Kw::ks_LYR_COMPARE_ERROR_END:
            return EndBlockLine();
        default:
            return RecordStep::Other();
        }
    });
}

}  // namespace cam350
