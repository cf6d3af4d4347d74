#include "model/DesignExtents.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>

#include "core/Session.h"
#include "app/Options.h"

namespace {

// Read by the layer-extents worker while the main thread sets it.
std::atomic<bool> g_extentsIncludeRepeats{false};

const int g_repeatSwitchReset = RegisterSessionReset([] { g_extentsIncludeRepeats = false; });

int Saturate(std::int64_t v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

bool ExtentsIncludeRepeats() { return g_extentsIncludeRepeats.load(); }

bool SetExtentsIncludeRepeats(bool on) { return g_extentsIncludeRepeats.exchange(on); }

CRepeatExtentsScope::CRepeatExtentsScope(bool on) : m_old(SetExtentsIncludeRepeats(on)) { (void)g_repeatSwitchReset; }

CRepeatExtentsScope::~CRepeatExtentsScope() { SetExtentsIncludeRepeats(m_old); }

TRct<int> RepeatedExtents(const TRct<int>& extents, int rows, int columns, int xStep, int yStep) {
  if (extents.IsEmpty()) return TRct<int>::Empty();
  if (rows <= 0 || columns <= 0) rows = columns = 1;
  // The copies' union spans the first copy and the one furthest along each step,
  // whatever the sign of the step: no need to visit every copy.
  const std::int64_t dx = static_cast<std::int64_t>(columns - 1) * xStep;
  const std::int64_t dy = static_cast<std::int64_t>(rows - 1) * yStep;
  return TRct<int>(Saturate(extents.x1 + std::min<std::int64_t>(0, dx)),
                   Saturate(extents.y1 + std::min<std::int64_t>(0, dy)),
                   Saturate(extents.x2 + std::max<std::int64_t>(0, dx)),
                   Saturate(extents.y2 + std::max<std::int64_t>(0, dy)));
}

TRct<int> ViewRepeatBounds(const TRct<int>& extents, int rows, int columns, int xStep, int yStep) {
  if (extents.IsEmpty()) return extents;
  return TRct<int>(extents.x1, extents.y1,
                   Saturate(extents.x2 + static_cast<std::int64_t>(xStep) * columns),
                   Saturate(extents.y2 + static_cast<std::int64_t>(yStep) * rows));
}

void WidenToZoomLimit(TRct<int>& limits, int zoomLimit) {
  const std::int64_t w = static_cast<std::int64_t>(limits.x2) - limits.x1;
  if (w < zoomLimit) {
    const std::int64_t half = (zoomLimit - w) / 2;
    limits.x1 = Saturate(limits.x1 - half);
    limits.x2 = Saturate(limits.x2 + half);
  }
  const std::int64_t h = static_cast<std::int64_t>(limits.y2) - limits.y1;
  if (h < zoomLimit) {
    const std::int64_t half = (zoomLimit - h) / 2;
    limits.y1 = Saturate(limits.y1 - half);
    limits.y2 = Saturate(limits.y2 + half);
  }
}

int ZoomLimitDbUnits() {
  const int z = Options().general.Int("Zoom Limit");
  return z > 0 ? z : kDefaultZoomLimit;
}
