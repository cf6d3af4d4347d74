// ODB++ stroke fonts: two reads of one input give the same characters and messages.
#include "OdbFuzz.h"
#include "libs/odb/OdbFont.h"

namespace {

// Parses the input as a stroke font and lists its size, offset and strokes together with the
// logged messages. Read makes its own manager, domain and font on each call, so the two results
// come from separate objects.
std::string Read(std::string_view bytes)
{
    quenby::COdbManager m(odbfuzz::JobFolder(), true, true);
    pxdb::CPcbDomain d(StringId("fuzz"));
    m.SetDomain(&d);
    quenby::COdbFont font(StringId("standard"));
    quenby::COdbFontParser p(&m);
    p.LoadBuffer("standard", bytes);
    std::string out =
        std::to_string(p.ReadFont(font)) + " " + odbfuzz::Pt(font.size) + " " + std::to_string(font.offset) + "\n";
    // Asks for codes 0 to 127 and leaves out those without a character, so a character present in
    // one read only makes the texts differ.
    for (int c = 0; c < 128; ++c)
        if (const quenby::COdbFontChar* ch = font.GetCharacter(c)) {
            out += std::to_string(c) + ":";
            // Strokes are listed in stored order, so a mere change of order counts as a difference
            // too.
            for (const TLine<int>& s : ch->strokes)
                out += " " + odbfuzz::Pt(s.p1) + " " + odbfuzz::Pt(s.p2) + " " + std::to_string(s.lead);
            out += "\n";
        }
    return out + odbfuzz::Log(d, m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view bytes = pxfuzz::AsText(data, size);
    const std::string first = Read(bytes), second = Read(bytes);
    pxfuzz::Require(first == second, "two reads of one input differ", first, second);
    return 0;
}
