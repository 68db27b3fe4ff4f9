/*
 * Maps each project document kind to a function that makes its editor from the frame's services.
 * MakeEditor scans the table in order and calls the first row whose kind matches. Each factory
 * takes only the services its editor needs, and a kind with no row gets null.
 */
#include "app/frame/EditorKinds.h"

#include <iterator>

#include "designer/WindowEditor.h"
#include "editing/SourceEditor.h"
#include "resedit/BitmapEditor.h"
#include "resedit/IconEditor.h"
#include "resedit/VersionEditor.h"

namespace {

using Factory = std::unique_ptr<KVEditorBase> (*)(const EditorServices& services);

struct EditorRow {
  ProjectItemType kind;
  Factory make;
};

// Beside the portable kinds table: each kind's editor. Sources and library declarations
// share the source editor.
const EditorRow kEditors[] = {
    {ProjectItemType::SourceFile,
     [](const EditorServices& s) -> std::unique_ptr<KVEditorBase> { return std::make_unique<KVSourceEditor>(s.sense); }},
    {ProjectItemType::DialogWindow,
     [](const EditorServices& s) -> std::unique_ptr<KVEditorBase> {
       return std::make_unique<KVWindowEditor>(s.propertyGrid, s.host);
     }},
    {ProjectItemType::ExternalLibrary,
     [](const EditorServices& s) -> std::unique_ptr<KVEditorBase> { return std::make_unique<KVSourceEditor>(s.sense); }},
    {ProjectItemType::VersionInfo,
     [](const EditorServices&) -> std::unique_ptr<KVEditorBase> { return std::make_unique<KVVersionEditor>(); }},
    {ProjectItemType::Icon,
     [](const EditorServices& s) -> std::unique_ptr<KVEditorBase> { return std::make_unique<KVIconEditor>(s.host); }},
    {ProjectItemType::Bitmap,
     [](const EditorServices&) -> std::unique_ptr<KVEditorBase> { return std::make_unique<KVBitmapEditor>(); }},
};

}  // namespace

std::unique_ptr<KVEditorBase> MakeEditor(ProjectItemType kind, const EditorServices& services) {
  // A linear scan over six rows; the first match wins.
  for (const EditorRow& row : kEditors) {
    if (row.kind == kind) return row.make(services);
  }
  return nullptr;
}
