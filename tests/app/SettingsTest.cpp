/*
 * Checks KVSettings, which keeps the IDE's settings as an XML file under a documents folder it is
 * given. load creates the settings and projects folders and a default file when none exists, and
 * sets a damaged file aside. The read and write methods then work on the loaded XML by path, and
 * save writes it back. Named accessors wrap those paths with their own defaults, floors and rules
 * for missing values, and the recent-project list is written as the last child of Settings. Each
 * test gets a fresh documents folder of its own, and one test uses a small disk to force a failed
 * save.
 */
#include "app/settings/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/Platform.h"
#include "tests/common/TempFolder.h"
#include "tests/project/SmallDisk.h"

namespace fs = std::filesystem;

namespace {

// Folder paths produced by the settings end with the platform separator, so expected strings
// append it.
const std::string kSep(1, kvplatform::kPathSeparator);

class SettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The folder is named after the running test so that no two tests share a settings file. It is
    // emptied first in case an earlier run left it behind.
    documents = fs::temp_directory_path() /
                ("kv-settings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(documents);
    fs::create_directories(documents);
  }
  void TearDown() override { fs::remove_all(documents); }

  // The place where load keeps the settings file for a given documents folder.
  fs::path configFile() const { return documents / "KelVox Studio" / "config.xml"; }
  std::string configText() const {
    std::ifstream in(configFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void writeConfig(const std::string& text) const {
    fs::create_directories(configFile().parent_path());
    std::ofstream(configFile(), std::ios::binary) << text;
  }
  // Writes a small project file and returns its path. load drops recent entries whose file does
  // not exist, so any test that reloads a list needs real files.
  std::string touch(const std::string& name) const {
    const fs::path p = documents / name;
    std::ofstream(p) << "<Project/>";
    return p.string();
  }

  fs::path documents;
};

}  // namespace

TEST_F(SettingsTest, FirstStartCreatesFoldersAndTheDefaultFile) {
  KVSettings settings;
  settings.load(documents.string());
  EXPECT_TRUE(fs::is_directory(documents / "KelVox Studio" / "Projects"));
  EXPECT_EQ(configText(), KVSettings::kDefaultText);
  // projectsFolder ends with a separator, so file names can be appended to it directly.
  EXPECT_EQ(settings.projectsFolder, (documents / "KelVox Studio" / "Projects").string() + kSep);
  EXPECT_EQ(settings.readNumber("//Settings/Position/Left"), 100);
  EXPECT_EQ(settings.readNumber("//Settings/Position/Width"), 800);
  EXPECT_EQ(settings.readNumber("//Settings/ProjectTreeWidth"), 200);
  EXPECT_EQ(settings.readText("//Settings/LastProject"), "");
  EXPECT_EQ(settings.recentCount(), 0);
}

TEST_F(SettingsTest, FirstSaveAppendsRecentProjectsAndLaterSavesReplaceThemInPlace) {
  const std::string a = touch("a.kvproj"), b = touch("b & c.kvproj");
  KVSettings settings;
  settings.load(documents.string());
  settings.addRecent(a);
  ASSERT_TRUE(settings.save());
  // The first save appends the list right after the last existing child, here the tree width.
  EXPECT_NE(configText().find("<ProjectTreeWidth>200</ProjectTreeWidth><RecentProjects><ProjectFile>"),
            std::string::npos);

  // Appending a value after the list exists puts the list in the middle, and the next save has to
  // undo that.
  settings.writeNumberOrAppend("//Settings/OutputVisible", "OutputVisible", 1);
  ASSERT_TRUE(settings.save());
  settings.addRecent(b);
  ASSERT_TRUE(settings.save());
  const std::string text = configText();
  // rfind at position 0 checks that the file starts with the declaration and the root element.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n<Settings>", 0), 0u) << text;
  // The list is replaced as a whole and stays the last child of Settings.
  EXPECT_NE(text.find("<OutputVisible>1</OutputVisible><RecentProjects><ProjectFile>" + documents.string() + kSep +
                      "b &amp; c.kvproj</ProjectFile><ProjectFile>" + a + "</ProjectFile></RecentProjects></Settings>"),
            std::string::npos) << text;
  // Several saves still leave exactly one RecentProjects element.
  EXPECT_EQ(text.find("<RecentProjects>"), text.rfind("<RecentProjects>"));

  KVSettings again;
  again.load(documents.string());
  ASSERT_EQ(again.recentCount(), 2);
  // After a reload the newest entry comes first, with the ampersand read back unescaped.
  EXPECT_EQ(again.recentList()[0], b);
  EXPECT_EQ(again.readNumber("//Settings/OutputVisible"), 1);
}

TEST_F(SettingsTest, RecentListMovesMatchesToTheFrontAndKeepsTen) {
  KVSettings settings;
  settings.addRecent("C:\\A\\X.kvproj");
  settings.addRecent("C:\\B\\Y.kvproj");
  // Entries match regardless of letter case. The match moves to the front with the newest
  // spelling, so the count stays at 2.
  settings.addRecent("c:\\a\\x.KVPROJ");
  ASSERT_EQ(settings.recentCount(), 2);
  EXPECT_EQ(settings.recentList()[0], "c:\\a\\x.KVPROJ");

  // Each add to a list of exactly ten drops the oldest entry. Once P7 brings the list to ten, P8,
  // P9 and P10 push out Y, X and P0, leaving P10 first and P1 last.
  for (int i = 0; i < 11; ++i) settings.addRecent("P" + std::to_string(i));
  EXPECT_EQ(settings.recentCount(), 10);
  EXPECT_EQ(settings.recentList().front(), "P10");
  EXPECT_EQ(settings.recentList().back(), "P1");
}

TEST_F(SettingsTest, LoadKeepsExistingRecentFilesBeyondTenAndDropsMissingOnes) {
  std::string list;
  for (int i = 0; i < 12; ++i) list += "<ProjectFile>" + touch("p" + std::to_string(i) + ".kvproj") + "</ProjectFile>";
  // A missing file and an empty entry follow twelve existing files.
  list += "<ProjectFile>" + (documents / "gone.kvproj").string() + "</ProjectFile><ProjectFile/>";
  writeConfig("<Settings><RecentProjects>" + list + "</RecentProjects></Settings>");

  KVSettings settings;
  settings.load(documents.string());
  // All twelve existing files are kept even though the list is over ten, while the missing and
  // empty entries are dropped.
  EXPECT_EQ(settings.recentCount(), 12);
  settings.addRecent(touch("new.kvproj"));
  EXPECT_EQ(settings.recentCount(), 13);  // only a list of exactly ten is cut
}

// A damaged file would leave the window 0 x 0 and every later save failing: it is kept aside
// and the IDE starts from the defaults, which it can save again.
TEST_F(SettingsTest, ADamagedFileIsKeptAsideAndTheDefaultsAreUsed) {
  const fs::path bad = configFile().string() + ".bad";
  // An unterminated element, an empty file and a file with the wrong root element each count as
  // damaged.
  for (const std::string damaged : {"<Settings><Position>", "", "<Other><Position/></Other>"}) {
    writeConfig(damaged);
    // An older .bad copy is already present, so the test sees it replaced by the damaged text.
    std::ofstream(bad, std::ios::binary) << "older";
    KVSettings settings;
    settings.load(documents.string());
    EXPECT_EQ(configText(), KVSettings::kDefaultText) << damaged;
    std::ifstream in(bad, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
    const KVSettings::WindowPosition position = settings.windowPosition();
    EXPECT_EQ(position.width, 800);
    EXPECT_EQ(position.height, 600);
    EXPECT_EQ(settings.lastProject(), "");
    EXPECT_EQ(settings.recentCount(), 0);
    // The defaults just written can be saved again.
    EXPECT_TRUE(settings.save());
  }
}

TEST_F(SettingsTest, NamedValuesFollowTheirReadAndWriteRules) {
  KVSettings settings;
  settings.load(documents.string());
  // A new file: the position and tree width exist, the output values do not.
  const KVSettings::WindowPosition first = settings.windowPosition();
  EXPECT_EQ(first.left, 100);
  EXPECT_EQ(first.top, 100);
  EXPECT_EQ(settings.treeWidth(), 200);
  // A missing output height reads as 200, and a missing visibility reads as hidden.
  EXPECT_EQ(settings.outputHeight(), 200);
  EXPECT_FALSE(settings.outputVisible());

  // A negative left position is kept as written, as the reload shows.
  settings.setWindowPosition({-8, 20, 1024, 700});
  settings.setTreeWidth(260);
  settings.setOutputHeight(120);
  settings.setOutputVisible(true);
  // The ampersand in the path round-trips through the saved XML.
  settings.setLastProject("C:\\P\\a & b.kvproj");
  ASSERT_TRUE(settings.save());

  KVSettings again;
  again.load(documents.string());
  const KVSettings::WindowPosition read = again.windowPosition();
  EXPECT_EQ(read.left, -8);
  EXPECT_EQ(read.top, 20);
  EXPECT_EQ(read.width, 1024);
  EXPECT_EQ(read.height, 700);
  EXPECT_EQ(again.treeWidth(), 260);
  EXPECT_EQ(again.outputHeight(), 120);
  EXPECT_TRUE(again.outputVisible());
  EXPECT_EQ(again.lastProject(), "C:\\P\\a & b.kvproj");
  // Appended values go once, then are set in place.
  again.setOutputHeight(90);
  again.setOutputVisible(false);
  // The file already held OutputHeight from the earlier save, so setting it again must not add a
  // second one.
  EXPECT_EQ(again.count("//Settings/OutputHeight"), 1);
  EXPECT_EQ(again.outputHeight(), 90);
  EXPECT_FALSE(again.outputVisible());
}

TEST_F(SettingsTest, NamedValuesAreDroppedOrAppendedWhenMissing) {
  // A Settings root with no children: values that are only written in place are dropped, and the
  // two that may be appended are added.
  writeConfig("<Settings/>");
  KVSettings settings;
  settings.load(documents.string());
  settings.setWindowPosition({1, 2, 3, 4});
  settings.setTreeWidth(300);
  settings.setLastProject("x.kvproj");
  settings.setOutputHeight(300);
  settings.setOutputVisible(true);
  // Only OutputHeight and OutputVisible were added under Settings.
  EXPECT_EQ(settings.count("//Settings/*"), 2);
  EXPECT_EQ(settings.count("//Settings/OutputHeight"), 1);
  EXPECT_EQ(settings.count("//Settings/OutputVisible"), 1);
  // The dropped width reads as 0 because its node is missing.
  EXPECT_EQ(settings.windowPosition().width, 0);
  EXPECT_EQ(settings.lastProject(), "");
}

TEST_F(SettingsTest, PaneSizesHaveTheirFloors) {
  struct Case {
    const char* stored;
    int treeWidth, outputHeight;
    bool visible;
  };
  // Tree width has a floor of 150 and output height a floor of 50. A value reading as 0, whether
  // from "", "0" or "abc", gives the tree 150 and the output its default of 200. Only a value
  // reading as exactly 1 makes the output visible; " +1px" reads as 1, and -300 falls to the
  // floors.
  const Case cases[] = {
      {"", 150, 200, false},      {"0", 150, 200, false},   {"1", 150, 50, true},
      {"49", 150, 50, false},     {"50", 150, 50, false},   {"150", 150, 150, false},
      {"151", 151, 151, false},   {" +1px", 150, 50, true}, {"-300", 150, 50, false},
      {"abc", 150, 200, false},   {"999", 999, 999, false},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("<Settings><ProjectTreeWidth>") + c.stored + "</ProjectTreeWidth><OutputHeight>" +
                             c.stored + "</OutputHeight><OutputVisible>" + c.stored + "</OutputVisible></Settings>";
    writeConfig(text);
    KVSettings settings;
    settings.load(documents.string());
    EXPECT_EQ(settings.treeWidth(), c.treeWidth) << c.stored;
    EXPECT_EQ(settings.outputHeight(), c.outputHeight) << c.stored;
    EXPECT_EQ(settings.outputVisible(), c.visible) << c.stored;
  }
}

TEST_F(SettingsTest, NumbersAreReadLikeTheCLibraryDoes) {
  // Leading spaces and a sign are accepted, and reading stops at the first non-digit, as with the
  // C library conversions. Text with no number reads as 0.
  writeConfig("<Settings><Position><Left> -12px</Left><Top>abc</Top></Position>"
              "<ProjectTreeWidth>+7</ProjectTreeWidth></Settings>");
  KVSettings settings;
  settings.load(documents.string());
  EXPECT_EQ(settings.readNumber("//Settings/Position/Left"), -12);
  EXPECT_EQ(settings.readNumber("//Settings/Position/Top"), 0);
  EXPECT_EQ(settings.readNumber("//Settings/ProjectTreeWidth"), 7);
  settings.writeNumber("//Settings/Position/Width", 640);  // missing: dropped silently
  EXPECT_EQ(settings.count("//Settings/Position/Width"), 0);
}

TEST(SettingsOnAFullDisk, SaveFailsAndKeepsTheOldFile) {
  kvtest::TempFolder temp;
  // SmallDisk provides a small filesystem under the temporary folder. When it cannot be set up,
  // the test is skipped with its reason.
  kvtest::SmallDisk disk(temp / "documents");
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  KVSettings settings;
  settings.load(disk.Path());
  const std::string config = disk.Path() + "KelVox Studio" + kSep + "config.xml";
  const std::string before = kvtest::TempFolder::Read(config);
  ASSERT_FALSE(before.empty());
  // The long entry makes the new file larger than the old one, so the filled disk cannot take it.
  settings.addRecent(disk.Path() + "a long project name that makes the file grow.kvproj");
  // The disk is filled only after load, so the original file was written while there was room.
  disk.Fill();
  EXPECT_FALSE(settings.save());
  // The failed save leaves the old file's bytes exactly as they were.
  EXPECT_EQ(kvtest::TempFolder::Read(config), before);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::u8path(disk.Path() + "KelVox Studio")))
    names.push_back(entry.path().filename().u8string());
  std::sort(names.begin(), names.end());
  // No temporary or partial file is left beside the settings file.
  EXPECT_EQ(names, (std::vector<std::string>{"Projects", "config.xml"}));
}
