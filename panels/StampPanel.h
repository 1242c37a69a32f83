#pragma once
// CSubViewStamp: the stamp panel. It shows one category of the clip-art
// catalogue's stamps at a time in its strip, from which stamps are dragged
// onto the page; the favourites and the stamps used in this album are one
// click away, and the add button opens the full clip-art picker. The strip's
// pictures are fetched and drawn by the shared thumbnail engine's workers;
// one picture that cannot be had leaves only its own cell empty.
#include "editor/StampCommands.h"
#include "panels/StampCore.h"
#include "ui/skin/SkinView.h"

#include <functional>
#include <memory>

class CStampListCtrl;
class CxSkinButton;
class QComboBox;

class CSubViewStamp : public CxSkinView {
  Q_OBJECT
public:
  explicit CSubViewStamp(QWidget* parent = nullptr);
  ~CSubViewStamp() override;

  void SetEditCommands(ac::IStampCommands* editor);
  // The outer view's categories (not owned) and the clip-art address.
  void SetCategories(ClipArtFolderList* categories, const QString& clipArtUrl);
  // Fills the category box and shows the first category.
  void LoadStampData();
  // After stamps were placed through the picker: the favourites again when shown.
  void RefreshRecentlyList();
  // Rebuilds the strip for the category box's entry (stops the running build first).
  void RunThread();
  void TerminateChangeIconThread();
  void OnFavorites();
  void OnUsed();
  void OnCategorySelected();

  // Tests and the program: the online answer; the clip-art folder.
  std::function<bool()> m_isOnline;
  QString m_strClipArtFolder;

  QComboBox* CategoryBox() const { return m_cmbCategory; }
  CStampListCtrl* Strip() const { return m_lstStamp; }
  CxSkinButton* FavoritesToggle() const { return m_btnFavorites; }
  CxSkinButton* UsedToggle() const { return m_btnUsed; }
  ac::CThumbnailEngine& Engine() { return *m_engine; }
  const ac::StampCategories& Categories() const { return m_categories; }
  ST_XML_CLIPART_FOLDER& UsedCategory() { return m_usedCategory; }
  int BuiltCount() const { return m_nBuilt; }
  int FailedCount() const { return m_nFailed; }

  void RecalcLayout();

protected:
  void OnDraw(QPainter& p) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  ac::IStampCommands* m_pEditor = nullptr;
  CxSkinButton* m_btnAdd = nullptr;
  CxSkinButton* m_btnFavorites = nullptr;
  CxSkinButton* m_btnUsed = nullptr;
  QComboBox* m_cmbCategory = nullptr;
  CStampListCtrl* m_lstStamp = nullptr;
  ST_XML_CLIPART_FOLDER m_usedCategory;
  ClipArtFolderList* m_pCategoryList = nullptr;
  QString m_strBaseURL;
  ac::StampCategories m_categories;
  // set while the build is stopped: a download in progress ends at once
  std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<ac::CThumbnailEngine> m_engine;
  std::vector<int> m_jobItems;  // strip item of each job of the running build
  int m_nBuilt = 0;
  int m_nFailed = 0;
};
