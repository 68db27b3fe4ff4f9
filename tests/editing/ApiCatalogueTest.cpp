/*
 * Checks the editor's API catalogue: the sorted signature tables, the space-separated member lists
 * offered after a dot, and the lookups that join them. Helpers split a list into name and image
 * pairs, collect the global names one level below a namespace, and sort signatures into bare types
 * and calls. The tests check that tables are ordered and found by their own keys, and that
 * per-kind lookups, namespace recognition and control keywords behave as expected. They also check
 * that every list and its table agree entry by entry, and that each signature has the "result
 * name(params)" form. The tests share no state; each reads the catalogue's fixed data through the
 * kvapi functions.
 */
#include "editing/ApiCatalogue.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

using kvapi::ControlKind;
using kvapi::SenseObjectKind;
using namespace std::string_view_literals;

// One entry of a member list: the name before '?' and the single digit after it as an image
// number. The name views into the list's storage, so it is only valid while that list is.
struct ListEntry {
  std::string_view name;
  int image = 0;
};

// Splits a member list into its entries; a malformed list fails the calling test.
std::vector<ListEntry> Entries(std::string_view list) {
  std::vector<ListEntry> entries;
  // An empty list gives no entries rather than one empty entry that would fail as malformed.
  if (list.empty()) return entries;
  std::size_t start = 0;
  while (true) {
    // Each entry runs to the next blank, or to the end of the list when no blank is left; passing
    // npos as the length makes substr take the rest.
    const std::size_t blank = list.find(' ', start);
    const std::string_view entry = list.substr(start, blank == std::string_view::npos ? blank : blank - start);
    const std::size_t mark = entry.find('?');
    EXPECT_NE(mark, std::string_view::npos) << "entry without an image: '" << entry << "'";
    // The '?' must be second to last, so the image is exactly one character: "open?1" has its mark
    // at 4 and a size of 6.
    EXPECT_EQ(mark, entry.size() - 2) << "image id is not one digit: '" << entry << "'";
    // Parsing stops at the first malformed entry so that the image read below never runs past it;
    // entries before it are still returned.
    if (mark == std::string_view::npos || mark + 2 != entry.size()) return entries;
    EXPECT_GT(mark, 0u) << "entry without a name";
    // The digit becomes its value by subtracting '0', so "eof?1" yields {"eof", 1}.
    entries.push_back({entry.substr(0, mark), entry[mark + 1] - '0'});
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  return entries;
}

// The namespaces with fixed member lists; kv.lib is left out because its list is whatever the
// project declares.
std::vector<std::string_view> Namespaces() { return {"kv", "kv.fs", "kv.fs.path", "kv.sqlite3"}; }

// The list with no declared library functions; a text that is not a namespace gives "", which
// Entries turns into no entries.
std::string_view NamespaceList(std::string_view ns) { return kvapi::NamespaceMemberList(ns, {}).value_or(""); }

// The global signatures whose name is ns + "." + one more name.
std::vector<std::string_view> DirectMembers(std::string_view ns) {
  std::vector<std::string_view> names;
  for (const kvapi::ApiEntry& entry : kvapi::GlobalSignatures()) {
    const std::string_view name = entry.name;
    // The name must be longer than ns plus a dot, start with ns, have a dot right after it and
    // contain no further dot. For "kv.fs", "kv.fs.readFile" gives "readFile", "kv.fs.path.stem" is
    // skipped, and "kv.fsx" fails the dot test.
    if (name.size() > ns.size() + 1 && name.substr(0, ns.size()) == ns && name[ns.size()] == '.' &&
        name.find('.', ns.size() + 1) == std::string_view::npos) {
      names.push_back(name.substr(ns.size() + 1));
    }
  }
  return names;
}

// A property's signature is just one of these type names, with no call.
bool IsBareType(std::string_view signature) {
  return signature == "number" || signature == "boolean" || signature == "string";
}

// A call signature is recognised by its opening parenthesis alone.
bool HasCall(std::string_view signature) { return signature.find('(') != std::string_view::npos; }

// The text after the last dot, or the whole name when it has none: "kv.fs.path.stem" gives "stem".
std::string_view LastSegment(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

// --- Tables --------------------------------------------------------------------------------

// Lookups search the tables by halves: an entry out of order, or a key filed twice, would be
// there and yet never found. And a signature filed under a namespace that does not exist is
// never offered.
TEST(ApiCatalogueTables, EverySignatureIsFoundUnderItsOwnName) {
  // For each entry, checks that it sorts strictly after the one before, which also rules out a key
  // filed twice, and that looking up its own name returns its own signature.
  const auto expectFound = [](kvapi::ApiTable table, auto lookup, const std::string& what) {
    for (const kvapi::ApiEntry* entry = table.begin(); entry != table.end(); ++entry) {
      if (entry != table.begin()) {
        EXPECT_LT((entry - 1)->name, entry->name) << what << " " << entry->name;
      }
      EXPECT_EQ(lookup(entry->name), std::optional<std::string_view>(entry->signature)) << what << " " << entry->name;
    }
  };
  expectFound(kvapi::GlobalSignatures(), [](std::string_view name) { return kvapi::GlobalSignature(name); },
              "global");
  for (const kvapi::ApiEntry& entry : kvapi::GlobalSignatures()) {
    const std::string_view name = entry.name;
    // Everything before the last dot must be a namespace: "kv.fs.path.stem" needs "kv.fs.path".
    EXPECT_TRUE(kvapi::IsNamespace(name.substr(0, name.rfind('.')))) << name;
  }
  // kv.lib is the project's own: what its libraries declare, never a fixed entry.
  EXPECT_TRUE(DirectMembers("kv.lib").empty());
  // Object and control tables get the same check; the kind's number or keyword names the table in
  // a failure.
  for (SenseObjectKind kind : kvapi::kObjectKinds) {
    expectFound(kvapi::MemberSignatures(kind), [kind](std::string_view name) { return kvapi::MemberSignature(kind, name); },
                "object " + std::to_string(int(kind)));
  }
  for (ControlKind kind : kvapi::kControlKinds) {
    expectFound(kvapi::MemberSignatures(kind), [kind](std::string_view name) { return kvapi::MemberSignature(kind, name); },
                std::string(kvapi::ControlKeyword(kind)));
  }
}

// Every control is a window of the dialog: each kind offers what all of them have.
TEST(ApiCatalogueTables, EveryControlOffersTheMembersAllControlsShare) {
  for (ControlKind kind : kvapi::kControlKinds) {
    const std::vector<ListEntry> entries = Entries(kvapi::ControlMemberList(kind));
    // Each control's list must carry all three names, each with the image given here; the same
    // name with another image does not count.
    for (const ListEntry shared : {ListEntry{"enable", kvapi::kImageFunction}, ListEntry{"hwnd", kvapi::kImageProperty},
                                   ListEntry{"id", kvapi::kImageProperty}}) {
      EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                              [&](const ListEntry& e) { return e.name == shared.name && e.image == shared.image; }))
          << kvapi::ControlKeyword(kind) << " lacks " << shared.name;
    }
  }
}

// --- Lookups -------------------------------------------------------------------------------

TEST(ApiCatalogueLookup, GlobalSignature) {
  // The cases cover an exact match, differences in letter case, names filed under another
  // namespace, stray blanks or characters around a name, prefixes of real names, and namespaces
  // themselves, all but the exact ones finding nothing.
  const struct {
    std::string_view name;
    std::optional<std::string_view> signature;
  } cases[] = {
      {"kv.fs.readFile", "string readFile(string path)"},
      {"kv.fs.findFirst", "string findFirst(string pattern)"},
      {"kv.fs.ReadFile", std::nullopt},
      {"KV.fs.readFile", std::nullopt},
      {"kv.readFile", std::nullopt},
      {"kv.fs.path.stem", "string stem(string path)"},
      {"kv.stem", std::nullopt},
      {"kv.arg", "string arg(number index)"},
      {"kv.arg ", std::nullopt},
      {" kv.arg", std::nullopt},
      {"kv.arg(", std::nullopt},
      {"kv.arg\0"sv, std::nullopt},
      {"kv.ar", std::nullopt},
      {"kv.Http", "object Http()"},
      {"kv.http", std::nullopt},
      {"kv.XML", "object XML()"},
      {"kv.Window", "object Window(string dialogWindow)"},
      {"kv.fs.File", "object File()"},
      {"kv.File", std::nullopt},
      {"kv.sqlite3.close", "number close(ArrayBuffer dbHandle)"},
      {"kv.sqlite3.bind_text",
       "number bind_text(ArrayBuffer statementHandle, number index, string value, [number byteCount=1])"},
      {"kv.sqlite3.last_insert_rowid", "number last_insert_rowid(ArrayBuffer dbHandle)"},
      {"kv.sqlite3.last_insert_rowid64", "BigInt last_insert_rowid64(ArrayBuffer dbHandle)"},
      {"kv.sqlite3.last_insert_rowid6", std::nullopt},
      {"kv", std::nullopt},
      {"kv.fs", std::nullopt},
      {"kv.fs.path", std::nullopt},
      {"kv.lib", std::nullopt},
      {"kv.fs.path.", std::nullopt},
      {"", std::nullopt},
      {"open", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(kvapi::GlobalSignature(c.name), c.signature) << "'" << c.name << "'";
}

TEST(ApiCatalogueLookup, ObjectMemberSignature) {
  // Member lookup takes the bare member name and is case-sensitive; a qualified name such as
  // "kv.XML" or an empty one finds nothing.
  const struct {
    SenseObjectKind kind;
    std::string_view member;
    std::optional<std::string_view> signature;
  } cases[] = {
      {SenseObjectKind::Http, "statusCode", "number"},
      {SenseObjectKind::Http, "StatusCode", std::nullopt},
      {SenseObjectKind::Http, "open", "boolean open(string url)"},
      {SenseObjectKind::Http, "post", "boolean post(string | dataView data, [number size])"},
      {SenseObjectKind::File, "open", "boolean open(string path, [string mode='R'])"},
      {SenseObjectKind::File, "eol", "number"},
      {SenseObjectKind::File, "eof", "boolean eof()"},
      {SenseObjectKind::File, "statusCode", std::nullopt},
      {SenseObjectKind::File, "", std::nullopt},
      {SenseObjectKind::Window, "open", "boolean open()"},
      {SenseObjectKind::Window, "caption", std::nullopt},
      {SenseObjectKind::XML, "open", std::nullopt},
      {SenseObjectKind::XML, "readXPath", "string readXPath(string XPath, [number occurrance=1])"},
      {SenseObjectKind::XML, "kv.XML", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kvapi::MemberSignature(c.kind, c.member), c.signature) << int(c.kind) << " '" << c.member << "'";
  }
}

TEST(ApiCatalogueLookup, ControlMemberSignature) {
  // Whether a kind's table holds a member depends on the kind: enable is signed for listview,
  // combo and treeview but not the simpler controls, and insertItem has a different signature for
  // each kind that has it.
  const struct {
    ControlKind kind;
    std::string_view member;
    std::optional<std::string_view> signature;
  } cases[] = {
      {ControlKind::listview, "setRedraw", std::nullopt},
      {ControlKind::listview, "enable", "boolean enable(boolean enable)"},
      {ControlKind::combo, "enable", "boolean enable(boolean enable)"},
      {ControlKind::treeview, "enable", "boolean enable(boolean enable)"},
      {ControlKind::button, "enable", std::nullopt},
      {ControlKind::check, "enable", std::nullopt},
      {ControlKind::edit, "enable", std::nullopt},
      {ControlKind::text, "enable", std::nullopt},
      {ControlKind::listview, "insertItem", "number insertItem(number index, string value)"},
      {ControlKind::treeview, "insertItem",
       "number insertItem(number parent, string value, [number image=0], [number selectedImage=0])"},
      {ControlKind::combo, "insertItem", std::nullopt},
      {ControlKind::combo, "hwnd", std::nullopt},
      {ControlKind::combo, "setSize", "boolean setSize(number lineCount)"},
      {ControlKind::listview, "getItemText", "string getItemText(number index, [number item=0])"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kvapi::MemberSignature(c.kind, c.member), c.signature) << int(c.kind) << " '" << c.member << "'";
  }
}

TEST(ApiCatalogueLookup, Namespaces) {
  // Recognition is exact and case-sensitive; kv.lib counts as a namespace though it has no fixed
  // entries.
  const struct {
    std::string_view text;
    bool isNamespace;
  } cases[] = {
      {"kv", true},         {"kv.fs", true},     {"kv.fs.path", true}, {"kv.sqlite3", true},
      {"kv.lib", true},     {"KV", false},       {"kv.", false},       {"kv.Fs", false},
      {"kv.fs.", false},    {"kv.sqlite", false}, {"kv.fs.File", false}, {"kv.fs.path.stem", false},
      {"kv.lib ", false},   {" kv", false},      {"fs", false},        {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kvapi::IsNamespace(c.text), c.isNamespace) << "'" << c.text << "'";
    // A member list exists exactly when the text is a namespace, whatever library functions are
    // passed in.
    EXPECT_EQ(kvapi::NamespaceMemberList(c.text, "LibFunction").has_value(), c.isNamespace) << "'" << c.text << "'";
  }
}

TEST(ApiCatalogueLookup, LibraryNamespaceListsWhatTheProjectDeclares) {
  // For kv.lib the declared functions come back unchanged as its list.
  EXPECT_EQ(kvapi::NamespaceMemberList("kv.lib", "MessageBoxA GetTickCount"), "MessageBoxA GetTickCount");
  // No declared function: an empty list, which the editor does not show.
  EXPECT_EQ(kvapi::NamespaceMemberList("kv.lib", ""), "");
  // The library names never leak into another namespace.
  EXPECT_EQ(NamespaceList("kv").find("MessageBoxA"), std::string_view::npos);
  // Declarations passed for another namespace leave its list as it is without them.
  EXPECT_EQ(kvapi::NamespaceMemberList("kv", "MessageBoxA"), NamespaceList("kv"));
}

TEST(ApiCatalogueLookup, OutOfRangeKindsHaveNothing) {
  // The test treats 0, 8 and -1 as outside ControlKind; each lookup must give its empty result:
  // "", an empty table or no signature.
  for (int value : {0, 8, -1}) {
    const auto kind = static_cast<ControlKind>(value);
    EXPECT_EQ(kvapi::ControlMemberList(kind), "") << value;
    EXPECT_EQ(kvapi::ControlKeyword(kind), "") << value;
    EXPECT_EQ(kvapi::MemberSignatures(kind).size(), 0u) << value;
    EXPECT_EQ(kvapi::MemberSignature(kind, "enable"), std::nullopt) << value;
  }
  // 4 and -1 are treated as outside SenseObjectKind.
  for (int value : {4, -1}) {
    const auto kind = static_cast<SenseObjectKind>(value);
    EXPECT_EQ(kvapi::ObjectMemberList(kind), "") << value;
    EXPECT_EQ(kvapi::MemberSignature(kind, "open"), std::nullopt) << value;
  }
}

// --- Control keywords ----------------------------------------------------------------------

TEST(ApiCatalogueControls, KindAtStartOfALine) {
  // A keyword matches in any letter case, and text right after it, as in "treeview2", still
  // matches. A leading blank, a shortened keyword or another word gives no kind.
  const struct {
    std::string_view text;
    std::optional<ControlKind> kind;
  } cases[] = {
      {"button 1 2 3", ControlKind::button},
      {"BUTTON", ControlKind::button},
      {"Check", ControlKind::check},
      {"edit", ControlKind::edit},
      {"text", ControlKind::text},
      {"tex", std::nullopt},
      {"combo", ControlKind::combo},
      {"ListView", ControlKind::listview},
      {"treeVIEW", ControlKind::treeview},
      {"treeview2", ControlKind::treeview},
      {"tree", std::nullopt},
      {" button", std::nullopt},
      {"menu", std::nullopt},
      {"endmenu", std::nullopt},
      {"static", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(kvapi::ControlKindAtStart(c.text), c.kind) << "'" << c.text << "'";
}

TEST(ApiCatalogueControls, EveryKeywordNamesItsOwnKind) {
  for (ControlKind kind : kvapi::kControlKinds) {
    // Round trip: each keyword, read as the start of a line, yields the kind it came from.
    EXPECT_EQ(kvapi::ControlKindAtStart(kvapi::ControlKeyword(kind)), kind) << kvapi::ControlKeyword(kind);
  }
}

// --- Agreement between lists and signatures ------------------------------------------------

TEST(ApiCatalogueConsistency, MemberListsHaveNoDuplicateNames) {
  // Gathers every fixed list, namespaces, objects and controls, and checks each on its own.
  std::vector<std::string_view> lists;
  for (std::string_view ns : Namespaces()) lists.push_back(NamespaceList(ns));
  for (SenseObjectKind kind : kvapi::kObjectKinds) lists.push_back(kvapi::ObjectMemberList(kind));
  for (ControlKind kind : kvapi::kControlKinds) lists.push_back(kvapi::ControlMemberList(kind));
  for (std::string_view list : lists) {
    std::set<std::string_view> seen;
    for (const ListEntry& entry : Entries(list)) {
      // A name may appear once per list, and its image must lie between kImageFunction and
      // kImageObject.
      EXPECT_TRUE(seen.insert(entry.name).second) << "twice: " << entry.name << " in '" << list << "'";
      EXPECT_GE(entry.image, kvapi::kImageFunction) << entry.name;
      EXPECT_LE(entry.image, kvapi::kImageObject) << entry.name;
    }
  }
}

// Every function of a namespace is offered after its "." with the function picture; every
// sub-namespace and constructor with the object picture.
TEST(ApiCatalogueConsistency, NamespaceListsMatchTheGlobalSignatures) {
  for (std::string_view ns : Namespaces()) {
    const std::vector<ListEntry> entries = Entries(NamespaceList(ns));
    for (const ListEntry& entry : entries) {
      const std::string full = std::string(ns) + "." + std::string(entry.name);
      const auto signature = kvapi::GlobalSignature(full);
      // A function entry needs a global signature that is not a constructor's "object ..." one.
      if (entry.image == kvapi::kImageFunction) {
        ASSERT_TRUE(signature.has_value()) << full;
        EXPECT_NE(signature->substr(0, 7), "object ") << full;
      } else if (entry.image == kvapi::kImageObject) {
        const bool constructor = signature && signature->substr(0, 7) == "object ";
        // An object entry must be either a sub-namespace or a constructor, never both and never
        // neither; the check fails when IsNamespace equals the constructor flag.
        EXPECT_NE(kvapi::IsNamespace(full), constructor) << full;
      } else {
        ADD_FAILURE() << "a namespace holds no properties: " << full;
      }
    }
    // Conversely, every global name one level below ns must be offered in ns's list, whatever its
    // image.
    for (std::string_view name : DirectMembers(ns)) {
      EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [name](const ListEntry& e) { return e.name == name; }))
          << ns << "." << name << " is missing from the member list";
    }
  }
}

// What a member list offers as a function has a call signature and what it offers as a property
// has none or a bare type, with the few documented gaps where a listed method has no signature.
void ExpectListMatchesTable(std::string_view list, kvapi::ApiTable table,
                            const std::vector<std::string_view>& unsignedMethods, const std::string& what) {
  const std::vector<ListEntry> entries = Entries(list);
  for (const ListEntry& entry : entries) {
    // A linear search by name, so this check does not depend on the table being sorted.
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&entry](const kvapi::ApiEntry& e) { return e.name == entry.name; });
    const bool documentedGap =
        std::find(unsignedMethods.begin(), unsignedMethods.end(), entry.name) != unsignedMethods.end();
    if (entry.image == kvapi::kImageFunction) {
      // A method named as a gap must really lack a signature, so a gap list that no longer applies
      // fails.
      if (documentedGap) {
        EXPECT_EQ(it, table.end()) << what << " " << entry.name;
      } else {
        // ASSERT ends this helper at the first method without a signature, because the line below
        // would otherwise read past the table.
        ASSERT_NE(it, table.end()) << what << " " << entry.name << " has no signature";
        EXPECT_TRUE(HasCall(it->signature)) << what << " " << entry.name << ": " << it->signature;
      }
    } else {
      // Anything not offered as a function must be a property; its signature, if it has one, is a
      // bare type.
      EXPECT_EQ(entry.image, kvapi::kImageProperty) << what << " " << entry.name;
      if (it != table.end()) {
        EXPECT_TRUE(IsBareType(it->signature)) << what << " " << entry.name;
      }
    }
  }
  // The reverse direction: every signed member must be offered in the list.
  for (const kvapi::ApiEntry& e : table) {
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&e](const ListEntry& l) { return l.name == e.name; }))
        << what << " " << e.name << " is missing from the member list";
  }
}

TEST(ApiCatalogueConsistency, ObjectListsMatchTheirSignatures) {
  for (SenseObjectKind kind : kvapi::kObjectKinds) {
    ExpectListMatchesTable(kvapi::ObjectMemberList(kind), kvapi::MemberSignatures(kind), {},
                           "object " + std::to_string(int(kind)));
  }
}

TEST(ApiCatalogueConsistency, ControlListsMatchTheirSignatures) {
  const struct {
    ControlKind kind;
    // Per kind, the methods a list offers without a signature; a kind with an empty list has none.
    std::vector<std::string_view> unsignedMethods;
  } cases[] = {
      {ControlKind::button, {"enable"}}, {ControlKind::check, {"enable"}}, {ControlKind::edit, {"enable"}},
      {ControlKind::text, {"enable"}},   {ControlKind::combo, {}},         {ControlKind::listview, {"setRedraw"}},
      {ControlKind::treeview, {}},
  };
  for (const auto& c : cases) {
    ExpectListMatchesTable(kvapi::ControlMemberList(c.kind), kvapi::MemberSignatures(c.kind), c.unsignedMethods,
                           std::string(kvapi::ControlKeyword(c.kind)));
  }
}

TEST(ApiCatalogueConsistency, WindowListOffersControlsOnlyAfterItsStart) {
  // The caller appends the controls as " name?3"; the fixed start has no object entries and
  // does not end in a blank that would make an empty entry.
  for (const ListEntry& entry : Entries(kvapi::ObjectMemberList(SenseObjectKind::Window))) {
    // The fixed start holds no object entries, so every control entry comes from what the caller
    // appends.
    EXPECT_NE(entry.image, kvapi::kImageObject) << entry.name;
  }
  // A trailing blank would leave an empty entry once the controls are appended, and Entries
  // rejects empty entries.
  EXPECT_NE(kvapi::ObjectMemberList(SenseObjectKind::Window).back(), ' ');
}

// --- Signature text ------------------------------------------------------------------------

// "result name(type param, [type param=default])": the name agrees with the key it is filed
// under and every type is one the runtime's documentation uses.
void ExpectWellFormed(std::string_view key, std::string_view signature) {
  // Result types allow object; parameter types do not, but they add dataView and the union "string
  // | dataView".
  const std::set<std::string_view> results = {"string", "number", "boolean", "object", "ArrayBuffer", "BigInt"};
  const std::set<std::string_view> parameters = {"string",      "number", "boolean",          "ArrayBuffer",
                                                 "BigInt",      "dataView", "string | dataView"};
  // A property's bare type has nothing more to check.
  if (IsBareType(signature)) return;
  const std::size_t blank = signature.find(' ');
  const std::size_t open = signature.find('(');
  // The first blank must come before the parenthesis, so the result is a single word; ASSERT
  // returns from this helper on failure.
  ASSERT_TRUE(blank != std::string_view::npos && open != std::string_view::npos && blank < open) << signature;
  ASSERT_EQ(signature.back(), ')') << signature;
  EXPECT_EQ(results.count(signature.substr(0, blank)), 1u) << signature;
  // The name between them must be the key's last segment: key "kv.fs.readFile" needs "readFile".
  EXPECT_EQ(signature.substr(blank + 1, open - blank - 1), LastSegment(key)) << signature;

  // The text inside the parentheses, without them; "eof()" gives an empty rest and no parameters.
  std::string_view rest = signature.substr(open + 1, signature.size() - open - 2);
  bool optionalSeen = false;
  while (!rest.empty()) {
    // Parameters are split on a comma and a blank; the union type has a bar, not a comma, so it
    // stays whole.
    const std::size_t comma = rest.find(", ");
    std::string_view parameter = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 2);
    const bool optional = parameter.front() == '[';
    // "[number byteCount=1]" loses its brackets and then its default, leaving "number byteCount".
    if (optional) {
      ASSERT_EQ(parameter.back(), ']') << signature;
      parameter = parameter.substr(1, parameter.size() - 2);
      parameter = parameter.substr(0, parameter.find('='));
    }
    // Once an optional parameter has been seen, any required one after it fails.
    EXPECT_TRUE(optional || !optionalSeen) << "required after optional: " << signature;
    optionalSeen = optionalSeen || optional;
    // The type is everything before the last blank, so "string | dataView data" gives the type
    // "string | dataView".
    const std::size_t last = parameter.rfind(' ');
    ASSERT_NE(last, std::string_view::npos) << "parameter without a type: " << signature;
    EXPECT_EQ(parameters.count(parameter.substr(0, last)), 1u) << parameter << " in " << signature;
  }
}

TEST(ApiCatalogueSignatures, EveryEntryIsWellFormed) {
  // Global, object and control tables all go through the same form check.
  for (const kvapi::ApiEntry& e : kvapi::GlobalSignatures()) ExpectWellFormed(e.name, e.signature);
  for (SenseObjectKind kind : kvapi::kObjectKinds) {
    for (const kvapi::ApiEntry& e : kvapi::MemberSignatures(kind)) ExpectWellFormed(e.name, e.signature);
  }
  for (ControlKind kind : kvapi::kControlKinds) {
    for (const kvapi::ApiEntry& e : kvapi::MemberSignatures(kind)) ExpectWellFormed(e.name, e.signature);
  }
}

}  // namespace
