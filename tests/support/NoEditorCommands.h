#pragma once
// The panels' commands of no editor, for tests that show panels without one:
// every call does nothing and reports failure. A test's fake derives from it
// and overrides what it watches.
#include "editor/EditCommands.h"

namespace ac {

class NoEditorCommands : public IEditCommands {
public:
  bool IsEditor() const override { return false; }
  bool IsBookOpen() const override { return false; }
  std::uint32_t RunType() const override { return 0; }
  const ST_DEFAULT_PARAM* DefaultParam() const override { return nullptr; }
  CImageObj* SelectedPhoto() const override { return nullptr; }
  CCartItem* EditCartItem() const override { return nullptr; }
  int GetPageCount() const override { return 0; }
  std::optional<QPoint> EditorClientPoint(QPoint /*global*/) const override { return std::nullopt; }
  RECT PageFrame() const override { return RECT{}; }
  const CTextObj* SelectedText() const override { return nullptr; }
  QSize BookPageSize() const override { return {}; }
  int BookType() const override { return 0; }
  int CoverType() const override { return 0; }
  int ThumbCount() const override { return 0; }
  int PhotoUseCount(bool /*local*/, const QString& /*key*/) const override { return 0; }
  const IPhotoCopyLimits* CopyLimits() const override { return nullptr; }
  void ShowThumbPage(int /*index*/) override {}
  void AddPage() override {}
  void DeletePage() override {}
  void ShowPagePanel(bool /*show*/) override {}
  void RotateImage() override {}
  void FlipImageH() override {}
  void FlipImageV() override {}
  void Crop() override {}
  int ResizeImage(int /*width*/, CObjControl* /*obj*/, int /*height*/) override { return 0; }
  int SetEffect(CImageObj* /*obj*/, int /*effect*/) override { return 0; }
  int SetCorrect(int /*value*/, int /*index*/, int /*final*/) override { return 0; }
  void SetModifyFlag(int /*modify*/) override {}
  int ReplaceTemplate(int /*allPages*/, const ST_XML_PAGEDATA* /*page*/) override { return 0; }
  void SetBackGroundImage(CCartItem* /*page*/, int /*left*/, const QString& /*path*/, int /*wrap*/) override {}
  void SetBackGroundColor(int /*left*/, COLORREF /*colour*/, int /*all*/) override {}
  void AddClipart() override {}
  int OnUserAddClipArtImage(std::uint32_t /*point*/, const ST_XML_FILE* /*file*/, int /*first*/) override {
    return 0;
  }
  void SaveRecentlyUsedCliparts() override {}
  int PhotoSelect(CObjControl* /*target*/) override { return 0; }
  void AddFrame() override {}
  bool IsLoggedIn() const override { return false; }
  AlbumDataList* SharedAlbums() override { return nullptr; }
  QString SharedFolderName() const override { return {}; }
  void SetSharedFolderName(const QString& /*name*/) override {}
  void SetPhotoSource(int /*source*/) override {}
  ILoginEditor* LoginEditor() override { return nullptr; }
  CTextObj* AddTextObject(const QString& /*text*/, const QString& /*face*/, int /*points*/, int /*alignment*/,
                          COLORREF /*color*/, bool /*bold*/, bool /*italic*/, bool /*underline*/,
                          bool /*shadow*/) override {
    return nullptr;
  }
  void SetTextColor(COLORREF /*color*/) override {}
  void SetTextBold(bool /*on*/) override {}
  void SetTextItalic(bool /*on*/) override {}
  void SetTextUnderLine(bool /*on*/) override {}
  void SetTextShadow(bool /*on*/) override {}
  void SetTextAlign(int /*alignment*/) override {}
  void SetTextFontSize(int /*points*/) override {}
  void SetTextFontName(const QString& /*face*/) override {}
  void RotateText() override {}
  void DeleteTextObject() override {}
  bool IsTextEditorVisible() const override { return false; }
  void EndTextEdit() override {}
  void AddTextObserver(ac::ITextObserver* /*observer*/) override {}
  void RemoveTextObserver(ac::ITextObserver* /*observer*/) override {}
  void SetTextMode(bool /*on*/) override {}
};

}  // namespace ac
