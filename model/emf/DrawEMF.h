#pragma once
// Drawing of clip-art and stamp metafiles (enhanced metafiles).
#include "model/emf/PictureState.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

// Draws the metafile file into the painter, fitted into rect (the painter's
// coordinates). rasterize non-zero: anti-aliased drawing; 0: plain drawing
// (no anti-aliasing). 1 when the file was read and played to its end; 0 for
// a missing, empty or unreadable file or a playback that stopped at a broken
// record or at its time (what was drawn before it stays). A picture not
// drawn whole -- a bitmap in it too large to draw, a playback out of its
// time, a picture record whose picture file is cut short, a file that does
// not play (a stamp damaged after it was placed) -- is reported
// (ac::ReportPictureState, a Metafile's TooLarge, OutOfTime, Cut, Unreadable) by
// whichever road meets it (page, thumbnail, print or a picture's load); the
// editor tells it once a file. With fileFault given, a file that is not
// there (Missing) or does not play at all (Unreadable: empty, unreadable,
// stopped at a broken record) is not reported here but left in *fileFault
// (Whole otherwise) for the caller to report as the picture it is (a
// photo, a clip art), in the state its load gives the same file; one whose
// picture records are drawn from a picture file cut short (reported here)
// leaves Cut there, so that its drawing labels it. With part given (x, y,
// width, height in the picture's natural pixels, EMFNaturalSize: a photo's
// crop), only that part is drawn, fitted into rect and cut to it; the part
// is first held to the picture as a photo file's crop is held to its file
// (ac::CropWithin: one that keeps nothing, or a mere line, is the whole). Safe to
// call from several threads at once, each with its own painter.
int DrawEMF(QPainter* dc, const QString& path, int rasterize, QRect rect, ac::PictureState* fileFault = nullptr,
            const QRectF& part = QRectF());
// The same for a metafile already in memory, reporting nothing. *refusedBitmaps
// gets the bitmap records this playback was the first to find too large or
// broken (drawn as missing; later playbacks draw them so without trying
// again); *outOfTime whether the playback stopped at its time; *cutBitmaps
// the picture records it drew from picture files cut short (every playback).
int DrawEMFData(QPainter* dc, const QByteArray& data, int rasterize, const QRectF& rect,
                int* refusedBitmaps = nullptr, bool* outOfTime = nullptr, int* cutBitmaps = nullptr);
// The bytes of a metafile file as the drawings read it (the files read last
// kept while they stay as they were); empty for a missing or empty file, one
// that cannot be read, or one larger than a metafile of ours (256 MB).
QByteArray ReadMetafileFile(const QString& path);
// Tests: the time every playback may take (0: its own, SCEMFRasterizer's).
void SetMetafilePlayTimeForTesting(qint64 milliseconds);
// The time every playback may take, which the check of a metafile before an
// order holds it to as well (model/emf/MetafileCheck.h).
qint64 MetafilePlayMilliseconds();
// The metafile's natural size: its frame in pixels of the device it was
// recorded on; empty when it cannot be read or is too large to rasterize.
QSize EMFNaturalSize(const QByteArray& data);
// The whole metafile drawn anti-aliased on a transparent image at its natural
// size, or smaller when need (non-empty) is: the least size of its
// proportions covering need; a null image when it cannot be read or stops
// at a broken record. A playback out of its time gives what it drew, with
// *outOfTime set, never an empty picture. Its bitmaps are decoded no larger
// than they are drawn. The file's road tells a picture not drawn whole as
// DrawEMF does. *unreadableBitmaps counts the picture records it was drawn
// without because their pictures cannot be read, whichever playback first
// found them so. With part given (as DrawEMF's), only that part is drawn, at
// its own size in the picture's pixels or the least of its proportions
// covering need, held within the largest natural size; the part held to
// the picture as DrawEMF holds it (*naturalSize is still the whole
// picture's).
QImage RasterizeEMF(const QString& path, QSize need = QSize(), int* refusedBitmaps = nullptr,
                    QSize* naturalSize = nullptr, bool* outOfTime = nullptr, int* cutBitmaps = nullptr,
                    int* unreadableBitmaps = nullptr, const QRectF& part = QRectF());
QImage RasterizeEMFData(const QByteArray& data, QSize need = QSize(), int* refusedBitmaps = nullptr,
                        bool* outOfTime = nullptr, int* cutBitmaps = nullptr);

