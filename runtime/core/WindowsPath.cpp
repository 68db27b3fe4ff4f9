#include "runtime/core/WindowsPath.h"

#include <vector>

namespace kvrt::winpath {
namespace {

constexpr char kPreferredSeparator = '\\';

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

enum class Kind { RootName, RootDirectory, Filename };

struct Element {
  Kind kind;
  std::size_t pos;
  std::size_t length;
};

// A path split into its elements as std::filesystem::path iterates it: root name, root
// directory, then the names, with an empty name last when a separator ends the path.
class Elements {
 public:
  explicit Elements(std::string_view path) : path_(path) { Split(); }

  bool Empty() const { return path_.empty(); }
  std::size_t Size() const { return elements_.size(); }
  const Element& operator[](std::size_t i) const { return elements_[i]; }
  std::string Text(const Element& e) const { return std::string(path_.substr(e.pos, e.length)); }
  std::string Whole() const { return std::string(path_); }

  // A path of one element is that element; the empty path counts as one empty name.
  bool IsSingle(Kind kind) const {
    if (elements_.empty()) return kind == Kind::Filename;
    return elements_.size() == 1 && elements_[0].kind == kind;
  }
  bool IsMulti() const { return elements_.size() > 1; }

  // The index of the first name, past the root name and root directory.
  std::size_t FirstName() const {
    std::size_t i = 0;
    if (i < Size() && elements_[i].kind == Kind::RootName) ++i;
    if (i < Size() && elements_[i].kind == Kind::RootDirectory) ++i;
    return i;
  }
  bool HasRootName() const { return Size() > 0 && elements_[0].kind == Kind::RootName; }
  bool HasRootDirectory() const {
    std::size_t i = HasRootName() ? 1 : 0;
    return i < Size() && elements_[i].kind == Kind::RootDirectory;
  }
  bool HasRelativePath() const {
    if (IsSingle(Kind::Filename)) return !Empty();
    return FirstName() < Size();
  }
  // The last name when the path ends with one (possibly the empty name after a separator).
  const Element* LastName() const {
    if (IsMulti() && elements_.back().kind == Kind::Filename) return &elements_.back();
    return nullptr;
  }

 private:
  void Add(Kind kind, std::size_t pos, std::size_t length) {
    elements_.push_back({kind, pos, length});
  }

  std::size_t SkipSeparators(std::size_t pos) const {
    while (pos < path_.size() && IsSeparator(path_[pos])) ++pos;
    return pos;
  }

  std::size_t SplitRoot() {
    const std::size_t n = path_.size();
    if (IsSeparator(path_[0])) {
      if (n > 2 && IsSeparator(path_[1]) && !IsSeparator(path_[2])) {
        std::size_t end = 3;
        while (end < n && !IsSeparator(path_[end])) ++end;
        Add(Kind::RootName, 0, end);
        if (end == n) return n;
        Add(Kind::RootDirectory, end, 1);
        return SkipSeparators(end + 1);
      }
      Add(Kind::RootDirectory, 0, 1);
      return SkipSeparators(1);
    }
    if (n > 1 && path_[1] == ':') {
      Add(Kind::RootName, 0, 2);
      if (n > 2 && IsSeparator(path_[2])) Add(Kind::RootDirectory, 2, 1);
      return SkipSeparators(2);
    }
    return 0;
  }

  void Split() {
    if (path_.empty()) return;
    std::size_t pos = SplitRoot();
    while (pos < path_.size()) {
      std::size_t end = pos;
      while (end < path_.size() && !IsSeparator(path_[end])) ++end;
      Add(Kind::Filename, pos, end - pos);
      pos = SkipSeparators(end);
      if (pos == path_.size() && end < pos) Add(Kind::Filename, pos, 0);
    }
  }

  std::string_view path_;
  std::vector<Element> elements_;
};

// The name whose stem and extension are asked for, if the path ends with a name.
bool NameOf(const Elements& e, std::string* name) {
  if (e.IsSingle(Kind::Filename)) {
    *name = e.Whole();
    return true;
  }
  if (const Element* last = e.LastName()) {
    *name = e.Text(*last);
    return true;
  }
  return false;
}

// Where the extension starts in a name; npos when it has none. "." and ".." have none, and
// neither has a name whose only dot is its first character.
std::size_t ExtensionStart(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return std::string::npos;
  const std::size_t dot = name.rfind('.');
  return dot == 0 ? std::string::npos : dot;
}

std::string Append(const std::string& base, std::string_view addition) {
  const Elements b(base);
  const Elements a(addition);
  const bool additionIsAbsolute = a.HasRootName() && a.HasRootDirectory();
  if (additionIsAbsolute || (a.HasRootName() && a.Text(a[0]) != RootName(base))) {
    return std::string(addition);
  }
  const std::string_view withoutRootName =
      a.HasRootName() ? addition.substr(a[0].length) : addition;
  if (a.HasRootDirectory()) return RootName(base) + std::string(withoutRootName);
  std::string result = base;
  // A server name is never run together with what follows it, as a drive ("C:n") may be.
  const bool serverOnly = b.HasRootName() && IsSeparator(base[0]) && !b.HasRootDirectory();
  if (!Filename(base).empty() || serverOnly) result += kPreferredSeparator;
  result += withoutRootName;
  return result;
}

}  // namespace

std::string RootName(std::string_view path) {
  const Elements e(path);
  return e.HasRootName() ? e.Text(e[0]) : std::string();
}

std::string RootDirectory(std::string_view path) {
  const Elements e(path);
  if (e.IsSingle(Kind::RootDirectory)) return std::string(1, kPreferredSeparator);
  if (!e.HasRootDirectory()) return {};
  return e.Text(e[e.HasRootName() ? 1 : 0]);
}

std::string RootPath(std::string_view path) {
  const Elements e(path);
  if (e.IsSingle(Kind::RootDirectory)) return std::string(1, kPreferredSeparator);
  if (e.HasRootName()) return e.HasRootDirectory() ? e.Text(e[0]) + e.Text(e[1]) : e.Text(e[0]);
  return e.HasRootDirectory() ? e.Text(e[0]) : std::string();
}

std::string RelativePath(std::string_view path) {
  const Elements e(path);
  if (e.IsSingle(Kind::Filename)) return e.Whole();
  const std::size_t first = e.FirstName();
  return first < e.Size() ? std::string(path.substr(e[first].pos)) : std::string();
}

std::string ParentPath(std::string_view path) {
  const Elements e(path);
  if (!e.HasRelativePath()) return e.Whole();
  if (e.Size() < 2) return {};
  const Element& parent = e[e.Size() - 2];
  return std::string(path.substr(0, parent.pos + parent.length));
}

std::string Filename(std::string_view path) {
  const Elements e(path);
  if (e.IsSingle(Kind::Filename)) return e.Whole();
  const Element* last = e.LastName();
  return last ? e.Text(*last) : std::string();
}

std::string Stem(std::string_view path) {
  std::string name;
  if (!NameOf(Elements(path), &name)) return {};
  const std::size_t dot = ExtensionStart(name);
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string Extension(std::string_view path) {
  std::string name;
  if (!NameOf(Elements(path), &name)) return {};
  const std::size_t dot = ExtensionStart(name);
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string RemoveFilename(std::string_view path) {
  const Elements e(path);
  if (e.IsSingle(Kind::Filename)) return {};
  const Element* last = e.LastName();
  if (last && last->length > 0) return std::string(path.substr(0, last->pos));
  return e.Whole();
}

std::string ReplaceExtension(std::string_view path, std::string_view extension) {
  std::string result(path);
  result.resize(result.size() - Extension(path).size());
  if (!extension.empty() && extension[0] != '.') result += '.';
  result += extension;
  return result;
}

std::string ReplaceFilename(std::string_view path, std::string_view filename) {
  return Append(RemoveFilename(path), filename);
}

}  // namespace kvrt::winpath
