// Help > About on the offscreen platform: its title, version text and the link's colours.
#include <gtest/gtest.h>

#include <string>

#include "QtWidgetsApp.h"
#include "app/AboutDialog.h"

TEST(AboutDialogTest, TitleTextAndLink)
{
    pxtest::EnsureQtWidgetsApplication();
    CAboutDialog about("board.prdx - Pradelix", "Pradelix 16.9\n" + std::string(2000, 'x'),
                       "https://www.example.org");
    EXPECT_EQ(about.windowTitle(), "About board.prdx - Pradelix");
    EXPECT_EQ(about.VersionLabel()->text().size(), 1000);
    ASSERT_NE(about.Link(), nullptr);
    EXPECT_EQ(about.Link()->Target(), "https://www.example.org");
    EXPECT_FALSE(about.Link()->Visited());
    EXPECT_EQ(about.Link()->LinkColour(), QColor(0, 0, 255));
    EXPECT_EQ(about.Link()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(about.Link()->font().underline());

    about.Link()->SetTarget("https://other.example.org");
    EXPECT_EQ(about.Link()->Target(), "https://other.example.org");

    // Without a site there is no link.
    CAboutDialog plain("Pradelix", "Pradelix 16.9", "");
    EXPECT_EQ(plain.Link(), nullptr);
}
