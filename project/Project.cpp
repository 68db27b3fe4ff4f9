#include "project/Project.h"

#include "common/PathName.h"
#include "common/Text.h"
#include "platform/Platform.h"
#include "project/FileNameRule.h"
#include "project/DocumentKinds.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace {

constexpr char kSep = kvplatform::kPathSeparator;

// Splits after the last '/' or '\': the folder with its separator, and the name.
std::string Wrapped(const std::string& elementName, const std::string& content) {
  return KVXML::ElementText(elementName, nullptr) + content +
         KVXML::ElementText("/" + elementName, nullptr);
}

// The icon item of a project whose Icon names no usable file: shown, built without an icon.
ProjectItem EmptyIcon(const std::string& resources) {
  ProjectItem icon;
  icon.type = ProjectItemType::Icon;
  icon.displayName = ProjectItem::DisplayNameFor(ProjectItemType::Icon, std::string());
  icon.directory = resources;
  return icon;
}

std::string OwnPid() {
  return std::to_string(kvplatform::CurrentProcessId());
}

}  // namespace

KVProject::KVProject() : ideExecutablePath(kvplatform::ExecutablePath()) {}

KVProject::~KVProject() = default;

std::string KVProject::SubFolder(ProjectItemType type) {
  return KindOf(type).folder + std::string(1, kSep);
}

std::string KVProject::LockName(const std::string& pid) {
  return "_KELVOX_STUDIO_PROJECT_" + pid;
}

bool KVProject::Load(const std::string& path) {
  // Everything is read into a separate document first so that a failure keeps the model.
  KVXML file;
  if (!file.Load(path)) return false;
  // Any other XML would be overwritten by the next Save.
  if (file.Count("/Project") != 1) return false;
  if (!TakeLock(file, path)) return false;

  document = std::move(file);
  projectFilePath = path;
  name = document.GetString("/Project/Name");
  exeName = document.GetString("/Project/ExeName");
  target = kvtext::LeadingInt32(document.GetString("/Project/Engine"));
  folder = kvpath::FolderOf(path);

  items.clear();
  // One record per file: a file named twice (or, where names ignore case, in two spellings)
  // keeps its first entry, so that editing or deleting one record cannot reach another's file.
  // Each sub-folder has its own names; version, icon and bitmaps share Resources. Version
  // and icon are the files every project has, read in their kind's turn.
  std::map<std::string, std::unordered_set<std::string>> namesByFolder;
  for (const DocumentKind* kind = KindsBegin(); kind != KindsEnd(); ++kind) {
    std::unordered_set<std::string>& taken = namesByFolder[kind->folder];
    const std::string kindFolder = folder + SubFolder(kind->type);
    if (kind->listElement) {
      AddListedItems(std::string("/Project/") + kind->listElement + "/Name", kind->type, taken);
    } else if (kind->type == ProjectItemType::VersionInfo) {
      const std::string versionPath = kindFolder + VersionInfoFileName();
      if (!kvplatform::CanRead(versionPath)) WriteDefaultVersionInfo(versionPath);
      items.push_back(std::make_unique<ProjectItem>(
          ProjectItem::InFolder(kindFolder, VersionInfoFileName(), ProjectItemType::VersionInfo)));
      taken.insert(kvplatform::FileNameKey(VersionInfoFileName()));
    } else if (kind->type == ProjectItemType::Icon) {
      // A project always has its icon item, even when the file is missing. A name that is
      // empty, could lead out of the folder or is already taken leaves it without a file.
      const std::string icon = document.GetString("/Project/Icon");
      const bool iconUsable = IsSafeFileName(icon) && taken.insert(kvplatform::FileNameKey(icon)).second;
      items.push_back(std::make_unique<ProjectItem>(
          iconUsable ? ProjectItem::InFolder(kindFolder, icon, ProjectItemType::Icon) : EmptyIcon(kindFolder)));
    }
  }
  return true;
}

bool KVProject::TakeLock(KVXML& file, const std::string& path) {
  const std::string ownPid = OwnPid();
  const std::string pid = file.GetString("/Project/pid");
  if (!pid.empty() && kvplatform::NamedLock::IsHeld(LockName(pid))) return false;
  // The lock comes first: a file naming this process without its lock would keep the
  // project from others and tell them the wrong owner.
  if (!lockMutex.Acquire(LockName(ownPid))) return false;
  if (!pid.empty()) {
    file.SetString("/Project/pid", ownPid);
  } else if (!file.SetString("/Project/pid", ownPid)) {
    file.AddChildNumber("/Project", "pid",
                        static_cast<std::int32_t>(kvplatform::CurrentProcessId()));
  }
  file.Save(path);
  return true;
}

void KVProject::AddListedItems(const std::string& listXPath, ProjectItemType type,
                               std::unordered_set<std::string>& taken) {
  const std::string directory = folder + SubFolder(type);
  const std::vector<KVXMLNode> entries = document.Nodes(listXPath);
  items.reserve(items.size() + entries.size());
  taken.reserve(taken.size() + entries.size());
  for (const KVXMLNode& entry : entries) {
    std::string fileName = entry.Text();
    // Names come from outside: only plain names inside the sub-folder are followed.
    if (!IsSafeFileName(fileName)) continue;
    std::string key = kvplatform::FileNameKey(fileName);
    if (taken.count(key) != 0 || !kvplatform::CanRead(directory + fileName)) continue;
    taken.insert(std::move(key));
    items.push_back(std::make_unique<ProjectItem>(ProjectItem::InFolder(directory, std::move(fileName), type)));
  }
}

void KVProject::WriteDefaultVersionInfo(const std::string& path) const {
  const std::string text =
      KVXML::ElementText("Version", nullptr) + KVXML::ElementText("FixedFileVersion", nullptr) +
      KVXML::ElementText("Release", "1") + KVXML::ElementText("Major", "0") +
      KVXML::ElementText("Minor", "0") + KVXML::ElementText("Build", "1") +
      KVXML::ElementText("/FixedFileVersion", nullptr) +
      KVXML::ElementText("Description", "KelVox.js Application") +
      KVXML::ElementText("ProductName", name) +
      KVXML::ElementText("OriginalFilename", exeName) + KVXML::ElementText("/Version", nullptr);
  KVXML versionInfo;
  if (versionInfo.Load(text)) versionInfo.Save(path);
}

bool KVProject::Save(const std::string& tabsFragment, const std::string& layoutFragment) {
  if (projectFilePath.empty()) return false;
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  text += KVXML::ElementText("Project", nullptr);
  text += KVXML::ElementText("Version", "1");
  text += KVXML::ElementText("Name", name);
  text += KVXML::ElementText("ExeName", exeName);
  text += KVXML::ElementNumber("Engine", target);

  std::map<ProjectItemType, std::string> lists;
  for (const auto& item : items) {
    if (KindOf(item->type).listElement) {
      lists[item->type] += KVXML::ElementText("Name", item->fileName);
    } else if (item->type == ProjectItemType::Icon) {
      text += KVXML::ElementText("Icon", item->fileName);
    }
  }
  for (const DocumentKind* kind = KindsBegin(); kind != KindsEnd(); ++kind) {
    if (kind->listElement) text += Wrapped(kind->listElement, lists[kind->type]);
  }
  text += Wrapped("Tabs", tabsFragment);
  text += layoutFragment;
  if (lockMutex.IsAcquired()) {
    text += KVXML::ElementNumber("pid", static_cast<std::int32_t>(kvplatform::CurrentProcessId()));
  }
  text += KVXML::ElementText("/Project", nullptr);

  // A fragment that does not parse leaves the file and the document as they were.
  KVXML saved;
  if (!saved.Load(text) || !saved.Save(projectFilePath)) return false;
  document = std::move(saved);
  return true;
}

bool KVProject::HasFileName(const std::string& fileName) const {
  return std::any_of(items.begin(), items.end(), [&](const auto& item) {
    return kvtext::EqualsNoCase(item->fileName, fileName);
  });
}

std::string KVProject::FreeFileName(const std::string& targetDir, const std::string& fileName,
                                    const char* extension) const {
  const std::string stem = FileStem(fileName);
  const std::string suffix = extension[0] != '\0' ? std::string(".") + extension : std::string();
  for (int n = 2; n < 100000; ++n) {
    const std::string candidate = stem + std::to_string(n) + suffix;
    if (!kvplatform::PathExists(targetDir + candidate) && !HasFileName(candidate)) {
      return candidate;
    }
  }
  return {};
}

ProjectItem* KVProject::AddFile(const std::string& sourcePath, ProjectItemType type) {
  if (projectFilePath.empty()) return nullptr;
  const std::string targetDir = folder + SubFolder(type);
  const std::string sourceDir = kvpath::FolderOf(sourcePath);
  const std::string fileName = kvpath::FileNameOf(sourcePath);
  if (!IsSafeFileName(fileName)) return nullptr;

  std::string targetName = fileName;
  bool copy = true;
  if (!kvplatform::SameFileName(sourceDir, targetDir)) {
    if (HasFileName(fileName) || kvplatform::PathExists(targetDir + fileName)) {
      targetName = FreeFileName(targetDir, fileName, KindOf(type).extension);
    }
  } else if (!HasFileName(fileName)) {
    copy = false;
  } else {
    targetName = FreeFileName(targetDir, fileName, KindOf(type).extension);
  }
  if (targetName.empty()) return nullptr;
  if (copy && !kvplatform::CopyFileOverwrite(sourcePath, targetDir + targetName)) return nullptr;

  ProjectItem added = ProjectItem::FromPath(targetDir + targetName, type);
  if (type == ProjectItemType::Icon) {
    // A project has one icon: the existing item is re-pointed.
    for (const auto& item : items) {
      if (item->type != ProjectItemType::Icon) continue;
      item->directory = added.directory;
      item->fileName = added.fileName;
      return item.get();
    }
  }
  items.push_back(std::make_unique<ProjectItem>(std::move(added)));
  return items.back().get();
}

std::string KVProject::RenamedFileName(ProjectItemType type, const std::string& newText) {
  return ::RenamedFileName(KindOf(type), newText);
}

std::string KVProject::RenameRefusal(const ProjectItem& item, const std::string& newText) const {
  const bool blank = newText.find_first_not_of(' ') == std::string::npos;
  const std::string fileName = RenamedFileName(item.type, newText);
  const std::string stem = fileName.substr(0, fileName.rfind('.'));
  if (blank || stem.empty() || !IsSafeFileName(fileName)) {
    return "The name \"" + newText + "\" cannot be used: a name may not contain \\ / : * ? \" < > | or be \".\" or "
           "\"..\". Please try a different name.";
  }
  // The typed text is quoted where it is refused itself; the file name where only the
  // extension the model adds makes it one Windows will not take.
  if (std::string refusal = kvnames::Refusal(newText); !refusal.empty()) return refusal;
  if (std::string refusal = kvnames::Refusal(fileName); !refusal.empty()) return refusal;
  const std::string displayName = ProjectItem::DisplayNameFor(item.type, fileName);
  if (kvtext::EqualsNoCase(displayName, item.displayName)) return {};
  for (const auto& other : items) {
    if (other.get() != &item && other->type == item.type && kvtext::EqualsNoCase(other->displayName, displayName)) {
      return "A file named " + fileName + " already exists in the project.";
    }
  }
  return {};
}

bool KVProject::RenameItem(ProjectItem& item, const std::string& newText) {
  if (!RenameRefusal(item, newText).empty()) return false;
  const std::string newFileName = RenamedFileName(item.type, newText);
  // The display name is what loading the renamed file would show, so tabs still match it
  // after the project is reopened.
  const std::string newDisplayName = ProjectItem::DisplayNameFor(item.type, newFileName);
  if (kvtext::EqualsNoCase(newDisplayName, item.displayName)) return true;
  if (!kvplatform::MoveFileTo(item.directory + item.fileName, item.directory + newFileName)) {
    return false;
  }
  item.displayName = newDisplayName;
  item.fileName = newFileName;
  return true;
}

void KVProject::RemoveItem(const ProjectItem* item) {
  items.erase(std::remove_if(items.begin(), items.end(),
                             [&](const auto& owned) { return owned.get() == item; }),
              items.end());
}

void KVProject::ClearItems() {
  items.clear();
}

void KVProject::ReleaseLock() {
  lockMutex.Release();
}
