// The byte scan of step names.
#include "Ipc2581TestSupport.h"
#include "libs/ipc2581/StepScanner.h"

using Mivvet::ScanStepNamesIn;
using Strings = std::vector<std::string>;

// Tag and attribute names match in any case and either quote works, but StepRef is no Step, and a
// step whose name isn't its first attribute is skipped. StepRepeat must have this exact spelling
// to add the panel mark. The scan stops at the end of CadData, and a name cut off by the end of
// the text still counts.
TEST(Ipc2581Scanner, ListsStepsWhoseFirstAttributeIsTheName)
{
    const struct {
        const char* text;
        Strings names;
    } cases[] = {
        {"<Step  \n  name=\"B\"></Step>", {"B"}},
        {"<Step id=\"1\" name=\"C\"></Step>", {}},
        {"<StepRef name=\"D\"/>", {}},
        {"<STEP NAME='E'></STEP>", {"E"}},
        {"<Step name = \"F\"></Step><Step name=\"G\"/>", {"F", "G"}},
        {"<Step name=\"P\"><StepRepeat stepRef=\"A\"/></Step>", {"P [panel]"}},
        {"<Step name=\"Q\"><steprepeat stepRef=\"A\"/></Step>", {"Q"}},
        {"<Step name=\"A\"></Step></CadData><Step name=\"Z\"></Step>", {"A"}},
        {"<Step name=\"open", {"open"}},
        {"<Step name=\"X\"><StepRepeat/>", {"X [panel]"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScanStepNamesIn(c.text), c.names) << c.text;
}

TEST(Ipc2581Scanner, LongNamesAreCutAndKeepTheirPanelMark)
{
    const std::string longName(300, 'n');
    const Strings plain = ScanStepNamesIn("<Step name=\"" + longName + "\"></Step>");
    ASSERT_EQ(plain.size(), 1u);
    // Names are limited to 259 characters.
    EXPECT_EQ(plain[0], std::string(259, 'n'));
    const Strings panel = ScanStepNamesIn("<Step name=\"" + longName + "\"><StepRepeat/></Step>");
    ASSERT_EQ(panel.size(), 1u);
    // The limit includes the mark: 251 characters of the name plus the 8 of " [panel]" make 259,
    // so the name is shortened further and the mark survives whole.
    EXPECT_EQ(panel[0].size(), 259u);
    EXPECT_EQ(panel[0].substr(251), " [panel]");
    EXPECT_EQ(Mivvet::WithoutPanelMark(panel[0]), std::string(251, 'n'));
}

TEST(Ipc2581Scanner, ByteFFEndsTheScanOnlyWhenAsked)
{
    // The escape ends at the "<" because that is no hex digit; a digit or a letter from a to f
    // right after it would be taken into the escape.
    const std::string text = "<Step name=\"A\"></Step>\xff<Step name=\"B\"></Step>";
    EXPECT_EQ(ScanStepNamesIn(text), (Strings{"A", "B"}));
    EXPECT_EQ(ScanStepNamesIn(text, true), Strings{"A"});
}

TEST(Ipc2581Scanner, NamesAcrossBufferRefills)
{
    // The five bytes of "<Step" end exactly at offset 0x80000, and the name lies beyond it.
    std::string text(0x80000 - 5, ' ');
    text += "<Step name=\"across\"></Step>";
    EXPECT_EQ(ScanStepNamesIn(text), Strings{"across"});
    // A file that can't be opened gives an empty list.
    EXPECT_TRUE(Mivvet::ScanStepNames("/no/such/file.xml").empty());
}
