// The format descriptor: its defaults, copying, the environment's eight descriptors, a layer's own
// copy, and the saved settings with their escaped terminator.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apertures/ApertureList.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "core/Log.h"
#include "core/Session.h"
#include "io/gerber/FileFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/Settings.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Follows a format descriptor from construction and copying, through the environment's shared
// descriptors and a layer's own copy, to the saved settings and back. Kind and direction tie these
// together: they pick the environment's descriptor and also the settings section that store and
// load use. The environment's descriptors and the settings are state of the session, so each test
// starts a clean session and resets it afterwards. Terminators are held as plain characters in a
// descriptor and as escaped text in the settings.
class FormatDescriptorTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"format"};
};

TEST_F(FormatDescriptorTest, ConstructedAndCopiedDescriptors)
{
    tagFILEFORMAT f;
    EXPECT_EQ(f.formatFlags, 0x12u);
    EXPECT_TRUE(f.decimalPoint);
    EXPECT_EQ(f.reservedReal, 0.01);
    EXPECT_EQ(f.Terminator(), "");

    // Sets one flag that a copy must drop and one that it must keep; the two writer fields below
    // must not be carried over either.
    f.formatFlags |= kFmtOwnCopy | kFmtOptimizePolarity;
    f.dialect = kDialectEIE;
    f.SetTerminator("$\r\n");
    f.degenerateArcWarned = true;
    f.endOfBlockFirst = "$";
    const tagFILEFORMAT copy(f);
    EXPECT_EQ(copy.formatFlags, 0x12u | kFmtOptimizePolarity) << "a copy starts without the own-copy flag";
    EXPECT_EQ(copy.dialect, kDialectEIE);
    EXPECT_EQ(copy.Terminator(), "$\r\n");
    EXPECT_FALSE(copy.degenerateArcWarned) << "the writer's state is not copied";
    EXPECT_TRUE(copy.endOfBlockFirst.empty());
}

TEST_F(FormatDescriptorTest, AssignmentKeepsTheTargetsOwnCopyFlag)
{
    // All four combinations are tried, because a plain copy of the flags would still pass where
    // source and target agree.
    struct Case {
        bool sourceOwn, targetOwn;
    } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const Case& c : cases) {
        tagFILEFORMAT source, target;
        source.SetFlag(kFmtOwnCopy, c.sourceOwn);
        source.SetFlag(kFmtFlattenCustoms, true);
        source.integerDigits = 3;
        target.SetFlag(kFmtOwnCopy, c.targetOwn);
        // The source has false here, so a true after the assignment proves that the target kept
        // its own writer state.
        target.degenerateArcWarned = true;
        // The own-copy flag tells about the target object itself and not about its settings, so
        // assignment takes the other flag and the digits but leaves this one.
        target = source;
        EXPECT_EQ(target.HasFlag(kFmtOwnCopy), c.targetOwn) << c.sourceOwn << c.targetOwn;
        EXPECT_TRUE(target.HasFlag(kFmtFlattenCustoms));
        EXPECT_EQ(target.integerDigits, 3);
        EXPECT_TRUE(target.degenerateArcWarned);
    }
}

TEST_F(FormatDescriptorTest, TerminatorHoldsAtMost35Characters)
{
    tagFILEFORMAT f;
    EXPECT_TRUE(f.SetTerminator(std::string(35, '*')));
    EXPECT_EQ(f.Terminator().size(), 35u);
    // A text that is too long is refused whole instead of being cut, and the earlier terminator
    // stays.
    EXPECT_FALSE(f.SetTerminator(std::string(36, '$')));
    EXPECT_EQ(f.Terminator(), std::string(35, '*'));
    // The length is given because the literal would otherwise end at its zero. SetTerminator
    // accepts the text but keeps only what stands before the zero.
    EXPECT_TRUE(f.SetTerminator(std::string_view("*\0rest", 6)));
    EXPECT_EQ(f.Terminator(), "*");
}

TEST_F(FormatDescriptorTest, EnvironmentStartsWithTheStartupDefaults)
{
    tagENVFORMATS& env = EnvFormats();
    const tagFILEFORMAT& ncIn = env.Input(kFormatKindDrill);
    EXPECT_EQ(ncIn.kind, 1);
    EXPECT_EQ(ncIn.dialect, kNcExcellon2);
    EXPECT_EQ(ncIn.integerDigits, 2);
    EXPECT_EQ(ncIn.decimalDigits, 4);
    EXPECT_EQ(ncIn.zeroSuppression, kZeroLeading);
    EXPECT_EQ(ncIn.mode, kModeAbsolute);
    EXPECT_EQ(ncIn.Terminator(), "\r\n");
    // The drill input descriptor starts with direction 0, not kFormatImport; the choice of the
    // settings section treats both as import.
    EXPECT_EQ(ncIn.direction, 0);

    const tagFILEFORMAT& gIn = env.Input(kFormatKindGerber);
    EXPECT_EQ(gIn.kind, 0);
    EXPECT_EQ(gIn.direction, kFormatImport);
    EXPECT_EQ(gIn.dialect, kDialectRS274X);
    EXPECT_EQ(gIn.comments, 1);
    EXPECT_EQ(gIn.gCommands, 1);
    EXPECT_EQ(gIn.userData, 1);
    EXPECT_EQ(gIn.decimalDigits2, 4);
    // Held in thousandths, while the settings keep tenths: 5000 here is saved as 50.
    EXPECT_EQ(gIn.minArcAngle, 5000);
    EXPECT_EQ(gIn.minArcDelta, 2540);
    EXPECT_EQ(gIn.Terminator(), "*\r\n");
    EXPECT_EQ(gIn.integerDigits, 2);
    EXPECT_FALSE(gIn.mergePolys);

    EXPECT_EQ(env.Output(kFormatKindGerber).direction, kFormatExport);
    EXPECT_EQ(env.Output(kFormatKindGerber).dialect, kDialectRS274X);
    EXPECT_EQ(env.Output(kFormatKindDrill).direction, kFormatExport);
    EXPECT_EQ(env.Output(kFormatKindDrill).dialect, kNcExcellon2);
    EXPECT_EQ(env.Input(3).kind, 3);

    // A kind the environment does not know is reported and answered with kind 0.
    const long errors = GetLogErrorCount();
    // Comparing addresses shows that the caller gets kind 0 itself and not a copy, so a change
    // made through an unknown kind would change kind 0.
    EXPECT_EQ(&env.Input(7), &env.Input(0));
    EXPECT_EQ(GetLogErrorCount(), errors + 1);

    // One input and one output descriptor are changed, so the reset must restore both directions,
    // writer state included.
    env.Input(0).dialect = kDialectEIE;
    env.Output(1).degenerateArcWarned = true;
    ResetSession();
    // EnvFormats is called again after the reset, so the check does not depend on the reference
    // taken before it.
    EXPECT_EQ(EnvFormats().Input(0).dialect, kDialectRS274X);
    EXPECT_FALSE(EnvFormats().Output(1).degenerateArcWarned);
}

TEST_F(FormatDescriptorTest, SharedAndOwnDescriptorsOfLayers)
{
    // Declared before the table, which holds a pointer to it, and therefore destroyed after it.
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    CLayer* gerber = table.GetLayer(0);
    CLayer* drill = table.GetLayer(1);
    // Makes layer 1 a drill layer, so its format kind becomes 1 and it is served by the drill
    // descriptors; layer 0 stays with kind 0.
    drill->Type = LT_NC;
    drill->Ftype = 1;

    tagENVFORMATS& env = EnvFormats();
    EXPECT_TRUE(IsSharedFormat(&env.Input(0)));
    EXPECT_TRUE(IsSharedFormat(&env.Output(1)));
    // Sharing goes by identity and not by content: an equal copy is not a shared descriptor.
    tagFILEFORMAT loose = env.Input(0);
    EXPECT_FALSE(IsSharedFormat(&loose));
    EXPECT_FALSE(IsSharedFormat(nullptr));

    // A layer without its own copy is given the environment's descriptor itself, so editing that
    // descriptor affects every such layer.
    EXPECT_EQ(&GetLayerInputFormat(*gerber), &env.Input(0));
    EXPECT_EQ(&GetLayerOutputFormat(*gerber), &env.Output(0));
    EXPECT_EQ(&GetLayerInputFormat(*drill), &env.Input(1));
    EXPECT_EQ(GetLayerInputFormatKind(*drill), 1);
    EXPECT_FALSE(OwnsFormat(*gerber));

    // A plain copy would come without the own-copy flag, so CloneReaderFormat has to set it. Once
    // importFormat is filled, it takes precedence over the environment's descriptor.
    gerber->importFormat = CloneReaderFormat(env.Input(0));
    EXPECT_TRUE(gerber->importFormat->HasFlag(kFmtOwnCopy));
    EXPECT_TRUE(OwnsFormat(*gerber));
    EXPECT_FALSE(IsSharedFormat(gerber->importFormat.get()));
    gerber->importFormat->integerDigits = 3;
    EXPECT_EQ(GetLayerInputFormat(*gerber).integerDigits, 3);
    EXPECT_EQ(env.Input(0).integerDigits, 2) << "the environment's descriptor is not touched";
}

// ---- Saved settings ---------------------------------------------------------------------------

TEST_F(FormatDescriptorTest, SectionsFollowKindAndDirection)
{
    // Direction 2 selects the export section, while 1 and 0 both select import. Kinds 2 and 3 have
    // no section in either case tried here.
    struct Case {
        int kind, direction;
        const char* section;
    } cases[] = {{0, 2, "Gerber Export Format"},
                 {0, 1, "Gerber Import Format"},
                 {0, 0, "Gerber Import Format"},
                 {1, 2, "Drill Export Format"},
                 {1, 1, "Drill Import Format"},
                 {2, 1, ""},
                 {3, 2, ""}};
    for (const Case& c : cases) {
        tagFILEFORMAT f;
        f.kind = c.kind;
        f.direction = c.direction;
        EXPECT_EQ(FormatSettingsSection(f), c.section) << c.kind << "/" << c.direction;
    }
    tagFILEFORMAT hpgl;
    hpgl.kind = 2;
    // Without a section there is nowhere to read or write, and both calls report this by returning
    // false.
    EXPECT_FALSE(LoadFormatSettings(hpgl));
    EXPECT_FALSE(StoreFormatSettings(hpgl));
}

TEST_F(FormatDescriptorTest, StoredValuesReadBack)
{
    // Taken from the environment because it already has the kind and direction that lead to the
    // Gerber export section.
    tagFILEFORMAT f = EnvFormats().Output(0);
    // Leaves out 0x10, which a newly constructed descriptor has set, so a load has to be able to
    // clear flags and not just add them.
    f.formatFlags = 0x2 | 0x4 | 0x20 | 0x100;
    f.metric = 1;
    f.integerDigits = 3;
    f.decimalDigits = 5;
    f.mode = kModeIncremental;
    f.zeroSuppression = kZeroTrailing;
    f.nets = 1;
    f.modal = 1;
    f.allArcs360 = 1;
    f.arcsNotModal = 1;
    f.honorCrLf = 1;
    f.characterSet = kCharsetEia;
    f.convertSmallArcs = 1;
    f.shortMacroNames = 1;
    f.includeUnusedApertures = 1;
    f.createComposites = 1;
    f.mergePolys = true;
    // 30 inches, so that it cannot be mistaken for the 25 inches that a stored 0 stands for.
    f.maxBoardSize = 30 * kDbUnitsPerInch;
    f.SetTerminator("$\t\r\n");
    f.minArcDelta = 777;
    ASSERT_TRUE(StoreFormatSettings(f));
    // Carriage return and line feed are saved as letters, other control characters as decimal
    // codes: the tab becomes \9.
    EXPECT_EQ(AppSettings().GetString("Gerber Export Format", "Terminator"), "$\\9\\r\\n");

    // Starts from the environment again and not from f, so the changed values can reach it only
    // through the settings.
    tagFILEFORMAT back = EnvFormats().Output(0);
    ASSERT_TRUE(LoadFormatSettings(back));
    EXPECT_EQ(back.formatFlags, f.formatFlags);
    EXPECT_EQ(back.metric, 1);
    EXPECT_EQ(back.integerDigits, 3);
    EXPECT_EQ(back.decimalDigits, 5);
    EXPECT_EQ(back.mode, kModeIncremental);
    EXPECT_EQ(back.zeroSuppression, kZeroTrailing);
    EXPECT_EQ(back.nets, 1);
    EXPECT_EQ(back.modal, 1);
    EXPECT_EQ(back.allArcs360, 1);
    EXPECT_EQ(back.arcsNotModal, 1);
    EXPECT_EQ(back.honorCrLf, 1);
    EXPECT_EQ(back.characterSet, kCharsetEia);
    EXPECT_EQ(back.convertSmallArcs, 1);
    EXPECT_EQ(back.shortMacroNames, 1);
    EXPECT_EQ(back.includeUnusedApertures, 1);
    EXPECT_EQ(back.createComposites, 1);
    EXPECT_TRUE(back.mergePolys);
    EXPECT_EQ(back.maxBoardSize, 30 * kDbUnitsPerInch);
    EXPECT_EQ(back.Terminator(), "$\t\r\n");
    // Left unchanged above, it still passes through the store as 50 tenths and comes back as 5000
    // without loss.
    EXPECT_EQ(back.minArcAngle, 5000);
    EXPECT_EQ(back.minArcDelta, 777);

    // NC descriptors keep only their own values; the M02 decrement belongs to the import side.
    tagFILEFORMAT nc = EnvFormats().Input(1);
    nc.direction = kFormatImport;  // the start-up descriptor has direction 0
    nc.rnM02Decrement = 1;
    nc.modal = 1;
    ASSERT_TRUE(StoreFormatSettings(nc));
    EXPECT_FALSE(AppSettings().HasEntry("Drill Import Format", "Flags"));
    EXPECT_FALSE(AppSettings().HasEntry("Drill Import Format", "Comments"));
    // The fallback -1 tells a missing entry from a stored 0.
    EXPECT_EQ(AppSettings().GetInt("Drill Import Format", "RnM02 Decrement", -1), 1);
    EXPECT_EQ(AppSettings().GetString("Drill Import Format", "Terminator"), "\\r\\n");
    tagFILEFORMAT ncOut = EnvFormats().Output(1);
    // Set just as on the import side, so a missing entry shows that the direction decided and not
    // the value.
    ncOut.rnM02Decrement = 1;
    ASSERT_TRUE(StoreFormatSettings(ncOut));
    EXPECT_FALSE(AppSettings().HasEntry("Drill Export Format", "RnM02 Decrement"));
}

TEST_F(FormatDescriptorTest, ArcAngleIsStoredInTenthsAndBoardSizeZeroIsTwentyFiveInches)
{
    tagFILEFORMAT f = EnvFormats().Input(0);
    f.maxBoardSize = 0;
    ASSERT_TRUE(StoreFormatSettings(f));
    // 5000 thousandths are 50 tenths.
    EXPECT_EQ(AppSettings().GetInt("Gerber Import Format", "Min Arc Angle", 0), 50);
    // The zero is stored as it stands and turned into a size only on loading: 25 * 2540000 =
    // 63500000.
    EXPECT_EQ(AppSettings().GetInt("Gerber Import Format", "Max Board Size", -1), 0);
    tagFILEFORMAT back;
    // Kind and direction are all that a new descriptor needs for its section to be found.
    back.kind = 0;
    back.direction = 1;
    ASSERT_TRUE(LoadFormatSettings(back));
    EXPECT_EQ(back.minArcAngle, 5000);
    EXPECT_EQ(back.maxBoardSize, 63500000);

    struct Case {
        // Halves round away from zero: 5050 is 50.5 tenths and becomes 51, -5050 becomes -51,
        // while 5049 drops to 50. Anything finer than a tenth is lost, so 5049 would load as 5000.
        int thousandths, tenths;
    } rounding[] = {{5049, 50}, {5050, 51}, {-5050, -51}, {-5049, -50}, {0, 0}};
    for (const Case& c : rounding) {
        f.minArcAngle = c.thousandths;
        ASSERT_TRUE(StoreFormatSettings(f));
        // The fallback lies far from the expected values, so a missing entry cannot pass for a
        // stored one, not even for 0.
        EXPECT_EQ(AppSettings().GetInt("Gerber Import Format", "Min Arc Angle", 99999), c.tenths) << c.thousandths;
    }
}

TEST_F(FormatDescriptorTest, MissingSettingsKeepTheDescriptor)
{
    tagFILEFORMAT f = EnvFormats().Input(0);
    // An odd value shows that a missing entry is not read as 0, which would set the size to 25
    // inches.
    f.maxBoardSize = 1234;
    const tagFILEFORMAT before = f;
    // Loading succeeds even though the section does not exist; true means that the descriptor has
    // a section, not that anything was found in it.
    ASSERT_TRUE(LoadFormatSettings(f));
    EXPECT_EQ(f.formatFlags, before.formatFlags);
    EXPECT_EQ(f.integerDigits, before.integerDigits);
    EXPECT_EQ(f.decimalDigits, before.decimalDigits);
    EXPECT_EQ(f.dialect, before.dialect);
    EXPECT_EQ(f.minArcAngle, before.minArcAngle);
    EXPECT_EQ(f.maxBoardSize, 1234);
    EXPECT_EQ(f.Terminator(), "*\r\n");
    EXPECT_FALSE(AppSettings().HasSection("Gerber Import Format")) << "loading writes nothing";
}

TEST_F(FormatDescriptorTest, StoredTextsThatDoNotFitAreRefused)
{
    // "M" holds the integer digits and "N" the decimal digits; 7 and -1 are outside the accepted
    // range.
    AppSettings().PutInt("Gerber Import Format", "M", 7);
    AppSettings().PutInt("Gerber Import Format", "N", -1);
    AppSettings().PutString("Gerber Import Format", "Terminator", std::string(36, '*'));
    // Turning these tenths into thousandths multiplies by 100, and the result does not fit a
    // 32-bit integer.
    AppSettings().PutInt("Gerber Import Format", "Min Arc Angle", 2000000000);
    tagFILEFORMAT f = EnvFormats().Input(0);
    // Unusable values are dropped one by one and the descriptor keeps what it had; the load as a
    // whole still succeeds.
    ASSERT_TRUE(LoadFormatSettings(f));
    EXPECT_EQ(f.integerDigits, 2);
    EXPECT_EQ(f.decimalDigits, 4);
    EXPECT_EQ(f.Terminator(), "*\r\n");
    EXPECT_EQ(f.minArcAngle, 5000);

    // An empty stored terminator is an empty terminator, not the default.
    AppSettings().PutString("Gerber Import Format", "Terminator", "");
    ASSERT_TRUE(LoadFormatSettings(f));
    EXPECT_EQ(f.Terminator(), "");
}

TEST_F(FormatDescriptorTest, TerminatorEscapes)
{
    // A backslash starts a letter escape or a decimal code: \13 is a carriage return and \36 a
    // dollar sign. Leading zeros count as part of the code, so \0013 is 13 again. An unknown
    // letter, code 0, a code beyond a byte such as 999, or a backslash at the end stops the
    // reading, and what came before is kept.
    struct Case {
        const char* stored;
        std::string value;
    } reads[] = {
        {"*\\r\\n", "*\r\n"}, {"*\\13\\10", "*\r\n"}, {"*\\q", "*"},    {"", ""},
        {"$", "$"},           {"\\36\\r", "$\r"},     {"*\\0\\r", "*"}, {"*\\", "*"},
        {"*\\999\\r", "*"},   {"\\9X", "\tX"},        {"\\0013", "\r"},
    };
    for (const Case& c : reads)
        EXPECT_EQ(UnescapeTerminator(c.stored), c.value) << c.stored;
    EXPECT_EQ(UnescapeTerminator(std::string_view("*\0\\r", 4)), "*");  // a raw zero ends it too

    // The export dialog drops an unknown escape with its character, and a backslash at the end.
    EXPECT_EQ(UnescapeTerminator("*\\q\\r", true), "*\r");
    EXPECT_EQ(UnescapeTerminator("*\\", true), "*");

    EXPECT_EQ(EscapeTerminator("*\r\n"), "*\\r\\n");
    // 0x1b is 27 in decimal. The dollar sign can follow as it is, because it cannot be read as
    // part of the number.
    EXPECT_EQ(EscapeTerminator(std::string("\x1b$", 2)), "\\27$");
    // 0x0e becomes \14, and a plain 9 after it would read back as code 149, so the digit is
    // written as its own code, \57. The x needs none. The literal is split because C++ would
    // otherwise take the 9 into the hex escape.
    EXPECT_EQ(EscapeTerminator("\x0e"
                               "9x"),
              "\\14\\57x");  // a digit after a code is not part of it
    EXPECT_EQ(EscapeTerminator("*\\x"), "*\\92x");  // a backslash of the text would start an escape
    // Whatever is escaped must read back unchanged. In "\t12" the tab becomes \9, so the 1 has to
    // be written as \49, and then the 2 follows a code too and becomes \50.
    for (const char* t : {"*\r\n", "$", "\x01\x7f\xff", "*\t",
                          "\x0e"
                          "9.",
                          "\t12", "\\x991x", "\\\\"})
        EXPECT_EQ(UnescapeTerminator(EscapeTerminator(t)), t);
}

TEST_F(FormatDescriptorTest, ReloadTakesTheSavedSettingsOfKindsZeroAndOne)
{
    // One entry for each pairing of kind and direction, each under a different key, so a section
    // loaded into the wrong descriptor would show.
    AppSettings().PutInt("Gerber Import Format", "Dialect", kDialectRS274D);
    AppSettings().PutInt("Gerber Export Format", "N", 5);
    AppSettings().PutInt("Drill Import Format", "Metric", 1);
    AppSettings().PutInt("Drill Export Format", "Mode", kModeIncremental);
    ReloadFormatSettings();
    EXPECT_EQ(EnvFormats().Input(0).dialect, kDialectRS274D);
    EXPECT_EQ(EnvFormats().Output(0).decimalDigits, 5);
    EXPECT_EQ(EnvFormats().Input(1).metric, 1);
    EXPECT_EQ(EnvFormats().Output(1).mode, kModeIncremental);
    // The 5 was stored for export only, so the import side must keep its 4.
    EXPECT_EQ(EnvFormats().Input(0).decimalDigits, 4);

    // The environment reaches the reload through its port.
    SetFormatSettings(&ProgramFormatSettings());
    AppSettings().PutInt("Gerber Import Format", "Dialect", kDialectEIE);
    FormatSettings().ReloadFormatSettings();
    // Takes the implementation out again, so that later tests do not find it still installed.
    SetFormatSettings(nullptr);
    EXPECT_EQ(EnvFormats().Input(0).dialect, kDialectEIE);
}

}  // namespace
