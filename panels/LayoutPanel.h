#pragma once
// CSubViewLayout: the layout panel. It shows the page layouts of the book
// type as schematic thumbnails, filtered by their number of photo frames,
// and hands the one clicked to the editor for the current page or all pages.
// It keeps the book its layouts were loaded for (ac::IBookPanel): the same
// book again keeps them, a book of another type loads them anew, one of
// another page size draws their pictures again.
#include "editor/LayoutCommands.h"
#include "panels/BookPanel.h"
#include "panels/LayoutCore.h"
#include "ui/skin/SkinView.h"

#include <QTimer>

#include <functional>

class CTemplateListCtrl;
class QCheckBox;
class QComboBox;
class QLabel;

class CSubViewLayout : public CxSkinView, public ac::IBookPanel {
  Q_OBJECT
public:
  explicit CSubViewLayout(QWidget* parent = nullptr);
  ~CSubViewLayout() override;

  void SetEditCommands(ac::ILayoutCommands* editor) { m_pEditor = editor; }
  // The book's page size (outer view), read when the thumbnails are drawn.
  void SetPageSize(int width, int height) { m_nPageWidth = width; m_nPageHeight = height; }
  // The panel switch: (re)load for the album's book when it differs.
  void ArmLoadTimer() { m_loadTimer.start(100); }
  // Another book stands: the load timer armed when it differs from the loaded one.
  void SetBook(const ac::PanelBook& book) override;
  ac::PanelBook LoadedBook() const override { return m_loadedFor; }
  // Loads the templates of the editor's book unless they are loaded for it
  // already (for a book of the same type, only their pictures are drawn again).
  void LoadTemplateData();
  void ReleaseLayoutData();
  // A thumbnail was clicked (item index of the shown list); the editor's result or -1.
  int OnUserSelectedItemChanged(int item);
  // The photo-count filter: entry text "全体表示" or a count.
  void SelectCount(int entry);

  // Where the catalogue comes from and where its local copy lies.
  QString m_strCatalogueUrl;
  QString m_strLocalCopy;
  // Tests: the online answer (null: InternetConnected).
  std::function<bool()> m_isOnline;

  QComboBox* CountBox() const { return m_cmbCount; }
  QCheckBox* AllPagesCheck() const { return m_chkAll; }
  CTemplateListCtrl* TemplateList() const { return m_lstTemplate; }
  const ac::TemplateThumbs& Thumbs() const { return m_thumbs; }
  const ST_XML_TEMPLATEDATA& Templates() const { return m_templates; }
  ac::LayoutSource LastSource() const { return m_lastSource; }

  void RecalcLayout();

protected:
  void OnDraw(QPainter& p) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void CreateTemplateImageList();
  void ShowList(int n);

  ac::ILayoutCommands* m_pEditor = nullptr;
  QLabel* m_lblCount = nullptr;
  QComboBox* m_cmbCount = nullptr;
  QCheckBox* m_chkAll = nullptr;
  CTemplateListCtrl* m_lstTemplate = nullptr;
  ST_XML_TEMPLATEDATA m_templates;
  int m_nLoadedBookType = 9999;  // the book type whose templates are held (9999: none yet)
  ac::PanelBook m_loadedFor;      // the book the templates and their pictures are for
  ac::TemplateThumbs m_thumbs;
  int m_nShown = -1;
  int m_nPageWidth = 0;
  int m_nPageHeight = 0;
  QTimer m_loadTimer;
  QTimer m_initTimer;
  ac::LayoutSource m_lastSource = ac::LayoutSource::None;
};
