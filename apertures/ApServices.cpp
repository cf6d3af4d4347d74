#include "apertures/ApServices.h"

#include <cmath>
#include <string>

#include "app/Env.h"
#include "app/LogList.h"
#include "app/Units.h"
#include "core/TrelisApi.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

TRELIS_API void LogAssume(const char* file, int line);

namespace apsvc {

namespace {
CApertureItemSource* g_itemSource = nullptr;
}

Hooks& GetHooks() {
  static Hooks hooks;
  return hooks;
}

void Log(std::string_view text, int type) { AddLogLine(text, type); }

void ReportError(std::string_view text) { UiPort().ShowMessage(MsgOk | MsgIconError, "Error", text); }

void WarningBox(std::string_view text) { UiPort().ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

void NoteBox(std::string_view text) { UiPort().ShowMessage(MsgOk | MsgIconInformation, "Note", text); }

bool AskYesNo(std::string_view text, std::string_view caption, bool exclamation) {
  return UiPort().ShowMessage(MsgYesNo | (exclamation ? MsgIconWarning : MsgIconQuestion), caption, text) == IdYes;
}

void Prompt(std::string_view text) { UiPort().SetPromptText(text); }

void SetBusy(bool busy) { UiPort().SetBusy(busy, false); }

void Assume(const char* source, int line) {
  ::LogAssume(source, line);
}

int SettingInt(const char* section, const char* key, int def) { return AppSettings().GetInt(section, key, def); }

bool IsDesignOpen() {
  auto& h = GetHooks();
  return h.isDesignOpen ? h.isDesignOpen() : GetDesignEnv().DesignLoaded != 0;
}

bool DialogsAllowed() {
  auto& h = GetHooks();
  return h.dialogsAllowed ? h.dialogsAllowed() : GetDesignEnv().MacroRunning == 0;
}

void SetMacroStatus(int value) {
  auto& h = GetHooks();
  if (h.setMacroStatus) h.setMacroStatus(value);
}

int ArcSegmentAngle() {
  auto& h = GetHooks();
  if (h.arcSegmentAngle) {
    int a = h.arcSegmentAngle();
    return a > 0 ? a : 10000;
  }
  double deg = GetDesignEnv().SegmentArcs.ChordAngle;
  return (deg > 0 && deg <= 360) ? static_cast<int>(deg * 1000) : 10000;
}

std::string AppDataFolder() { return ApplicationDataFolder(); }
std::string ProgramFolder() { return ApplicationFolder(); }

void MarkDocumentModified() {
  auto& h = GetHooks();
  if (h.markDocumentModified) h.markDocumentModified();
}

void InvalidateLayerBarDCodes() {
  auto& h = GetHooks();
  if (h.invalidateLayerBarDCodes) h.invalidateLayerBarDCodes();
}

int ToDbUnits(double value, bool metric) { return ::ToDbUnits(value, metric, metric ? kUnitMillimetre : kUnitInch); }

void SetCurrentItemSource(CApertureItemSource* src) { g_itemSource = src; }
CApertureItemSource* CurrentItemSource() { return g_itemSource; }

}  // namespace apsvc
