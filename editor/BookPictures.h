#pragma once
// The open book as the words about its pictures name it: the name the
// customer knows a picture file by and the pages holding it
// (IPictureBook, editor/PictureTeller.h). The editing session sets its
// editor's book while it stands.
#include "editor/PictureTeller.h"

namespace ac {

class EditorState;

class BookPictures final : public IPictureBook {
public:
  explicit BookPictures(const EditorState& editor);
  ~BookPictures() override;
  BookPictures(const BookPictures&) = delete;
  BookPictures& operator=(const BookPictures&) = delete;

  QString NameOf(const QString& path) const override;
  int FirstPageOf(const QString& path) const override;
  QString PagesOf(const QStringList& paths) const override;

private:
  const EditorState& m_editor;
};

}  // namespace ac
