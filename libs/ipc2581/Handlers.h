#pragma once
// The element handlers: one class per element the reader understands. Constructors read the
// element's own attributes; OnChildStart decides which children get handlers.
#include "libs/ipc2581/ContentHandler.h"

namespace Mivvet {

// ---- document, header and step -------------------------------------------------------------

class CTopLevelElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
};
class CIPC2581ElementHandler : public CElementHandler {
public:
    explicit CIPC2581ElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
};
class CContentElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
};
// LogisticHeader, Avl: nothing below them is read.
class CLogisticHeaderElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
};
class CAVLElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
};
class CHistoryRecordElementHandler : public CElementHandler {
public:
    explicit CHistoryRecordElementHandler(const CHandlerContext& c);
};
class CECADElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
};
class CCADHeaderElementHandler : public CElementHandler {
public:
    explicit CCADHeaderElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    bool OnEnd() override;
};
class CCADDataElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
};
class CStepListElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
};
class CStepElementHandler : public CElementHandler {
public:
    explicit CStepElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;

private:
    STRID m_name = 0;
    COffspringStep* m_step = nullptr;
};

// ---- layers and sets -------------------------------------------------------------------------

class CLayerElementHandler : public CElementHandler, public CSpecRefHandler {
public:
    explicit CLayerElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    void AddReqSetRef(pxdb::CReqSet* reqSet) override;
    COffspringLayer* GetRecord() const;

private:
    STRID m_name = 0;
    int m_function = 0, m_side = 0, m_polarity = 0;
    int m_record = -1;  // index of the record (records move as the array grows)
};
class CLayerFeatureElementHandler : public CElementHandler {
public:
    explicit CLayerFeatureElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
};
class CSetElementHandler : public CElementHandler,
                           public CPadHandler,
                           public CColorHandler,
                           public CLineDescGroupHandler,
                           public CSpecRefHandler {
public:
    explicit CSetElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    void AddPad(CPadFeature* pad) override;
    void SetColor(int color) override;
    void SetLineDesc(pxdb::CAperture* aperture) override;
    void AddReqSetRef(pxdb::CReqSet* reqSet) override;
    // A hole of the set: its drill tool, the set's properties, into the step's features.
    void AddHole(const CHoleFeature& hole);
};
class CAttributeElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
};

// Layer codes of the file's words.
int LayerFunctionCode(STRID word);
int LayerUseOfFunction(int function);
int SideCode(STRID word);
int PolarityCode(STRID word);
int PadUsageCode(STRID word);
int PlatingCode(STRID word);

// ---- holes and drill tools -------------------------------------------------------------------

class CHoleElementHandler : public CElementHandler, public CSpecRefHandler {
public:
    explicit CHoleElementHandler(const CHandlerContext& c);
    void AddReqSetRef(pxdb::CReqSet*) override {}
};
class CDrillToolElementHandler : public CElementHandler {
public:
    explicit CDrillToolElementHandler(const CHandlerContext& c);
};
class CSpanElementHandler : public CElementHandler {
public:
    explicit CSpanElementHandler(const CHandlerContext& c);
};

// ---- line descriptions, colours, fonts ------------------------------------------------------

class CDictionaryLineDescElementHandler : public CElementHandler {
public:
    explicit CDictionaryLineDescElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
};
class CEntryLineDescElementHandler : public CElementHandler, public CLineDescGroupHandler {
public:
    explicit CEntryLineDescElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    void SetLineDesc(pxdb::CAperture* aperture) override { m_lineDesc = aperture; }

private:
    pxdb::CAperture* m_lineDesc = nullptr;
};
class CLineDescElementHandler : public CElementHandler {
public:
    explicit CLineDescElementHandler(const CHandlerContext& c);
};
class CLineDescRefElementHandler : public CElementHandler {
public:
    explicit CLineDescRefElementHandler(const CHandlerContext& c);
};
class CDictionaryColorElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
};
class CEntryColorElementHandler : public CElementHandler, public CColorHandler {
public:
    explicit CEntryColorElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    void SetColor(int color) override;
};
class CColorElementHandler : public CElementHandler {
public:
    explicit CColorElementHandler(const CHandlerContext& c);
};
class CColorRefElementHandler : public CElementHandler {
public:
    explicit CColorRefElementHandler(const CHandlerContext& c);
};
class CColorTermElementHandler : public CElementHandler {
public:
    explicit CColorTermElementHandler(const CHandlerContext& c);
};
// Fonts are not read.
class CDictionaryFontElementHandler : public CElementHandler {
public:
    explicit CDictionaryFontElementHandler(const CHandlerContext& c);
};

int LineEndCode(STRID word);
// r + 256 g + 65536 b, each component taken modulo 256.
int ColorValue(int r, int g, int b);

// ---- requirement sets ------------------------------------------------------------------------

class CReqSetElementHandler : public CElementHandler {
public:
    explicit CReqSetElementHandler(const CHandlerContext& c);
    ~CReqSetElementHandler() override;
    bool OnChildStart() override;
    bool OnEnd() override;
    pxdb::CReqSet* GetReqSet() const { return m_reqSet; }

private:
    pxdb::CReqSet* m_reqSet = nullptr;  // owned until its end
};
class CReqSetEntryElementHandler : public CElementHandler, public CSpecPropertyHandler {
public:
    CReqSetEntryElementHandler(const CHandlerContext& c, int kind);
    bool OnChildStart() override;
    bool OnEnd() override;
    void AddReqSetProperty(const pxdb::CReqSetProperty& property) override;

protected:
    pxdb::CReqSetEntry* m_entry = nullptr;
    STRID m_type = 0;
    STRID m_comment = 0;
};
#define MIVVET_SPEC_ENTRY_HANDLER(cls, kind)                                                                           \
    class cls : public CReqSetEntryElementHandler {                                                                      \
    public:                                                                                                            \
        explicit cls(const CHandlerContext& c) : CReqSetEntryElementHandler(c, kind) {}                                  \
    };
MIVVET_SPEC_ENTRY_HANDLER(CBackdrillSpecElementHandler, pxdb::kReqSetBackdrill)
MIVVET_SPEC_ENTRY_HANDLER(CComplianceSpecElementHandler, pxdb::kReqSetCompliance)
MIVVET_SPEC_ENTRY_HANDLER(CConductorSpecElementHandler, pxdb::kReqSetConductor)
MIVVET_SPEC_ENTRY_HANDLER(CDielectricSpecElementHandler, pxdb::kReqSetDielectric)
MIVVET_SPEC_ENTRY_HANDLER(CImpedanceSpecElementHandler, pxdb::kReqSetImpedance)
MIVVET_SPEC_ENTRY_HANDLER(CTechnologySpecElementHandler, pxdb::kReqSetTechnology)
MIVVET_SPEC_ENTRY_HANDLER(CTemperatureSpecElementHandler, pxdb::kReqSetTemperature)
MIVVET_SPEC_ENTRY_HANDLER(CToolSpecElementHandler, pxdb::kReqSetTool)
MIVVET_SPEC_ENTRY_HANDLER(CVCutSpecElementHandler, pxdb::kReqSetVCut)
#undef MIVVET_SPEC_ENTRY_HANDLER
class CGeneralSpecElementHandler : public CReqSetEntryElementHandler, public CColorHandler {
public:
    explicit CGeneralSpecElementHandler(const CHandlerContext& c) : CReqSetEntryElementHandler(c, pxdb::kReqSetGeneral) {}
    bool OnChildStart() override;
    void SetColor(int color) override;
};
class CSpecPropertyElementHandler : public CElementHandler {
public:
    explicit CSpecPropertyElementHandler(const CHandlerContext& c);
};
class CSpecRefElementHandler : public CElementHandler {
public:
    explicit CSpecRefElementHandler(const CHandlerContext& c);
};

// ---- stack-up --------------------------------------------------------------------------------

class CStackupElementHandler : public CElementHandler, public CSpecRefHandler, public CStackupMatDesHandler {
public:
    explicit CStackupElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    bool OnEnd() override;
    void AddReqSetRef(pxdb::CReqSet* reqSet) override;
    void SetMatDes(const char* text) override;
    pxdb::CStackup* GetStackup() const { return m_stackup; }

private:
    pxdb::CStackup* m_stackup = nullptr;  // the content handler's
};
class CStackupGroupElementHandler : public CElementHandler, public CSpecRefHandler, public CStackupMatDesHandler {
public:
    explicit CStackupGroupElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    void AddReqSetRef(pxdb::CReqSet* reqSet) override;
    void SetMatDes(const char* text) override;
    pxdb::CStackupGroup* GetGroup() const { return m_group; }

private:
    pxdb::CStackupGroup* m_group = nullptr;
};
class CStackupLayerElementHandler : public CElementHandler, public CSpecRefHandler, public CStackupMatDesHandler {
public:
    explicit CStackupLayerElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    void AddReqSetRef(pxdb::CReqSet* reqSet) override;
    void SetMatDes(const char* text) override;

private:
    pxdb::CStackupLayer* m_layer = nullptr;
};
class CStackupMatDesElementHandler : public CElementHandler {
public:
    explicit CStackupMatDesElementHandler(const CHandlerContext& c);
};
class CStackupCADDataLayerRefElementHandler : public CElementHandler {
public:
    explicit CStackupCADDataLayerRefElementHandler(const CHandlerContext& c);
};
class CLayerDescElementHandler : public CElementHandler {
public:
    explicit CLayerDescElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;

private:
    STRID m_name = 0;
};

// "Where measured" word to code: LAMINATE 1, METAL 2, MASK 3 (any case); else 4.
int WhereMeasuredCode(const char* text);

}  // namespace Mivvet
