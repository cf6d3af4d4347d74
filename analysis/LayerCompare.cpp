#include "analysis/LayerCompare.h"

#include <filesystem>

#include "appsvc/LogList.h"

std::string CDesignCompareContext::FileName() const
{
    return std::filesystem::path(m_path).filename().string();
}

std::string CDesignCompareContext::BaseName() const
{
    return std::filesystem::path(m_path).stem().string();
}

void RunLayerCompareEntries(const CLayerComparisonEntries&, bool, bool, const TRct<int>*)
{
    AddLogLine("Layer Compare is not available in this version.", LOG_WARNING);
}

bool RunDesignCompare(const std::string*, const CLayerComparisonEntries*)
{
    AddLogLine("Design Compare is not available in this version.", LOG_WARNING);
    return false;
}
