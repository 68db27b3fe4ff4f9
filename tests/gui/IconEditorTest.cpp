// The icon editor in the frame: the images of the project's icon listed and previewed, a
// picked file shown and marked as a change, files that are not icons refused with a message,
// and saving making the picked icon the project's, which the tree and the next build use.
#include <gtest/gtest.h>

#include "packaging/Builder.h"
#include "packaging/IconFile.h"
#include "pe/ResourceImage.h"
#include "tests/packaging/PackFixture.h"
#include "tests/packaging/PeFixture.h"
#include "common/Text.h"
#include "project/ProjectTree.h"
#include "resedit/IconEditor.h"
#include "tests/gui/DialogAnswer.h"
#include "tests/gui/ResourceProject.h"

namespace {

using kvtest::Pump;
using kvtest::TempFolder;

class IconEditorTest : public kvtest::ResourceProjectTest {
protected:
  // Reads one cell through a 64-character buffer, so longer text is cut short; the list view
  // always ends what it copies with a terminator.
  static std::string cell(HWND list, int row, int column) {
    wchar_t text[64] = {};
    ListView_GetItemText(list, row, column, text, 64);
    return kvtext::WideToUtf8(text);
  }
  static std::string rows(HWND list) {
    std::string all;
    // Joins each row as its first two columns and a semicolon, so a list with a 16 and a 32 pixel
    // bitmap reads "16x16 BMP;32x32 BMP;".
    for (int i = 0; i < ListView_GetItemCount(list); ++i) all += cell(list, i, 0) + " " + cell(list, i, 1) + ";";
    return all;
  }
  static void select(HWND list, int row) {
    // Sets both selected and focused, then pumps so the list's change notification reaches the
    // editor before the test looks at its preview.
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Pump();
  }
  // An icon elsewhere with a 256 x 256 PNG image and a 32 x 32 bitmap image.
  std::string otherIcon(const std::string& name) {
    const std::string path = elsewhere / name;
    // Colours the first 16 columns one way and every later column another, so each image has more
    // than one colour.
    const auto pixel = [](std::uint32_t x, std::uint32_t) { return x < 16 ? 0xFFCC2020u : 0x8020CC20u; };
    // The zero width and height in the first entry are how the icon format writes 256, which is
    // why the list shows this image as 256x256 PNG.
    TempFolder::Write(path, kvtest::IconFileBytes({{0, 0, 32, kvtest::RgbaPng(256, 256, pixel)},
                                                   {32, 32, 32, kvtest::IconBitmap32(32, pixel)}}));
    return path;
  }

  // A folder outside the project, so a file picked from here is a new file rather than one already
  // in resources.
  TempFolder elsewhere;
};

TEST_F(IconEditorTest, ListsThePreviewedImagesOfTheProjectIcon) {
  openProject();
  KVIconEditor* editor = open<KVIconEditor>("Icon");
  ASSERT_NE(editor, nullptr);
  // Rows follow the order of the images in the project's app.ico.
  EXPECT_EQ(rows(editor->imageList()), "16x16 BMP;32x32 BMP;");
  wchar_t name[64] = {};
  GetWindowTextW(editor->fileNameField(), name, 64);
  EXPECT_STREQ(name, L"app.ico");
  EXPECT_EQ(GetFocus(), editor->browseButton());
  // Dialog keyboard navigation in the frame is routed to the editor's window while it is open.
  EXPECT_EQ(frame->dialogNavigationWindow(), editor->editorWindow);
  ASSERT_NE(editor->previewIcon(), nullptr);
  // With nothing selected yet, the preview shows the first image, the 16 pixel one.
  EXPECT_EQ(editor->previewWidth(), 16);

  select(editor->imageList(), 1);
  ASSERT_NE(editor->previewIcon(), nullptr);
  EXPECT_EQ(editor->previewWidth(), 32);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(editor->previewIcon(), &info));
  BITMAP colour = {};
  GetObjectW(info.hbmColor, sizeof(colour), &colour);
  EXPECT_EQ(colour.bmWidth, 32);
  // GetIconInfo hands back new bitmaps that the caller must delete.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  // Selecting a row only previews, so the editor is still unmodified.
  EXPECT_EQ(editor->modified, 0);
}

// A PNG image whose header claims more than an icon holds is listed but never decoded.
TEST_F(IconEditorTest, APngLargerThanAnIconGetsNoPreview) {
  openProject();
  KVIconEditor* editor = open<KVIconEditor>("Icon");
  ASSERT_NE(editor, nullptr);
  const std::string path = elsewhere / "large.ico";
  const auto pixel = [](std::uint32_t, std::uint32_t) { return 0xFF2020CCu; };
  // The directory entry says 256 by 256 while the PNG itself is 300 by 300, so the list shows the
  // directory size and the preview refuses the data.
  TempFolder::Write(path, kvtest::IconFileBytes({{0, 0, 32, kvtest::RgbaPng(300, 300, pixel)},
                                                 {32, 32, 32, kvtest::IconBitmap32(32, pixel)}}));
  editor->pick(path);
  EXPECT_EQ(rows(editor->imageList()), "256x256 PNG;32x32 BMP;");
  // The first row, the oversize PNG, is shown after the pick, so there is no preview until another
  // row is chosen.
  EXPECT_EQ(editor->previewIcon(), nullptr);
  select(editor->imageList(), 1);
  EXPECT_NE(editor->previewIcon(), nullptr);
  select(editor->imageList(), 0);
  EXPECT_EQ(editor->previewIcon(), nullptr);
}

// The read-only file name is copied by the Edit menu's Copy (Ctrl+C).
TEST_F(IconEditorTest, CopyTakesTheFileNameFromItsField) {
  openProject();
  KVIconEditor* editor = open<KVIconEditor>("Icon");
  ASSERT_NE(editor, nullptr);
  SetFocus(editor->fileNameField());
  // Selects the whole field, from 0 to the end, so Copy has text to take.
  SendMessageW(editor->fileNameField(), EM_SETSEL, 0, -1);
  ASSERT_TRUE(OpenClipboard(frame->window));
  // Empties the clipboard first so a stale "app.ico" from an earlier test cannot pass the check.
  EmptyClipboard();
  CloseClipboard();
  SendMessageW(frame->window, WM_COMMAND, IDM_COPY, 0);
  ASSERT_TRUE(OpenClipboard(frame->window));
  const HANDLE data = GetClipboardData(CF_UNICODETEXT);
  // A missing clipboard handle becomes an empty string, so the check below fails with a readable
  // value instead of crashing.
  const std::wstring copied = data ? static_cast<const wchar_t*>(GlobalLock(data)) : L"";
  if (data) GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(copied, L"app.ico");
}

TEST_F(IconEditorTest, PickingTheSameFileInAnyCaseChangesNothing) {
  openProject();
  KVIconEditor* editor = open<KVIconEditor>("Icon");
  ASSERT_NE(editor, nullptr);
  // Windows file names ignore case, so this is the same file as the project icon and the editor
  // keeps the original spelling.
  std::string shouted = resources + "APP.ICO";
  editor->pick(shouted);
  Pump();
  EXPECT_EQ(editor->modified, 0);
  EXPECT_EQ(editor->iconPath(), resources + "app.ico");
}

TEST_F(IconEditorTest, AFileThatIsNotAnIconIsRefusedWithTheReason) {
  openProject();
  KVIconEditor* editor = open<KVIconEditor>("Icon");
  ASSERT_NE(editor, nullptr);
  const std::string fake = elsewhere / "fake.ico";
  TempFolder::Write(fake, "GIF89a not an icon at all");
  // Expects one message box with this caption, answers it, and keeps its text in seen.
  kvtest::DialogAnswer error(L"KelVox Studio");
  kvtest::AnswerInOrder({&error});
  editor->pick(fake);
  Pump();
  ASSERT_TRUE(error.answered);
  EXPECT_NE(error.seen.find("fake.ico"), std::string::npos) << error.seen;
  EXPECT_NE(error.seen.find("not an icon file"), std::string::npos) << error.seen;
  EXPECT_EQ(editor->modified, 0);
  // The refused file leaves the list showing the project icon.
  EXPECT_EQ(rows(editor->imageList()), "16x16 BMP;32x32 BMP;");
}

TEST_F(IconEditorTest, SavingCopiesThePickedIconIntoResourcesForTheTreeAndTheBuild) {
  openProject();
  KVIconEditor* editor = open<KVIconEditor>("Icon");
  ASSERT_NE(editor, nullptr);
  // Kept so the tree's picture for the node can be shown to change after the save.
  const int imageBefore = frame->projectTree().imageOf(record("Icon")->treeNode);
  const std::string picked = otherIcon("brand.ico");
  editor->pick(picked);
  Pump();
  EXPECT_EQ(rows(editor->imageList()), "256x256 PNG;32x32 BMP;");
  EXPECT_EQ(editor->modified, 1);
  // The pick only updates the editor; the project item keeps its old file until Save.
  EXPECT_EQ(record("Icon")->item->fileName, "app.ico") << "nothing changes before the save";

  SendMessageW(frame->window, WM_COMMAND, IDM_SAVE, 0);
  Pump();
  EXPECT_EQ(editor->modified, 0);
  EXPECT_EQ(record("Icon")->item->Path(), resources + "brand.ico");
  EXPECT_EQ(editor->iconPath(), resources + "brand.ico");
  EXPECT_EQ(TempFolder::Read(resources + "brand.ico"), TempFolder::Read(picked));
  EXPECT_TRUE(TempFolder::Exists(resources + "app.ico")) << "the old icon stays on disk";
  // The tree draws the node from the new file: its picture was made again.
  EXPECT_NE(frame->projectTree().imageOf(record("Icon")->treeNode), imageBefore);

  // The project remembers the icon, and the next build stamps it: its first image is the PNG.
  ASSERT_TRUE(frame->closeProject());
  KVProject reopened;
  ASSERT_TRUE(reopened.Load(projectFile));
  const std::string ide = elsewhere / "KelVoxStudio.exe";
  // The built executable starts from this runtime image, packed twice into a fake IDE whose pack
  // the builder reads.
  const std::string runtime = kvtest::PeFixture::Contiguous(false, 3).Bytes();
  TempFolder::Write(ide, kvtest::IdeWithPack(kvtest::Pack({"ICON", kvtest::Xz(runtime), kvtest::Xz(runtime), "mac"})));
  ASSERT_TRUE(kvbuild::KVBuilder(reopened, ide).Build(1));
  kvpe::ResourceImage built;
  kvpe::ResourceSection stamped;
  const std::string image = TempFolder::Read(folder + "Res.exe");  // the parser keeps a view of it
  ASSERT_TRUE(built.Parse(image));
  ASSERT_TRUE(built.ReadResources(stamped));
  const auto id = kvpe::ResourceSection::Key::Id;
  // Type 14 is a group icon resource and 1033 is the US English language id.
  const kvpe::ResourceSection::Entry* group = stamped.Find(id(14), id(107), 1033);
  ASSERT_NE(group, nullptr);
  // A group icon is a 6 byte header plus 14 bytes for each image entry; the two images of
  // brand.ico give 6 + 28 = 34 bytes.
  EXPECT_EQ(group->data.size(), 6u + 2 * 14);
  // Type 3 holds single icon images; id 1 is the first one, which must be the PNG from brand.ico.
  const kvpe::ResourceSection::Entry* first = stamped.Find(id(3), id(1), 1033);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->data.rfind("\x89PNG", 0), 0u);
}

TEST_F(IconEditorTest, AProjectWithoutAnIconFileGetsThePickedOne) {
  openProject("", "");
  KVIconEditor* editor = open<KVIconEditor>("Icon");
  ASSERT_NE(editor, nullptr);
  // With no icon file the list is empty and there is nothing to preview.
  EXPECT_EQ(ListView_GetItemCount(editor->imageList()), 0);
  EXPECT_EQ(editor->previewIcon(), nullptr);
  SendMessageW(frame->window, WM_COMMAND, IDM_SAVE, 0);  // nothing picked: nothing to do
  Pump();
  EXPECT_EQ(record("Icon")->item->fileName, "");

  editor->pick(otherIcon("first.ico"));
  SendMessageW(frame->window, WM_COMMAND, IDM_SAVE, 0);
  Pump();
  EXPECT_EQ(editor->modified, 0);
  EXPECT_EQ(record("Icon")->item->Path(), resources + "first.ico");
  EXPECT_TRUE(TempFolder::Exists(resources + "first.ico"));
}

TEST_F(IconEditorTest, AnIconOfTheSameNameReplacesTheProjectIconInPlace) {
  openProject();
  KVIconEditor* editor = open<KVIconEditor>("Icon");
  ASSERT_NE(editor, nullptr);
  // "App.ico" differs from "app.ico" only in case, so saving overwrites the project icon rather
  // than adding a file.
  const std::string picked = otherIcon("App.ico");
  editor->pick(picked);
  SendMessageW(frame->window, WM_COMMAND, IDM_SAVE, 0);
  Pump();
  EXPECT_EQ(editor->modified, 0);
  // The project keeps the spelling of its existing name.
  EXPECT_EQ(record("Icon")->item->fileName, "app.ico");
  EXPECT_EQ(TempFolder::Read(resources + "app.ico"), TempFolder::Read(picked));
  KVIconFile saved;
  ASSERT_TRUE(saved.Load(resources + "app.ico"));
  // The overwritten file now has the two images of the picked icon.
  EXPECT_EQ(saved.Count(), 2u);
}

}  // namespace
