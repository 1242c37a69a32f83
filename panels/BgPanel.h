#pragma once
// CSubViewBg: the background panel. A single colour or a design picture of
// the service's background catalogue goes onto the left page, the right
// page or every page. The chosen picture is fetched when it is missing and
// checked before the editor gets its path. It keeps the book its catalogue
// was loaded for (ac::IBookPanel): another book of the same type and page
// size keeps the catalogue, any other loads it anew.
#include "editor/BackgroundCommands.h"
#include "panels/BookPanel.h"
#include "panels/BgCore.h"
#include "services/catalog/Catalog.h"
#include "ui/skin/SkinView.h"

#include <QColor>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CxSkinButton;
class CBackgroundImageListCtrl;
class QCheckBox;
class QComboBox;
class QLabel;

class CSubViewBg : public CxSkinView, public ac::IBookPanel {
  Q_OBJECT
public:
  explicit CSubViewBg(QWidget* parent = nullptr);
  ~CSubViewBg() override;

  void SetEditCommands(ac::IBackgroundCommands* editor) { m_pEditor = editor; }
  // The first load of the catalogue and the first category (OnInitialUpdate).
  void OnInitialUpdate();
  // Another book stands: the catalogue loaded again (after 100 ms) when
  // the book differs from the one it was loaded for.
  void SetBook(const ac::PanelBook& book) override;
  ac::PanelBook LoadedBook() const override { return m_loadedFor; }
  void Reload();
  // 1 when the catalogue was loaded now (then for the editor's book).
  int GetBackgroundData();
  void ShowCategory(int index);
  // A strip item was clicked: fetch, check, hand to the editor. 0.
  int OnUserSetBG(const ST_XML_BG_ITEM* item);
  void OnColour();
  void OnScopeClicked(int id);
  // The editor opened the panel for one page half: that half checked alone.
  void CheckHalf(bool left) { SetScope(ac::BgScope{left, !left, false}); }

  // Tests and the program: the online answer, the download of one picture
  // (the downloader window when null), the colour dialog.
  std::function<bool()> m_isOnline;
  ac::BgDownloader m_download;
  std::function<std::optional<QColor>()> m_chooseColour;
  QString m_strBgFolder;     // local background pictures (data folder 8, source tree)
  QString m_strLocalCopy;    // the catalogue's local copy

  QCheckBox* LeftCheck() const { return m_chkLeft; }
  QCheckBox* RightCheck() const { return m_chkRight; }
  QCheckBox* AllCheck() const { return m_chkAll; }
  QComboBox* CategoryBox() const { return m_cmbCategory; }
  CBackgroundImageListCtrl* Strip() const { return m_lstStrip; }
  const std::vector<ST_XML_BG_GROUP>& Groups() const { return m_groups; }
  // The reason of the last refused picture (empty when it was applied).
  const QString& LastError() const { return m_strLastError; }

  void RecalcLayout();

protected:
  void OnDraw(QPainter& p) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  ac::BgScope Scope() const;
  void SetScope(const ac::BgScope& scope);

  ac::IBackgroundCommands* m_pEditor = nullptr;
  QCheckBox* m_chkLeft = nullptr;
  QCheckBox* m_chkRight = nullptr;
  QCheckBox* m_chkAll = nullptr;
  QLabel* m_lblColour = nullptr;
  CxSkinButton* m_btnColour = nullptr;
  QLabel* m_lblDesign = nullptr;
  QComboBox* m_cmbCategory = nullptr;
  CBackgroundImageListCtrl* m_lstStrip = nullptr;
  std::vector<ST_XML_BG_GROUP> m_groups;
  int m_nShownGroup = -1;
  QTimer m_reloadTimer;
  ac::PanelBook m_loadedFor;  // the book the catalogue's groups were read for
  QString m_strLastError;
};
