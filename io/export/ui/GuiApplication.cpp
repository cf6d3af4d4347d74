/*
 * Finds the process's QGuiApplication or has an installed hook make one, keeping the hook pointer
 * in an atomic that both functions use.
 */
#include "io/export/ui/GuiApplication.h"

#include <QGuiApplication>
#include <atomic>

#include "appsvc/LogList.h"

namespace {

constinit std::atomic<IGuiApplicationHook*> guiHook{nullptr};

}  // namespace

IGuiApplicationHook::~IGuiApplicationHook() = default;

void SetGuiApplicationHook(IGuiApplicationHook* hook) { guiHook.store(hook); }

bool EnsureGuiApplication()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return true;
    IGuiApplicationHook* hook = guiHook.load();
    // The instance is looked up again, as the hook's true alone proves nothing.
    if (hook && hook->MakeGuiApplication() && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return true;
    AddLogLine("No graphics system could be started for drawing without a window.", LOG_ERROR);
    return false;
}
