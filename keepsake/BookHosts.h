#pragma once
// The program's side of applying a theme and of switching the book to
// another type: the theme read from the service with its materials, the
// outer view's book size, the downloader window.
#include "editor/BookResize.h"
#include "editor/ThemeApply.h"

class CKeepsakeEditView;
class CKeepsakeView;

// Applies the theme at url to the editor's album (tool bar). The theme read
// last and its address are kept in the view's theme record.
ac::ThemeEnd LoadThemeIntoEditor(CKeepsakeEditView* view, const QString& url);
// Switches the album of the outer view's editor to another product through
// the editor's book road (the book dialog's flow); the outer view takes the
// new book size and reloads its price list. 1 on success; 0 with the book as
// it was (the user was told).
int ReplaceBookOfEditor(CKeepsakeView* outer, const ac::BookProduct& product);
