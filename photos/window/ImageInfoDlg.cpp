#include "photos/window/ImageInfoDlg.h"

#include "services/core/StringTable.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CImageInfoDlg::CImageInfoDlg(const QString& name, const QString& path, QWidget* parent)
    : QDialog(parent), m_info(ac::ReadPhotoInfo(path, name)) {
  setWindowTitle(QStringLiteral("撮影情報"));
  QFont font(ac::LoadStringResource(102));
  font.setPixelSize(12);
  setFont(font);
  auto* form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignRight);
  const std::pair<const char*, const QString*> rows[] = {
      {"ファイル名 :", &m_info.fileName},       {"ファイル容量 :", &m_info.fileSize}, {"カメラ :", &m_info.camera},
      {"撮影日時 :", &m_info.date},             {"解像度 :", &m_info.resolution},     {"シャッター速度 :", &m_info.shutter},
      {"レンズF値 :", &m_info.fNumber},         {"ISO感度 :", &m_info.iso},           {"焦点距離 :", &m_info.focal},
      {"フラッシュ :", &m_info.flash},
  };
  for (const auto& [label, value] : rows) {
    auto* text = new QLabel(*value);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QString::fromUtf8(label), text);
  }
  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(QStringLiteral("確認"), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}
