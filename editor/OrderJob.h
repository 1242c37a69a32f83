#pragma once
// What the composition of an order gets from the editor: the plan of the
// order's files, the cover's print bands, the upload target, the
// registration record and frozen copies of the pages. Built on the GUI
// thread from the editor's state; the worker never sees the live pages.
#include "editor/EditorState.h"
#include "order/CompositionWorker.h"

namespace ac {

struct OrderJobInput {
  const EditorState* editor = nullptr;
  // The registration's values the order road reckons: photo count, open flag, title.
  int maxPageCount = 0;
  bool openFlag = false;
  QString title;
  QString folder;                   // the composition folder
  QString workFolder;               // the album XML's folder
  QString logPath;                  // the program's log
  QString logFolder;
  QString coverId;                  // GetCoverID for a hard cover; empty otherwise
  int colorId = 0;                  // ColorID of the default parameters
  QString saveName;                 // the saved work's name, when saved
};

// The job, or nullopt when the editor has no parameters or guide tables.
std::optional<CompositionJob> BuildCompositionJob(const OrderJobInput& in);

}  // namespace ac
