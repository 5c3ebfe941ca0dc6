// What the program starts for, from its arguments.
#include "app/program_arguments.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/temporary_folder.h"

namespace tapsmith {
namespace {

struct Parsed {
  ProgramArguments arguments;
  std::string err;
};

Parsed Parse(std::vector<const char*> words) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* err = open_memstream(&buffer, &size);
  Parsed parsed{ParseProgramArguments(static_cast<int>(words.size()), words.data(), err), ""};
  std::fclose(err);
  parsed.err = std::string(buffer, size);
  std::free(buffer);
  return parsed;
}

TEST(ProgramArguments, WindowFileOrCommandLine) {
  EXPECT_EQ(Parse({}).arguments.mode, ProgramMode::kWindow);
  Parsed parsed = Parse({"/nowhere/My Design.FLT"});  // need not exist: the import says so
  EXPECT_EQ(parsed.arguments.mode, ProgramMode::kWindow);
  EXPECT_STREQ(parsed.arguments.importPath, "/nowhere/My Design.FLT");

  testing::TemporaryFolder folder;
  const std::string other = folder.File("design.ini");
  testing::WriteWholeFile(other, "[Main]\n");
  parsed = Parse({other.c_str()});  // an existing file of another name is imported too
  EXPECT_STREQ(parsed.arguments.importPath, other.c_str());

  for (const char* word : {"design", "parse-taps", "--help", "-h", "--version", "desing", "--frobnicate"}) {
    EXPECT_EQ(Parse({word}).arguments.mode, ProgramMode::kCommandLine) << word;
  }
  EXPECT_EQ(Parse({"a.flt", "b.flt"}).arguments.mode, ProgramMode::kCommandLine);
}

TEST(ProgramArguments, Screenshot) {
  Parsed parsed = Parse({"--screenshot", "out.png", "--import", "x.flt", "--page", "aliasing", "--size", "800x600"});
  ASSERT_EQ(parsed.arguments.mode, ProgramMode::kScreenshot) << parsed.err;
  EXPECT_STREQ(parsed.arguments.screenshotPath, "out.png");
  EXPECT_STREQ(parsed.arguments.importPath, "x.flt");
  EXPECT_EQ(parsed.arguments.page, ScreenshotPage::kAliasing);
  EXPECT_EQ(parsed.arguments.width, 800);
  EXPECT_EQ(parsed.arguments.height, 600);

  parsed = Parse({"--page", "time", "--screenshot", "out.png"});
  ASSERT_EQ(parsed.arguments.mode, ProgramMode::kScreenshot);
  EXPECT_EQ(parsed.arguments.page, ScreenshotPage::kTime);
  EXPECT_EQ(parsed.arguments.width, kScreenshotDefaultWidth);
}

TEST(ProgramArguments, ScreenshotUsageErrors) {
  const std::vector<std::vector<const char*>> cases = {
      {"--screenshot"},
      {"--screenshot", "a.png", "--page", "phase"},
      {"--screenshot", "a.png", "--size", "599x400"},
      {"--screenshot", "a.png", "--size", "800x"},
      {"--screenshot", "a.png", "--size", "800x600x2"},
      {"--screenshot", "a.png", "--size", "9000x600"},
      {"--screenshot", "a.png", "--colour", "red"},
      {"--page", "time", "--size", "800x600", "--screenshot"},
  };
  for (const auto& words : cases) {
    const Parsed parsed = Parse(words);
    EXPECT_EQ(parsed.arguments.mode, ProgramMode::kUsageError) << words.back();
    EXPECT_EQ(parsed.err.rfind("tapsmith: ", 0), 0u) << parsed.err;
  }
}

}  // namespace
}  // namespace tapsmith
