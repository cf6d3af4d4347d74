/*
 * Reads selected parts of a design file without loading the whole design, and builds an
 * empty-handed copy of the current layer setup. The version lookup borrows the context's reader
 * slot and stops at the first answer. Both stackup functions cut the text from "$Spec2581" onward
 * and hand it to the same parser, which leaves its results in the design-wide stackup and
 * requirement sets; one keeps them there, the other moves them to the caller and restores what the
 * design had.
 */
#include "io/native/DesignPartialReads.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

#include "apertures/ApertureList.h"
#include "core/AsciiText.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignHeader.h"
#include "io/native/DesignReader.h"
#include "io/native/HeaderToken.h"
#include "io/native/StackupFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "layers/Stackup.h"
#include "nc/tools/NCToolTable.h"
#include "pxdb/stackup/StackupModel.h"

namespace {

// The result is a view into the caller's string, so it must not outlive that string. A carriage
// return is stripped only at the end, where a CRLF line read in binary mode leaves one.
std::string_view TrimPartial(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r'))
        t.remove_suffix(1);
    return t;
}

// The current reader is this call's own while it lives.
struct tagOWNREADER {
    CDesignFileContext& ctx;
    CDesignReader reader;
    explicit tagOWNREADER(CDesignFileContext& c) : ctx(c) { ctx.SetCurrentReader(&reader); }
    ~tagOWNREADER()
    {
        reader.Close();
        ctx.SetCurrentReader(nullptr);
    }
};

// The file's text from its "$Spec2581" line on; false when it has none or cannot be read.
bool Spec2581Text(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    std::ostringstream out;
    bool found = false;
    while (std::getline(in, line)) {
        // The marker line itself is kept, and everything after it to the end of the file follows
        // untrimmed. The caller's text is assigned only on success.
        if (!found && SameNoCase(TrimPartial(line), "$Spec2581"))
            found = true;
        if (found)
            out << line << '\n';
    }
    if (!found)
        return false;
    text = out.str();
    return true;
}

}  // namespace

tagDESIGNVERSION ReadDesignVersion(CDesignFileContext& ctx, const std::string& path)
{
    tagOWNREADER own(ctx);
    CDesignReader& reader = own.reader;
    if (!reader.Open(path))
        return {};
    std::string line;
    bool header = false;
    while (reader.ReadLine(line)) {
        const std::string_view t = TrimPartial(line);
        // This prefix marks a file that is reported as 8.0 at once, without looking for a header.
        // The test is case sensitive, unlike the one for "$Header".
        if (t.rfind("{Program", 0) == 0)
            return {8, 0};
        if (SameNoCase(t, "$Header")) {
            header = true;
            break;
        }
    }
    if (!header)
        return {};
    CDesignHeaderSource source(reader);
    CHeaderContext hc(source);
    std::string value;
    for (;;) {
        value.clear();
        const int code = ReadHeaderToken(hc, value, -1);
        if (code == kTokenEndOfFile || code == kTokenEndHeader)
            return {};
        if (code != kKeyVersion)
            continue;
        tagDESIGNVERSION v;
        const std::string text = value.substr(0, 64);
        // "9.2" gives major 9 and minor 2; "9" converts one field, which is enough, and minor
        // keeps its default. Text without a leading number gives the default version.
        if (std::sscanf(text.c_str(), "%d.%d", &v.major, &v.minor) < 1)
            return {};
        return v;
    }
}

bool LoadSpec2581File(CDesignFileContext& ctx, const std::string& path)
{
    (void)ctx;
    std::string text;
    if (!Spec2581Text(path, text))
        return false;
    return ReadStackupText(text);
}

bool ImportSpec2581File(CDesignFileContext& ctx, const std::string& path, std::unique_ptr<pxdb::CStackup>& stackup,
                        TList<pxdb::CReqSet*>& specifications)
{
    (void)ctx;
    std::string text;
    if (!Spec2581Text(path, text))
        return false;
    // The design's own model is set aside for the read and put back after it.
    std::unique_ptr<pxdb::CStackup> ownStackup(ReleaseDesignStackup());
    TList<pxdb::CReqSet*> ownSets;
    ownSets.Swap(DesignReqSets());
    const bool read = ReadStackupText(text);
    // The caller's stackup is replaced only if the read produced one, while the sets are appended
    // to whatever the list already holds. Both happen even when the read reports failure.
    if (pxdb::CStackup* got = ReleaseDesignStackup())
        stackup.reset(got);
    for (pxdb::CReqSet* set : DesignReqSets())
        specifications.AddTail(set);
    // The pointers now belong to the caller's list, so the shared list is emptied before the
    // design's own sets are swapped back.
    DesignReqSets().RemoveAll();
    SetDesignStackup(ownStackup.release());
    DesignReqSets().Swap(ownSets);
    return read;
}

std::unique_ptr<CDesignFileContext> CreateDesignCopyContext()
{
    CLayerTable* current = GetLayerTable();
    if (!current)
        return nullptr;
    auto table = std::make_unique<CLayerTable>(current->GetApertureList());
    table->Reset(0);
    table->InitAllLayers(false);
    if (current->GetCount() > table->GetCount())
        table->Grow(current->GetCount());
    // Both counts bound the loop, so a table that did not grow far enough is never indexed past
    // its end.
    for (int n = 0; n < current->GetCount() && n < table->GetCount(); ++n) {
        CLayer* from = current->GetLayer(n);
        CLayer* to = table->GetLayer(n);
        if (!from || !to)
            continue;
        to->Type = from->Type;
        to->Visibility = from->Visibility;
        to->FlashColor = from->FlashColor;
        to->DrawColor = from->DrawColor;
        to->File = from->File;
        to->AOTFile = from->AOTFile;
        CNCToolTable* tools = from->GetNCToolTable();
        CNCToolTable* mine = nullptr;
        if (tools) {
            // Tool tables are matched by name so that layers sharing one still share it in the
            // copy: if layers 3 and 7 use the same table, layer 3 copies it and layer 7 finds that
            // copy. A layer without tools gets null.
            mine = table->FindNCToolTable(tools->GetName().c_str());
            if (!mine)
                mine = table->CopyNCToolTable(*tools, tools->GetName().c_str());
        }
        to->SetNCToolTable(mine);
    }
    table->InitAllLayers(true);
    auto ctx = std::make_unique<CDesignFileContext>(table.get());
    // The context is built on the raw pointer first and then takes ownership, so the table lives
    // on with the returned context.
    ctx->AdoptTable(std::move(table));
    return ctx;
}
