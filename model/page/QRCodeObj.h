#pragma once
// A QR code on a page: a photo object whose picture is a symbol bitmap made
// from its text rather than a file. The symbol is drawn with 4 x 4 pixel
// modules inside a 16-pixel white quiet zone.
#include "model/page/ImageObj.h"

#include <QByteArray>
#include <QImage>

class QPainter;

class CQRCodeObj : public CImageObj {
public:
  CQRCodeObj();
  // A new QR code holding this one's frame, text and symbol.
  std::unique_ptr<CObjControl> Clone() const override;
  // Makes the symbol bitmap of m_strURL (into m_pbmAdjust). 1 on success.
  int CreateQRCode();
  // Draws the symbol stretched into the frame; an empty text draws nothing
  // and succeeds. 0 without a painter or without a symbol.
  int DrawQRCodeObj(QPainter* dc) const;
};

// The bytes a QR text is encoded from: the text in the ANSI code page (CP932)
// when that holds every character, otherwise UTF-8.
QByteArray QRCodeBytes(const QString& text);
// The symbol of the bytes at error-correction level H, smallest version:
// (4 w + 32)^2 pixels, RGB888, for w x w modules. Null on failure.
QImage CreateBarcodeImage(const QByteArray& bytes);
