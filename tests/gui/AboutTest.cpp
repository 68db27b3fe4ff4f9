// Help > About: the version and legal notice of the running executable, the credits with the
// licence texts of the shipped components, and both boxes closed by Escape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/about/About.h"
#include "app/about/AboutLicense.h"
#include "packaging/Version.h"
#include "common/Text.h"
#include "platform/Platform.h"
#include "tests/common/TempFolder.h"
#include "tests/gui/Pump.h"

namespace {

// What the timer callback reads from the dialogs, kept for the test to check once the modal call
// returns; creditsClosed also tells the callback which step comes next.
struct Seen {
  std::wstring version;
  std::wstring copyright;
  std::wstring credits;
  LONG_PTR creditsStyle = 0;
  LRESULT firstVisibleLine = -1;
  bool creditsClosed = false;
};

// Static because the timer callback is a capture-less lambda and cannot carry state of its own;
// each drive resets it first.
Seen& Observed() {
  static Seen seen;
  return seen;
}

std::wstring TextOf(HWND control) {
  const int length = GetWindowTextLengthW(control);
  // One extra character because GetWindowTextW writes a terminating null; the string is cut back
  // to the text afterwards.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// Reads the About box, opens the credits, reads them and closes both with Escape, each step
// once its box is up.
void DriveAboutBoxes() {
  Observed() = {};
  // A thread timer with no window fires every 50 ms through the modal dialogs' message loop, so it
  // runs while Show or runModal blocks.
  SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR timer, DWORD) {
    Seen& seen = Observed();
    // The credits box is looked for first because the About box stays visible beneath it. Once
    // found, it is read and cancelled, and creditsClosed then sends later ticks on to close the
    // About box.
    if (const HWND credits = FindWindowW(L"#32770", L"KelVox Studio Credits"); credits && IsWindowVisible(credits)) {
      const HWND text = GetDlgItem(credits, KVAboutLicense::kTextId);
      seen.credits = TextOf(text);
      seen.creditsStyle = GetWindowLongPtrW(text, GWL_STYLE);
      seen.firstVisibleLine = SendMessageW(text, EM_GETFIRSTVISIBLELINE, 0, 0);
      seen.creditsClosed = true;
      PostMessageW(credits, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    const HWND about = FindWindowW(L"#32770", L"About KelVox Studio");
    if (!about || !IsWindowVisible(about)) return;
    // On the first pass over the About box the labels are read and Credits is pressed; after the
    // credits are closed, the timer stops and About is cancelled so the modal call returns.
    if (!seen.creditsClosed) {
      seen.version = TextOf(GetDlgItem(about, KVAbout::kVersionId));
      seen.copyright = TextOf(GetDlgItem(about, KVAbout::kCopyrightId));
      PostMessageW(about, WM_COMMAND, MAKEWPARAM(KVAbout::kCreditsId, BN_CLICKED), 0);
      return;
    }
    KillTimer(nullptr, timer);
    PostMessageW(about, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST(About, ShowsTheVersionOfTheRunningExecutableAndTheCredits) {
  KVVersion own;
  // The test executable must carry the IDE's version resource, or there is nothing to compare
  // against.
  ASSERT_TRUE(own.ReadFromFile(kvplatform::ExecutablePath())) << "the test program carries the IDE's resources";
  DriveAboutBoxes();
  KVAbout::Show(nullptr);
  const Seen& seen = Observed();
  EXPECT_EQ(kvtext::WideToUtf8(seen.version), KVVersion::FormatVersion(own.fileVersion));
  EXPECT_EQ(kvtext::WideToUtf8(seen.copyright), own.GetLegalCopyright());
  // The label text "Version" would mean no version was filled in.
  EXPECT_NE(seen.version, L"Version");
  EXPECT_FALSE(own.GetLegalCopyright().empty());

  ASSERT_TRUE(seen.creditsClosed);
  EXPECT_TRUE(seen.creditsStyle & ES_READONLY);
  EXPECT_TRUE(seen.creditsStyle & WS_VSCROLL);
  EXPECT_EQ(seen.firstVisibleLine, 0) << "the credits open at the top";
  const std::wstring rule(80, L'-');
  // The credits begin with the first heading and its rule at offset zero.
  EXPECT_EQ(seen.credits.rfind(L"Scintilla\r\n" + rule + L"\r\n", 0), 0u);
  // Every shipped component, in order, each under its heading and rule.
  std::size_t at = 0;
  for (const wchar_t* heading : {L"Scintilla", L"Lexilla", L"libxml", L"liblzma", L"QuickJS", L"MinGW-w64 runtime"}) {
    const std::size_t found = seen.credits.find(std::wstring(heading) + L"\r\n" + rule + L"\r\n", at);
    ASSERT_NE(found, std::wstring::npos) << kvtext::WideToUtf8(heading);
    // Sections are parted by two empty lines.
    EXPECT_TRUE(found == 0 || (found >= 6 && seen.credits.compare(found - 6, 6, L"\r\n\r\n\r\n") == 0));
    // Searching on from just past each heading makes the headings' order part of the check.
    at = found + 1;
  }
  // The published texts, not a summary.
  EXPECT_NE(seen.credits.find(L"Neil Hodgson"), std::wstring::npos);
  EXPECT_NE(seen.credits.find(L"Daniel Veillard"), std::wstring::npos);
  EXPECT_NE(seen.credits.find(L"liblzma is in the public domain."), std::wstring::npos);
  // Two LFs in a row could only occur where a line lacks its CR.
  EXPECT_EQ(seen.credits.find(L"\n\n"), std::wstring::npos) << "lines end with CR LF";
}

// The text under a heading: from its rule to the two empty lines before the next heading.
std::wstring SectionOf(const std::wstring& credits, const std::wstring& heading) {
  const std::wstring rule = L"\r\n" + std::wstring(80, L'-') + L"\r\n";
  const std::size_t start = credits.find(heading + rule);
  // A heading must sit at the start of the text or right after a CR LF, so a heading that merely
  // ends another line's text does not match.
  if (start == std::wstring::npos || (start != 0 && credits.compare(start - 2, 2, L"\r\n") != 0)) return {};
  const std::size_t body = start + heading.size() + rule.size();
  const std::size_t next = credits.find(rule, body);
  if (next == std::wstring::npos) return credits.substr(body);
  // The section ends at the last three CR LF pairs before the next rule, which leaves out both
  // empty lines and the next heading.
  return credits.substr(body, credits.rfind(L"\r\n\r\n\r\n", next) - body);
}

// Each component's licence as the component publishes it, under its own heading, with the
// files that carry notices of their own, and no distribution's packaging notes instead.
TEST(About, EachCreditShowsItsOwnComponentsLicence) {
  // The text is read straight from CreditsText, with no dialog opened.
  const std::wstring credits = KVAboutLicense::CreditsText();
  struct Credit {
    const wchar_t* heading;
    std::vector<const wchar_t*> present;
    std::vector<const wchar_t*> absent;
  };
  // The absent texts check that one component's notices do not spill into another's section, such
  // as the winpthreads notice into the MinGW-w64 runtime section.
  const Credit expected[] = {
      {L"libxml",
       {L"Copyright (C) 1998-2012 Daniel Veillard.", L"hash.c: chained hash tables", L"Bjorn Reese",
        L"list.c: lists handling", L"Gary Pennington", L"dict.c: dictionary", L"Copyright (C) 2003-2012 Daniel Veillard.",
        L"timsort.h:\r\nThe MIT License (MIT)", L"Christopher Swenson"},
       {}},
      {L"QuickJS",
       {L"QuickJS Javascript Engine", L"Copyright (c) 2017-2021 Fabrice Bellard", L"Charlie Gordon",
        L"Permission is hereby granted, free of charge"},
       {}},
      {L"MinGW-w64 runtime", {L"MinGW-w64 runtime licensing", L"by the mingw-w64 project"}, {L"Lockless Inc."}},
      {L"winpthreads", {L"Copyright (c) 2011 mingw-w64 project", L"Lockless Inc."}, {}},
      {L"GCC runtime libraries (libgcc, libstdc++)",
       {L"GNU GENERAL PUBLIC LICENSE\r\n                       Version 3, 29 June 2007",
        L"TERMS AND CONDITIONS", L"GCC RUNTIME LIBRARY EXCEPTION\r\n\r\nVersion 3.1, 31 March 2009",
        L"2. No Weakening of GCC Copyleft."},
       {L"Lockless Inc.", L"winpthreads", L"Ada, C, C++", L"gm2"}},
  };
  for (const Credit& credit : expected) {
    const std::wstring section = SectionOf(credits, credit.heading);
    SCOPED_TRACE(kvtext::WideToUtf8(credit.heading));
    ASSERT_FALSE(section.empty());
    for (const wchar_t* text : credit.present) {
      EXPECT_NE(section.find(text), std::wstring::npos) << kvtext::WideToUtf8(text);
    }
    for (const wchar_t* text : credit.absent) {
      EXPECT_EQ(section.find(text), std::wstring::npos) << kvtext::WideToUtf8(text);
    }
  }
  // Notes from a distribution's packaging must appear nowhere in the credits.
  for (const wchar_t* packaging : {L"packaged for Debian", L"/usr/share/common-licenses", L"Files: "}) {
    EXPECT_EQ(credits.find(packaging), std::wstring::npos) << kvtext::WideToUtf8(packaging);
  }
}

TEST(About, AnExecutableWithoutVersionInformationShowsThePlainLabels) {
  kvtest::TempFolder folder;
  const std::string plain = folder / "plain.exe";
  // A file that starts like an executable but carries no version resource.
  kvtest::TempFolder::Write(plain, "MZ not really a program");
  DriveAboutBoxes();
  KVAbout about;
  about.executablePath = plain;
  // runModal blocks until the timer callback has read the labels, shown and closed the credits,
  // and cancelled the About box.
  about.runModal(KVAbout::kStyle, 285, 98, nullptr);
  // Without version information, the labels keep their plain texts.
  EXPECT_EQ(Observed().version, L"Version");
  EXPECT_EQ(Observed().copyright, L"Copyright");
}

}  // namespace
