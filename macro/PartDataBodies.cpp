// GENERATESILKSCREENFROMPARTS and GENERATEPARTINFOLAYER: the opening keyword resets its settings,
// the lines set them (sizes in inches, layer numbers from 1), GO checks them (a refusal stops the
// macro with its message) and draws the layers from the parts.
#include <cmath>
#include <string>
#include <string_view>

#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "assembly/parts/PartDataGeneration.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"

namespace partdatabodies {
namespace {

// The two block numbers keep the keyword tables apart. TOPLAYER, BOTTOMLAYER, OUTLINETHICKNESS and
// GO are registered under both, and the number decides which settings record a line writes to.
constexpr int kSilkFromPartsBlock = 0xB023;
constexpr int kPartInfoBlock = 0xB024;
constexpr size_t kMaxLayerName = 260;

bool Truth(std::string_view args) { return FirstMacroSetting(args, 1).truth; }

// A length in inches above nothing: the database units, or -1 after the macro was stopped.
int Length(const tagMACKEYWORD& k, std::string_view args)
{
    // The finite test has to stay beside the range test: NaN compares false with both 0 and 100,
    // so the range test alone would let it through to the conversion. Both ends are accepted, so 0
    // and 100 pass and 100.5 is refused.
    const double inches = FirstMacroSetting(args, 1).number;
    if (!std::isfinite(inches) || inches < 0 || inches > 100) {
        MacroError(kMacroSyntax, std::string(k.keyword) + ": Invalid value, 0 to 100 inches");
        return -1;
    }
    return ToDbUnits(inches, false, 0);
}

// Lines that set one field of a record (the record's accessor and the field as parameters).
template <class Record, Record& (*record)(), bool Record::*field>
bool TruthLine(const tagMACKEYWORD&, std::string_view args)
{
    record().*field = Truth(args);
    return true;
}

// The accessor and the field are template arguments, so each instantiation is a plain function
// with the signature the registration calls take, and one body serves both records.
template <class Record, Record& (*record)(), int Record::*field>
bool LengthLine(const tagMACKEYWORD& k, std::string_view args)
{
    const int v = Length(k, args);
    // A negative result marks a refused value, and the field then keeps what it held. Zero is a
    // valid length and is stored.
    if (v >= 0)
        record().*field = v;
    return true;
}

template <std::string tagGENPARTINFOLAYER::*field>
bool LayerNameLine(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args, 1);
    // Exactly 260 characters still pass. An empty name passes too and is stored as empty.
    if (s.text.size() > kMaxLayerName) {
        MacroError(kMacroSyntax, std::string(k.keyword) + ": the layer name is longer than 260 characters");
        return true;
    }
    PartInfoSettings().*field = s.text;
    return true;
}

template <int tagGENPARTINFOLAYER::*field>
bool LayerNumberLine(const tagMACKEYWORD& k, std::string_view args)
{
    const double n = FirstMacroSetting(args, 1).number;
    // The upper bound also protects the cast below, since converting a double that doesn't fit an
    // int is undefined. Whether the layer exists is not checked here; GO hands the settings to the
    // validation together with the design.
    if (!std::isfinite(n) || n < 1 || n > 100000) {
        MacroError(kMacroSyntax, std::string(k.keyword) + ": Invalid layer specified.");
        return true;
    }
    // Layers count from 1 in the macro and from 0 in the record. The cast drops any fraction
    // first, so 3 and 3.9 both store 2.
    PartInfoSettings().*field = static_cast<int>(n) - 1;
    return true;
}

bool OpenSilk(const tagMACKEYWORD&, std::string_view)
{
    // Assigning a fresh record drops everything an earlier block set. GO doesn't clear it, so the
    // settings stay until the next opening keyword.
    SilkFromPartsSettings() = tagGENSILKFROMPARTS{};
    return true;
}

bool OpenPartInfo(const tagMACKEYWORD&, std::string_view)
{
    PartInfoSettings() = tagGENPARTINFOLAYER{};
    return true;
}

bool GoSilk(const tagMACKEYWORD&, std::string_view)
{
    // The status is cleared before any check, so each early return below leaves 0, and 1 is set
    // only after the generation succeeds.
    SetMacroStatus(0);
    std::string message;
    // This check needs only the settings, so it comes before the design lookup, and bad settings
    // are reported even with no design open.
    if (!ValidateSilkFromParts(SilkFromPartsSettings(), message)) {
        MacroError(kMacroSyntax, message);
        return true;
    }
    CLayerTable* design = GetLayerTable();
    if (!design) {
        AddLogLine("GENERATESILKSCREENFROMPARTS: no design is open.", LOG_ERROR);
        return true;
    }
    SetMacroStatus(GenerateSilkFromParts(*design, SilkFromPartsSettings()) ? 1 : 0);
    return true;
}

bool GoPartInfo(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(0);
    CLayerTable* design = GetLayerTable();
    if (!design) {
        AddLogLine("GENERATEPARTINFOLAYER: no design is open.", LOG_ERROR);
        return true;
    }
    std::string message;
    // Here the design is looked up first, because the validation takes it as an argument.
    if (!ValidatePartInfo(PartInfoSettings(), *design, message)) {
        MacroError(kMacroSyntax, message);
        return true;
    }
    SetMacroStatus(GeneratePartInfo(*design, PartInfoSettings()) ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace partdatabodies

void RegisterPartDataBodies()
{
    using namespace partdatabodies;  // names prefixed: unity batches share scopes
    using S = tagGENSILKFROMPARTS;
    using P = tagGENPARTINFOLAYER;
    AddMacroBody("GENERATESILKSCREENFROMPARTS", OpenSilk);
    AddBlockBody(kSilkFromPartsBlock, "TOPLAYER", TruthLine<S, SilkFromPartsSettings, &S::top>);
    AddBlockBody(kSilkFromPartsBlock, "BOTTOMLAYER", TruthLine<S, SilkFromPartsSettings, &S::bottom>);
    AddBlockBody(kSilkFromPartsBlock, "CENTERREFDES", TruthLine<S, SilkFromPartsSettings, &S::centreRefDes>);
    AddBlockBody(kSilkFromPartsBlock, "MIRRORBOTTOMREFDES", TruthLine<S, SilkFromPartsSettings, &S::mirrorBottomRefDes>);
    AddBlockBody(kSilkFromPartsBlock, "PIN1MARKERS", TruthLine<S, SilkFromPartsSettings, &S::pin1Markers>);
    AddBlockBody(kSilkFromPartsBlock, "OUTLINETHICKNESS", LengthLine<S, SilkFromPartsSettings, &S::outlineThickness>);
    AddBlockBody(kSilkFromPartsBlock, "REFDESHEIGHT", LengthLine<S, SilkFromPartsSettings, &S::refDesHeight>);
    AddBlockBody(kSilkFromPartsBlock, "REFDESWIDTH", LengthLine<S, SilkFromPartsSettings, &S::refDesWidth>);
    AddBlockBody(kSilkFromPartsBlock, "REFDESTHICKNESS", LengthLine<S, SilkFromPartsSettings, &S::refDesThickness>);
    AddBlockBody(kSilkFromPartsBlock, "GO", GoSilk);

    AddMacroBody("GENERATEPARTINFOLAYER", OpenPartInfo);
    AddBlockBody(kPartInfoBlock, "TOPLAYER", TruthLine<P, PartInfoSettings, &P::top>);
    AddBlockBody(kPartInfoBlock, "BOTTOMLAYER", TruthLine<P, PartInfoSettings, &P::bottom>);
    AddBlockBody(kPartInfoBlock, "CENTERTEXT", TruthLine<P, PartInfoSettings, &P::centreText>);
    AddBlockBody(kPartInfoBlock, "MIRRORBOTTOMTEXT", TruthLine<P, PartInfoSettings, &P::mirrorBottomText>);
    AddBlockBody(kPartInfoBlock, "REFDES", TruthLine<P, PartInfoSettings, &P::refDes>);
    AddBlockBody(kPartInfoBlock, "DEVICENAME", TruthLine<P, PartInfoSettings, &P::deviceName>);
    AddBlockBody(kPartInfoBlock, "PARTNUMBER", TruthLine<P, PartInfoSettings, &P::partNumber>);
    // Names and numbers go to separate fields. Setting one leaves the other as it was, in
    // whichever order the lines come.
    AddBlockBody(kPartInfoBlock, "TOPLAYERNAME", LayerNameLine<&P::topLayerName>);
    AddBlockBody(kPartInfoBlock, "BOTTOMLAYERNAME", LayerNameLine<&P::bottomLayerName>);
    AddBlockBody(kPartInfoBlock, "TOPLAYERNUMBER", LayerNumberLine<&P::topLayerNumber>);
    AddBlockBody(kPartInfoBlock, "BOTTOMLAYERNUMBER", LayerNumberLine<&P::bottomLayerNumber>);
    AddBlockBody(kPartInfoBlock, "OUTLINETHICKNESS", LengthLine<P, PartInfoSettings, &P::outlineThickness>);
    AddBlockBody(kPartInfoBlock, "GO", GoPartInfo);
}
