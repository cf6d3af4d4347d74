/*
 * Checks the macro keyword object table, where one text can belong to several objects and the open
 * context decides which one a lookup returns. FindMacroKeyword takes a word, a context and a
 * depth: kContextMacro with depth 1 at the macro level, a block's id with depth 2 inside that
 * block, and depth 3 one block further in. BlockId turns a block name into such an id, and InBlock
 * uses it for a second lookup. Comparing pointers asks whether two blocks share one object;
 * comparing ids asks whether separate lookups lead to the same parameter or open the same block.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "macro/Keywords.h"

namespace {

// Walks the object's context list up to its end mark -1, so -1 cannot itself be a context.
bool Lists(const tagMACKEYWORD& k, int context)
{
    for (const int* c = k.contexts; *c != -1; ++c)
        if (*c == context)
            return true;
    return false;
}

// Gives the id of a block keyword found at the macro level, which is also the context value for
// lookups inside that block. The result is -1 both for an unknown word and for a word that opens
// no block.
int BlockId(const char* name)
{
    const tagMACKEYWORD* k = FindMacroKeyword(name, kContextMacro, 1);
    return k && IsBlockKeywordId(k->id) ? k->id : -1;
}

// Inside a block opened at the macro level the depth index is 2.
const tagMACKEYWORD* InBlock(const char* word, const char* block) { return FindMacroKeyword(word, BlockId(block), 2); }

// An object is top level if it lists the macro or the file context. Of these, 396 list no more
// than the top level or particular blocks, and 6 also list kContextAnyBlock. Objects with neither
// top context are left uncounted here.
TEST(MacroKeywordTable, MacroLevelAndEverywhereSplit)
{
    int macroLevel = 0, everywhere = 0;
    for (int i = 0; i < MacroKeywordCount(); ++i) {
        const tagMACKEYWORD& k = MacroKeywordAt(i);
        const bool top = Lists(k, kContextMacro) || Lists(k, kContextFile);
        if (top && Lists(k, kContextAnyBlock))
            ++everywhere;
        else if (top)
            ++macroLevel;
    }
    EXPECT_EQ(macroLevel, 396);
    EXPECT_EQ(everywhere, 6);
}

// A context that names a block must equal the id of some object in the table; otherwise no keyword
// could open the block and its parameters would be out of reach.
TEST(MacroKeywordTable, EveryBlockContextIsOpenedBySomeBlockKeyword)
{
    for (int i = 0; i < MacroKeywordCount(); ++i) {
        const tagMACKEYWORD& k = MacroKeywordAt(i);
        for (const int* c = k.contexts; *c != -1; ++c) {
            // The three general contexts are not tied to one block, so no opener is sought for
            // them; 0x0A1F is left out of the search in the same way.
            if (*c == kContextFile || *c == kContextMacro || *c == kContextAnyBlock || *c == 0x0A1F)
                continue;
            bool opened = false;
            // One object with the id is enough, so the search stops there. Several can share an
            // id, as alias blocks do.
            for (int j = 0; j < MacroKeywordCount() && !opened; ++j)
                opened = MacroKeywordAt(j).id == *c;
            EXPECT_TRUE(opened) << k.keyword << " names context " << std::hex << *c;
        }
    }
}

// Takes a parameter through three lookups: it must be found in its block, be absent from another
// block, and not be the object the macro level returns for the same text.
TEST(MacroKeywordTable, SubKeywordsAreFoundOnlyInTheirBlock)
{
    struct Case {
        const char* word;
        const char* block;
        const char* notIn;
    };
    const Case cases[] = {
        {"DEGREES", "ROTATE", "MIRROR"},
        {"CENTERED", "MIRROR", "TRANSCODE"},
        {"TRIMSECOND", "JOIN", "ADDARRAY"},
        {"SPACING", "ADDARRAY", "JOIN"},
        {"SLOTWIDTH", "ADDSLOT", "JOIN"},
        {"ANGLE", "VCUT", "ADDSLOT"},
        {"WEB", "VCUT", "ADDARRAY"},
        {"PLOT", "PLOTHPGL", "PRINT"},
        {"PENSPEED", "PLOTHPGL", "PLOTPS"},
        {"GREYSCALE", "PLOTPS", "PLOTHPGL"},
        {"OUTFILE", "PLOTPS", "PRINT"},
        {"TOPAGE", "PRINT", "PLOTPS"},
        {"OVERLAP", "PRINT", "PLOTHPGL"},
        {"TOOLFILE", "MILL", "EXPORTDRILL"},
        {"OUTFILE", "MILL", "OPTIMIZENC"},
        {"PREDRILL", "EXPORTDRILL", "EXPORTNC"},
        {"REPFILE", "EXPORTDRILL", "EXPORTNC"},
        {"SORTTOOLSBY", "OPTIMIZEDRILL", "EXPORTDRILL"},
        {"USELEGEND", "MILL2GERBER", "GERBER2NC"},
        {"MATCHPRIORITY", "GERBER2DRILL", "NC2GERBER"},
        {"INPLACE", "MOVE", "ROTATE"},
        {"TOTOOL", "CHANGETOOLS", "SELECTGROUP"},
        {"BY", "ROTATE", "EXPORTGERBER"},
        {"TOLAYER", "SELECTFILTER", "SPREAD"},
        {"POLARITY", "ERASE", "PLOTPS"},
        {"FONTDIR", "MERGEDXF", "IMPORTHPGL"},
        {"PENSIZE", "MERGEHPGL", "IMPORTAP"},
        {"CONVERTER", "MERGEAP", "IMPORTDXF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " in " + c.block);
        // Both blocks must be real first. A mistyped name gives -1, and the null expected for
        // notIn could then come from the bad context and say nothing about the table.
        ASSERT_GT(BlockId(c.block), 0);
        ASSERT_GT(BlockId(c.notIn), 0);
        const tagMACKEYWORD* found = InBlock(c.word, c.block);
        ASSERT_NE(found, nullptr);
        // The word must be a parameter here, not the opener of a nested block. POLARITY shows the
        // difference: it is also the name of a selection block, but inside ERASE it is a plain
        // parameter.
        EXPECT_FALSE(IsBlockKeywordId(found->id));
        EXPECT_EQ(InBlock(c.word, c.notIn), nullptr) << "also in " << c.notIn;
        // The macro level may know the text or not; either is fine as long as it does not return
        // this object.
        EXPECT_EQ(FindMacroKeyword(c.word, kContextMacro, 1) == found, false);
    }
}

// An alias carries the id of its primary. As the id is the context for lookups, both names accept
// the same parameters without any object listing the block twice.
TEST(MacroKeywordTable, AliasBlocksShareTheirPrimarysBlock)
{
    const std::pair<const char*, const char*> aliases[] = {
        {"GERBER2DRILL", "GERBER2NC"},      {"DRILL2GERBER", "NC2GERBER"},   {"MILL2GERBER", "NC2GERBER"},
        {"DRILL", "EXPORTDRILL"},           {"OPTIMIZEDRILL", "OPTIMIZENC"}, {"VENT", "ADDARRAY"},
        {"SELECTFILTER", "SELECTCRITERIA"}, {"MERGEAP", "IMPORTAP"},         {"MERGEDXF", "IMPORTDXF"},
        {"MERGEHPGL", "IMPORTHPGL"},
    };
    for (const auto& [alias, primary] : aliases) {
        // Gives the next check its meaning, since for two unknown names -1 would equal -1. With
        // the alias above 0, equality shows that the primary is a block as well.
        EXPECT_GT(BlockId(alias), 0) << alias;
        EXPECT_EQ(BlockId(alias), BlockId(primary)) << alias;
    }
}

// Tries 24 words in 24 blocks, which is 576 pairs less the one MODE exception, and expects the
// very object found in SELECTGROUP each time. A further selection block therefore has to be served
// by the shared objects, not by copies of them.
TEST(MacroKeywordTable, SelectionKeywordsServeEverySelectionBlock)
{
    const char* blocks[] = {"SELECTGROUP",
                            "SELECTCRITERIA",
                            "SELECTFILTER",
                            "HILIDCODE",
                            "PANELIZEMERGEDATA",
                            "CHANGETOOLS",
                            "SEGMENTARCS",
                            "DRAWNPADS",
                            "COPY",
                            "ERASE",
                            "CLIP",
                            "MOVE",
                            "ROTATE",
                            "MIRROR",
                            "TRANSCODE",
                            "DCODESCALE",
                            "POLARITY",
                            "EXPLODENCDATA",
                            "COMBINEMILLPATHS",
                            "CONVERTSTENCILS",
                            "MILLPATHCOMPENSATION",
                            "POLYOVERUNDERSIZE",
                            "DELETEBREAKTAB",
                            "ADDBREAKTAB"};
    const char* words[] = {"BY",           "BOUNDARY",  "ADDTYPES",  "REMOVETYPES", "FLASHES",   "DRAWS",
                           "ARCS",         "TEXT",      "POLYS",     "VERTEX",      "DRILLS",    "SLOTS",
                           "DRILLCIRCLES", "DRILLTEXT", "MILLPATHS", "MILLCIRCLES", "DCODE",     "LAYER",
                           "TOLAYER",      "TOOL",      "POLARITY",  "SEQNO",       "OPERATION", "MODE"};
    for (const char* word : words) {
        const tagMACKEYWORD* first = InBlock(word, "SELECTGROUP");
        ASSERT_NE(first, nullptr) << word;
        EXPECT_FALSE(IsBlockKeywordId(first->id)) << word;
        for (const char* block : blocks) {
            // The merge-data block keeps a MODE of its own (how the merged data is placed).
            if (std::string_view(word) == "MODE" && std::string_view(block) == "PANELIZEMERGEDATA")
                continue;
            EXPECT_EQ(InBlock(word, block), first) << word << " in " << block;
        }
    }
    // The pair skipped in the loop is checked here: the merge-data block does know MODE, but
    // through a different object.
    const tagMACKEYWORD* mergeMode = InBlock("MODE", "PANELIZEMERGEDATA");
    ASSERT_NE(mergeMode, nullptr);
    EXPECT_NE(mergeMode, InBlock("MODE", "SELECTGROUP"));
    // OPERATION and MODE are one parameter under two names.
    EXPECT_EQ(InBlock("OPERATION", "COPY")->id, InBlock("MODE", "COPY")->id);
}

// These checks compare pointers, so equal texts or even equal ids are not enough: both blocks must
// reach one and the same object.
TEST(MacroKeywordTable, BlocksListedTogetherShareTheirParameterObjects)
{
    EXPECT_EQ(InBlock("OUTFILE", "EXPORTNC"), InBlock("OUTFILE", "EXPORTDRILL"));
    EXPECT_EQ(InBlock("SORTBY", "NCREPORT"), InBlock("SORTBY", "MILLREPORT"));
    EXPECT_EQ(InBlock("FILLPOLYS", "EXPORTIPCD356A"), InBlock("FILLPOLYS", "EXPORTIPCD356TESTPOINTS"));
    EXPECT_EQ(InBlock("PLOT", "PLOTHPGL"), InBlock("PLOT", "PLOTPS"));
    EXPECT_EQ(InBlock("INPLACE", "COPY"), InBlock("INPLACE", "MOVE"));
    EXPECT_EQ(InBlock("AREARATIO", "SAVEPASTELAYERREPORT"), InBlock("AREARATIO", "PRINTPASTELAYERREPORT"));
    EXPECT_EQ(InBlock("RUN2PIN", "PARTIDBYLIB"), InBlock("RUN2PIN", "PARTIDBYPACKAGE"));
    // The three tool-table reports share one GO, which reads the open block for the report kind.
    EXPECT_EQ(InBlock("GO", "NCREPORT"), InBlock("GO", "DRILLREPORT"));
    EXPECT_EQ(InBlock("GO", "NCREPORT"), InBlock("GO", "MILLREPORT"));
    EXPECT_NE(InBlock("GO", "NCREPORT"), InBlock("GO", "APREPORT"));
}

// Pins id values, so that renumbering shows up. An id goes with the object, not the word alone: GO
// is 0x3E20 in ADDPANELTOOLINGHOLESET but 0x30E0 in DRC.
TEST(MacroKeywordTable, TellingIdsStay)
{
    EXPECT_EQ(BlockId("ADDPANELTOOLINGHOLESET"), 0xAE20);
    EXPECT_EQ(InBlock("GO", "ADDPANELTOOLINGHOLESET")->id, 0x3E20);
    EXPECT_EQ(InBlock("TOOLSIZE", "ADDPANELTOOLINGHOLESET")->id, 0x3E21);
    EXPECT_EQ(BlockId("DRC"), 0xA810);
    EXPECT_EQ(InBlock("GO", "DRC")->id, 0x30E0);
    // Different words may share an id: CALC and SET both have 0x3860, FILEOPEN and OPENFORM both
    // 0x5000. Code that is handed just the id cannot tell such words apart.
    const std::pair<const char*, int> plain[] = {
        {"CALLMACRO", 0x5110},      {"LOADMACRO", 0x5120}, {"SYSCMD", 0x5080},  {"PAUSE", 0x3850},
        {"CALC", 0x3860},           {"SET", 0x3860},       {"STOP", 0x7FFE},    {"DEBUG", 0x7FFF},
        {"ABORTCHECKRATE", 0x7FFD}, {"FILEOPEN", 0x5000},  {"OPENFORM", 0x5000}};
    for (const auto& [word, id] : plain)
        EXPECT_EQ(FindMacroKeyword(word, kContextMacro, 1)->id, id) << word;
}

// A word inside a block opens a nested block when its id is a block keyword's id. Nesting need not
// work both ways: DESIGNCOMPARE takes LAYERCOMPARE, but LAYERCOMPARE does not take DESIGNCOMPARE.
TEST(MacroKeywordTable, NestedBlockKeywordsOpenTheirBlock)
{
    EXPECT_EQ(InBlock("TEXT", "ADDDIMENSION")->id, BlockId("TEXT"));
    EXPECT_EQ(InBlock("LAYERCOMPARE", "DESIGNCOMPARE")->id, BlockId("LAYERCOMPARE"));
    EXPECT_EQ(InBlock("DESIGNCOMPARE", "LAYERCOMPARE"), nullptr);
    // CREATE is reached through LAYERSETS, so its own id serves as the context below, with depth
    // 3: macro level 1, LAYERSETS 2, CREATE 3.
    const tagMACKEYWORD* create = InBlock("CREATE", "LAYERSETS");
    ASSERT_NE(create, nullptr);
    EXPECT_TRUE(IsBlockKeywordId(create->id));
    // NAME and LAYER fill the set that CREATE starts, not LAYERSETS itself.
    EXPECT_NE(FindMacroKeyword("NAME", create->id, 3), nullptr);
    EXPECT_EQ(InBlock("NAME", "LAYERSETS"), nullptr);
    // FORMAT and IMPORTFORMAT are one block; LAYERN opens it and EXPORTFORMAT.
    EXPECT_EQ(BlockId("FORMAT"), BlockId("IMPORTFORMAT"));
    EXPECT_EQ(InBlock("FORMAT", "LAYERN")->id, BlockId("IMPORTFORMAT"));
    EXPECT_EQ(InBlock("EXPORTFORMAT", "LAYERN")->id, BlockId("EXPORTFORMAT"));

    // What TEXT does depends on the block around it. In REDLINE, as in ADDDIMENSION, it has the
    // TEXT block's id and opens that block; in SELECTGROUP it has a different id.
    const tagMACKEYWORD* text = InBlock("TEXT", "REDLINE");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->id, BlockId("TEXT"));
    EXPECT_NE(InBlock("TEXT", "SELECTGROUP")->id, BlockId("TEXT"));
}

// Puts each object into exactly one of three groups, so the group counts add up to the table size:
// 396 + 896 + 6 = 1298. With 980 distinct texts there are 318 more objects than texts, because
// words are reused. A new object changes the size, one group and, if its text is new, the text
// count.
TEST(MacroKeywordTable, CountsOfObjectsTextsAndContexts)
{
    // The set compares characters, so equal texts at different addresses count once. The views
    // copy nothing and rely on the table's texts staying in place.
    std::set<std::string_view> texts;
    int macroOnly = 0, blockOnly = 0, both = 0;
    for (int i = 0; i < MacroKeywordCount(); ++i) {
        const tagMACKEYWORD& k = MacroKeywordAt(i);
        texts.insert(k.keyword);
        const bool top = Lists(k, kContextMacro) || Lists(k, kContextFile);
        if (top && Lists(k, kContextAnyBlock))
            ++both;
        else if (top)
            ++macroOnly;
        else
            ++blockOnly;
    }
    EXPECT_EQ(MacroKeywordCount(), 1298);
    EXPECT_EQ(texts.size(), 980u);
    EXPECT_EQ(macroOnly, 396);
    EXPECT_EQ(blockOnly, 896);
    EXPECT_EQ(both, 6);
}

// FORMAT has the id of IMPORTFORMAT, so those two lookups use the same context. EXPORTFORMAT is a
// separate block, and it shares the 17 common words only because the same objects serve it too.
TEST(MacroKeywordTable, FormatBlocksTakeTheirParameters)
{
    const char* common[] = {"DIALECT", "M.N",       "MODE",      "ZEROSUPPRESSION", "TERMINATOR", "METRIC",
                            "MODAL",   "USERDATA",  "NETS",      "FLATTENCUSTOMS",  "GCMDS",      "CHARSET",
                            "ARCS360", "ARCSMODAL", "HONORCRLF", "COMMENTS",        "FLAGS"};
    for (const char* word : common) {
        const tagMACKEYWORD* in = InBlock(word, "IMPORTFORMAT");
        ASSERT_NE(in, nullptr) << word;
        EXPECT_EQ(InBlock(word, "EXPORTFORMAT"), in) << word;
        EXPECT_EQ(InBlock(word, "FORMAT"), in) << word;
    }
    // Only a read format knows about M02 and the layer polarity.
    for (const char* word : {"DECRNM02", "POLARITY"}) {
        EXPECT_NE(InBlock(word, "IMPORTFORMAT"), nullptr) << word;
        EXPECT_EQ(InBlock(word, "EXPORTFORMAT"), nullptr) << word;
    }
    // Inside LAYERN the format blocks open the same blocks and so take the same parameters.
    const tagMACKEYWORD* exportFormat = InBlock("EXPORTFORMAT", "LAYERN");
    ASSERT_NE(exportFormat, nullptr);
    // Depth 3, because LAYERN is already open around the format block.
    EXPECT_EQ(FindMacroKeyword("DIALECT", exportFormat->id, 3), InBlock("DIALECT", "IMPORTFORMAT"));
}

TEST(MacroKeywordTable, BlockParametersAsTheCommandsTakeThem)
{
    struct Case {
        const char* word;
        const char* block;
        bool present;
    };
    // Absent words matter as much as present ones. DCEXPAND takes DCODE, the same object the
    // selection blocks use, yet not BY, so sharing one selection parameter does not bring in the
    // others. FILENAME belongs to DESIGNCOMPARE but not to LAYERCOMPARE, which can be nested in
    // it.
    const Case cases[] = {
        {"DRILLEDPADSONLY", "PADREMOVAL", true},
        {"THRUHOLELAYER", "PADREMOVAL", true},
        {"GO", "DEFINEADVPANELLAYERSET", true},
        {"GO", "ADVANCEDSORT", false},
        {"ADDFILL", "POUR", false},
        {"FILENAME", "LAYERCOMPARE", false},
        {"FILENAME", "DESIGNCOMPARE", true},
        {"NAME", "CONVERTSTENCILS", true},
        {"FILENAME", "CONVERTSTENCILS", true},
        {"HEIGHT", "CONVERTSTENCILS", true},
        {"DCODE", "DCEXPAND", true},
        {"LAYER", "DCEXPAND", true},
        {"BY", "DCEXPAND", false},
        {"OVERLAP", "PRINT", true},
        {"WINDOWMODE", "PRINT", true},
        {"OVERLAP", "PLOTHPGL", false},
        {"EXPLODECUSTOMS", "MILL", true},
        {"EXPLODECUSTOMS", "EXPORTDRILL", false},
        {"INCLUDEOPTIONALSECTION", "EXPORTIPC2581", true},
        {"PROBEPOINTS", "EXPORTIPCD356TESTPOINTS", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InBlock(c.word, c.block) != nullptr, c.present) << c.word << " in " << c.block;

    // Objects that serve several blocks.
    const std::pair<const char*, std::pair<const char*, const char*>> shared[] = {
        {"OUTFILE", {"MILL", "EXPORTDRILL"}},
        {"MERGELAYER", {"MILL", "EXPORTDRILL"}},
        {"WINDOWMODE", {"MILL", "EXPORTDRILL"}},
        {"SCALE", {"PRINT", "PLOTHPGL"}},
        {"BORDERTEXT", {"PRINT", "PLOTPS"}},
        {"FITTOPAGE", {"PRINT", "PLOTPS"}},
        {"THRUHOLELAYER", {"PADREMOVAL", "NETLIST"}},
        {"DCODE", {"DCEXPAND", "SELECTGROUP"}},
        {"HEIGHT", {"CONVERTSTENCILS", "STENCILSHAPE"}},
        {"GO", {"PAD2PAD", "DRC"}},
        {"GO", {"EXPORTNC", "EXPORTDRILL"}},
        {"GO", {"PARTIDBYPACKAGE", "PARTIDBYLIB"}},
        {"GRIDSIZE", {"TESTPOINTS", "TESTPOINTSETUP"}},
    };
    // Pointer equality is required, so an edit to one of these objects reaches both blocks.
    for (const auto& [word, blocks] : shared)
        EXPECT_EQ(InBlock(word, blocks.first), InBlock(word, blocks.second))
            << word << " in " << blocks.first << " and " << blocks.second;

    // Objects of their own, though the text is shared.
    const std::pair<const char*, std::pair<const char*, const char*>> own[] = {
        {"LAYER", {"MILL", "EXPORTDRILL"}},
        {"PROBEPOINTS", {"EXPORTIPCD356TESTPOINTS", "EXPORTIPCD356A"}},
        {"COLUMNORDER", {"PRINTPASTELAYERREPORT", "SAVEPASTELAYERREPORT"}},
        {"NAME", {"CONVERTSTENCILS", "STENCILSHAPE"}},
        {"SPACING", {"PAD2PAD", "PASTEMASK"}},
    };
    // The reverse of the list above: the two blocks must reach different objects, which can then
    // differ in their data. Their ids may still agree, as the NAME pair of the two stencil blocks
    // shows below.
    for (const auto& [word, blocks] : own)
        EXPECT_NE(InBlock(word, blocks.first), InBlock(word, blocks.second))
            << word << " in " << blocks.first << " and " << blocks.second;

    // The pad-to-pad run fills the first rule of the DRC record: its parameters are the DRC's.
    EXPECT_EQ(InBlock("SPACING", "PAD2PAD")->id, InBlock("PAD2PAD", "DRC")->id);
    EXPECT_EQ(InBlock("MAXERRORS", "PAD2PAD")->id, InBlock("MAXERRORS", "DRC")->id);
    EXPECT_EQ(InBlock("NAME", "CONVERTSTENCILS")->id, InBlock("NAME", "STENCILSHAPE")->id);
}

// STRSET and STRCPY carry the same id, 0x5050, while STRSETGLOBAL has 0x5040 and so stays distinct
// from them by id alone.
TEST(MacroKeywordTable, StringAndToolKeywordIds)
{
    const std::pair<const char*, int> ids[] = {
        {"STRSET", 0x5050}, {"STRCPY", 0x5050}, {"STRSETGLOBAL", 0x5040}, {"STRCAT", 0x5070}, {"STRCMP", 0x5055},
        {"STRLEN", 0x5060}, {"STRUPR", 0x5061}, {"STRLWR", 0x5062},       {"STRSUB", 0x5065}, {"STRLOC", 0x5072},
        {"STRTOK", 0x5074}, {"STRREP", 0x5075}, {"STRDEL", 0x5076}};
    for (const auto& [word, id] : ids)
        EXPECT_EQ(FindMacroKeyword(word, kContextMacro, 1)->id, id) << word;
    // No value is pinned for this pair; the two words just have to carry the same id, so they may
    // be renumbered together.
    EXPECT_EQ(FindMacroKeyword("CURRENTNCTOOL", kContextMacro, 1)->id,
              FindMacroKeyword("CURRENTDRILLTOOL", kContextMacro, 1)->id);
}

}  // namespace
