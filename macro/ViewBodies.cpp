// The view keywords: the view window set, fitted, redrawn, saved and recalled through the shell.
// Saved views take slots 0 to 7; another slot does nothing. SHOWUNUSEDLAYERS switches the colour
// bar's unused layers.
#include <cstdint>
#include <string_view>

#include "core/TRct.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace viewbodies {
namespace {

constexpr int kSavedViews = 8;

bool ViewWindow(const tagMACKEYWORD&, std::string_view args)
{
    int v[4];
    // Fewer (or more) than four values leave the view as it is.
    if (ReadMacroFourValues(args, v)) {
        TRct<int> window(v[0], v[1], v[2], v[3]);
        window.Normalize();
        MacroShell().ZoomViewTo(window);
    }
    return true;
}

template <MacroViewAction Action>
bool Change(const tagMACKEYWORD&, std::string_view)
{
    MacroShell().ChangeView(Action);
    return true;
}

// The slot of VIEWSAVE and VIEWRECALL, or -1 for one that names no saved view.
int Slot(std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given)
        return -1;
    const std::int64_t n = RoundMacroValue(s.number);
    return n >= 0 && n < kSavedViews ? static_cast<int>(n) : -1;
}

bool ViewSave(const tagMACKEYWORD&, std::string_view args)
{
    if (const int slot = Slot(args); slot >= 0)
        MacroShell().SaveViewSlot(slot);
    return true;
}

bool ViewRecall(const tagMACKEYWORD&, std::string_view args)
{
    if (const int slot = Slot(args); slot >= 0)
        MacroShell().RecallViewSlot(slot);
    return true;
}

// SHOWUNUSEDLAYERS yes/no: $STATUS the colour bar's setting before, 0 without a colour bar.
bool ShowUnusedLayers(const tagMACKEYWORD&, std::string_view args)
{
    const int before = MacroShell().ShowUnusedLayers(FirstMacroSetting(args).truth);
    SetMacroStatus(before > 0 ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace viewbodies

void RegisterViewBodies()
{
    using namespace viewbodies;
    AddMacroBody("VIEWWINDOW", ViewWindow);
    AddMacroBody("VIEWALL", Change<MacroViewAction::All>);
    AddMacroBody("VIEWFILMBOX", Change<MacroViewAction::FilmBox>);
    AddMacroBody("REDRAW", Change<MacroViewAction::Redraw>);
    AddMacroBody("VIEWPREVIOUS", Change<MacroViewAction::Previous>);
    AddMacroBody("VIEWSAVE", ViewSave);
    AddMacroBody("VIEWRECALL", ViewRecall);
    AddMacroBody("SHOWUNUSEDLAYERS", ShowUnusedLayers);
}
