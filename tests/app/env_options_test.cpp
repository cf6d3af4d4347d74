/*
 * Checks the copying between the program options and the environment in both directions. Loading
 * fills the current design and the defaults beside it; saving reads the design's values and also
 * makes them the defaults, which is what a new design starts from. The last test goes through the
 * application settings, where the installed hooks let LoadOptions do the filling.
 */
#include "AppFixture.h"
#include "app/Env.h"
#include "app/Options.h"

namespace {

class EnvOptionsTest : public AppTest {};

TEST_F(EnvOptionsTest, SettingsFillTheEnvironment) {
  ProgramOptions o;
  o.optionWord = 0x40000;
  o.general.SetInt("Units", 3);
  o.general.SetInt("Metric", 1);
  o.general.SetInt("Precision", 3);
  o.general.SetInt("NoTrailZeros", 1);
  o.general.SetInt("Grid Snap", 1);
  o.display.SetInt("Grid xSize", 100000);
  o.display.SetInt("Grid ySize", 0);  // unset: takes x
  o.display.SetInt("NC Dialect", 9);  // not a dialect: the default
  o.display.SetInt("Crosshair xSize", 30);
  o.view.SetInt("Sketch", 1);
  o.view.SetInt("Load Default View Tabs", 1);
  o.extensions.SetText("Gerber", "gbr;art");
  CopyOptionsToEnvironment(o);
  CEnvironment& env = GetEnvironment();
  const tagDESIGNENV& d = env.Design();
  EXPECT_EQ(env.FlagsSetting, 0x40000u);
  EXPECT_EQ(d.Units, 3);
  EXPECT_EQ(d.ViewMetric, 1);
  EXPECT_EQ(d.Precision, 3);
  EXPECT_TRUE(d.NoTrailZeros);
  EXPECT_EQ(d.Grid.GridSnap, 1);
  EXPECT_EQ(d.Grid.GridX, 100000);
  EXPECT_EQ(d.Grid.GridY, 100000);
  // The grid lands in the design and in the default grid, with the y size already taken from x.
  EXPECT_EQ(env.DefaultGrid.GridY, 100000);
  EXPECT_EQ(d.DisplayNC.Dialect, kNcExcellon2);
  EXPECT_EQ(d.CrossHair.xSize, 30);
  EXPECT_EQ(d.SketchMode, 1);
  EXPECT_TRUE(env.LoadDefaultViewTabs);
  EXPECT_EQ(d.Extensions.Lists[kExtGerber], "gbr;art");
  EXPECT_EQ(d.Extensions.Lists[kExtLaserJet], "lj");  // no setting: built-in
}

TEST_F(EnvOptionsTest, SavingTakesTheDesignsValuesBack) {
  CEnvironment& env = GetEnvironment();
  tagDESIGNENV& d = env.Design();
  // Saving reads the option word from Flags, whereas loading puts it in FlagsSetting.
  env.Flags = 0x10000;
  d.Grid.GridX = 5000;
  d.FilmBox.Width = 123456;
  d.Precision = 2;
  d.OverlayMode = 1;
  ProgramOptions o;
  CopyEnvironmentToOptions(o);
  EXPECT_EQ(o.optionWord, 0x10000u);
  EXPECT_EQ(o.display.Int("Grid xSize"), 5000);
  EXPECT_EQ(o.display.Int("Film Box xSize"), 123456);
  EXPECT_EQ(o.general.Int("Precision"), 2);
  EXPECT_EQ(o.view.Int("Overlay"), 1);
  EXPECT_EQ(env.DefaultGrid.GridX, 5000);
  EXPECT_EQ(env.DefaultFilmBox.Width, 123456);
  // The new design takes its grid from the defaults that the save has just updated, so 5000
  // survives. Flags is left alone.
  env.NewDesign();
  EXPECT_EQ(env.Design().Grid.GridX, 5000);
  EXPECT_EQ(env.Flags, 0x10000u);
}

TEST_F(EnvOptionsTest, HooksMakeTheLoadFillTheEnvironment) {
  // The hooks must be in place before LoadOptions, since it reaches the environment through them.
  InstallEnvironmentOptionHooks();
  AppSettings().PutInt("General", "Precision", 5);
  AppSettings().PutInt("Display", "Grid xSize", 25400);
  LoadOptions(false);
  EXPECT_EQ(GetDesignEnv().Precision, 5);
  EXPECT_EQ(GetEnvironment().DefaultGrid.GridX, 25400);
}

}  // namespace
