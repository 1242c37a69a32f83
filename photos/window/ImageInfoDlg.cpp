/*
 * Reads one photo's shooting data in the constructor and lays it out as rows of caption and value
 * above a single closing button. The data is read in the initializer list, because the body takes
 * the addresses of the fields of m_info.
 */
#include "photos/window/ImageInfoDlg.h"

#include "services/core/StringTable.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CImageInfoDlg::CImageInfoDlg(const QString& name, const QString& path, QWidget* parent)
    : QDialog(parent), m_info(ac::ReadPhotoInfo(path, name)) {
  setWindowTitle(LoadFormatString(9410));
  QFont font(ac::LoadStringResource(102));
  font.setPixelSize(12);
  setFont(font);
  auto* form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignRight);
  // Caption string number and value, in display order. The pointers serve only the loop below,
  // where the labels copy the text; an empty value still gets its row.
  const std::pair<unsigned, const QString*> rows[] = {
      {9411, &m_info.fileName}, {9412, &m_info.fileSize}, {9413, &m_info.camera},  {9414, &m_info.date},
      {9415, &m_info.resolution}, {9416, &m_info.shutter}, {9417, &m_info.fNumber}, {9418, &m_info.iso},
      {9419, &m_info.focal},    {9420, &m_info.flash},
  };
  for (const auto& [label, value] : rows) {
    auto* text = new QLabel(*value);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(LoadFormatString(label), text);
  }
  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(LoadFormatString(9421), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  // Installing the layout on the dialog also makes the dialog the parent of the row widgets in the
  // nested form.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}
