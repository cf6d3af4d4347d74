// The AUTODRAWNPADS block: its lines fill the design's automatic drawn-pad settings (layers
// 1-based, lengths in the macro's units); GO runs the conversion, over the line's window when
// the window option is on.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"

namespace autodrawnpadsbodies {
namespace {

constexpr int kAutoDrawnPadsBlock = 0xB060;
constexpr int kAutoDrawnPadsCommand = 2305;

tagAUTODPC& Settings() { return GetDesignEnv().AutoDrawToFlash; }

void Invalid(const tagMACKEYWORD& k)
{
    MacroError(kMacroSyntax, std::string("AUTODRAWNPADS: Invalid '") + k.keyword + "' value");
}

// A 1-based layer number as a 0-based index.
int LayerSetting(const tagMACKEYWORD& k, std::string_view args)
{
    const std::int64_t n = RoundMacroValue(FirstMacroSetting(args, 1).number);
    if (n < 1 || n > 32767) {
        Invalid(k);
        return -1;
    }
    return static_cast<int>(n - 1);
}

bool Open(const tagMACKEYWORD&, std::string_view) { return true; }

bool ControlLayer(const tagMACKEYWORD& k, std::string_view args)
{
    Settings().ControlLayer = LayerSetting(k, args);
    return true;
}

bool ConversionLayers(const tagMACKEYWORD&, std::string_view)
{
    Settings().Layers.clear();
    return true;
}

bool ConversionLayer(const tagMACKEYWORD& k, std::string_view args)
{
    Settings().Layers.push_back(LayerSetting(k, args));
    return true;
}

bool EndConversionLayers(const tagMACKEYWORD&, std::string_view) { return true; }

template <int tagAUTODPC::*Field>
bool Length(const tagMACKEYWORD& k, std::string_view args)
{
    const double v = FirstMacroSetting(args).number;
    int db = 0;
    if (!std::isfinite(v) || v < 0 || !ToDbUnitsChecked(v, false, 0, db)) {
        Invalid(k);
        return true;
    }
    Settings().*Field = db;
    return true;
}

template <bool tagAUTODPC::*Field>
bool Flag(const tagMACKEYWORD&, std::string_view args)
{
    Settings().*Field = FirstMacroSetting(args).truth;
    return true;
}

// Without the window option the run takes the control layer's extents at once; with it the
// line's points are the window corners.
bool Go(const tagMACKEYWORD&, std::string_view args)
{
    RunInteractiveFromMacro(kAutoDrawnPadsCommand, Settings().Window ? args : std::string_view(), false);
    return true;
}

}  // namespace
}  // namespace autodrawnpadsbodies

void RegisterAutoDrawnPadsBodies()
{
    using namespace autodrawnpadsbodies;
    AddMacroBody("AUTODRAWNPADS", Open);
    AddBlockBody(kAutoDrawnPadsBlock, "CONTROLLAYER", ControlLayer);
    AddBlockBody(kAutoDrawnPadsBlock, "PASTEEXPANSION", Length<&tagAUTODPC::PasteExpansion>);
    AddBlockBody(kAutoDrawnPadsBlock, "CONVERSIONLAYERS", ConversionLayers);
    AddBlockBody(kAutoDrawnPadsBlock, "LAYER", ConversionLayer);
    AddBlockBody(kAutoDrawnPadsBlock, "ENDCONVERSIONLAYERS", EndConversionLayers);
    AddBlockBody(kAutoDrawnPadsBlock, "MAXSIZEX", Length<&tagAUTODPC::MaxSizeX>);
    AddBlockBody(kAutoDrawnPadsBlock, "MAXSIZEY", Length<&tagAUTODPC::MaxSizeY>);
    AddBlockBody(kAutoDrawnPadsBlock, "TOLERANCE", Length<&tagAUTODPC::Tolerance>);
    AddBlockBody(kAutoDrawnPadsBlock, "REPLACEROTATED", Flag<&tagAUTODPC::ReplaceRotated>);
    AddBlockBody(kAutoDrawnPadsBlock, "WINDOW", Flag<&tagAUTODPC::Window>);
    AddBlockBody(kAutoDrawnPadsBlock, "USECUSTOM", Flag<&tagAUTODPC::UseCustom>);
    AddBlockBody(kAutoDrawnPadsBlock, "GO", Go);
}
