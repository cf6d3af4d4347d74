#include "app/NoScreen.h"

#include <QGuiApplication>

bool RunsWithoutScreen()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}
