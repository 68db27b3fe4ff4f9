/*
 * Keeps the IDE's settings in an XML document loaded from config.xml below the Documents folder,
 * with the recent-projects list held apart in a vector. load must run first: it sets the folder
 * and file paths, makes sure a settings document is loaded and fills the recent list. The getters
 * and setters read and write text and numbers through XPath on the document in memory. save then
 * rebuilds the RecentProjects element from the vector and writes the whole document back to
 * configPath.
 */
#include "app/settings/Settings.h"

#include <algorithm>
#include <cstdio>

#include "common/Text.h"
#include "platform/Platform.h"
#include "project/FileUtil.h"

namespace {

constexpr const char* kRecentPath = "//Settings/RecentProjects/ProjectFile";

constexpr const char* kLeft = "//Settings/Position/Left";
constexpr const char* kTop = "//Settings/Position/Top";
constexpr const char* kWidth = "//Settings/Position/Width";
constexpr const char* kHeight = "//Settings/Position/Height";
constexpr const char* kTreeWidth = "//Settings/ProjectTreeWidth";
constexpr const char* kOutputHeight = "//Settings/OutputHeight";
constexpr const char* kOutputVisible = "//Settings/OutputVisible";
constexpr const char* kLastProject = "//Settings/LastProject";
constexpr const char* kMaximized = "//Settings/Maximized";

// Loaded and with the one Settings root the values live under.
bool LoadSettingsDocument(KVXML& document, const std::string& path) {
  // A file without a Settings root, or with more than one, counts as damaged just like one that
  // fails to load.
  return document.Load(path) && document.Count("/Settings") == 1;
}

}  // namespace

void KVSettings::load() { load(kvplatform::DocumentsFolder()); }

void KVSettings::load(const std::string& documentsFolder) {
  const std::string sep(1, kvplatform::kPathSeparator);
  // With documentsFolder "Docs" and '/' as separator this gives "Docs/KelVox Studio/", and then
  // "Docs/KelVox Studio/Projects/".
  settingsFolder = documentsFolder + sep + "KelVox Studio" + sep;
  kvplatform::CreateFolder(settingsFolder);
  projectsFolder = settingsFolder + "Projects" + sep;
  kvplatform::CreateFolder(projectsFolder);
  configPath = settingsFolder + "config.xml";

  if (!kvplatform::CanRead(configPath)) {
    // A missing or unreadable file gets the defaults written first, so a first start loads them
    // like any other file.
    WriteTextFile(configPath, kDefaultText);
  }
  if (!LoadSettingsDocument(document, configPath)) {
    // A damaged file would leave every value empty and every save failing: it is kept for
    // the user to look at, and the IDE starts from the defaults.
    if (kvplatform::CopyFileOverwrite(configPath, configPath + ".bad")) {
      WriteTextFile(configPath, kDefaultText);
      document.Load(configPath);
    } else {
      // When the copy aside fails, the damaged file is not overwritten and the document is loaded
      // from kDefaultText instead.
      document.Load(kDefaultText);
    }
  }

  // Cleared first so that a second load does not repeat entries.
  recentProjects.clear();
  for (const KVXMLNode& entry : document.Nodes(kRecentPath)) {
    std::string path = entry.Text();
    // Entries whose files can no longer be read are dropped, and so they vanish from the file at
    // the next save.
    if (kvplatform::CanRead(path)) {
      recentProjects.push_back(std::move(path));
    }
  }
}

bool KVSettings::save() {
  std::string fragment = "<RecentProjects>";
  for (const std::string& path : recentProjects) {
    // Empty paths are skipped, so they never reach the file.
    if (!path.empty()) fragment += KVXML::ElementText("ProjectFile", path);
  }
  fragment += "</RecentProjects>";

  // A file that never had the list (a first start) gets it appended under Settings.
  if (!document.ReplaceRecentProjects(fragment) && document.LastErrorCode() == 0 &&
      document.Count("//Settings") == 1) {
    document.AppendFragment("//Settings", fragment);
  }
  return document.Save(configPath);
}

void KVSettings::addRecent(const std::string& path) {
  const auto same = std::find_if(recentProjects.begin(), recentProjects.end(),
                                 [&](const std::string& entry) { return kvtext::EqualsNoCase(entry, path); });
  // The duplicate goes first, so re-adding a path already in a full list of ten erases it (9),
  // skips the cut and inserts it (10) without losing another entry.
  if (same != recentProjects.end()) recentProjects.erase(same);
  // Only a list of exactly ten is cut: a longer list read from the file stays as it is.
  if (recentCount() == kRecentLimit) recentProjects.pop_back();
  recentProjects.insert(recentProjects.begin(), path);
}

void KVSettings::removeRecent(const std::string& path) {
  recentProjects.erase(std::remove_if(recentProjects.begin(), recentProjects.end(),
                                      [&](const std::string& entry) { return kvtext::EqualsNoCase(entry, path); }),
                       recentProjects.end());
}

int KVSettings::readNumber(const std::string& xpath) const {
  return kvtext::LeadingInt32(document.GetString(xpath));
}

void KVSettings::writeNumber(const std::string& xpath, int value) {
  document.SetString(xpath, std::to_string(value));
}

void KVSettings::writeNumberOrAppend(const std::string& xpath, const std::string& name, int value) {
  // A false SetString is taken as the element being missing, and the element is then added under
  // Settings.
  if (!document.SetString(xpath, std::to_string(value))) {
    document.AddChildNumber("//Settings", name, value);
  }
}

KVSettings::WindowPosition KVSettings::windowPosition() const {
  return {readNumber(kLeft), readNumber(kTop), readNumber(kWidth), readNumber(kHeight)};
}

void KVSettings::setWindowPosition(const WindowPosition& position) {
  writeNumber(kLeft, position.left);
  writeNumber(kTop, position.top);
  writeNumber(kWidth, position.width);
  writeNumber(kHeight, position.height);
}

// A stored 120 reads as 150, and a missing value reads as 0 and so also as 150.
int KVSettings::treeWidth() const { return std::max(readNumber(kTreeWidth), kTreeMinimumWidth); }

void KVSettings::setTreeWidth(int width) { writeNumber(kTreeWidth, width); }

int KVSettings::outputHeight() const {
  const int stored = readNumber(kOutputHeight);
  // A stored 0 reads as 200, 30 reads as 50 and 300 stays 300.
  if (stored == 0) return kOutputDefaultHeight;
  return std::max(stored, kOutputMinimumHeight);
}

void KVSettings::setOutputHeight(int height) {
  writeNumberOrAppend(kOutputHeight, "OutputHeight", height);
}

// Any other stored number, such as 2, reads as hidden.
bool KVSettings::outputVisible() const { return readNumber(kOutputVisible) == 1; }

void KVSettings::setOutputVisible(bool visible) {
  writeNumberOrAppend(kOutputVisible, "OutputVisible", visible ? 1 : 0);
}

bool KVSettings::windowMaximized() const { return readNumber(kMaximized) == 1; }

void KVSettings::setWindowMaximized(bool maximized) { writeNumberOrAppend(kMaximized, "Maximized", maximized ? 1 : 0); }

std::string KVSettings::lastProject() const { return document.GetString(kLastProject); }

void KVSettings::setLastProject(const std::string& path) { document.SetString(kLastProject, path); }

std::string KVSettings::readText(const std::string& xpath) const { return document.GetString(xpath); }

int KVSettings::count(const std::string& xpath) const { return document.Count(xpath); }
