// The help pages that ship with the program: the pages the program opens
// exist, and every link between them leads somewhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "app/help.h"

namespace tapsmith {
namespace {

// The help folder is reached from the fixtures folder given at build time, going two levels up and
// then into assets/help.
const std::filesystem::path kHelpFolder = std::filesystem::path(TAPSMITH_FIXTURES_DIR) / "../../assets/help";

std::string ReadPage(const std::filesystem::path& path) {
  std::ifstream in(path);
  // A file that cannot be opened yields an empty string rather than an error, so the later title
  // or anchor checks report it.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HelpPages, TheOpenedPagesExist) {
  EXPECT_TRUE(std::filesystem::is_regular_file(kHelpFolder / kHelpIndexPage));
  EXPECT_TRUE(std::filesystem::is_regular_file(kHelpFolder / kTapsLoadHelpTopic));
  EXPECT_TRUE(std::filesystem::is_regular_file(kHelpFolder / "style.css"));
}

TEST(HelpPages, EveryLinkLeadsToAPageAndAnchorThatExist) {
  // Group 1 captures the page part up to any '#' and group 3 captures the anchor after it; a link
  // such as "#x" leaves group 1 empty.
  const std::regex link("href=\"([^\"#]*)(#([^\"]*))?\"");
  int pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kHelpFolder)) {
    if (entry.path().extension() != ".html") continue;
    ++pages;
    std::string text = ReadPage(entry.path());
    EXPECT_NE(text.find("<title>"), std::string::npos) << entry.path();
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it) {
      std::string target = (*it)[1].str();
      // An empty page part is a link within the same page, so its anchor is looked for in the page
      // being scanned.
      std::filesystem::path page = target.empty() ? entry.path() : kHelpFolder / target;
      ASSERT_TRUE(std::filesystem::is_regular_file(page)) << entry.path().filename() << " links to " << target;
      if ((*it)[3].matched) {
        EXPECT_NE(ReadPage(page).find("id=\"" + (*it)[3].str() + "\""), std::string::npos)
            << entry.path().filename() << " links to " << (*it)[0].str();
      }
    }
  }
  // Requiring at least 11 pages keeps an empty or misplaced folder from passing with no links
  // checked.
  EXPECT_GE(pages, 11);
}

}  // namespace
}  // namespace tapsmith
