#pragma once
// The program's side of applying a theme and of switching the book to
// another type: the theme read from the service with its materials, the
// outer view's book size, the downloader window.
#include "editor/BookResize.h"
#include "editor/ThemeApply.h"

class CKeepsakeEditView;

// Applies the theme at url to the editor's album (tool bar). The theme read
// last and its address are kept in the view's theme record.
ac::ThemeEnd LoadThemeIntoEditor(CKeepsakeEditView* view, const QString& url);
// Switches the album to another product (the book dialog's flow); 1 on success.
int ReplaceBookOfEditor(CKeepsakeEditView* view, const ac::BookProduct& product);
