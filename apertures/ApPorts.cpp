#include "apertures/ApPorts.h"

#include <algorithm>
#include <vector>

namespace {

// The answers of a missing provider.
class CNoAperturePolygons : public IAperturePolygons {
public:
    CGraphic* PolyListToCustomGraphic(const CZandroPolyList&, CApertureList&) override { return nullptr; }
    CGraphic* PolyListToMacroGraphic(const CZandroPolyList&, CApertureList&) override { return nullptr; }
    CApCustom* PolyListToCustomAp(const CZandroPolyList&, CApertureList*, const std::string&, TPt<int>) override
    {
        return nullptr;
    }
    bool ComparePolyLists(const CZandroPolyList&, const CZandroPolyList&, int, int&) override { return false; }
};

class CNoShapeRecogniser : public IShapeRecogniser {
public:
    CAperture* RecogniseStandardShape(const CGraphic&) override { return nullptr; }
};

class CNoTextStroker : public ITextStroker {
public:
    CGraphic* StrokeText(const std::string&, int, int, int, bool, int, CApertureList&) override { return nullptr; }
};

class CNoDrillTools : public IDrillTools {
public:
    std::optional<int> DrillToolSize(int) override { return std::nullopt; }
};

class CNoMacroVariables : public IMacroVariables {
public:
    void SetStatus(int) override {}
};

class CNoApertureBitmaps : public IApertureBitmaps {
public:
    void ReleaseBitmap(void*) override {}
};

// One installed provider of a port, with its stand-in for when none is.
template <class Port, class None>
struct TPortSlot {
    Port* installed = nullptr;
    None none;
    Port& Get() { return installed ? *installed : none; }
};

TPortSlot<IAperturePolygons, CNoAperturePolygons>& PolygonsSlot()
{
    static TPortSlot<IAperturePolygons, CNoAperturePolygons> slot;
    return slot;
}

TPortSlot<IShapeRecogniser, CNoShapeRecogniser>& RecogniserSlot()
{
    static TPortSlot<IShapeRecogniser, CNoShapeRecogniser> slot;
    return slot;
}

TPortSlot<ITextStroker, CNoTextStroker>& StrokerSlot()
{
    static TPortSlot<ITextStroker, CNoTextStroker> slot;
    return slot;
}

TPortSlot<IDrillTools, CNoDrillTools>& DrillToolsSlot()
{
    static TPortSlot<IDrillTools, CNoDrillTools> slot;
    return slot;
}

TPortSlot<IMacroVariables, CNoMacroVariables>& MacroSlot()
{
    static TPortSlot<IMacroVariables, CNoMacroVariables> slot;
    return slot;
}

TPortSlot<IApertureBitmaps, CNoApertureBitmaps>& BitmapsSlot()
{
    static TPortSlot<IApertureBitmaps, CNoApertureBitmaps> slot;
    return slot;
}

std::vector<IApertureListListener*>& Listeners()
{
    static std::vector<IApertureListListener*> listeners;
    return listeners;
}

}  // namespace

void SetAperturePolygons(IAperturePolygons* provider) { PolygonsSlot().installed = provider; }
IAperturePolygons& AperturePolygons() { return PolygonsSlot().Get(); }

void SetShapeRecogniser(IShapeRecogniser* provider) { RecogniserSlot().installed = provider; }
IShapeRecogniser& ShapeRecogniser() { return RecogniserSlot().Get(); }

void SetTextStroker(ITextStroker* provider) { StrokerSlot().installed = provider; }
ITextStroker& TextStroker() { return StrokerSlot().Get(); }

void SetDrillTools(IDrillTools* provider) { DrillToolsSlot().installed = provider; }
IDrillTools& DrillTools() { return DrillToolsSlot().Get(); }

void SetMacroVariables(IMacroVariables* provider) { MacroSlot().installed = provider; }
IMacroVariables& MacroVariables() { return MacroSlot().Get(); }

void SetApertureBitmaps(IApertureBitmaps* provider) { BitmapsSlot().installed = provider; }
IApertureBitmaps& ApertureBitmaps() { return BitmapsSlot().Get(); }

void AddApertureListListener(IApertureListListener* listener)
{
    auto& all = Listeners();
    if (listener && std::find(all.begin(), all.end(), listener) == all.end())
        all.push_back(listener);
}

void RemoveApertureListListener(IApertureListListener* listener)
{
    auto& all = Listeners();
    all.erase(std::remove(all.begin(), all.end(), listener), all.end());
}

void NotifyApertureListChanged(const CApertureList& list)
{
    // A listener may remove itself while it is told.
    const std::vector<IApertureListListener*> now = Listeners();
    for (IApertureListListener* l : now)
        if (std::find(Listeners().begin(), Listeners().end(), l) != Listeners().end())
            l->ApertureListChanged(list);
}
