// The source editor asks for Consolas, which Windows has and Wine does not: the prefix the IDE
// and its tests run in stands a monospace font in for it, so that code keeps its columns.
#include <gtest/gtest.h>

#include <Scintilla.h>

#include <string>

#include "common/Text.h"
#include "editing/SourceEditor.h"
#include "tests/gui/FrameProject.h"

namespace {

class EditorFontTest : public kvtest::FrameProjectTest {};

TEST_F(EditorFontTest, TheSourceEditorsTextIsMonospace) {
  write("Source Files", "main.js", "let a = 1;\r\n");
  ASSERT_NO_FATAL_FAILURE(openProject("<SourceFiles><Name>main.js</Name></SourceFiles>"));
  DocumentRecord* document = record("main.js");
  ASSERT_NE(document, nullptr);
  frame->openDocument(document, -1, -1);
  const auto* editor = dynamic_cast<KVSourceEditor*>(document->editor.get());
  ASSERT_NE(editor, nullptr);

  const auto width = [&](const char* text) {
    return editor->call(SCI_TEXTWIDTH, STYLE_DEFAULT, reinterpret_cast<sptr_t>(text));
  };
  EXPECT_EQ(width("iiiiiiii"), width("WWWWWWWW"));
  EXPECT_EQ(width("........"), width("mmmmmmmm"));

  // The face the editor names is found as itself, not replaced by the system's default face,
  // and is fixed-pitch (a clear TMPF_FIXED_PITCH bit means fixed).
  char face[LF_FACESIZE] = {};
  editor->call(SCI_STYLEGETFONT, STYLE_DEFAULT, reinterpret_cast<sptr_t>(face));
  const kvtext::WideString wideFace = kvtext::Utf8ToWide(face);
  const HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                                 wideFace.c_str());
  ASSERT_NE(font, nullptr);
  const HDC dc = GetDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  wchar_t selected[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, selected);
  SelectObject(dc, previous);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  EXPECT_EQ(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << face;
  EXPECT_EQ(kvtext::WideToUtf8(selected), face);
}

}  // namespace
