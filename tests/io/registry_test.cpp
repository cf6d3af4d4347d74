// The format registry with two fake formats over a real layer table: registration and lookup,
// extensions, the open chain's order and sniffing, failing and throwing readers and what the
// rollback gives back, the registry's own messages, and export.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "io/FormatRegistry.h"
#include "io/LayerRollback.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/AtomicFile.h"
#include "platform/UiPort.h"

#include "IoFixture.h"

namespace {

// What a fake reader does once it has put a flash on a free layer of its own.
enum class Then { Succeed, Fail, Throw, ThrowAbort, ThrowUserAbort, ThrowMacro, ThrowUnknown };

// A format known by its header: the head starting with "%<NAME>" is Sure, the head holding the
// lower-case name anywhere is Maybe.
class CFakeReader : public IFormatReader {
public:
    // The trace belongs to the caller and is only pointed to. Readers given the same vector record
    // their calls in one sequence, which is how the order across readers is checked.
    CFakeReader(std::string name, std::vector<std::string> exts, std::vector<std::string>* trace)
        : m_name(std::move(name)), m_exts(std::move(exts)), m_trace(trace)
    {}
    std::string_view Name() const override { return m_name; }
    std::vector<std::string> Extensions() const override { return m_exts; }
    SniffResult Sniff(const FileProbe& file) const override
    {
        // Recorded before any decision, so a folder or a refused file still shows that the reader
        // was asked. The method is const, but the vector behind the pointer is not.
        m_trace->push_back("sniff " + m_name);
        if (file.isFolder)
            return SniffResult::No;
        // rfind with position 0 can match only at the start, so this is a prefix test. For "%ALPHA
        // beta" ALPHA answers Sure, while BETA, found further on in lower case, answers Maybe.
        if (file.head.rfind("%" + m_name, 0) == 0)
            return SniffResult::Sure;
        std::string lower;
        // Lowers ASCII capitals only. The head itself is not lowered, so "%ALPHA" is Sure for
        // ALPHA but never Maybe for it elsewhere in the text.
        for (char c : m_name)
            lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return file.head.find(lower) != std::string::npos ? SniffResult::Maybe : SniffResult::No;
    }
    // The layer is named, typed and filled before the ending is chosen, so each failing ending
    // leaves real changes behind for the rollback to undo.
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        m_trace->push_back("read " + m_name);
        // With true the table may grow when no layer is free; the full-table case of the rollback
        // test depends on that.
        CLayer* l = design.GetFreeLayer(true);
        if (!l)
            return false;
        l->SetLyrName(m_name.c_str());
        l->Type = LT_SILK_TOP;
        // Set to the probed path, which lets a test tell a layer this reader has touched: the
        // tests that prepare layers themselves leave File empty.
        l->File = file.path;
        l->FlashColor = 0x123456;
        l->AddFlash(TPt<int>(100, 200), 10, 0, 0, 0, false);
        switch (then) {
        case Then::Succeed:
            return true;
        case Then::Fail:
            // A reader that returns false has to log its own reason; the registry adds no line for
            // it.
            AddLogLine(m_name + " file is broken.", LOG_ERROR);
            return false;
        case Then::Throw:
            throw CMallocException();
        case Then::ThrowAbort:
            throw CCommandAbortException("Bad coordinate text.", "Error", MSGICON_STOP, LOG_ERROR);
        case Then::ThrowUserAbort:
            // The one throwing ending that ends as a failed open with no log line and no message
            // box.
            throw CCommandAbortException::UserAbort();
        case Then::ThrowMacro:
            // Not turned into a failed result like the other exceptions; it travels on to the
            // caller of the registry.
            throw CMacroErrorException(3, "stop");
        case Then::ThrowUnknown:
            // An exception of the standard library instead of the program's own kinds, to reach
            // the registry's text for unknown failures.
            throw std::runtime_error("bug");
        }
        // Every case above returns or throws, so this is reached only with a value outside the
        // enum.
        return false;
    }

    // Public, so that a test can pick the ending just before each open through the pointers the
    // fixture keeps.
    Then then = Then::Succeed;

private:
    std::string m_name;
    std::vector<std::string> m_exts;
    std::vector<std::string>* m_trace;
};

// A reader that does what the test gives it, for everything but the common fake's steps.
class CScriptedReader : public IFormatReader {
public:
    // The function receives the design and its result becomes the result of Read, so a test can
    // change the table in ways the common fake does not.
    explicit CScriptedReader(std::function<bool(CLayerTable&)> read) : m_read(std::move(read)) {}
    std::string_view Name() const override { return "SCRIPT"; }
    std::vector<std::string> Extensions() const override { return {}; }
    SniffResult Sniff(const FileProbe&) const override { return SniffResult::Sure; }
    bool Read(const FileProbe&, CLayerTable& design) override { return m_read(design); }

private:
    std::function<bool(CLayerTable&)> m_read;
};

class CFakeWriter : public IFormatWriter {
public:
    explicit CFakeWriter(std::string name) : m_name(std::move(name)) {}
    std::string_view Name() const override { return m_name; }
    std::vector<std::string> Extensions() const override { return {"fk"}; }
    // Writes the names of the requested layers, one per line and in the request's order: {2, 0}
    // gives the name of layer 2 first. The layer numbers are used unchecked, so they must have
    // been checked by the caller, as Export does.
    bool Write(const CLayerTable& design, const WriteRequest& request) override
    {
        // Counted before anything can fail, so 0 means the request was refused before the writer
        // and 1 that the writer ran, whatever came of it.
        ++calls;
        if (then == Then::Throw)
            throw CCommandAbortException("Disk full.", "Error", MSGICON_STOP, LOG_ERROR);
        std::string text;
        for (int n : request.layers)
            text += std::string(design.GetLayer(n)->GetName()) + "\r\n";
        std::string error;
        // For Then::Fail the right-hand side is not evaluated, so no file is written; a real write
        // error ends in the same branch.
        if (then == Then::Fail || !WriteFileAtomically(request.path, text, &error)) {
            AddLogLine("Write failed.", LOG_ERROR);
            return false;
        }
        return true;
    }

    Then then = Then::Succeed;
    int calls = 0;

private:
    std::string m_name;
};

class RegistryTest : public IoTest {
protected:
    void SetUp() override
    {
        // Must come first: it starts the session and makes the aperture list that NewDesign passes
        // to the table.
        IoTest::SetUp();
        // The extensions are spelled in three ways, "gbr", "*.art" and ".ALP", and
        // FormatsByExtension expects them all to match. BETA's "GBR" overlaps with the first in
        // another case.
        auto alpha = std::make_unique<CFakeReader>("ALPHA", std::vector<std::string>{"gbr", "*.art", ".ALP"}, &m_trace);
        auto beta = std::make_unique<CFakeReader>("BETA", std::vector<std::string>{"GBR", "bta"}, &m_trace);
        // Taken before the move, since the registry owns the readers afterwards. The pointers stay
        // valid as long as m_registry lives.
        m_alpha = alpha.get();
        m_beta = beta.get();
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on
        // ALPHA being first and BETA second.
        ASSERT_TRUE(m_registry.AddReader(std::move(alpha)));
        ASSERT_TRUE(m_registry.AddReader(std::move(beta)));
        m_design = NewDesign();
    }

    CFormatRegistry m_registry;
    CFakeReader* m_alpha = nullptr;
    CFakeReader* m_beta = nullptr;
    CLayerTable* m_design = nullptr;
    std::vector<std::string> m_trace;
};

// The names of the layers that are not free, in number order.
std::vector<std::string> UsedLayers(const CLayerTable& design)
{
    // The names are copied into strings, so the result does not depend on the design staying
    // unchanged.
    std::vector<std::string> names;
    for (int n = 0; n < design.GetCount(); ++n)
        if (!design.GetLayer(n)->IsUnused())
            names.push_back(design.GetLayer(n)->GetName());
    return names;
}

std::vector<std::string> ErrorLines()
{
    // Collects everything logged since the last reset, so a test that compares the whole list has
    // to call ResetLogList first.
    std::vector<std::string> lines;
    for (const tagBXLOG& e : LogEntries())
        if (e.type == LOG_ERROR)
            lines.push_back(e.text);
    return lines;
}

}  // namespace

TEST_F(RegistryTest, RegistrationKeepsOrderAndRefusesDuplicatesAndBlanks)
{
    std::vector<std::string> trace;
    // Refused because SetUp already added "ALPHA": names are compared without regard to case.
    EXPECT_FALSE(m_registry.AddReader(std::make_unique<CFakeReader>("alpha", std::vector<std::string>{}, &trace)));
    EXPECT_FALSE(m_registry.AddReader(std::make_unique<CFakeReader>("", std::vector<std::string>{}, &trace)));
    EXPECT_FALSE(m_registry.AddReader(nullptr));
    ASSERT_TRUE(m_registry.AddReader(std::make_unique<CFakeReader>("GAMMA", std::vector<std::string>{}, &trace)));
    // Two readers from SetUp plus GAMMA. The three refused calls left no empty entry, and the
    // order is still that of registration.
    ASSERT_EQ(m_registry.Readers().size(), 3u);
    EXPECT_EQ(m_registry.Readers()[0].get(), m_alpha);
    EXPECT_EQ(m_registry.Readers()[1].get(), m_beta);
    EXPECT_EQ(m_registry.Readers()[2]->Name(), "GAMMA");

    EXPECT_EQ(m_registry.FindReader("Beta"), m_beta);
    EXPECT_EQ(m_registry.FindReader("DELTA"), nullptr);
    EXPECT_EQ(m_registry.FindReader(""), nullptr);

    // Readers and writers have separate names: a writer may be called ALPHA beside the reader
    // ALPHA, and BETA, known only as a reader, is not found as a writer below.
    ASSERT_TRUE(m_registry.AddWriter(std::make_unique<CFakeWriter>("ALPHA")));
    EXPECT_FALSE(m_registry.AddWriter(std::make_unique<CFakeWriter>("Alpha")));
    EXPECT_FALSE(m_registry.AddWriter(nullptr));
    ASSERT_TRUE(m_registry.AddWriter(std::make_unique<CFakeWriter>("OTHER")));
    ASSERT_EQ(m_registry.Writers().size(), 2u);
    EXPECT_EQ(m_registry.Writers()[1]->Name(), "OTHER");
    EXPECT_EQ(m_registry.FindWriter("other"), m_registry.Writers()[1].get());
    EXPECT_EQ(m_registry.FindWriter("BETA"), nullptr);
}

TEST_F(RegistryTest, FormatsByExtension)
{
    ASSERT_TRUE(m_registry.AddWriter(std::make_unique<CFakeWriter>("W")));
    struct Case {
        const char* path;
        std::vector<std::string> readers;
    };
    // The extension is what follows the last dot of the file name, in any case. "folder.gbr/top"
    // has its dot in the folder part, ".gbr" has no name before the dot and "top." has nothing
    // after it, so none of these finds a reader.
    const Case cases[] = {
        {"board.gbr", {"ALPHA", "BETA"}},
        {"/jobs/Board.GBR", {"ALPHA", "BETA"}},
        {"C:\\jobs\\board.Gbr", {"ALPHA", "BETA"}},
        {"top.art", {"ALPHA"}},
        {"top.alp", {"ALPHA"}},
        {"top.bta", {"BETA"}},
        {"top.xyz", {}},
        {"top.", {}},
        {"top", {}},
        {".gbr", {}},
        {"folder.gbr/top", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (IFormatReader* r : m_registry.ReadersForFile(c.path))
            names.emplace_back(r->Name());
        EXPECT_EQ(names, c.readers) << c.path;
    }
    // The fake writer lists "fk", so the capitals of the path must not matter for writers either.
    EXPECT_EQ(m_registry.WritersForFile("out.FK").size(), 1u);
    EXPECT_TRUE(m_registry.WritersForFile("out.gbr").empty());
}

// The open chain over one file: which readers sniff and read, in what order, and the outcome.
// Every reader sniffs the file first; those sure of it read before those that only may, each in
// registry order.
TEST_F(RegistryTest, OpenChainOrderAndSniffing)
{
    struct Case {
        const char* name;
        std::string content;
        Then alpha, beta;
        OpenStatus status;
        const char* reader;  // the result's reader, or null
        std::vector<std::string> trace;
        std::vector<std::string> layers;  // used layers afterwards
    };
    // Traced once: "alpha beta" is Maybe for both. ALPHA reads first and fails, its layer is taken
    // back, then BETA reads and succeeds, so only BETA is left in the design. When both fail, the
    // result names the last reader tried.
    const Case cases[] = {
        {"sure first reader reads; the next is not read",
         "%ALPHA\nbeta\n",
         Then::Succeed,
         Then::Succeed,
         OpenStatus::Opened,
         "ALPHA",
         {"sniff ALPHA", "sniff BETA", "read ALPHA"},
         {"ALPHA"}},
        {"first refuses, second reads",
         "%BETA\n",
         Then::Succeed,
         Then::Succeed,
         OpenStatus::Opened,
         "BETA",
         {"sniff ALPHA", "sniff BETA", "read BETA"},
         {"BETA"}},
        {"maybe is enough to read",
         "x beta y",
         Then::Succeed,
         Then::Succeed,
         OpenStatus::Opened,
         "BETA",
         {"sniff ALPHA", "sniff BETA", "read BETA"},
         {"BETA"}},
        {"a failed maybe passes the file on",
         "alpha beta",
         Then::Fail,
         Then::Succeed,
         OpenStatus::Opened,
         "BETA",
         {"sniff ALPHA", "sniff BETA", "read ALPHA", "read BETA"},
         {"BETA"}},
        {"a failed sure ends the chain",
         "%ALPHA beta",
         Then::Fail,
         Then::Succeed,
         OpenStatus::Failed,
         "ALPHA",
         {"sniff ALPHA", "sniff BETA", "read ALPHA"},
         {}},
        {"an exception ends the chain even after maybe",
         "alpha beta",
         Then::ThrowAbort,
         Then::Succeed,
         OpenStatus::Failed,
         "ALPHA",
         {"sniff ALPHA", "sniff BETA", "read ALPHA"},
         {}},
        {"all maybes fail",
         "alpha beta",
         Then::Fail,
         Then::Fail,
         OpenStatus::Failed,
         "BETA",
         {"sniff ALPHA", "sniff BETA", "read ALPHA", "read BETA"},
         {}},
        {"a reader sure of the file goes before an earlier one that only may read it",
         "%BETA alpha",
         Then::Succeed,
         Then::Succeed,
         OpenStatus::Opened,
         "BETA",
         {"sniff ALPHA", "sniff BETA", "read BETA"},
         {"BETA"}},
        {"nobody knows it",
         "gamma",
         Then::Succeed,
         Then::Succeed,
         OpenStatus::Refused,
         nullptr,
         {"sniff ALPHA", "sniff BETA"},
         {}},
        {"empty file",
         "",
         Then::Succeed,
         Then::Succeed,
         OpenStatus::Refused,
         nullptr,
         {"sniff ALPHA", "sniff BETA"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each case, because layers left by an earlier one would show up in
        // UsedLayers.
        CLayerTable* design = NewDesign();
        m_trace.clear();
        m_alpha->then = c.alpha;
        m_beta->then = c.beta;
        // The name is the same each time and ends in an extension both readers list, yet "gamma"
        // is refused by both: the content decides, not the extension.
        const std::string path = WriteFile("in.gbr", c.content);
        const OpenResult r = m_registry.OpenWithFirstMatch(path, *design);
        EXPECT_EQ(r.status, c.status);
        // The result converts to true only for Opened, so callers may test it directly.
        EXPECT_EQ(static_cast<bool>(r), c.status == OpenStatus::Opened);
        // A missing reader is turned into an empty text on both sides, because calling Name
        // through null or building a string from null is undefined.
        EXPECT_EQ(r.reader ? std::string(r.reader->Name()) : "", c.reader ? c.reader : "");
        EXPECT_EQ(m_trace, c.trace);
        EXPECT_EQ(UsedLayers(*design), c.layers);
        if (c.status == OpenStatus::Opened) {
            // LT_SILK_TOP is the type the fake reader gives its layer, so this finds the layer
            // just read.
            EXPECT_EQ(design->FindLayerByType(LT_SILK_TOP)->File, path);
        }
    }
}

// Which lines a failure leaves in the log and which boxes it shows; the registry's own texts.
TEST_F(RegistryTest, FailuresReportOnce)
{
    // Neither reader's name appears in this text, so both refuse it; the second file is Sure for
    // ALPHA and not known to BETA.
    const std::string gamma = WriteFile("g.txt", "gamma");
    const std::string sure = WriteFile("a.gbr", "%ALPHA");
    struct Case {
        const char* name;
        std::string path;
        Then alpha;
        std::string refusal;
        OpenStatus status;
        // The whole list is compared, so a failure logged twice is caught as well as one not
        // logged.
        std::vector<std::string> errors;
        std::vector<std::string> boxes;  // caption: text
    };
    // An empty refusal means that the call leaves the argument out and gets the registry's default
    // text. The folder case ends as Refused, not Unreadable, because a folder can be probed and
    // both fakes then decline it.
    const Case cases[] = {
        {"refused, default text",
         gamma,
         Then::Succeed,
         std::string(CFormatRegistry::kDefaultRefusal),
         OpenStatus::Refused,
         {"Not a recognised file format: \"" + gamma + "\""},
         {}},
        {"refused, the caller's text",
         gamma,
         Then::Succeed,
         "Not a valid design or 274-X file type: ",
         OpenStatus::Refused,
         {"Not a valid design or 274-X file type: \"" + gamma + "\""},
         {}},
        {"the reader reports its own failure", sure, Then::Fail, "", OpenStatus::Failed, {"ALPHA file is broken."}, {}},
        {"failure message of an exception",
         sure,
         Then::ThrowAbort,
         "",
         OpenStatus::Failed,
         {"Bad coordinate text."},
         {"Error: Bad coordinate text."}},
        {"out of memory",
         sure,
         Then::Throw,
         "",
         OpenStatus::Failed,
         {"Memory allocation failure."},
         {"Error: Memory allocation failure."}},
        {"unknown exception",
         sure,
         Then::ThrowUnknown,
         "",
         OpenStatus::Failed,
         {"Unknown exception failure during ALPHA read."},
         {"Error: Unknown exception failure during ALPHA read."}},
        {"a user abort is silent", sure, Then::ThrowUserAbort, "", OpenStatus::Failed, {}, {}},
        {"missing file",
         Folder() + "/none.gbr",
         Then::Succeed,
         "",
         OpenStatus::Unreadable,
         {"Can't open \"" + Folder() + "/none.gbr\": no such file or folder."},
         {}},
        {"a device is not read",
         "/dev/null",
         Then::Succeed,
         "",
         OpenStatus::Unreadable,
         {"Can't open \"/dev/null\": not a regular file."},
         {}},
        {"a folder is probed, not read",
         Folder(),
         Then::Succeed,
         "",
         OpenStatus::Refused,
         {"Not a recognised file format: \"" + Folder() + "\""},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Log and message boxes are both cleared for each case, since both are compared as
        // complete lists.
        ResetLogList();
        HeadlessUiPort().Clear();
        // Only ALPHA's ending changes. BETA recognises neither file, so it never gets to read.
        m_alpha->then = c.alpha;
        const OpenResult r = c.refusal.empty() ? m_registry.OpenWithFirstMatch(c.path, *NewDesign())
                                               : m_registry.OpenWithFirstMatch(c.path, *NewDesign(), c.refusal);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(ErrorLines(), c.errors);
        // The registry hands back what it logged itself, so that the caller can show it.
        const bool own = c.status == OpenStatus::Refused || c.status == OpenStatus::Unreadable;
        // front() is evaluated only when own is true. This matters for the user abort, whose list
        // of errors is empty. For a failure inside a reader the message stays empty, even when
        // lines were logged.
        EXPECT_EQ(r.message, own ? c.errors.front() : "");
        std::vector<std::string> boxes;
        for (const auto& m : HeadlessUiPort().Messages())
            boxes.push_back(m.request.caption + ": " + m.request.text);
        EXPECT_EQ(boxes, c.boxes);
    }
}

TEST_F(RegistryTest, EmptyRegistrySaysSo)
{
    CFormatRegistry empty;
    const std::string path = WriteFile("a.gbr", "%ALPHA");
    const OpenResult r = empty.OpenWithFirstMatch(path, *m_design);
    // A status of its own, apart from Refused: there was no reader that could have been asked.
    EXPECT_EQ(r.status, OpenStatus::NoFormats);
    EXPECT_EQ(r.reader, nullptr);
    const std::string text = "No file formats are installed; \"" + path + "\" was not opened.";
    EXPECT_EQ(r.message, text);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{text});
    EXPECT_FALSE(empty.Export("ALPHA", *m_design, {Folder() + "/out.fk", {}}));
    EXPECT_EQ(ErrorLines().back(), "Unknown export format \"ALPHA\".");
}

// A failed read leaves the design's layers as they were: the layers that held data keep it, the
// free layer the reader filled is free again with its record, and a growth is emptied again.
TEST_F(RegistryTest, FailedReadGivesTheFreeLayersBack)
{
    const std::string path = WriteFile("a.gbr", "%ALPHA");
    // Four endings times two fillings of the table make eight rounds. The macro error is left to
    // its own test because it would leave ReadWith as an exception.
    for (Then then : {Then::Fail, Then::Throw, Then::ThrowAbort, Then::ThrowUserAbort}) {
        for (bool full : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(then)) + (full ? " full table" : " free layers"));
            CLayerTable* design = NewDesign();
            const int count = design->GetCount();
            // Layer 0 holds data; with a full table every layer does, so the reader grows the table.
            const int used = full ? count : 1;
            for (int n = 0; n < used; ++n) {
                CLayer* l = design->GetLayer(n);
                l->SetLyrName(("L" + std::to_string(n)).c_str());
                l->Type = LT_TOP;
                ASSERT_TRUE(l->AddFlash(TPt<int>(n, n), 10, 0, 0, 0, false));
            }
            // A copy of the values to compare, the name included, because the layers themselves
            // are changed by the read and its rollback.
            struct Record {
                std::string name;
                int type;
                int64_t items;
                uint32_t id, flashColor, drawColor;
                bool storage;
            };
            auto record = [](const CLayer& l) {
                return Record{l.GetName(), l.Type, l.GetSlotCount(), l.ID, l.FlashColor, l.DrawColor, l.HasStorage()};
            };
            std::vector<Record> before;
            for (int n = 0; n < count; ++n)
                before.push_back(record(*design->GetLayer(n)));

            m_alpha->then = then;
            // Goes straight to one reader, without sniffing. Exceptions do not come out here: each
            // of the four endings is a plain false.
            EXPECT_FALSE(CFormatRegistry::ReadWith(*m_alpha, path, *design));

            ASSERT_GE(design->GetCount(), count);
            // The table is not shrunk again. After a full table the added layers stay, and the
            // loop further down requires them to be empty.
            EXPECT_EQ(design->GetCount() > count, full);
            for (int n = 0; n < count; ++n) {
                const CLayer& l = *design->GetLayer(n);
                const Record& b = before[static_cast<size_t>(n)];
                const Record a = record(l);
                EXPECT_EQ(a.name, b.name) << n;
                EXPECT_EQ(a.type, b.type) << n;
                EXPECT_EQ(a.items, b.items) << n;
                // The same ID shows that the record itself was given back, not just a blank layer
                // put in its place.
                EXPECT_EQ(a.id, b.id) << n;
                EXPECT_EQ(a.flashColor, b.flashColor) << n;
                EXPECT_EQ(a.drawColor, b.drawColor) << n;
                EXPECT_EQ(a.storage, b.storage) << n;
                // No prepared layer has a File, while the reader sets one on the layer it fills,
                // so any text here would be a remnant of the failed read.
                EXPECT_TRUE(l.File.empty()) << n;
            }
            for (int n = count; n < design->GetCount(); ++n) {
                const CLayer* l = design->GetLayer(n);
                EXPECT_TRUE(l->IsUnused()) << n;
                EXPECT_EQ(l->GetSlotCount(), 0) << n;
                // An added layer must stay ready for use: free and without items, but with its
                // item storage in place.
                EXPECT_TRUE(l->HasStorage()) << n;
            }
            // false asks for a free layer without growing. The right side is true in both rounds:
            // with free layers because full is false, with a full table because the count has
            // grown. A next read therefore finds room at once.
            EXPECT_EQ(design->GetFreeLayer(false) != nullptr, design->GetCount() > count || !full);
        }
    }
}

// A reader that moves a layer holding data onto a free one before it fails: the rollback never
// clears data that was there before the read, and reports the broken promise.
TEST_F(RegistryTest, ALayerThatHeldDataIsNeverCleared)
{
    CLayerTable* design = NewDesign();
    // Layer 1 is used while layer 0 stays free, which gives CompactLayers a gap to close.
    CLayer* kept = design->GetLayer(1);
    kept->SetLyrName("KEPT");
    kept->Type = LT_TOP;
    ASSERT_TRUE(kept->AddFlash(TPt<int>(1, 1), 10, 0, 0, 0, false));
    // Saved as a value before the read, since the data will then be at layer 0 and the pointer is
    // tied to the old place.
    const uint32_t id = kept->ID;
    // After the move, layer 0 was free before the read and holds data now, just like a layer that
    // the reader filled. Clearing it on that ground alone would destroy KEPT.
    CScriptedReader reader([](CLayerTable& d) {
        d.CompactLayers(false);
        return false;
    });
    // Compared as a difference, so that reports made earlier in the run do not matter.
    const long assumes = GetLogAssumeCount();
    EXPECT_FALSE(CFormatRegistry::ReadWith(reader, WriteFile("k.txt", "k"), *design));
    EXPECT_EQ(GetLogAssumeCount(), assumes + 1);
    // The ID has moved along with the name and the flash, so layer 0 now holds the old data
    // itself.
    EXPECT_EQ(design->GetLayer(0)->ID, id);
    EXPECT_EQ(std::string(design->GetLayer(0)->GetName()), "KEPT");
    EXPECT_EQ(design->GetLayer(0)->GetSlotCount(), 1);
}

// A macro error stops the running macro: it passes through the registry, after the rollback.
TEST_F(RegistryTest, MacroErrorPassesThroughAfterRollback)
{
    const std::string path = WriteFile("a.gbr", "%ALPHA");
    m_alpha->then = Then::ThrowMacro;
    // The other throwing endings become OpenStatus::Failed. Here no result is returned, so what
    // happened is read from the design and the trace afterwards.
    EXPECT_THROW(m_registry.OpenWithFirstMatch(path, *m_design), CMacroErrorException);
    EXPECT_TRUE(UsedLayers(*m_design).empty());
    EXPECT_EQ(m_trace, (std::vector<std::string>{"sniff ALPHA", "sniff BETA", "read ALPHA"}));
}

// A successful read keeps its layer, also when the same table then takes a second file.
TEST_F(RegistryTest, ReadsAddToTheDesign)
{
    ASSERT_TRUE(m_registry.OpenWithFirstMatch(WriteFile("a.gbr", "%ALPHA"), *m_design));
    m_beta->then = Then::Fail;
    EXPECT_EQ(m_registry.OpenWithFirstMatch(WriteFile("b.gbr", "%BETA"), *m_design).status, OpenStatus::Failed);
    // "beta" is only a Maybe, and no other reader knows the text. The chain runs out after a
    // failed read, which counts as Failed and not as Refused.
    EXPECT_TRUE(m_registry.OpenWithFirstMatch(WriteFile("c.gbr", "beta"), *m_design).status == OpenStatus::Failed);
    m_beta->then = Then::Succeed;
    EXPECT_TRUE(m_registry.OpenWithFirstMatch(WriteFile("d.gbr", "%BETA"), *m_design));
    // Four files went into one table and two were read. The failed reads left neither a layer of
    // their own nor damage to ALPHA's, and the last BETA stands after it.
    EXPECT_EQ(UsedLayers(*m_design), (std::vector<std::string>{"ALPHA", "BETA"}));
}

TEST_F(RegistryTest, ProbeTakesTheHeadOnly)
{
    struct Case {
        size_t size;
        bool truncated;
    };
    // The limit is tested on both sides: a file of exactly kHeadBytes is complete and not
    // truncated, one byte more makes it truncated.
    for (const Case c : {Case{0, false}, Case{10, false}, Case{FileProbe::kHeadBytes, false},
                         Case{FileProbe::kHeadBytes + 1, true}, Case{3 * FileProbe::kHeadBytes, true}}) {
        std::string content(c.size, 'x');
        // Digits at every seventh byte break up the run of x: '0' at 0, '7' at 7, '4' at 14. A
        // head that starts at the wrong place would then differ from the content.
        for (size_t i = 0; i < content.size(); i += 7)
            content[i] = static_cast<char>('0' + i % 10);
        const std::string path = WriteFile("p.bin", content);
        FileProbe probe;
        std::string why;
        ASSERT_TRUE(CFormatRegistry::Probe(path, probe, &why)) << why;
        EXPECT_EQ(probe.path, path);
        EXPECT_FALSE(probe.isFolder);
        EXPECT_EQ(probe.truncated, c.truncated) << c.size;
        // substr returns the whole content when it is shorter than the limit, so one comparison
        // serves all five sizes.
        EXPECT_EQ(probe.head, content.substr(0, FileProbe::kHeadBytes)) << c.size;
    }
    FileProbe probe;
    // Probing a folder succeeds, with the flag set and no head, so readers can be asked about it.
    // The reason pointer may be left out, as here.
    ASSERT_TRUE(CFormatRegistry::Probe(Folder(), probe));
    EXPECT_TRUE(probe.isFolder);
    EXPECT_TRUE(probe.head.empty());
    std::string why;
    EXPECT_FALSE(CFormatRegistry::Probe("", probe, &why));
    EXPECT_EQ(why, "no file name");
}

TEST_F(RegistryTest, ExportChecksTheRequestBeforeTheWriter)
{
    auto writer = std::make_unique<CFakeWriter>("FAKE");
    // Kept to reach the counter and the ending after the registry has taken ownership.
    CFakeWriter* w = writer.get();
    ASSERT_TRUE(m_registry.AddWriter(std::move(writer)));
    // Names are all the fake writer uses, so these layers need no items.
    m_design->GetLayer(0)->SetLyrName("TOP");
    m_design->GetLayer(2)->SetLyrName("BOTTOM");
    const std::string out = Folder() + "/out.fk";
    const int count = m_design->GetCount();

    struct Case {
        const char* name;
        std::string writer;
        WriteRequest request;
        Then then;
        bool ok;
        int calls;
        std::string error;  // the last error line, empty when none
    };
    // Requests count layers from 0 and messages from 1: -1 is reported as layer 0, and count as
    // count + 1. One bad number refuses the whole request, although layer 0 beside it exists.
    // "fake" finds the writer, and the message uses the writer's own spelling.
    const Case cases[] = {
        {"unknown writer", "NONE", {out, {0}}, Then::Succeed, false, 0, "Unknown export format \"NONE\"."},
        {"no path", "fake", {"", {0}}, Then::Succeed, false, 0, "Cannot export \"FAKE\": no file name given."},
        {"negative layer",
         "FAKE",
         {out, {0, -1}},
         Then::Succeed,
         false,
         0,
         "Cannot export \"FAKE\": no layer 0 in the design."},
        {"layer past the table",
         "FAKE",
         {out, {count}},
         Then::Succeed,
         false,
         0,
         "Cannot export \"FAKE\": no layer " + std::to_string(count + 1) + " in the design."},
        {"the writer fails", "FAKE", {out, {0}}, Then::Fail, false, 1, "Write failed."},
        {"the writer throws", "FAKE", {out, {0}}, Then::Throw, false, 1, "Disk full."},
        {"written", "FAKE", {out, {2, 0}}, Then::Succeed, true, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLogList();
        // Reset for each case, so the expected calls are 0 or 1 and not a running total.
        w->calls = 0;
        w->then = c.then;
        EXPECT_EQ(m_registry.Export(c.writer, *m_design, c.request), c.ok);
        EXPECT_EQ(w->calls, c.calls);
        const std::vector<std::string> errors = ErrorLines();
        EXPECT_EQ(errors.empty() ? "" : errors.back(), c.error);
    }
    // Only the last case gets as far as writing, so the file holds its output: layer 2 before
    // layer 0, as requested. Binary mode keeps the \r\n visible to the comparison.
    std::ifstream in(out, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function.
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "BOTTOM\r\nTOP\r\n");
}

namespace {

struct CFakeOptions final : CFormatOptions {
    int scale = 0;
};

// An import onto layers: never in the open chain, reached by name with the request.
class CLayerImporter final : public IFormatReader {
public:
    std::string_view Name() const override { return "LAYERS"; }
    std::vector<std::string> Extensions() const override { return {"gbr"}; }
    // This kind keeps the reader out of the open chain; its Sniff would otherwise claim every
    // file, ahead of readers that answer Maybe.
    ReadKind Kind() const override { return ReadKind::Layers; }
    SniffResult Sniff(const FileProbe&) const override
    {
        // Sniff is const, so the counter is mutable. The test needs it to stay 0 after an open.
        ++sniffs;
        return SniffResult::Sure;
    }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        // A copy, so the test can look at the request after Import has returned. Its options
        // pointer still refers to the caller's object.
        seen = file;
        // Gives null when the options are of another type. The scale then becomes -1, which
        // differs from its initial 0 and so shows that Read ran without options of its own.
        const CFakeOptions* own = FormatOptionsAs<CFakeOptions>(file.options);
        scale = own ? own->scale : -1;
        // Uses the layer named by the request instead of looking for a free one, so the number
        // must exist in the design.
        design.GetLayer(file.layer)->AddFlash(TPt<int>(1, 2), 10, 0, 0, 0, false);
        return true;
    }

    mutable int sniffs = 0;
    FileProbe seen;
    int scale = 0;
};

}  // namespace

TEST_F(RegistryTest, ImportsOntoLayersAreFoundByNameAndLeftOutOfTheOpenChain)
{
    auto importer = std::make_unique<CLayerImporter>();
    CLayerImporter* imp = importer.get();
    ASSERT_TRUE(m_registry.AddReader(std::move(importer)));
    const std::string file = WriteFile("plot.gbr", "%ALPHA\n");

    // File > Open never sniffs it, although it is sure of every file.
    EXPECT_TRUE(m_registry.OpenWithFirstMatch(file, *m_design));
    EXPECT_EQ(imp->sniffs, 0);
    // ALPHA alone is left: BETA does not know the text, and the importer is not considered in
    // spite of being sure.
    EXPECT_EQ(m_registry.Candidates(FileProbe{file, "%ALPHA\n"}).size(), 1u);

    // By name, with the request's layer, options and flag.
    CFakeOptions options;
    options.scale = 7;
    // Only the path, layer, options and flag are filled in. The head is left empty on purpose of
    // the check below, which expects Import to have read it from the file.
    FileProbe request;
    request.path = file;
    request.layer = 3;
    request.options = &options;
    request.interactive = true;
    EXPECT_TRUE(m_registry.Import("layers", request, *m_design));
    EXPECT_EQ(imp->seen.layer, 3);
    EXPECT_TRUE(imp->seen.interactive);
    EXPECT_EQ(imp->seen.head, "%ALPHA\n");
    EXPECT_EQ(imp->scale, 7);
    // The flash alone makes the layer count as used; the importer gives it neither a name nor a
    // type.
    EXPECT_FALSE(m_design->GetLayer(3)->IsUnused());

    // Another format's options are none of its own.
    TFormatOptions<int> other(5);
    request.options = &other;
    // Foreign options do not make the import fail; the reader just has to do without them.
    EXPECT_TRUE(m_registry.Import("LAYERS", request, *m_design));
    EXPECT_EQ(imp->scale, -1);
    // The same address, so the record inside the options is handed out and not a copy. Asking for
    // long instead of int gives null: the type must match exactly, with no conversion.
    EXPECT_EQ(FormatRecord<int>(&other), &other.Record());
    EXPECT_EQ(FormatRecord<long>(&other), nullptr);

    ResetLogList();
    request.path = Folder() + "/missing.gbr";
    EXPECT_FALSE(m_registry.Import("LAYERS", request, *m_design));
    EXPECT_EQ(ErrorLines().back(), "Can't open \"" + request.path + "\": no such file or folder.");
    // The good path is put back so that the next failure can come only from the unknown name.
    request.path = file;
    EXPECT_FALSE(m_registry.Import("NONE", request, *m_design));
    EXPECT_EQ(ErrorLines().back(), "Unknown import format \"NONE\".");
}
