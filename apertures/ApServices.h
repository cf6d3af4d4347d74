#pragma once
// The few services of the application shell that the aperture list, macros and custom
// definitions use, gathered in one place: log lines, boxes, settings, environment flags,
// and the hooks through which the layer table and the polygon operations reach in.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CGraphic;
class CZandroPolyList;
class CApertureList;
class CAperture;

namespace apsvc {

// Log-entry types of the log list.
enum LogType { LogInfo = 0, LogWarning = 1, LogQuestion = 2, LogError = 3 };

void Log(std::string_view text, int type);
void ReportError(std::string_view text);           // error box (headless: logged)
void WarningBox(std::string_view text);            // "Warning" box
void NoteBox(std::string_view text);               // "Note" box, information icon
bool AskYesNo(std::string_view text, std::string_view caption, bool defaultYes);
void Prompt(std::string_view text);                // prompt / status line; empty clears it
void SetBusy(bool busy);
void Assume(const char* source, int line);         // internal consistency report

int SettingInt(const char* section, const char* key, int def);
bool IsDesignOpen();                               // the environment's design-open flag
bool DialogsAllowed();                             // false while a macro runs without dialogs
void SetMacroStatus(int value);                    // the macro system variable "$STATUS"
int ArcSegmentAngle();                             // thousandths of a degree
std::string AppDataFolder();                       // where "intrins.xam" lives
std::string ProgramFolder();                       // the files the program ships
void MarkDocumentModified();
void InvalidateLayerBarDCodes();

// Database units from a length in inch (metric false) or millimetres (metric true).
int ToDbUnits(double value, bool metric);

// The layer table of the current design, as the aperture list needs it.
struct ApItem {
  int dcode = 0;
  bool rasterPoly = false;
};
class CApertureItemSource {
 public:
  virtual ~CApertureItemSource() = default;
  // Visits each flash, draw, arc, polygon and text item (dimension graphics included) of every
  // non-empty layer and of its non-empty companion. fn may change the D-code and returns true
  // when it did; the source then marks that layer modified. layerName feeds the status text.
  virtual void VisitApertureItems(const std::function<void(const std::string& layerName)>& onLayer,
                                  const std::function<bool(ApItem& item)>& fn) = 0;
  // Moves every item (raster polygons excepted) whose D-code has an offset by that offset.
  virtual void OffsetApertureItems(const std::function<bool(int dcode, int& dx, int& dy)>& offsetOf) = 0;
};
// The items of the current design; installed by the program's start-up, null before.
void SetCurrentItemSource(CApertureItemSource* src);
CApertureItemSource* CurrentItemSource();

// Hooks filled by the subsystems that own the work (polygon operations, intrinsic matcher,
// NC tool tables, text stroking). Unset hooks make the dependent step answer "nothing".
struct Hooks {
  // graphic -> polygon list (caller owns), null when it gives none
  std::function<CZandroPolyList*(const CGraphic&)> graphicToPolygons;
  std::function<void(CZandroPolyList*)> freePolygons;
  std::function<int(const CZandroPolyList*)> perimeter;  // first edge list, rounded
  // polygons equal within tolerance; rotation out in thousandths of a degree
  std::function<bool(const CZandroPolyList*, const CZandroPolyList*, int tol, int& rot)> polygonsEqual;
  // a standard aperture equal to the graphic (caller owns), null when none
  std::function<CAperture*(const CGraphic&)> recogniseStandardShape;
  // flattened graphic (dark primitives only), null when it cannot be made
  std::function<CGraphic*(const CGraphic&, CApertureList&)> flattenGraphic;
  // tool size of the design's "DrillTools" table
  std::function<std::optional<int>(int tool)> drillToolSize;
  // strokes of a text record (type 60) drawn with the round aperture at dcode of list, as a
  // graphic at the origin (caller owns); null when the text gives none
  std::function<CGraphic*(const std::string& text, int charWidth, int charHeight, int rotationDegrees, bool mirror,
                          int dcode, CApertureList& list)>
      strokeText;
  // the environment record of the current design
  std::function<bool()> isDesignOpen;
  std::function<bool()> dialogsAllowed;
  std::function<int()> arcSegmentAngle;
  std::function<void(int)> setMacroStatus;
  std::function<void()> markDocumentModified;
  std::function<void()> invalidateLayerBarDCodes;
};
Hooks& GetHooks();

}  // namespace apsvc
