#include "stencil/StencilConvert.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/UndoRecorder.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "stencil/StencilShape.h"

namespace {

constexpr int kDefaultStencilTolerance = 1270;

// The list being filled; a session reset (assigning the empty default) deletes it.
struct CInfoListSlot {
    CInfoListSlot() = default;
    CInfoListSlot(const CInfoListSlot&) {}
    CInfoListSlot& operator=(const CInfoListSlot&)
    {
        list.reset();
        return *this;
    }
    std::unique_ptr<CAnalysisErrorList> list;
};

std::unique_ptr<CAnalysisErrorList>& InfoListSlot()
{
    static CSessionValue<CInfoListSlot> v(SessionTier::Domain, "stencil.conversionInfo");
    return v->list;
}

// Whole degrees in thousandths, halves away from zero, in 0-359.
int WholeDegrees(int rotation)
{
    rotation %= 360000;
    if (rotation < 0)
        rotation += 360000;
    const int degrees = static_cast<int>(std::lround(rotation / 1000.0));
    return (degrees % 360) * 1000;
}

class CStencilUndoFrame {
public:
    CStencilUndoFrame() { UndoRecorder().BeginUndoFrame(); }
    ~CStencilUndoFrame() { UndoRecorder().EndUndoFrame("Stencil Conversion"); }
    CStencilUndoFrame(const CStencilUndoFrame&) = delete;
    CStencilUndoFrame& operator=(const CStencilUndoFrame&) = delete;
};

void ReportConversionProblem(const std::string& text)
{
    AddLogLine(text, LOG_WARNING);
    ShowMessage(0x30, "Warning", text);
}

double FlashArea(CApertureList& list, int dcode)
{
    CAperture* ap = list.GetAt(dcode);
    return ap ? ap->GetArea() : 0.0;
}

}  // namespace

bool IsQuickConvertible(const CAperture* ap)
{
    if (!ap)
        return false;
    switch (ap->GetShapeType()) {
    case ApShapeRound:
    case ApShapeSquare:
    case ApShapeRectangle:
    case ApShapeOblong:
    case ApShapeBullet:
    case ApShapeEllipse:
    case ApShapeCustom:
        return true;
    default:
        return false;
    }
}

void GetStencilTargetSize(const CAperture& ap, std::int32_t kind, int& width, int& height, int& rotation)
{
    std::unique_ptr<CAperture> plain(ap.Clone());
    rotation = plain->GetRotation();
    plain->SetRotation(0);
    width = plain->GetWidth();
    height = plain->GetHeight();
    const int shape = ap.GetShapeType();
    const bool keepCustom = shape == ApShapeCustom && (kind == kShapeOriginal || kind == kShapeArray ||
                                                       kind == kShapeFixedArray);
    if (height < width && shape != ApShapeBullet && !keepCustom) {
        std::swap(width, height);
        rotation += 90000;
    }
    rotation = WholeDegrees(rotation);
}

CAnalysisErrorList& GetStencilInfoList()
{
    std::unique_ptr<CAnalysisErrorList>& list = InfoListSlot();
    if (!list) {
        list = std::make_unique<CAnalysisErrorList>();
        list->name = StringId("Stencil Conversion Information");
        list->startTime = Clock().Now();
    }
    return *list;
}

bool HasStencilInfoList() { return InfoListSlot() != nullptr; }

bool FinishStencilInfoList(const char* name)
{
    std::unique_ptr<CAnalysisErrorList> list = std::move(InfoListSlot());
    if (!list || list->IsEmpty())
        return false;
    if (name)
        list->name = StringId(name);
    list->stopTime = Clock().Now();
    AddAnalysisErrorList(AnalysisResults(), list.release());
    MarkAnalysisResultsChanged();
    return true;
}

CHomePlate::CHomePlate(CLayerTable& design, const tagDPC& settings, int shapeIndex, CStencilShape& shape,
                       bool deleteSource)
    : CDrawToFlash(design, settings, false), m_shapeIndex(shapeIndex), m_shape(shape), m_deleteSource(deleteSource)
{
}

CHomePlate::~CHomePlate() = default;

void CHomePlate::SetTarget(int target)
{
    m_target = target >= 0 && m_design.IsValidLayer(target, false) ? m_design.GetLayer(target) : nullptr;
}

int CHomePlate::ReplaceMatches()
{
    if (!m_layer)
        return 0;
    CLayer* target = m_target ? m_target : m_layer;
    const bool deleteSource = m_deleteSource || target == m_layer;
    m_firstDCode = -1;
    m_firstItem.reset();
    int replaced = 0;
    for (int r = 0; r < 4; ++r) {
        for (const tagD2FCANDIDATE& c : m_candidates[r]) {
            if (c.mark >= 0 || !c.item || c.item->GetType() != ITEM_FLASH)
                continue;
            auto* flash = const_cast<CDbItem*>(c.item);
            const CAperture* ap = m_apertures.GetAt(flash->GetDCodeValue());
            if (!ap) {
                ReportConversionProblem("Unable to determine replacement aperture.");
                break;
            }
            int width = 0, height = 0, rotation = 0;
            GetStencilTargetSize(*ap, m_shape.kind, width, height, rotation);
            if (width <= 0 || height <= 0) {
                ReportConversionProblem("Invalid aperture for replacement.");
                break;
            }
            int error = 0;
            const int dcode = m_shape.MakeDCode(width, height, ap, rotation, ap->IsMirrored(), error);
            if (dcode < 0 || !m_apertures.IsDefined(dcode, true)) {
                std::string text = m_shape.GetErrorText(error, ap);
                ReportConversionProblem(text.empty() ? "Unable to determine replacement aperture." : text);
                break;
            }
            const TPt<int> at = flash->GetLocation();
            const uint64_t net = flash->GetNet();
            if (!target->AddFlash(at, dcode, 0, net, 0, true))
                continue;
            ++replaced;
            if (m_firstDCode < 0) {
                m_firstDCode = dcode;
                m_firstItem.reset(flash->Clone());
            }
            if (deleteSource)
                m_layer->DeleteItem(flash, true, false, false);
        }
    }
    return replaced;
}

void SetStencilTemplateFlash(CLayerTable& design, tagDPC& settings, const CDbItem& flash)
{
    auto pattern = std::make_shared<CLayer>(LF_TEMPORARY, &design, 0);
    if (!pattern->Init(false))
        throw CMallocException();
    std::unique_ptr<CDbItem> copy(flash.Clone());
    pattern->AddItem(copy.get(), 0, false, false);
    SetDrawToFlashPattern(settings, pattern);
    if (const CLayer* layer = flash.GetLayer())
        settings.LayerToConvert = layer->GetNumber();
}

int ConvertWithStencilShape(CLayerTable& design, int targetLayer, int shapeIndex, CStencilShape& shape,
                            CAnalysisErrorList* info, bool skipSelectGroup, bool deleteSource, bool skipPartPads)
{
    // The stencil matches take their own tolerance and always look for turned pads; the record
    // itself stays as the drawn-pad command keeps it.
    tagDPC settings = GetDesignEnv().DrawToFlash;
    settings.Tolerance = AppSettings().GetInt("Drawn Pad Conversion", "Stencil Tolerance", kDefaultStencilTolerance);
    settings.ReplaceRotated = 1;
    CHomePlate engine(design, settings, shapeIndex, shape, deleteSource);
    engine.PreparePattern();
    // One template flash: pairs and drawn templates belong to the full conversion.
    if (engine.Pattern().items.size() != 1 || engine.Pattern().items.front()->GetType() != ITEM_FLASH)
        return 0;
    engine.NoteFirstFreeHiddenDCode();
    int result = 0;
    if (engine.FindPatterns(skipSelectGroup, skipPartPads) &&
        engine.ConfirmMatches("%d matching pads found.\nReplace?")) {
        {
            CStencilUndoFrame frame;
            engine.SetTarget(targetLayer);
            engine.ReplaceMatches();
        }
        result = engine.GetMatchCount();
        if (info && engine.FirstReplaced() && engine.FirstDCode() >= 0) {
            CApertureList& list = *design.GetApertureList();
            const double before = FlashArea(list, engine.FirstReplaced()->GetDCodeValue());
            const double after = FlashArea(list, engine.FirstDCode());
            tagSTENCILINFOSHAPE s;
            s.name = shape.name ? StringPtr(shape.name) : "";
            s.kind = shape.kind;
            s.width = shape.Mod(kModWidth).absolute;
            s.height = shape.Mod(kModHeight).absolute;
            const CLayer* target = engine.TargetLayer() ? engine.TargetLayer() : engine.ConvertedLayer();
            info->Append(new CStencilInfoSingle(s, target ? target->GetNumber() : -1, engine.FirstReplaced(), result,
                                                before > 0 ? 100.0 * after / before : 0.0));
        }
    }
    engine.RemoveTempHiddenDCodes();
    return result;
}

int StencilConvertFlashes(CLayerTable& design, int destinationLayer, int shapeIndex, CStencilShape& shape,
                          CAnalysisErrorList* info, int skipSelectGroup, bool deleteOriginal, int skipPartPads)
{
    return ConvertWithStencilShape(design, destinationLayer, shapeIndex, shape, info, skipSelectGroup != 0,
                                   deleteOriginal, skipPartPads != 0);
}
