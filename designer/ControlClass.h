// The window class each control kind of a .win file is made of, and whether its caption is
// shown as its text: one table for the designer's surface and for the running program, so
// that both make the same windows.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace kvdesigner {

struct KindClass {
  const char* kind;
  const wchar_t* windowClass;
  bool showsCaption;
};

inline constexpr KindClass kKindClasses[] = {
    {"button", L"Button", true},       {"check", L"Button", true},    {"edit", L"Edit", false},
    {"text", L"Static", true},         {"combo", L"ComboBox", false}, {"listview", WC_LISTVIEWW, false},
    {"treeview", WC_TREEVIEWW, false},
};

// The row of a control kind; null for a kind no row has.
inline const KindClass* ClassOf(const std::string& kind) {
  for (const KindClass& entry : kKindClasses) {
    if (kind == entry.kind) return &entry;
  }
  return nullptr;
}

}  // namespace kvdesigner
