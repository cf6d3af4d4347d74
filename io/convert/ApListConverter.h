#pragma once
// The aperture list's converter (apertures/ApListFile.h) done by the converter engine: the
// program's composition root installs it.

#include "apertures/ApListFile.h"

class CApListConverter : public IApertureListConverter {
public:
    int FindConverter(const std::string& path, const std::string& logPath) override;
    bool ConvertApertureList(const std::string& path, int converter, const std::string& mapPath,
                             const std::string& logPath) override;
    void Shutdown() override;
    void CountUse(int converter) override;
};
