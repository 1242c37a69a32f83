/*
 * Loads a book type's page templates into the caller's storage and draws them as small pictures
 * grouped by frame count. LoadLayoutCatalogue has to run first, as BuildTemplateThumbs only reads
 * what it left there. The index lists lead from a thumbnail back to its place in Pages, so they
 * hold only while those templates stay unchanged. Counting and drawing share isFrame, which keeps
 * list numbers and pictures in agreement.
 */
#include "panels/LayoutCore.h"

#include "model/graphics/Geometry.h"
#include "platform/Log.h"
#include "services/catalog/BookCatalogue.h"
#include "services/catalog/Catalog.h"
#include "services/catalog/LayoutFile.h"
#include "services/files/FileOps.h"
#include "services/xml/XML.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace ac {

namespace {
// A record whose rectangle is empty or inverted is no frame.
bool isFrame(const ST_XML_IMAGEDATA& r) {
  return r.LayoutRect.right > r.LayoutRect.left && r.LayoutRect.bottom > r.LayoutRect.top;
}

// Reads the book type's templates from a loaded catalogue.
bool readTemplates(int bookType, CXML& xml, ST_XML_TEMPLATEDATA* templates) {
  if (!xml.m_bLoadStatus) return false;
  ReleaseTemplateData(templates);
  // An empty page list counts as failure too, which sends the caller on to its next source.
  return GetLayoutData(xml, bookType, templates) != 0 && !templates->Pages.empty();
}
}  // namespace

int FrameCount(const ST_XML_PAGEDATA& page) {
  return int(std::count_if(page.ImageList.begin(), page.ImageList.end(),
                           [](const auto& r) { return r && isFrame(*r); }));
}

LayoutLoad LoadLayoutCatalogue(int bookType, int* loadedBookType, const QString& url, const QString& localCopy,
                               bool online, ST_XML_TEMPLATEDATA* templates) {
  LayoutLoad result;
  if (!templates || !loadedBookType) return result;
  if (bookType == *loadedBookType) {
    result.unchanged = true;
    return result;
  }
  // Taken before loading, so a failing catalogue is not read again until the book type changes.
  *loadedBookType = bookType;
  // From here on the caller's former templates are gone, whatever the outcome.
  ReleaseTemplateData(templates);
  if (online && !url.isEmpty()) {
    CXML xml(url, 1);
    if (readTemplates(bookType, xml, templates)) {
      QDir().mkpath(QFileInfo(localCopy).absolutePath());
      // A failed save is only logged: the templates are already in memory and the load still
      // counts as the service's.
      if (!xml.SaveXML(localCopy)) AC_LOG("SaveXML failed : %s", localCopy);
      result.source = LayoutSource::Service;
      return result;
    }
    // Stands if there is no local copy; a readable local copy clears it again.
    if (xml.m_bLoadStatus) result.readFailed = true;
    AC_LOG("the service's layouts cannot be had; the local copy is read");
  }
  if (!IsExistFile(localCopy)) return result;
  CXML local(localCopy, 1);
  if (readTemplates(bookType, local, templates)) {
    result.source = LayoutSource::LocalCopy;
    result.readFailed = false;
    return result;
  }
  AC_LOG("ERROR");
  ReleaseTemplateData(templates);
  result.readFailed = true;
  return result;
}

std::vector<int> TemplateThumbs::Counts() const {
  std::vector<int> counts;
  // List 0 mixes all counts, so it is no count itself and the loop starts at 1.
  for (size_t n = 1; n < images.size(); ++n)
    if (!images[n].empty()) counts.push_back(int(n));
  return counts;
}

TemplateThumbs BuildTemplateThumbs(const ST_XML_TEMPLATEDATA& templates, int pageWidth, int pageHeight,
                                   int bookType, QSize listClient, bool vertical) {
  TemplateThumbs out;
  if (pageWidth <= 0 || pageHeight <= 0) return out;
  const int cw0 = listClient.width() - (vertical ? 20 : 0);
  const int ch0 = listClient.height() - (vertical ? 0 : 20);
  const RECT fit = GetFitRect(0, 0, std::max(cw0, 1), std::max(ch0, 1), pageWidth, pageHeight);
  const int cw = fit.right - fit.left;
  const int ch = fit.bottom - fit.top;
  if (cw <= 4 || ch <= 4) return out;
  out.cell = {cw, ch};
  int most = 0;
  for (const auto& page : templates.Pages) most = std::max(most, FrameCount(page));
  // One list for each count from 0 to the largest, so a template with n frames has its slot;
  // counts that do not occur leave empty lists.
  out.images.resize(size_t(most) + 1);
  out.index.resize(size_t(most) + 1);

  const bool landscape = IsLandscapeBook(bookType);
  int tw = 0, th = 0;
  double s = 0;
  // The leading side fills the cell less 4 pixels and sets the scale. For a landscape page of 400
  // x 200 in a cell 104 wide, tw is 100, s is 0.25 and th is 50.
  if (landscape) {
    tw = cw - 4;
    s = double(tw) / pageWidth;
    th = int(double(pageHeight) * tw / pageWidth + 0.5);
  } else {
    th = ch - 4;
    s = double(th) / pageHeight;
    tw = int(double(pageWidth) * th / pageHeight + 0.5);
  }
  out.thumb = {tw, th};
  const int ox = (cw - tw) / 2;
  const int oy = (ch - th) / 2;

  for (size_t k = 0; k < templates.Pages.size(); ++k) {
    const ST_XML_PAGEDATA& page = templates.Pages[k];
    QImage cell(cw, ch, QImage::Format_RGB32);
    cell.fill(QColor(242, 242, 242));
    QPainter p(&cell);
    int frames = 0;
    for (const auto& r : page.ImageList) {
      if (!r || !isFrame(*r)) continue;
      const RECT& lr = r->LayoutRect;
      // Sizes come from the rounded edges, so frames sharing an edge on the page also meet in the
      // picture. At s = 0.25, left 10 and right 50 become 3 and 13, a width of 10.
      const QRectF box(int(lr.left * s + 0.5) + ox, int(lr.top * s + 0.5) + oy,
                       int(lr.right * s + 0.5) - int(lr.left * s + 0.5),
                       int(lr.bottom * s + 0.5) - int(lr.top * s + 0.5));
      p.save();
      if (r->Angle != 0.0f) {
        const QPointF c = box.center();
        // Turns the box about its own centre; the three steps act on a point from the last to the
        // first.
        p.setTransform(QTransform().translate(c.x(), c.y()).rotate(r->Angle).translate(-c.x(), -c.y()));
      }
      p.fillRect(box, QColor(151, 151, 151));
      p.setPen(QPen(Qt::black, 1));
      p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
      p.restore();
      ++frames;
    }
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(QRectF(ox, oy, tw, th).adjusted(0.5, 0.5, -0.5, -0.5));
    p.end();
    if (frames == 0) continue;  // a template without photo frames gets no thumbnail
    // Picture and template number are added in step to list n and to list 0, so that images and
    // index stay paired.
    out.images[size_t(frames)].push_back(cell);
    out.index[size_t(frames)].push_back(int(k));
    out.images[0].push_back(cell);
    out.index[0].push_back(int(k));
  }
  return out;
}

}  // namespace ac
