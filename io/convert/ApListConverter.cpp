#include "io/convert/ApListConverter.h"

#include "io/convert/AcrConverterList.h"
#include "io/convert/AcrFrontEnd.h"
#include "io/convert/ApListImport.h"
#include "appsvc/LogList.h"
#include "platform/UiPort.h"

int CApListConverter::FindConverter(const std::string& path, const std::string& logPath)
{
    return FindAcrConverter(path, logPath, !IsHeadless());
}

bool CApListConverter::ConvertApertureList(const std::string& path, int converter, const std::string& mapPath,
                                           const std::string& logPath)
{
    const std::vector<ApConverterEntry>& list = ApConverterList();
    if (converter < 0 || converter >= static_cast<int>(list.size()))
        return false;
    // An executable converter is listed, never run.
    if (IsExecutableConverterName(list[converter].file)) {
        AddLogLine("Executable file: \"" + list[converter].file + "\" not supported.", LOG_WARNING);
        return false;
    }
    const std::string description = ApConverterPath(list[converter]);
    if (description.empty())
        return false;
    if (AcrLoadApertureConverter(description, logPath, 1) <= 0)
        return false;
    return AcrConvertApertureFile(path, mapPath, "", logPath, 0, 1) > 0;
}

void CApListConverter::Shutdown() { AcrShutdown(); }

void CApListConverter::CountUse(int converter)
{
    std::vector<ApConverterEntry>& list = ApConverterList();
    if (converter < 0 || converter >= static_cast<int>(list.size()))
        return;
    ++list[converter].number;
    SaveApConverterFiles();
}
