#include "fab/mask/Mask.h"

#include <cctype>
#include <ctime>

#include "analysis/AnalysisError.h"
#include "appsvc/DefaultRecords.h"
#include "layers/LayerTable.h"

void CMaskPadList::ResetSideTables()
{
    const size_t n = static_cast<size_t>(Count());
    match.assign(n, MASK_UNMATCHED);
    rows.assign(n, nullptr);
}

CMask::CMask(const CMaskBase& settings, CLayerTable* design)
    : fixErrors(settings.FixErrors),
      detectFinePitch(settings.DetectFinePitch),
      finePitchEdgeToEdge(settings.FinePitchEdgeToEdge),
      ignoreSmallPads(settings.IgnoreSmallPads),
      ignoreSelectGroup(settings.IgnoreSelectGroup),
      finePitchSpacing(settings.FinePitchSpacing),
      ignoreSize(settings.IgnoreSize),
      maxErrors(settings.MaximumErrors),
      rowFinder(settings.FinePitchSpacing, settings.FinePitchEdgeToEdge),
      m_design(design)
{
}

CMask::~CMask() { delete errorList; }

void CMask::Reset()
{
    electricalLayer = nullptr;
    maskLayer = nullptr;
    errorList = nullptr;
    electricalPads = CMaskPadList();
    maskPads = CMaskPadList();
    rowFinder.DeleteRows();
    reportedRows.clear();
}

CLayerTable& CMask::Design() const { return m_design ? *m_design : *GetLayerTable(); }

const char* CMask::SideWord(int layerType) { return layerType == 7 || layerType == 9 ? "Top" : "Bot"; }

const char* CMask::KindWord(int layerType) { return layerType == 7 || layerType == 8 ? "Solder" : "Paste"; }

std::string MaskTimeText()
{
    const std::time_t now = std::time(nullptr);
    char buffer[64] = {};
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(buffer, sizeof buffer, "%a %b %e %H:%M:%S %Y", &local);
    std::string text = buffer;
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}
