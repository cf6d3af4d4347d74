#include "apertures/ApServices.h"

#include <cmath>
#include <string>

#include "app/LogList.h"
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
  return h.isDesignOpen ? h.isDesignOpen() : false;
}

bool DialogsAllowed() {
  auto& h = GetHooks();
  return h.dialogsAllowed ? h.dialogsAllowed() : true;
}

void SetMacroStatus(int value) {
  auto& h = GetHooks();
  if (h.setMacroStatus) h.setMacroStatus(value);
}

int ArcSegmentAngle() {
  auto& h = GetHooks();
  int a = h.arcSegmentAngle ? h.arcSegmentAngle() : 5000;
  return a > 0 ? a : 5000;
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

int ToDbUnits(double value, bool metric) {
  double v = metric ? value * 100000.0 : value * 25.4 * 100000.0;
  if (!std::isfinite(v)) return 0;
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483647.0) return -2147483647;
  return static_cast<int>(std::lround(v));
}

void SetCurrentItemSource(CApertureItemSource* src) { g_itemSource = src; }
CApertureItemSource* CurrentItemSource() { return g_itemSource; }

}  // namespace apsvc
