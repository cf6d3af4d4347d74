/*
 * Keeps the installed providers and the listeners behind free functions. A Set function passes its
 * pointer to a port, and the matching accessor returns a reference from that same port, so callers
 * use the result without a null test. The class named second in a port's type supplies the empty
 * answers. Listeners are held as plain pointers in the order they were added, so whoever adds one
 * must remove it before destroying it.
 */
#include "apertures/ApPorts.h"

#include <algorithm>
#include <vector>

#include "core/Port.h"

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
    // The rotation is left as the caller had it, so it must not be read after false.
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
    // An empty optional says there is no such tool, which a caller can tell from a tool of size
    // zero.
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

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<IAperturePolygons, CNoAperturePolygons> polygonsPort;
constinit TPort<IShapeRecogniser, CNoShapeRecogniser> recogniserPort;
constinit TPort<ITextStroker, CNoTextStroker> strokerPort;
constinit TPort<IDrillTools, CNoDrillTools> drillToolsPort;
constinit TPort<IMacroVariables, CNoMacroVariables> macroPort;
constinit TPort<IApertureBitmaps, CNoApertureBitmaps> bitmapsPort;

std::vector<IApertureListListener*>& Listeners()
{
    // Built on the first call, so a listener may be added even while other static objects are
    // still being set up.
    static std::vector<IApertureListListener*> listeners;
    return listeners;
}

}  // namespace

void SetAperturePolygons(IAperturePolygons* provider) { polygonsPort.Install(provider); }
IAperturePolygons& AperturePolygons() { return polygonsPort.Get(); }

void SetShapeRecogniser(IShapeRecogniser* provider) { recogniserPort.Install(provider); }
IShapeRecogniser& ShapeRecogniser() { return recogniserPort.Get(); }

void SetTextStroker(ITextStroker* provider) { strokerPort.Install(provider); }
ITextStroker& TextStroker() { return strokerPort.Get(); }

void SetDrillTools(IDrillTools* provider) { drillToolsPort.Install(provider); }
IDrillTools& DrillTools() { return drillToolsPort.Get(); }

void SetMacroVariables(IMacroVariables* provider) { macroPort.Install(provider); }
IMacroVariables& MacroVariables() { return macroPort.Get(); }

void SetApertureBitmaps(IApertureBitmaps* provider) { bitmapsPort.Install(provider); }
IApertureBitmaps& ApertureBitmaps() { return bitmapsPort.Get(); }

void AddApertureListListener(IApertureListListener* listener)
{
    auto& all = Listeners();
    // Null and repeats are dropped here, so the notifying loop needs no null test and tells a
    // listener once per change.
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
    // The loop walks the copy, since a change to the live list would invalidate its iterators. The
    // lookup in the live list skips a listener that an earlier one has just removed and perhaps
    // destroyed. One added during the round is first told at the next change.
    for (IApertureListListener* l : now)
        if (std::find(Listeners().begin(), Listeners().end(), l) != Listeners().end())
            l->ApertureListChanged(list);
}
