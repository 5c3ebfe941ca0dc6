// The program's settings across runs, in a temporary configuration folder.
#include "app/program_settings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/temporary_folder.h"
#include "runtime/locale_record.h"

namespace tapsmith {
namespace {

using testing::ReadWholeFile;
using testing::TemporaryFolder;

class ProgramSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallLocaleRecord(DefaultLocaleRecord()); }
  TemporaryFolder folder_;
};

TEST_F(ProgramSettingsTest, AFirstRunHasTheDefaults) {
  ProgramSettings settings(folder_.Path());
  settings.LoadApplicationKeys();
  settings.LoadFilterKeys();
  EXPECT_FALSE(settings.PlacementValid());
  EXPECT_STREQ(settings.Record().tapsLoadSource, "File");
  EXPECT_STREQ(settings.Record().tapsLoadSeparator, ";");
  EXPECT_STREQ(settings.Record().filter.filterShape, "Low-pass");
  EXPECT_EQ(settings.Record().filter.firSize, 31u);
}

TEST_F(ProgramSettingsTest, PlacementAndDesignComeBack) {
  FilterSpecification design = DefaultFilterSpecification;
  std::strcpy(design.filterShape, "Band-stop");
  design.upperCutoff = 3456.1234567;  // six decimals survive the registry
  {
    ProgramSettings settings(folder_.Path());
    settings.LoadApplicationKeys();
    settings.Record().exponentialFormat = 1;
    ASSERT_TRUE(settings.Save({150, 160, 800, 640}, true, design));
  }
  EXPECT_NE(ReadWholeFile(folder_.File("Veltrano/Tapsmith.reg")).find("\"Window status\"=dword:00000040"),
            std::string::npos);
  ProgramSettings again(folder_.Path());
  again.LoadApplicationKeys();
  again.LoadFilterKeys();
  EXPECT_TRUE(again.PlacementValid());
  EXPECT_TRUE(again.StoredMaximised());
  EXPECT_EQ(again.Record().windowLeft, 150);
  EXPECT_EQ(again.Record().windowTop, 160);
  EXPECT_EQ(again.Record().windowWidth, 800u);
  EXPECT_EQ(again.Record().windowHeight, 640u);
  EXPECT_EQ(again.Record().exponentialFormat, 1u);
  EXPECT_STREQ(again.Record().filter.filterShape, "Band-stop");
  EXPECT_DOUBLE_EQ(again.Record().filter.upperCutoff, 3456.123457);
}

TEST_F(ProgramSettingsTest, LoadedTapsKeepThePreviousDesignStored) {
  FilterSpecification design = DefaultFilterSpecification;
  design.firSize = 77;
  {
    ProgramSettings settings(folder_.Path());
    ASSERT_TRUE(settings.Save({0, 0, 600, 400}, false, design));
  }
  FilterSpecification loaded = design;
  std::strcpy(loaded.filterShape, "User-defined / Loaded taps");
  loaded.firSize = 5;
  {
    ProgramSettings settings(folder_.Path());
    settings.LoadApplicationKeys();
    settings.LoadFilterKeys();
    ASSERT_TRUE(settings.Save({10, 20, 700, 500}, false, loaded));
  }
  ProgramSettings again(folder_.Path());
  again.LoadApplicationKeys();
  again.LoadFilterKeys();
  EXPECT_EQ(again.Record().windowLeft, 10);  // the placement is stored all the same
  EXPECT_FALSE(again.StoredMaximised());
  EXPECT_STREQ(again.Record().filter.filterShape, "Low-pass");
  EXPECT_EQ(again.Record().filter.firSize, 77u);
}

}  // namespace
}  // namespace tapsmith
