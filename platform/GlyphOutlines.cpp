#include "platform/GlyphOutlines.h"

#include "core/Port.h"

IGlyphOutlines::~IGlyphOutlines() = default;

std::vector<std::string> IGlyphOutlines::ListFamilies() { return {}; }

namespace {

class CNoGlyphOutlines : public IGlyphOutlines {
public:
    bool HasFont(const std::string&) override { return false; }
    bool GetGlyph(const std::string&, char32_t, tagGLYPHSHAPE&) override { return false; }
    bool GetMetrics(const std::string&, tagFONTMETRICS&) override { return false; }
};

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<IGlyphOutlines, CNoGlyphOutlines> glyphPort;

}  // namespace

IGlyphOutlines& GlyphOutlines() { return glyphPort.Get(); }
void SetGlyphOutlines(IGlyphOutlines* engine) { glyphPort.Install(engine); }
