#include "layers/LayerTableListener.h"

#include <algorithm>
#include <vector>

namespace {

// Never destroyed: a table that goes while the process ends still tells the list.
std::vector<ILayerTableListener*>& Listeners()
{
    static auto* const listeners = new std::vector<ILayerTableListener*>;
    return *listeners;
}

// A listener may add or remove listeners while it is told: the list is copied first.
template <class Fn>
void Tell(Fn fn)
{
    const std::vector<ILayerTableListener*> now = Listeners();
    for (ILayerTableListener* l : now)
        if (std::find(Listeners().begin(), Listeners().end(), l) != Listeners().end())
            fn(*l);
}

}  // namespace

// A listener that goes away leaves the list, so that a table destroyed later (at process exit
// among them) never tells it.
ILayerTableListener::~ILayerTableListener() { RemoveLayerTableListener(this); }

void AddLayerTableListener(ILayerTableListener* listener)
{
    if (listener && std::find(Listeners().begin(), Listeners().end(), listener) == Listeners().end())
        Listeners().push_back(listener);
}

void RemoveLayerTableListener(ILayerTableListener* listener)
{
    auto& list = Listeners();
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

void NotifyLayerViewsChanged()
{
    Tell([](ILayerTableListener& l) { l.OnLayerViewsChanged(); });
}
void NotifyStackupViewsChanged()
{
    Tell([](ILayerTableListener& l) { l.OnStackupViewsChanged(); });
}
void NotifyDesignViewsReload()
{
    Tell([](ILayerTableListener& l) { l.OnDesignViewsReload(); });
}
void NotifyToolTableViewsChanged()
{
    Tell([](ILayerTableListener& l) { l.OnToolTableViewsChanged(); });
}
void NotifyLayerCountChanged(int count)
{
    Tell([count](ILayerTableListener& l) { l.OnLayerCountChanged(count); });
}
void NotifyDesignDataReleased(CLayerTable& table)
{
    Tell([&table](ILayerTableListener& l) { l.OnDesignDataReleased(table); });
}
void NotifyLayerDeleted(const CLayer& layer)
{
    Tell([&layer](ILayerTableListener& l) { l.OnLayerDeleted(layer); });
}

void NotifyLayersRenumbering(CLayerTable& table, bool remap)
{
    Tell([&table, remap](ILayerTableListener& l) { l.OnLayersRenumbering(table, remap); });
}
