#pragma once
// CRetouchPreviewDlg: the modal retouching dialog for one JPEG photo. A strip of
// tool buttons above the canvas, a row of tool options that changes with
// the active tool, and Save As and Close. Enter applies the active tool and
// Esc cancels it; neither closes the dialog. The result is 1 after a save,
// 2 after Close or the close box.
#include "retoucher/RetouchTexts.h"
#include "retoucher/RetoucherView.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <map>

class QComboBox;
class QDateEdit;
class QLabel;

namespace ac::retouch {
class CCustomDrawSliderCtrl;
class CRetouchButton;
}  // namespace ac::retouch

class CRetouchPreviewDlg : public QDialog, public ac::retouch::IRetouchDialog {
  Q_OBJECT
public:
  // Control ids of the dialog.
  enum : int {
    IDC_BOTTOM = 2000, IDC_CENTER = 2001, IDC_LEFT = 2002, IDC_RIGHT = 2003, IDC_TOP = 2004, IDC_VCENTER = 2005,
    IDC_APPLY = 2006, IDC_CANCEL = 2007, IDC_CLOSE = 2008, IDC_COLOR = 2009, IDC_DATE = 2010, IDC_DRAG = 2012,
    IDC_INIT = 2013, IDC_REDEYE = 2014, IDC_ROTFLIP = 2015, IDC_ROTLEFT = 2016, IDC_ROTRIGHT = 2017, IDC_SAVE = 2018,
    IDC_SAVEAS = 2019, IDC_STRAIGHT = 2020, IDC_TEXT = 2021, IDC_TRIM = 2022, IDC_VFLIP = 2023, IDC_ZOOMIN = 2024,
    IDC_ZOOMOUT = 2025, IDC_FACE = 2026, IDC_SIZE = 2027, IDC_PRINTSIZE = 2029, IDC_BLACK = 2030, IDC_RED = 2031,
    IDC_WHITE = 2032, IDC_DATEPICKER = 2033, IDC_BOLD = 2035, IDC_TEXTCOLOR = 2036, IDC_ITALIC = 2037,
    IDC_ULINE = 2038, IDC_SLIDER = 2039, IDC_TICKS = 2040, IDC_COOLER = 2041, IDC_WARMER = 2042, IDC_BUDDY = 2043,
    IDC_TRIMHINT = 2044,
  };

  // screenHeight 0: the height of the screen the dialog shows on.
  CRetouchPreviewDlg(QWidget* parent, const QString& imagePath, const QString& imageName, int screenHeight = 0);
  ~CRetouchPreviewDlg() override;

  // Builds the host frame, the canvas and the controls and loads the photo.
  // False when the dialog cannot be made (the export then returns -1).
  bool Create();

  // What the canvas tells and asks (ac::retouch::IRetouchDialog).
  void SetModified(bool modified) override;
  bool IsModified() const { return m_bModified; }
  void SetPending(bool pending) override { m_bPending = pending; }
  bool IsPending() const override { return m_bPending; }
  void SetToolPanel(int state);
  int ToolPanel() const { return m_nPanel; }
  bool HasDate() const { return m_bDate; }
  int CanvasSize() const { return m_nCanvas; }

  QWidget* Control(int id) const;
  CRetoucherView* View() const { return m_pView; }
  QString Folder() const { return m_strFolder; }
  QString Name() const { return m_strName; }
  QString Path() const { return m_strPath; }

  // Commands.
  void OnTool(int id);
  void OnRotate(int id);
  void OnApply();
  void OnInit();
  void OnSave();
  void OnSaveAs();
  void OnPrintSize(int index);
  void OnSlider(int value);

protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

private:
  ac::retouch::CRetouchButton* AddButton(int id, ac::retouch::Label label, QRect rect, bool toggle = false);
  void SetupSlider();
  void HandleKey(int key);
  bool WritePhoto(const QString& path);

  QString m_strFolder, m_strName, m_strPath;
  bool m_bDate = false;
  bool m_bModified = false;
  bool m_bPending = false;
  int m_nPanel = 0;
  int m_nCanvas = 640;
  int m_nScreenHeight = 0;
  QImage m_bmpBackground;
  CRetoucherView* m_pView = nullptr;
  QWidget* m_pFrame = nullptr;
  std::map<int, QWidget*> m_controls;
  ac::retouch::CCustomDrawSliderCtrl* m_pSlider = nullptr;
  QLabel* m_pBuddy = nullptr;
  QComboBox* m_pPrintSize = nullptr;
  QComboBox* m_pFace = nullptr;
  QComboBox* m_pSize = nullptr;
  QDateEdit* m_pDatePicker = nullptr;
};
