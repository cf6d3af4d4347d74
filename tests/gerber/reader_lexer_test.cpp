// The reader's block scan and its lexer threads: what a block's scan finds, and a plain ASCII
// RS-274-X file (cut and scanned ahead on other threads) read to the same items and the same log,
// in the same order, as the same file in EBCDIC (read on the reader's thread alone).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "ReaderFixture.h"
#include "appsvc/Env.h"
#include "core/StringTable.h"
#include "io/gerber/BlockLexer.h"
#include "io/gerber/DataCode.h"
#include "model/ArcItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "geom/Polygon.h"

namespace {

tagCOORDKEY Key(int zeros, int integer, int decimals)
{
    tagCOORDKEY k;
    k.zeroSuppression = zeros;
    k.integerDigits = integer;
    k.decimalDigits = decimals;
    return k;
}

}  // namespace

TEST(GerberBlockScan, FindsTheDCodeAndTheLastOfEachLetter)
{
    struct Case {
        const char* block;
        int dCode;
        int at[kScanAxes];
    };
    static const Case kCases[] = {
        {"X100Y-200D03", 3, {0, 4, -1, -1}},
        {"G03X5Y6I-7J8D01", 1, {3, 5, 7, 10}},
        {"D11", 11, {-1, -1, -1, -1}},
        {"G04 X1 text", -1, {4, -1, -1, -1}},
        {"X1X2D0D7", 0, {2, -1, -1, -1}},
        {"X-1.5Y+2I.5J-D02", 2, {0, 5, 8, 11}},
        {"X123456789012345678901234567Y5D01", 1, {0, 28, -1, -1}},
        {"G04 DX1D2 Y-", -1, {5, 10, -1, -1}},
        {"Y5", -1, {-1, 0, -1, -1}},
        {"", -1, {-1, -1, -1, -1}},
    };
    for (const Case& c : kCases) {
        tagBLOCKSCAN s;
        ScanBlock(c.block, Key(kZeroLeading, 2, 4), s);
        EXPECT_EQ(c.dCode, s.dCode) << c.block;
        for (int a = 0; a < kScanAxes; ++a)
            EXPECT_EQ(c.at[a], s.at[a]) << c.block << " letter " << a;
    }
}

TEST(GerberBlockScan, CoordinateFieldsReadByTheKey)
{
    struct Case {
        const char* field;
        tagCOORDKEY key;
        double value;
        uint8_t status;
    };
    const Case kCases[] = {
        {"10000Y", Key(kZeroLeading, 2, 4), 1.0, 0},
        {"-5000*", Key(kZeroLeading, 2, 4), -0.5, 0},
        {"+25", Key(kZeroLeading, 2, 5), 0.00025, 0},
        {"1.5Y", Key(kZeroLeading, 2, 4), 1.5, 0},
        {"12", Key(kZeroTrailing, 2, 4), 12.0, 0},
        {"1234567", Key(kZeroTrailing, 2, 4), 12.3456, kCoordCut},
        {"1-234567", Key(kZeroTrailing, 2, 4), 12.3456, kCoordCut},
        {"12-34*", Key(kZeroLeading, 2, 4), 0.1234, 0},
        {"12345678901234567X", Key(kZeroLeading, 2, 4), 1234567890123.4567, 0},
        {"12", Key(kZeroTrailing, 10, 10), 1200000000.0, 0},
        {"123456789012345678901234", Key(kZeroLeading, 2, 4), 0, kCoordTooLong},
        {"", Key(kZeroLeading, 2, 4), 0, 0},
    };
    for (const Case& c : kCases) {
        const tagCOORDREAD r = ReadCoordinateText(c.field, c.key);
        EXPECT_EQ(c.status, r.status) << c.field;
        if (!(c.status & kCoordTooLong)) {
            EXPECT_DOUBLE_EQ(c.value, r.value) << c.field;
        }
    }
}

TEST(GerberBlockScan, BatchesScannedByTurnsComeInFileOrderAsCut)
{
    // Many batches, so every scanner takes some and may finish them out of turn; sequence numbers
    // stay out of the blocks' texts.
    std::string text;
    for (int i = 0; i < 60000; ++i) {
        if (i % 7 == 0)
            text += "N" + std::to_string(i);
        text += "X" + std::to_string(i) + "Y" + std::to_string(3 * i) + "D0" + std::to_string(1 + i % 3) + "*\n";
        if (i % 1000 == 0)
            text += "G04 note " + std::to_string(i) + "*\n";
    }
    tagFILEFORMAT format;
    const auto prepare = [&](CGerberBlockReader& r) {
        r.SetFormat(&format);
        r.ResetBlockReader();
        r.SetRs274xAware(true);
        r.SetDropSpaces(true);
        r.DetectBlockTerminators(format);
    };
    std::vector<std::string> want;
    {
        CMemoryByteSource src(text);
        CGerberBlockReader r(src);
        prepare(r);
        std::string block;
        while (r.ReadGerberBlock(block) > 0)
            want.push_back(block.substr(SkipSequenceNumber(block)));
    }
    ASSERT_EQ(want.size(), 60060u);

    // Batches sized for data of unknown size, for this text's own size (small batches) and for a
    // far larger file (the largest): the same blocks come, in the same order.
    for (const long long sizeHint : {-1LL, static_cast<long long>(text.size()), 1LL << 34}) {
        SCOPED_TRACE(sizeHint);
        CMemoryByteSource src(text);
        EXPECT_EQ(src.Size(), static_cast<long long>(text.size()));
        CGerberBlockReader r(src);
        prepare(r);
        const tagCOORDKEY key = Key(kZeroLeading, 2, 5);
        const tagCOORDXFORM xform;
        CBlockLexer lexer(
            r, [] { return 0LL; }, key, xform, sizeHint);
        ASSERT_TRUE(lexer.Start());
        size_t seen = 0, batches = 0;
        while (tagLEXBATCH* batch = lexer.Next()) {
            ++batches;
            EXPECT_TRUE(batch->logs.empty());
            for (size_t i = 0; i < batch->count && seen < want.size(); ++i, ++seen) {
                const tagLEXEDBLOCK& rec = batch->blocks[i];
                const char* b = batch->text.c_str() + rec.offset;
                ASSERT_EQ(want[seen], b) << "block " << seen;
                ASSERT_TRUE(rec.scanned) << "block " << seen;
                tagBLOCKSCAN s;
                ScanBlock(b, key, s);
                EXPECT_EQ(s.dCode, rec.scan.dCode) << "block " << seen;
                for (int a = 0; a < kScanAxes; ++a) {
                    EXPECT_EQ(s.at[a], rec.scan.at[a]) << "block " << seen;
                    if (s.at[a] >= 0) {
                        EXPECT_EQ(s.value[a], rec.scan.value[a]) << "block " << seen;
                    }
                }
            }
            const bool end = batch->end;
            lexer.Done(batch, -1, key, xform);
            if (end)
                break;
        }
        EXPECT_EQ(seen, want.size());
        EXPECT_GT(batches, 4u);
        if (sizeHint > 0 && sizeHint < 1000000) {
            EXPECT_GT(batches, 60060u / 512);  // the small batches of a small file
        }
    }
}

namespace {

// The number of log lines that hold the text.
long LinesWith(const std::vector<std::string>& log, std::string_view text)
{
    return std::count_if(log.begin(), log.end(),
                         [text](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace

namespace {

// A layer long enough for many of the lexer's batches, with everything that makes the reader
// touch the block reader or log between its items: format and unit changes, a parameter without
// its '*', parameters outside '%', an include file, undefined and invalid D-codes (their log lines
// give line numbers), trailing-zero fields cut to the format, zero-length draws, sequence numbers;
// and everything that changes what a coordinate becomes after the scan placed it: image offset,
// scale, mirror, axis swap and rotation, units, incremental coordinates, an origin shift.
std::string LongLayer()
{
    std::string t = "G04 GENERATED FOR THE LEXER*\n%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\n%ADD11R,0.060X0.040*%\n"
                    "%AMTHERM*7,0,0,$1,$2,$3,45*%\n%ADD13THERM,0.1X0.08X0.015*%\nD11*\n";
    char line[160];
    for (int i = 0; i < 24000; ++i) {
        const int x = static_cast<int>((i * 7919LL) % 200000), y = static_cast<int>((i * 104729LL) % 150000);
        switch (i % 6) {
        case 0:
            std::snprintf(line, sizeof line, "X%dY%dD03*\n", x, y);
            break;
        case 1:
            std::snprintf(line, sizeof line, "N%dX%dY%dD02*\nX%dY%dD01*\n", i, x, y, x + 3000, y + (i % 5) * 700);
            break;
        case 2:
            std::snprintf(line, sizeof line, "G75*\nX%dY%dD02*\nG03X%dY%dI-2500J0D01*\nG01*\n", x, y, x - 5000, y);
            break;
        case 3:
            std::snprintf(line, sizeof line, "G36*\nX%dY%dD02*\nX%dY%dD01*\nX%dY%dD01*\nX%dY%dD01*\nG37*\n", x, y,
                          x + 900, y, x + 900, y + 600, x, y);
            break;
        case 4:
            std::snprintf(line, sizeof line, "G04 BLOCK %d*\nX%dY%d*\n", i, x, y);
            break;
        default:
            std::snprintf(line, sizeof line, "X%dY%dD01*\nD10*\n", x + 10, y);
            break;
        }
        t += line;
        switch (i) {
        case 2000:
            t += "%FSLAX25Y25*%\n";
            break;
        case 3000:
            t += "%MOMM*%\n";
            break;
        case 3500:
            t += "%MOIN*%\n%FSLAX24Y24*%\n";
            break;
        case 5000:
            t += "%LPD%\n";
            break;
        case 7000:
            t += "ADD14C,0.02*\nX100Y100D03*\n";
            break;
        case 9000:
            t += "%IFINC.GBR*%\nX200Y200D03*\n";
            break;
        case 11000:
            t += "D55*\nX300Y300D03*\nD10*\n";
            break;
        case 13000:
            t += "X400Y400D07*\n";
            break;
        case 15000:
            t += "%FSTAX24Y24*%\nX1234567Y1D03*\n%FSLAX24Y24*%\n";
            break;
        case 17000:
            t += "X500Y500D02*\nX500Y500D01*\n";
            break;
        case 18000:
            t += "%OFA0.01B-0.02*%\n";
            break;
        case 18500:
            t += "%SFA1.5B0.5*%\n";
            break;
        case 19000:
            t += "%MIA1B0*%\n";
            break;
        case 19500:
            t += "%ASAYBX*%\n";
            break;
        case 20000:
            t += "%IR90*%\n";
            break;
        case 20500:
            t += "%IR0*%\n%ASAXBY*%\n%MIA0B0*%\n%SFA1B1*%\n%OFA0B0*%\n";
            break;
        case 21000:
            t += "G71*\n";
            break;
        case 21500:
            t += "G70*\nG91*\n";
            break;
        case 22000:
            t += "G90*\n";
            break;
        case 23000:
            t += "X9999999Y9999999D03*\n";
            break;
        default:
            break;
        }
    }
    return t + "M02*\n";
}

constexpr const char* kInclude = "%ADD20C,0.03*%\nD20*\nX7000Y7000D03*\nX8000Y7000D01*\n";

// The format the quick-way fixtures are written in: 2.4, leading zeros suppressed, absolute, inch.
void Format24Inch(tagFILEFORMAT& f)
{
    f.integerDigits = 2;
    f.decimalDigits = 4;
    f.zeroSuppression = kZeroLeading;
    f.mode = kModeAbsolute;
    f.metric = 0;
}

std::string Ebcdic(std::string text)
{
    TranslateDataCode(text.data(), static_cast<std::ptrdiff_t>(text.size()), 0, kCharsetEbcdic);
    return text;
}

}  // namespace

class GerberLexerTest : public GerberReaderTest {
protected:
    std::function<void(tagFILEFORMAT&)> formatSetUp_;  // applied to the format of each read

    struct Outcome {
        int result = -1;
        std::vector<std::string> items;
        std::vector<std::string> log;
        std::vector<int> progress;
    };

    // Reads the file at path with the character set onto a fresh design (answer: the first
    // question's; regions merged as read when asked); its items and the log lines the read added.
    Outcome ReadFile(const std::string& path, int charset, int answer = 0, bool mergeRegions = false,
                     bool progress = true)
    {
        TearDown();
        SetUp();
        if (answer)
            HeadlessUiPort().PushAnswer(answer);
        format->characterSet = charset;
        if (mergeRegions)
            format->mergePolys = true;
        if (formatSetUp_)
            formatSetUp_(*format);
        Outcome out;
        const size_t before = LogEntries().size();
        CLayer* l = Layer(0);
        l->importFormat = format;
        l->SetFile(path.c_str());
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CMemoryByteSource source(bytes);
        CGerberReader r;
        std::function<void(int)> report;
        if (progress)
            report = [&](int p) { out.progress.push_back(p); };
        out.result = r.Read(source, l, report, false, static_cast<long long>(bytes.size()), path);
        const std::vector<tagBXLOG> log = LogEntries();
        for (size_t i = before; i < log.size(); ++i)
            out.log.push_back(std::to_string(log[i].type) + " " + log[i].text);
        for (int n = 0; n < Design().GetCount(); ++n) {
            CLayer* layer = Layer(n);
            if (!layer || !layer->HasStorage())
                continue;
            for (int64_t k = 0; k < layer->GetSlotCount(); ++k)
                if (CDbItem* it = layer->GetItem(static_cast<int>(k))) {
                    const TRct<int> e = it->GetExtents();
                    char s[200];
                    // Nets and user data by their texts: their ids depend on what was named first.
                    const auto text = [](uint64_t id) {
                        const char* t = id ? StringPtr(static_cast<STRID>(id)) : nullptr;
                        return t ? t : "-";
                    };
                    std::snprintf(s, sizeof s, "%d: type %d d%d flags %x net %.40s user %.40s (%d %d %d %d)", n,
                                  it->GetType(), it->GetDCodeValue(), static_cast<unsigned>(it->GetFlags()),
                                  text(it->GetNet()), text(it->GetUserData()), e.x1, e.y1, e.x2, e.y2);
                    out.items.emplace_back(s);
                    if (const CBaseArc* arc = GetBaseArc(it)) {
                        std::snprintf(s, sizeof s, " centre %d %d cw %d", arc->GetCentre().x, arc->GetCentre().y,
                                      arc->IsClockwise() ? 1 : 0);
                        out.items.back() += s;
                    }
                    // A polygon's outline corner by corner: the extents alone miss a corner repeated.
                    if (const auto* poly = dynamic_cast<const CDbPoly*>(it); poly && poly->GetOutline())
                        for (const CPolyCrn& c : poly->GetOutline()->GetCrns()) {
                            std::snprintf(s, sizeof s, " %d,%d%s", c.Loc().x, c.Loc().y,
                                          c.IsArc() ? (c.IsCW() ? "cw" : "ccw") : "");
                            out.items.back() += s;
                        }
                }
        }
        return out;
    }

    // The file (and the include) read as plain text through the lexer's threads, then as the same
    // text in EBCDIC on the reading thread alone: the lexed outcome first. Yes to the question of
    // an invalid D-code: go on loading.
    std::pair<Outcome, Outcome> ReadPlainThenEbcdic(const std::string& name, const std::string& text,
                                                    bool mergeRegions = false, bool progress = true)
    {
        const std::string path = WriteFile(name, text);
        WriteFile("INC.GBR", kInclude);
        Outcome lexed = ReadFile(path, 0, IdYes, mergeRegions, progress);
        WriteFile(name, Ebcdic(text));
        WriteFile("INC.GBR", Ebcdic(kInclude));
        Outcome alone = ReadFile(path, kCharsetEbcdic, IdYes, mergeRegions, progress);
        return {std::move(lexed), std::move(alone)};
    }

    // Both reads ended well with the same items, log lines and progress; at least `items` items.
    static void ExpectSameRead(const Outcome& lexed, const Outcome& alone, size_t items)
    {
        EXPECT_EQ(1, lexed.result);
        EXPECT_EQ(alone.result, lexed.result);
        EXPECT_GT(lexed.items.size(), items);
        EXPECT_EQ(alone.items, lexed.items);
        EXPECT_EQ(alone.log, lexed.log);
        EXPECT_EQ(alone.progress, lexed.progress);
    }
};

TEST_F(GerberLexerTest, PlainFileReadsAsTheSameFileInEbcdic)
{
    const std::string text = LongLayer();
    std::string back = Ebcdic(text);
    TranslateDataCode(back.data(), static_cast<std::ptrdiff_t>(back.size()), kCharsetEbcdic, 0);
    const auto differs = std::mismatch(text.begin(), text.end(), back.begin(), back.end());
    ASSERT_TRUE(differs.first == text.end()) << "the test's text must survive EBCDIC: " << text.substr(differs.first - text.begin(), 20);

    const auto [lexed, alone] = ReadPlainThenEbcdic("long.gbr", text);
    ExpectSameRead(lexed, alone, 20000u);
    // What the file asks the log for, each once and in file order.
    const char* const kExpected[] = {
        "Missing '*' line terminator inside '%' delimited RS-274X parameter block: \"LPD\"",
        "RS-274X parameter found outside of a '%' delimited block: \"ADD14C,0.02\"",
        "Including file \"IFINC.GBR\".",
        "D55 is undefined.",
        "Invalid D-Code: 7 - Line No: ",
        "M.N format specified does not match input.",
    };
    size_t at = 0;
    for (const char* e : kExpected) {
        int seen = 0;
        for (size_t i = 0; i < lexed.log.size(); ++i)
            if (lexed.log[i].find(e) != std::string::npos) {
                ++seen;
                EXPECT_GE(i, at) << e << " out of order";
                at = i;
            }
        EXPECT_EQ(1, seen) << e;
    }
    ASSERT_FALSE(lexed.progress.empty());
    for (size_t i = 1; i < lexed.progress.size(); ++i)
        EXPECT_LE(lexed.progress[i - 1], lexed.progress[i]);
}

TEST_F(GerberLexerTest, FailureFarIntoTheFileStopsWithTheItemsBeforeIt)
{
    // An over-long coordinate thousands of blocks in: the read stops there, on the reader's thread,
    // with what came before stored, as it does without the lexer.
    std::string text = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\n";
    for (int i = 0; i < 20000; ++i)
        text += "X" + std::to_string(i) + "Y0D03*\n";
    text += "X123456789012345678901234567Y0D03*\n";
    for (int i = 0; i < 20000; ++i)
        text += "X" + std::to_string(i) + "Y5D03*\n";
    text += "M02*\n";
    const std::string path = WriteFile("stops.gbr", text);
    const Outcome lexed = ReadFile(path, 0);
    WriteFile("stops.gbr", Ebcdic(text));
    const Outcome alone = ReadFile(path, kCharsetEbcdic);
    EXPECT_EQ(0, lexed.result);
    EXPECT_EQ(20000u, lexed.items.size());
    EXPECT_EQ(alone.items, lexed.items);
    EXPECT_EQ(alone.log, lexed.log);
}

TEST_F(GerberLexerTest, DataAfterM02EndsTheReadWhenRefused)
{
    // The reader ends on a block far ahead of where the lexer stopped: the lexer's threads are
    // stopped and nothing after the end is read into the layer.
    std::string text = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\n";
    for (int i = 0; i < 5000; ++i)
        text += "X" + std::to_string(i) + "Y0D03*\n";
    text += "M02*\n";
    for (int i = 0; i < 30000; ++i)
        text += "X" + std::to_string(i) + "Y9D03*\n";
    const std::string path = WriteFile("m02.gbr", text);
    const Outcome lexed = ReadFile(path, 0, IdNo);
    EXPECT_EQ(1, lexed.result);
    EXPECT_EQ(5000u, lexed.items.size());
    EXPECT_EQ(1, LogCount("Data encountered past M02 end of file command: truncated."));
}

namespace {

// Stretches of `perStretch` flashes, draws and arcs, each ended by something that reads, moves or
// adds to the layer's items, asks a question or changes the layer.
std::string HeldEventsLayer(int perStretch)
{
    const auto stretch = [perStretch](int at) {
        std::string s;
        char line[120];
        for (int i = 0; i < perStretch; ++i) {
            const int x = at + (i % 150) * 300, y = (i * 7) % 900 + (i / 150) * 1000;
            std::snprintf(line, sizeof line, "X%dY%dD03*\nX%dY%dD02*\nX%dY%dD01*\nG03X%dY%dI-200J0D01*\nG01*\n", x, y,
                          x, y + 50, x + 200, y + 50, x, y + 50);
            s += line;
        }
        return s;
    };
    const char* const kEvents[] = {
        "D11*\n",                                                    // aperture selection
        "G04 a comment*\n",                                          // comment
        "%LPC*%\n",                                                  // polarity change
        "%LPD*%\n",                                                  // and back
        "%KOCX0.5Y0.5I0.1J0.1*%\n",                                  // knock-out
        "%SRX2Y2I1.0J1.0*%\n",                                       // step-and-repeat on
        "%SR*%\n",                                                   // and off
        "%IFINC.GBR*%\n",                                            // include file
        "G36*\nX0Y0D02*\nX900Y0D01*\nX900Y900D01*\nX0Y900D01*\nX0Y0D01*\nG37*\n",  // region (merged)
        "G36*\nX100Y100D02*\nX950Y100D01*\nX950Y950D01*\nX100Y950D01*\nX100Y100D01*\nG37*\n",
        "X400Y400D07*\n",                                            // invalid D-code: a question
        "D10*\n",
        "X99999999Y99999999D03*\n",                                  // origin shift
    };
    std::string text = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\n%ADD11R,0.060X0.040*%\nD10*\n";
    int at = 0;
    for (const char* e : kEvents) {
        text += stretch(at);
        text += e;
        at += 50000;
    }
    return text + stretch(at) + "M02*\n";
}

}  // namespace

TEST_F(GerberLexerTest, ItemsHeldBetweenBlocksAreStoredBeforeEachEventThatSeesTheLayer)
{
    // The lexed read holds the items of a stretch together, the read on the reader's thread alone
    // stores each at once.
    const auto [lexed, alone] = ReadPlainThenEbcdic("held.gbr", HeldEventsLayer(150), true);
    ExpectSameRead(lexed, alone, 5000u);
}

TEST_F(GerberLexerTest, ItemsStoredOnTheirOwnThreadAreStoredBeforeEachEventThatSeesTheLayer)
{
    // A file large enough that its runs are stored on a thread of their own (comments make up its
    // size): every event that sees the layer waits for them.
    std::string text;
    const std::string comment = "G04 " + std::string(70, 'c') + "*\n";
    while (text.size() < (size_t{9} << 20))
        text += comment;
    text += HeldEventsLayer(1500);
    const auto [lexed, alone] = ReadPlainThenEbcdic("stored.gbr", text, true, false);
    ExpectSameRead(lexed, alone, 50000u);
}

TEST_F(GerberLexerTest, OnlyALargeFilesLayerHasPagesMadeAheadOfItsItems)
{
    // Flashes enough for the arenas a page thread works for; the comments before them make the
    // large file's size. What was asked of the store before the read is asked again after it.
    struct Case {
        size_t commentBytes;
        bool madeAhead;
    };
    for (const Case& c : {Case{0, false}, Case{size_t{9} << 20, true}}) {
        SCOPED_TRACE(c.commentBytes);
        TearDown();
        SetUp();
        std::string text = "%FSLAX25Y25*%\n%MOIN*%\n%ADD10C,0.010*%\n";
        const std::string comment = "G04 " + std::string(70, 'c') + "*\n";
        while (text.size() < c.commentBytes)
            text += comment;
        text += "D10*\n";
        constexpr int kFlashes = 20000;
        for (int i = 0; i < kFlashes; ++i)
            text += "X" + std::to_string(1000 + i) + "Y" + std::to_string(2000 + 3 * i) + "D03*\n";
        text += "M02*\n";
        ASSERT_EQ(Read(text), 1);
        ASSERT_EQ(Layer()->GetSlotCount(), kFlashes);
        const CItemStore* store = Layer()->GetStore();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->MakesPagesAhead(), c.madeAhead);
        EXPECT_TRUE(store->PagesAhead());
    }
}

TEST_F(GerberLexerTest, CoordinateBlocksTakenTogetherMeetEachStateChangeAsTheReaderAloneDoes)
{
    // Long stretches of moves, draws and flashes (read together while the state allows it), each
    // with something inside that the short way must leave to the long one: coordinates of one
    // axis, zero-length draws (the first is logged), draws with an aperture that cannot draw,
    // comments giving the next item a net, flags or user data, clear polarity, an origin shift,
    // a format or unit change in the middle of a batch, modal blocks without a D code, a region.
    const auto stretch = [](int at, int n) {
        std::string s;
        char line[120];
        for (int i = 0; i < n; ++i) {
            const int x = at + i * 40, y = (i * 13) % 5000;
            switch (i % 5) {
            case 0:
                std::snprintf(line, sizeof line, "X%dY%dD03*\n", x, y);
                break;
            case 1:
                std::snprintf(line, sizeof line, "X%dY%dD02*\nX%dD01*\nY%dD01*\n", x, y, x + 30, y + 20);
                break;
            case 2:
                std::snprintf(line, sizeof line, "Y%dX%dD01*\nX%dY%d*\nD03*\n", y, x, x + 7, y + 3);  // modal draw
                break;
            case 3:
                std::snprintf(line, sizeof line, "X%dY%dD01*\nX%dY%dD01*\n", x, y, x, y);  // zero length
                break;
            default:
                std::snprintf(line, sizeof line, "X%dY%dD02*\nX%dY%d*\nX%dY%dD01*\n", x, y, x + 5, y, x + 9, y);
                break;
            }
            s += line;
        }
        return s;
    };
    const char* const kEvents[] = {
        // Oblong: draws are warned of once, before the next line of the log.
        "D12*\nX100Y100D02*\nX200Y200D01*\nX300Y300D01*\nD55*\nD10*\n",
        "G04_NETID=1*\nG04_NGND*\n",                  // a net for the items that follow
        "G04_F16*\n",                                 // item flags
        "G04_UFIRST*\n",                              // user data of the next item only
        "%LPC*%\n",                                   // clear
        "%LPD*%\n",
        "%IR90*%\nY3000D03*\nX5000D03*\n%IR0*%\n",  // one axis rotated: the other as last placed
        "%FSLAX25Y25*%\n",                            // the batch's blocks after it were scanned with 2.4
        "%FSLAX24Y24*%\n%MOMM*%\n",
        "%MOIN*%\n",
        "G36*\nX0Y0D02*\nX900Y0D01*\nX900Y900D01*\nX0Y0D01*\nG37*\n",
        "X99999999Y99999999D03*\n",                   // origin shift
        "G04_N-*\n",
    };
    std::string text = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\n%ADD12O,0.080X0.040*%\nD10*\n";
    int at = 0;
    for (const char* e : kEvents) {
        text += stretch(at, 700);
        text += e;
        at += 40000;
    }
    text += stretch(at, 700) + "M02*\n";

    for (const bool composites : {false, true}) {
        SCOPED_TRACE(composites ? "composite layers" : "clear items");
        // The file's own format from the start: the lexer places the coordinates of its first
        // batches with it too, so the stretches are taken together whatever the threads' timing
        // (until the format changes in the middle).
        formatSetUp_ = [composites](tagFILEFORMAT& f) {
            f.createComposites = composites ? 1 : 0;
            Format24Inch(f);
        };
        const auto [lexed, alone] = ReadPlainThenEbcdic("quick.gbr", text);
        ExpectSameRead(lexed, alone, 15000u);
        EXPECT_EQ(1, LinesWith(lexed.log, "zero length draws"));
        EXPECT_EQ(1, LinesWith(lexed.log, "D12 not valid for draws"));
    }
}

TEST_F(GerberLexerTest, StretchesThatPassTheShiftLimitOnOneAxisEndWhereTheReaderAloneShifts)
{
    // Flashes, moves and draws taken together, then a block past the origin shift's limit (400
    // inches) on one axis only, either side, just past it or on it, in a flash, a move or a draw's
    // end; the stretches after a shift go on past the limit without another.
    const auto stretch = [](int at, int n) {
        std::string s;
        char line[120];
        for (int i = 0; i < n; ++i) {
            const int x = at + (i % 90) * 50, y = (i * 13) % 7000;
            std::snprintf(line, sizeof line, "X%dY%dD03*\nX%dY%dD02*\nX%dY%dD01*\n", x, y, x, y + 20, x + 40, y + 20);
            s += line;
        }
        return s;
    };
    struct Case {
        const char* name;
        const char* block;
    };
    const Case cases[] = {
        {"X past the limit", "X4000001Y500D03*\n"},
        {"Y past the limit", "X500Y4000001D03*\n"},
        {"X on the limit", "X4000000Y500D03*\n"},
        {"X past the limit below", "X-4000001Y500D02*\n"},
        {"Y past the limit below, a draw's end", "X700Y700D02*\nX700Y-4000001D01*\n"},
        {"Y alone past the limit", "Y4000001D02*\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        formatSetUp_ = [](tagFILEFORMAT& f) { Format24Inch(f); };
        std::string text = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\n";
        text += stretch(0, 900) + c.block + stretch(60000, 900) + "X4100000Y-4100000D03*\n" + stretch(120000, 900) +
            "M02*\n";
        const auto [lexed, alone] = ReadPlainThenEbcdic("shift.gbr", text);
        ExpectSameRead(lexed, alone, 5000u);
    }
}

TEST_F(GerberLexerTest, MovesInArcModeTakenTogetherKeepTheArcModeAsTheReaderAloneDoes)
{
    // Arcs of each direction, single and multi quadrant, each followed by moves in arc mode (read
    // together) and then what ends such a stretch: a modal arc (with user data), a line without I
    // and J, a flash in arc mode (logged once), clear polarity, an arc of zero sweep, a return to
    // linear mode; then the same with an aperture that cannot draw (warned once).
    const auto stretch = [](int at, int n) {
        std::string s;
        char line[160];
        for (int i = 0; i < n; ++i) {
            const int x = at + i * 60, y = (i * 17) % 5000;
            const char* g = (i % 4 == 0) ? "G02" : (i % 4 == 1 ? "G03" : (i % 4 == 2 ? "G75*\nG02" : "G74*\nG03"));
            std::snprintf(line, sizeof line, "%sX%dY%dI-20J0D01*\nX%dY%dD02*\nX%dD02*\nY%dD02*\n", g, x, y, x + 5,
                          y + 5, x + 9, y + 9);
            s += line;
            switch (i % 6) {
            case 0:
                std::snprintf(line, sizeof line, "G04_UARC*\nX%dY%dI10J0D01*\n", x + 30, y + 9);  // modal arc
                break;
            case 1:
                std::snprintf(line, sizeof line, "X%dY%dD01*\n", x + 30, y + 9);  // a line in arc mode
                break;
            case 2:
                std::snprintf(line, sizeof line, "X%dY%dD03*\n", x + 30, y + 9);
                break;
            case 3:
                std::snprintf(line, sizeof line, "%%LPC*%%\nX%dY%dD02*\n%%LPD*%%\nX%dD02*\n", x + 30, y, x + 31);
                break;
            case 4:
                std::snprintf(line, sizeof line, "X%dY%dI0J0D01*\nX%dD02*\n", x + 30, y + 9, x + 40);
                break;
            default:
                std::snprintf(line, sizeof line, "G01*\nX%dY%dD01*\n", x + 30, y + 9);
                break;
            }
            s += line;
        }
        return s;
    };
    std::string text = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\n%ADD11O,0.020X0.010*%\nD10*\nX0Y0D03*\n";
    text += stretch(0, 600) + "D10*\n" + stretch(40000, 600) + "D11*\n" + stretch(80000, 300) + "D10*\n" +
        stretch(120000, 100) + "M02*\n";

    for (const bool notModal : {false, true}) {
        SCOPED_TRACE(notModal ? "arcs not modal" : "arcs modal");
        formatSetUp_ = [notModal](tagFILEFORMAT& f) {
            f.arcsNotModal = notModal ? 1 : 0;
            Format24Inch(f);
        };
        const auto [lexed, alone] = ReadPlainThenEbcdic("arcmoves.gbr", text);
        ExpectSameRead(lexed, alone, 2000u);
        EXPECT_EQ(1, LinesWith(lexed.log, "D11 not valid for draws"));
    }
}

TEST_F(GerberLexerTest, ArcsTakenOneByOneAreTheArcsOfTheReaderAlone)
{
    // Arcs after G02, G03, G2, G3 or none, single and multi quadrant, of each shape: half and
    // quarter circles, one offset only, full circles, sweeps too narrow to be anything but a line,
    // small arcs (the question, then replaced); between them what the short way leaves to the
    // long one: a flash just before, clear polarity, mirrored and swapped axes, user data, an
    // image scale, metric units, an origin shift, a return to linear mode.
    const auto stretch = [](int at, int n) {
        std::string s;
        char line[200];
        static const char* const kG[] = {"G02", "G03", "G2", "G3", "", "G75*\nG03", "G74*\nG02"};
        for (int i = 0; i < n; ++i) {
            const int x = at + i * 60, y = (i * 17) % 5000;
            int ex = x - 40, ey = y, ci = -20, cj = 0;
            switch (i % 6) {
            case 1:
                ex = x - 20, ey = y + 20;
                break;
            case 2:
                ex = x, ey = y + 40, ci = 0, cj = 20;
                break;
            case 3:
                ex = x, ey = y;
                break;
            case 4:
                ex = x, ey = y + 1, ci = -900000;
                break;
            case 5:
                ex = x + 3, ey = y + 1, ci = 0, cj = -90000;
                break;
            default:
                break;
            }
            if (i % 11 == 0)
                std::snprintf(line, sizeof line, "G01*\nX%dY%dD03*\n", x, y);
            else
                std::snprintf(line, sizeof line, "X%dY%dD02*\n", x, y);
            s += line;
            std::snprintf(line, sizeof line, "%sX%dY%dI%dJ%dD01*\n", kG[i % 7], ex, ey, ci, cj);
            s += line;
        }
        return s;
    };
    const char* const kEvents[] = {
        "%LPC*%\n", "%LPD*%\n", "%MIA1*%\n", "%MIA0B1*%\n", "%MIB0*%\n", "%ASAYBX*%\n", "%ASAXBY*%\n",
        "G04_UFIRST*\n", "G04_UARC*\nG03X30000Y30000I-20J0D01*\n", "%SFA2B0.5*%\n", "%MOMM*%\n", "%SFA1B1*%\n%MOIN*%\n",
        "G03X99999999Y99999999I-10J0D01*\n", "G01*\nX5Y5D01*\n",
    };
    std::string text = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\nX0Y0D03*\nG75*\n";
    int at = 0;
    for (const char* e : kEvents) {
        text += stretch(at, 500);
        text += e;
        at += 40000;
    }
    text += stretch(at, 500) + "M02*\n";

    for (const bool notModal : {false, true}) {
        SCOPED_TRACE(notModal ? "arcs not modal" : "arcs modal");
        formatSetUp_ = [notModal](tagFILEFORMAT& f) {
            f.arcsNotModal = notModal ? 1 : 0;
            Format24Inch(f);
        };
        const auto [lexed, alone] = ReadPlainThenEbcdic("arcs.gbr", text);
        ExpectSameRead(lexed, alone, 4000u);
        if (!notModal) {
            EXPECT_EQ(1, LinesWith(lexed.log, "Small arcs replaced"));
        }
    }
}

TEST_F(GerberLexerTest, RegionCornersTakenOneByOneAreTheContoursOfTheReaderAlone)
{
    // Regions of each shape: closed back on their start or not, two contours in one region, a
    // corner of one axis, a corner repeated, too few corners (warned once), a contour begun by a
    // draw just after a flash, arcs and lines in arc mode, a comment inside; between them what the
    // short way leaves to the long one: clear polarity, nets and user data, a format and unit
    // change, an origin shift inside a region, a region begun twice or ended without one, a
    // flash inside a region, numbered region codes. The first region is the read's first item.
    const auto stretch = [](int at, int n) {
        std::string s;
        char line[300];
        for (int i = 0; i < n; ++i) {
            const int x = at + i * 60, y = (i * 17) % 5000;
            switch (i % 6) {
            case 0:
                std::snprintf(line, sizeof line, "G36*\nX%dY%dD02*\nX%dY%dD01*\nX%dY%dD01*\nX%dY%dD01*\nX%dY%dD01*\nG37*\n",
                              x, y, x + 40, y, x + 40, y + 30, x, y + 30, x, y);
                break;
            case 1:
                std::snprintf(line, sizeof line,
                              "G36*\nX%dY%dD02*\nX%dY%dD01*\nX%dY%dD01*\nX%dY%dD01*\nX%dY%dD02*\nX%dY%dD01*\nX%dY%dD01*\n"
                              "G37*\n",
                              x, y, x + 20, y, x + 20, y + 20, x, y, x + 30, y, x + 50, y, x + 50, y + 20);
                break;
            case 2:
                std::snprintf(line, sizeof line, "G36*\nX%dY%dD02*\nX%dD01*\nX%dD01*\nY%dD01*\nG04 corner*\nX%dD01*\nG37*\n",
                              x, y, x + 30, x + 30, y + 25, x);
                break;
            case 3:
                std::snprintf(line, sizeof line, "X%dY%dD03*\nG36*\nX%dY%dD01*\nX%dY%dD01*\nX%dY%dD01*\nG37*\n", x, y,
                              x + 30, y, x + 30, y + 30, x, y);
                break;
            case 4:
                std::snprintf(line, sizeof line, "G36*\nX%dY%dD02*\nX%dY%dD01*\nX%dY%dD01*\nG37*\n", x, y, x + 30, y, x,
                              y);
                break;
            default:
                std::snprintf(line, sizeof line,
                              "G75*\nG36*\nX%dY%dD02*\nG03X%dY%dI-20J0D01*\nX%dY%dD01*\nX%dY%dD02*\nX%dY%dD01*\n"
                              "X%dY%dD01*\nG37*\n%s",
                              x, y, x - 40, y, x - 40, y - 30, x, y, x + 10, y, x + 10, y + 10,
                              i % 12 == 5 ? "G01*\n" : "");
                break;
            }
            s += line;
        }
        return s;
    };
    const char* const kEvents[] = {
        "%LPC*%\n", "%LPD*%\n", "G04_NETID=1*\nG04_NGND*\n", "G04_UFIRST*\n", "G04_N-*\n", "%FSLAX25Y25*%\n",
        "%FSLAX24Y24*%\n%MOMM*%\n", "%MOIN*%\nG01*\n", "G36*\nX0Y0D02*\nX99999999Y0D01*\nX0Y99999999D01*\nG37*\n",
        "G37*\n", "G36*\n", "G36*\nX100Y100D02*\nX300Y100D01*\nX200Y200D03*\nX300Y300D01*\nG37*\n",
        "N7G37*\nN8G36*\nX100Y100D02*\nX300Y100D01*\nX300Y300D01*\nN9G37*\n",
    };
    std::string text = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\n";
    int at = 0;
    for (const char* e : kEvents) {
        text += stretch(at, 300);
        text += e;
        at += 40000;
    }
    // A long contour: its draws pass the reader's every 200th block, repeat a corner, come back to
    // the start (closing the contour when contours close on their start) and go on.
    std::string contour = "G36*\nX200000Y200000D02*\n";
    char corner[80];
    for (int k = 1; k <= 450; ++k) {
        std::snprintf(corner, sizeof corner, "X%dY%dD01*\n", 200000 + k * 10, 200000 + (k % 2) * 30);
        contour += corner;
        if (k % 97 == 0)
            contour += corner;
    }
    contour += "X204500Y200300D01*\nX200000Y200000D01*\nX200050Y200400D01*\nY200500D01*\nX200000D01*\nG37*\n";
    text += stretch(at, 300) + contour + stretch(at + 40000, 50) + "M02*\n";

    for (const int config : {0, 1, 2, 3}) {
        const bool autoClose = (config & 1) != 0, notModal = (config & 2) != 0;
        SCOPED_TRACE(std::string(autoClose ? "contours closed on their start" : "contours closed at G37") +
                     (notModal ? ", arcs not modal" : ""));
        formatSetUp_ = [autoClose, notModal](tagFILEFORMAT& f) {
            if (autoClose)
                GetEnvironment().Flags |= kCfgAutoCloseContour;
            else
                GetEnvironment().Flags &= ~static_cast<uint32_t>(kCfgAutoCloseContour);
            f.arcsNotModal = notModal ? 1 : 0;
            Format24Inch(f);
        };
        const auto [lexed, alone] = ReadPlainThenEbcdic("regions.gbr", text, config == 1);
        ExpectSameRead(lexed, alone, 2500u);
        EXPECT_EQ(1, LinesWith(lexed.log, "less than the minimum of 3 unique points"));
    }
    GetEnvironment().Flags &= ~static_cast<uint32_t>(kCfgAutoCloseContour);
}
