/*
 * Shows the system's open, save or folder dialog for one request and returns the chosen
 * file-system path or why it could not. ShowFileWindow sets up COM for the call and creates the
 * dialog object. Prepare then adds the options for the kind, the filter's file types, a save
 * extension and a title. The dialog is shown owned by the active window, and the picked item's
 * path is read. A cancel gives an answer with both fields empty; any other failure carries the
 * text ComMessage makes of the HRESULT.
 */
#include "runtime/win32/FileWindow.h"

#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>

#include <vector>

#include "common/Text.h"
#include "platform/win32/ComPtr.h"
#include "runtime/win32/ComMessage.h"

namespace kvrt {

namespace {

// COM for the length of one call; left as it was when the thread had it already.
class ComApartment {
public:
  // S_FALSE, meaning the thread already had COM in this apartment, still counts as SUCCEEDED and
  // must be balanced by CoUninitialize; a failure such as a different apartment is not undone.
  ComApartment() : result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComApartment() {
    if (SUCCEEDED(result)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

private:
  HRESULT result;
};

// Owns the string GetDisplayName allocates with the COM allocator; freeing a null pointer does
// nothing, so an early return before the call is harmless.
struct CoTaskText {
  wchar_t* text = nullptr;
  ~CoTaskText() { CoTaskMemFree(text); }
};

// Added to the dialog's own options. FOS_FORCEFILESYSTEM limits the choice to file-system items,
// which the SIGDN_FILESYSPATH lookup needs.
FILEOPENDIALOGOPTIONS OptionsFor(FileWindowKind kind) {
  switch (kind) {
    case FileWindowKind::OpenFile:
      return FOS_FORCEFILESYSTEM | FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST;
    case FileWindowKind::SaveFile:
      return FOS_FORCEFILESYSTEM | FOS_OVERWRITEPROMPT | FOS_PATHMUSTEXIST;
    case FileWindowKind::OpenDirectory:
      return FOS_FORCEFILESYSTEM | FOS_PICKFOLDERS | FOS_PATHMUSTEXIST;
  }
  return FOS_FORCEFILESYSTEM;
}

// The filter's texts in the wide form the dialog keeps pointers to while it is shown.
class FileTypes {
public:
  // Every string is made before any pointer is taken, since pushing into texts afterwards could
  // move strings and leave the specs pointing at freed memory.
  explicit FileTypes(const KVFileFilterList& filter) {
    for (const KVFileFilter& entry : filter.entries) {
      texts.push_back(kvtext::Utf8ToWide(entry.name));
      texts.push_back(kvtext::Utf8ToWide(entry.patterns));
    }
    // The texts alternate name, patterns, so entry k sits at 2k and 2k + 1.
    for (std::size_t i = 0; i < texts.size(); i += 2) specs.push_back({texts[i].c_str(), texts[i + 1].c_str()});
  }
  UINT Count() const { return static_cast<UINT>(specs.size()); }
  const COMDLG_FILTERSPEC* Specs() const { return specs.data(); }

private:
  std::vector<std::wstring> texts;
  std::vector<COMDLG_FILTERSPEC> specs;
};

HRESULT Prepare(IFileDialog& dialog, const FileWindowRequest& request, const FileTypes& types) {
  FILEOPENDIALOGOPTIONS options = 0;
  // The kind's flags are ORed into the options the dialog already has rather than replacing them;
  // each later step runs only if every earlier one succeeded.
  HRESULT result = dialog.GetOptions(&options);
  if (SUCCEEDED(result)) result = dialog.SetOptions(options | OptionsFor(request.kind));
  if (SUCCEEDED(result) && types.Count() > 0) {
    result = dialog.SetFileTypes(types.Count(), types.Specs());
    // The file-type index is one-based: 1 selects the filter's first entry.
    if (SUCCEEDED(result)) result = dialog.SetFileTypeIndex(1);
  }
  if (SUCCEEDED(result) && request.kind == FileWindowKind::SaveFile && !request.filter.defaultExtension.empty()) {
    result = dialog.SetDefaultExtension(kvtext::Utf8ToWide(request.filter.defaultExtension).c_str());
  }
  // After SetOptions: some implementations reset the title when the options change.
  if (SUCCEEDED(result) && !request.title.empty()) result = dialog.SetTitle(kvtext::Utf8ToWide(request.title).c_str());
  return result;
}

FileWindowAnswer Failed(HRESULT result) { return {std::string(), ComMessage(result)}; }

}  // namespace

FileWindowAnswer ShowFileWindow(const FileWindowRequest& request) {
  const ComApartment apartment;
  // A folder is picked with the open dialog plus FOS_PICKFOLDERS.
  const CLSID& kind = request.kind == FileWindowKind::SaveFile ? CLSID_FileSaveDialog : CLSID_FileOpenDialog;
  KVComPtr<IFileDialog> dialog;
  HRESULT result = CoCreateInstance(kind, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog, dialog.PutVoid());
  if (FAILED(result)) return Failed(result);
  // A folder window gets an empty list, so no file types are set whatever the request's filter
  // holds.
  const FileTypes types(request.kind == FileWindowKind::OpenDirectory ? KVFileFilterList() : request.filter);
  result = Prepare(*dialog.Get(), request, types);
  if (FAILED(result)) return Failed(result);
  result = dialog->Show(GetActiveWindow());
  // A cancel returns both fields empty, so the caller clears kv.lastError() and gives "".
  if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return {};
  if (FAILED(result)) return Failed(result);
  KVComPtr<IShellItem> item;
  result = dialog->GetResult(item.Put());
  if (FAILED(result)) return Failed(result);
  CoTaskText path;
  result = item->GetDisplayName(SIGDN_FILESYSPATH, &path.text);
  // A success that still yields no text is reported as E_FAIL.
  if (FAILED(result) || path.text == nullptr) return Failed(FAILED(result) ? result : E_FAIL);
  return {kvtext::WideToUtf8(path.text), std::string()};
}

}  // namespace kvrt
