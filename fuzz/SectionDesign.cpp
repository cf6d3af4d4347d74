#include "SectionDesign.h"

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"

void InstallDesignPorts()
{
    static CFixedClock clock(CFixedClock::MakeTime(2026, 1, 2, 3, 4, 5));
    static CNcToolLibrary tools;
    SetClock(&clock);
    SetDesignLayers(&LayerTableDesignLayers());
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    SetNcTools(&tools);
}

std::string SectionBody(const std::string& file, std::string_view section)
{
    const std::string head = std::string(section) + "\n";
    const std::size_t at = file.find(head);
    if (at == std::string::npos)
        return {};
    const std::size_t body = at + head.size();
    const std::size_t end = file.find("$End\n", body);
    return end == std::string::npos ? std::string() : file.substr(body, end - body);
}

std::string DesignWithSection(std::string_view section, std::string_view body)
{
    static const std::string base = [] {
        CApertureList apertures(false);
        CLayerTable table(&apertures);
        table.Reset(0);
        table.InitAllLayers(false);
        for (int n = 0; n < table.GetCount(); ++n)
        if (CLayer* l = table.GetLayer(n); l && l->ID == 0)
            l->ID = GetEnvironment().NextUniqueId(false);
        apertures.SetAperture(10, apertures.CreateAperture(ApShapeRound, 50000, 50000, 0, -1));
        apertures.SetAperture(11, apertures.CreateAperture(ApShapeRound, 20000, 20000, 0, -1));
        table.GetLayer(0)->Type = LT_TOP;
        table.GetLayer(1)->Type = LT_DRAWING;
        for (int x : {0, 2540000, 5080000})
            table.GetLayer(0)->AddFlash({x, 0}, 10, 0, 0, 0, false);
        table.GetLayer(1)->AddFlash({0, 0}, 11, 0x40, 0, 0, false);
        table.RefreshAllLayers(true);
        CDesignFileContext ctx(&table);
        return DesignFileText(ctx);
    }();
    std::string text = base;
    const std::string head = std::string(section) + "\n";
    const std::size_t at = text.find(head);
    if (at == std::string::npos)
        return text;
    const std::size_t bodyAt = at + head.size();
    const std::size_t end = text.find("$End\n", bodyAt);
    std::string b(body);
    if (!b.empty() && b.back() != '\n')
        b += '\n';
    return text.replace(bodyAt, end - bodyAt, b);
}

std::string ReadAndWriteDesign(const std::string& text)
{
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    std::string out;
    {
        CDesignFileContext ctx(&table);
        if (ReadDesignText(ctx, text) == 1)
            out = DesignFileText(ctx);
    }
    return out;
}
