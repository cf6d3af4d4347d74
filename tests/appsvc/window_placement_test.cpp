// Window placements as the settings keep them.
#include <gtest/gtest.h>

#include "appsvc/Options.h"
#include "appsvc/WindowPlacement.h"
#include "core/Session.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

// Checks the text form of a window placement, ten comma-separated numbers, first by itself and
// then through the session's settings. Parsing takes the text whole or not at all, and formatting
// a parsed placement gives the same text back. The second test stores a placement, reads it back,
// then stores a short one to show that a failed read leaves the caller's struct as it was.
TEST(WindowPlacementTest, TenNumbersRoundTripAnythingElseIsRefused)
{
    const auto p = ParsePlacement("0,1,-1,-1,-8,-8,10,20,1010,790");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->showCommand, 1u);
    EXPECT_EQ(p->maxX, -8);
    EXPECT_EQ(p->left, 10);
    EXPECT_EQ(p->bottom, 790);
    EXPECT_EQ(FormatPlacement(*p), "0,1,-1,-1,-8,-8,10,20,1010,790");
    // Nine or eleven numbers, a trailing letter, a space after a comma and a value too big for 32
    // bits each refuse the text. The leading -1 is refused too, though later fields may be
    // negative.
    for (const char* bad : {"", "1,2,3", "0,1,-1,-1,-8,-8,10,20,1010", "0,1,-1,-1,-8,-8,10,20,1010,790,5",
                            "0,1,-1,-1,-8,-8,10,20,1010,790x", "-1,1,0,0,0,0,0,0,0,0", "0,1,0,0,0,0,0,0,0,99999999999",
                            "0, 1,0,0,0,0,0,0,0,0", "a,b,c,d,e,f,g,h,i,j"})
        EXPECT_FALSE(ParsePlacement(bad)) << bad;
}

TEST(WindowPlacementTest, SettingsKeepThePlacementAndMalformedOnesLeaveItAlone)
{
    pxtest::TempFolder folder("placement");
    pxtest::StartCleanSession(folder);
    tagPLACEMENT p;
    p.flags = kPlacementRestoreToMaximized;
    p.showCommand = 3;
    p.left = 100;
    p.top = 50;
    p.right = 900;
    p.bottom = 700;
    ASSERT_TRUE(WriteWindowPlacement("Settings", "WindowPos", p));
    // The fields left unset come out as the four zeros: flags 2 and command 3 lead, the rectangle
    // ends the text.
    EXPECT_EQ(ProfileGetString("Settings", "WindowPos"), "2,3,0,0,0,0,100,50,900,700");
    tagPLACEMENT back;
    ASSERT_TRUE(ReadWindowPlacement("Settings", "WindowPos", back));
    EXPECT_EQ(back, p);
    ProfilePutString("Settings", "WindowPos", "1,2,3");
    tagPLACEMENT untouched = back;
    EXPECT_FALSE(ReadWindowPlacement("Settings", "WindowPos", untouched));
    EXPECT_EQ(untouched, back);
    EXPECT_FALSE(ReadWindowPlacement("Settings", "Missing", untouched));
    ResetSession();
}
