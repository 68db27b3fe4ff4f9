// The window framework every window, pane, dialog and editor of the IDE derives from, and
// the documents seam through which panes and editors reach the frame.
#pragma once

#include "ui/Dialog.h"
#include "ui/DocumentHost.h"
#include "ui/DocumentRecord.h"
#include "ui/EditorBase.h"
#include "ui/ScrollDialog.h"
#include "ui/SingleEdit.h"
#include "ui/Window.h"
