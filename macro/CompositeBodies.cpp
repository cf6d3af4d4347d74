// The COMPOSITE2LAYER block: its opener starts a record of its own (no layers, method 0), the
// parameter lines fill it with 1-based layer numbers and the method, and GO converts with it:
// method 0 into polygons, any other by the Composite To Layer schemes.
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Session.h"
#include "fab/DePolarize.h"
#include "fab/LayerToPolygons.h"
#include "layers/LayerTable.h"
#include "macro/CompositeRun.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroRecorder.h"

namespace composite2layer {
namespace {

constexpr int kCompositeBlock = 0xB044;

tagCOMPO2LYRPARAMS& Record()
{
    static CSessionValue<tagCOMPO2LYRPARAMS> record(SessionTier::Domain, "macro.compositeToLayer",
                                                    tagCOMPO2LYRPARAMS{-1, -1, 0});
    return *record;
}

// A 1-based layer number as a 0-based index; anything that is no layer number gives -1, which GO
// treats as missing.
int LayerIndex(std::string_view args)
{
    const std::int64_t n = RoundMacroValue(FirstMacroSetting(args, 1).number);
    return n < 1 || n > INT_MAX ? -1 : static_cast<int>(n - 1);
}

bool Open(const tagMACKEYWORD&, std::string_view)
{
    Record() = tagCOMPO2LYRPARAMS{-1, -1, 0};
    return true;
}

bool CompositeLayer(const tagMACKEYWORD&, std::string_view args)
{
    Record().sourceLayer = LayerIndex(args);
    return true;
}

bool ToLayer(const tagMACKEYWORD&, std::string_view args)
{
    Record().destinationLayer = LayerIndex(args);
    return true;
}

bool Method(const tagMACKEYWORD&, std::string_view args)
{
    const std::int64_t m = RoundMacroValue(FirstMacroSetting(args, 1).number);
    Record().method = m < 0 || m > 4 ? -1 : static_cast<int>(m);
    return true;
}

bool Go(const tagMACKEYWORD&, std::string_view)
{
    CLayerTable* design = GetLayerTable();
    if (!design || Record().method < 0) {
        SetMacroStatus(0);
        return true;
    }
    if (Record().method == 0) {
        SetMacroStatus(ReportedLayerToPolygons(*design, Record().sourceLayer, Record().destinationLayer) ? 1 : 0);
        return true;
    }
    SetMacroStatus(RunCompositeToLayerRecord(*design, Record()) ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace composite2layer

bool RunCompositeToLayerRecord(CLayerTable& design, tagCOMPO2LYRPARAMS& record)
{
    if (!SettleCompositeToLayerRecord(design, record))
        return false;
    RecordMacroCommand(kKeywordComposite2Layer);
    EndMacroRecordCommand();
    return ConvertCompositeToLayerRecord(design, record);
}

void RegisterCompositeBodies()
{
    using namespace composite2layer;
    AddMacroBody("COMPOSITE2LAYER", Open);
    AddBlockBody(kCompositeBlock, "COMPOSITELAYER", CompositeLayer);
    AddBlockBody(kCompositeBlock, "TOLAYER", ToLayer);
    AddBlockBody(kCompositeBlock, "METHOD", Method);
    AddBlockBody(kCompositeBlock, "GO", Go);
}
