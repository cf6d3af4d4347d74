#include <gtest/gtest.h>

#include <string>

#include "macro/Keywords.h"

namespace {

bool Lists(const tagMACKEYWORD& k, int context)
{
    for (const int* c = k.contexts; *c != -1; ++c)
        if (*c == context)
            return true;
    return false;
}

int BlockId(const char* name)
{
    const tagMACKEYWORD* k = FindMacroKeyword(name, kContextMacro, 1);
    return k && IsBlockKeywordId(k->id) ? k->id : -1;
}

// Inside a block opened at the macro level the depth index is 2.
const tagMACKEYWORD* InBlock(const char* word, const char* block) { return FindMacroKeyword(word, BlockId(block), 2); }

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

TEST(MacroKeywordTable, EveryBlockContextIsOpenedBySomeBlockKeyword)
{
    for (int i = 0; i < MacroKeywordCount(); ++i) {
        const tagMACKEYWORD& k = MacroKeywordAt(i);
        for (const int* c = k.contexts; *c != -1; ++c) {
            if (*c == kContextFile || *c == kContextMacro || *c == kContextAnyBlock || *c == 0x0A1F)
                continue;
            bool opened = false;
            for (int j = 0; j < MacroKeywordCount() && !opened; ++j)
                opened = MacroKeywordAt(j).id == *c;
            EXPECT_TRUE(opened) << k.keyword << " names context " << std::hex << *c;
        }
    }
}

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
        ASSERT_GT(BlockId(c.block), 0);
        ASSERT_GT(BlockId(c.notIn), 0);
        const tagMACKEYWORD* found = InBlock(c.word, c.block);
        ASSERT_NE(found, nullptr);
        EXPECT_FALSE(IsBlockKeywordId(found->id));
        EXPECT_EQ(InBlock(c.word, c.notIn), nullptr) << "also in " << c.notIn;
        EXPECT_EQ(FindMacroKeyword(c.word, kContextMacro, 1) == found, false);
    }
}

TEST(MacroKeywordTable, AliasBlocksShareTheirPrimarysBlock)
{
    const std::pair<const char*, const char*> aliases[] = {
        {"GERBER2DRILL", "GERBER2NC"},      {"DRILL2GERBER", "NC2GERBER"},   {"MILL2GERBER", "NC2GERBER"},
        {"DRILL", "EXPORTDRILL"},           {"OPTIMIZEDRILL", "OPTIMIZENC"}, {"VENT", "ADDARRAY"},
        {"SELECTFILTER", "SELECTCRITERIA"}, {"MERGEAP", "IMPORTAP"},         {"MERGEDXF", "IMPORTDXF"},
        {"MERGEHPGL", "IMPORTHPGL"},
    };
    for (const auto& [alias, primary] : aliases) {
        EXPECT_GT(BlockId(alias), 0) << alias;
        EXPECT_EQ(BlockId(alias), BlockId(primary)) << alias;
    }
}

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
        for (const char* block : blocks)
            EXPECT_EQ(InBlock(word, block), first) << word << " in " << block;
    }
    // OPERATION and MODE are one parameter under two names.
    EXPECT_EQ(InBlock("OPERATION", "COPY")->id, InBlock("MODE", "COPY")->id);
}

TEST(MacroKeywordTable, BlocksListedTogetherShareTheirParameterObjects)
{
    EXPECT_EQ(InBlock("OUTFILE", "EXPORTNC"), InBlock("OUTFILE", "EXPORTDRILL"));
    EXPECT_EQ(InBlock("SORTBY", "NCREPORT"), InBlock("SORTBY", "MILLREPORT"));
    EXPECT_EQ(InBlock("FILLPOLYS", "EXPORTIPCD356A"), InBlock("FILLPOLYS", "EXPORTIPCD356TESTPOINTS"));
    EXPECT_EQ(InBlock("PLOT", "PLOTHPGL"), InBlock("PLOT", "PLOTPS"));
    EXPECT_EQ(InBlock("INPLACE", "COPY"), InBlock("INPLACE", "MOVE"));
    EXPECT_EQ(InBlock("AREARATIO", "SAVEPASTELAYERREPORT"), InBlock("AREARATIO", "PRINTPASTELAYERREPORT"));
    EXPECT_EQ(InBlock("RUN2PIN", "PARTIDBYLIB"), InBlock("RUN2PIN", "PARTIDBYPACKAGE"));
    // Each report block runs its own report from its own GO.
    EXPECT_NE(InBlock("GO", "NCREPORT"), InBlock("GO", "DRILLREPORT"));
}

TEST(MacroKeywordTable, TellingIdsStay)
{
    EXPECT_EQ(BlockId("ADDPANELTOOLINGHOLESET"), 0xAE20);
    EXPECT_EQ(InBlock("GO", "ADDPANELTOOLINGHOLESET")->id, 0x3E20);
    EXPECT_EQ(InBlock("TOOLSIZE", "ADDPANELTOOLINGHOLESET")->id, 0x3E21);
    EXPECT_EQ(BlockId("DRC"), 0xA810);
    EXPECT_EQ(InBlock("GO", "DRC")->id, 0x30E0);
    const std::pair<const char*, int> plain[] = {
        {"CALLMACRO", 0x5110},      {"LOADMACRO", 0x5120}, {"SYSCMD", 0x5080},  {"PAUSE", 0x3850},
        {"CALC", 0x3860},           {"SET", 0x3860},       {"STOP", 0x7FFE},    {"DEBUG", 0x7FFF},
        {"ABORTCHECKRATE", 0x7FFD}, {"FILEOPEN", 0x5000},  {"OPENFORM", 0x5000}};
    for (const auto& [word, id] : plain)
        EXPECT_EQ(FindMacroKeyword(word, kContextMacro, 1)->id, id) << word;
}

TEST(MacroKeywordTable, NestedBlockKeywordsOpenTheirBlock)
{
    EXPECT_EQ(InBlock("TEXT", "ADDDIMENSION")->id, BlockId("TEXT"));
    EXPECT_EQ(InBlock("LAYERCOMPARE", "DESIGNCOMPARE")->id, BlockId("LAYERCOMPARE"));
    EXPECT_EQ(InBlock("DESIGNCOMPARE", "LAYERCOMPARE"), nullptr);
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

    const tagMACKEYWORD* text = InBlock("TEXT", "REDLINE");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->id, BlockId("TEXT"));
    EXPECT_NE(InBlock("TEXT", "SELECTGROUP")->id, BlockId("TEXT"));
}

}  // namespace
