// ODB++ line parser: every line split into every kind of field in turn; two reads of one input
// give the same values and messages, and a read never leaves its buffer.
#include "OdbFuzz.h"
#include "libs/odb/OdbFileParser.h"

namespace {

// Runs the input through the ODB++ line parser twice and compares the two transcripts. Read builds
// its own manager, domain and parser, sets units and comma mode from the mode byte, and asks for
// field after field until the end of the file. Each result, each line number and finally the log
// go into one string, so a difference in any of them fails the comparison.
std::string Read(std::string_view bytes, uint8_t mode)
{
    quenby::COdbManager m(odbfuzz::JobFolder(), true, true);
    pxdb::CPcbDomain d(StringId("fuzz"));
    m.SetDomain(&d);
    quenby::COdbFileParser p(&m);
    p.LoadBuffer("fuzz", bytes);
    p.SetUnits(mode & 1 ? quenby::FU_MM : quenby::FU_INCH);
    p.SetCommaMode((mode & 2) != 0);
    std::string out;
    // The upper six bits choose the first getter, and step is not reset between lines, so the same
    // field position meets different getters. Mode 22 gives inches, comma mode on and step 5,
    // which starts at GetCoord.
    int step = mode >> 2;
    while (p.ReadLine() != quenby::LS_EOF) {
        for (int k = 0; k < 64 && p.TokenAvail(); ++k, ++step) {
            int i = 0;
            double f = 0;
            STRID s = 0;
            TPt<int> pt;
            bool ok = false;
            switch (step % 8) {
            case 0:
                ok = p.GetWord(s);
                break;
            case 1:
                ok = p.GetFieldName(s);
                break;
            case 2:
                ok = p.GetInteger(i);
                break;
            case 3:
                ok = p.GetFloat(f);
                break;
            case 4:
                ok = p.GetSize(i);
                break;
            case 5:
                ok = p.GetCoord(pt);
                i = pt.x;
                break;
            case 6:
                ok = p.GetAngle(i);
                pxfuzz::Require(!ok || (i > -360000 && i < 360000), "an angle of a turn");
                break;
            default:
                ok = p.IsAttributeData() || p.ExpectLCURLY();
                break;
            }
            out += std::to_string(ok) + ":" + std::to_string(i) + (s ? StringPtr(s) : "") + ";";
            if (!ok && p.GetCursor() && *p.GetCursor() && !p.TokenAvail())
                break;
            // A refused field may leave the cursor where it was, so one character is skipped to
            // make progress. At the terminating zero nothing is added, which keeps the cursor
            // inside the line.
            if (!ok)
                p.SetCursor(p.GetCursor() + (*p.GetCursor() ? 1 : 0));
        }
        out += "|" + std::to_string(p.GetLineNumber()) + "\n";
    }
    return out + odbfuzz::Log(d, m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string_view bytes = pxfuzz::AsText(data, size);
    const std::string first = Read(bytes, mode), second = Read(bytes, mode);
    pxfuzz::Require(first == second, "two reads of one input differ", first, second);
    return 0;
}
