#pragma once
// The page strip's thumbnails, drawn off the GUI thread.
//
// A request copies the pages (editor/PageSnapshot) on the GUI thread; a
// thread of the thumbnailer then draws the copies on the worker pool, first
// page first, each picture decoded only as large as the thumbnail shows it
// (JPEG DCT scaling). Finished pictures wait behind the thumbnailer's lock
// until the GUI thread takes them. A page asked again supersedes its older
// picture, and a forgotten page's picture is dropped; the page pointers are
// keys only and never read off the GUI thread. The drawing never shows a
// message and never waits on the GUI thread.
#include "editor/EditorState.h"

#include <QImage>
#include <QSize>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ac {

class PageSnapshot;

// Where a page lies in its thumbnail: the page unit (W x H page pixels, the
// spine included) is scaled so that the spread without its spine fills
// width x height pixels from the top left corner.
struct PageThumbLayout {
  int pageWidth = 0;   // W
  int pageHeight = 0;  // H
  int spine = 0;
  int width = 0;       // of the drawn spread in the thumbnail
  int height = 0;
  bool IsEmpty() const { return pageWidth <= 0 || pageHeight <= 0 || width <= 0 || height <= 0; }
  // Thumbnail pixels per page pixel.
  double ScaleX() const { return double(width) / double(pageWidth - spine); }
  double ScaleY() const { return double(height) / double(pageHeight); }
};
PageThumbLayout ThumbLayoutOf(const EditorState& editor, const CCartItem& page, QSize thumbSize);

// The light grey around the page in a thumbnail.
inline constexpr QRgb kThumbBackground = 0xFFF2F2F2;

// Draws a page into a thumbnail of thumbSize (any thread; page is a copy the
// caller owns). Its pictures are first decoded at the size the thumbnail
// shows them; a picture that cannot be read is left out, without a message.
QImage DrawPageThumbnail(CCartItem& page, const PageThumbLayout& layout, QSize thumbSize);

class PageThumbnailer {
public:
  // ready is called on a worker thread when finished pictures wait for
  // TakeFinished; it must not block (a window posts itself an event).
  explicit PageThumbnailer(std::function<void()> ready);
  // Stops drawing and waits for the pictures under way.
  ~PageThumbnailer();
  PageThumbnailer(const PageThumbnailer&) = delete;
  PageThumbnailer& operator=(const PageThumbnailer&) = delete;

  // GUI thread: draws the pages' thumbnails from copies made now, in the
  // order given. A page already asked for gets the newer picture only.
  // telling (when given) is held until every page of the request is drawn
  // or dropped (the gathering of pictures found, TellTogether::Token).
  void Request(const EditorState& editor, const std::vector<const CCartItem*>& pages, QSize thumbSize,
               std::shared_ptr<void> telling = {});
  // GUI thread: the page's picture, pending or finished, is dropped.
  void Forget(const CCartItem* page);
  // GUI thread: drops the pictures of every page no longer in the editor.
  void KeepOnly(const EditorState& editor);

  struct Finished {
    const CCartItem* page;  // the key it was asked with; not to be read unless still in the editor
    QImage image;
  };
  // GUI thread: the finished pictures of pages still asked for.
  std::vector<Finished> TakeFinished();
  // Waits until every asked picture is finished (or dropped).
  void WaitIdle();
  // Pictures asked for and not yet taken.
  int Pending() const;
  // Whether the page's picture is asked for and not yet taken.
  bool Wants(const CCartItem* page) const;
  // Pictures asked for since the thumbnailer was made (each page of each request).
  quint64 Asked() const;

private:
  struct Job {
    const CCartItem* key = nullptr;
    quint64 serial = 0;
    std::shared_ptr<PageSnapshot> owner;  // owns the copy
    CCartItem* copy = nullptr;
    PageThumbLayout layout;
    QSize size;
    std::shared_ptr<void> telling;  // let go with the job
  };
  void Run();
  void DrawJob(Job& job);
  bool Wanted(const Job& job) const;  // under m_mutex

  std::function<void()> m_ready;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Job> m_queue;                       // not begun
  std::map<const CCartItem*, quint64> m_wanted;  // the newest serial asked per page, until taken
  std::vector<Finished> m_finished;
  std::vector<quint64> m_finishedSerials;
  quint64 m_serial = 0;
  int m_drawing = 0;  // jobs taken by the drawing thread and not ended
  bool m_stop = false;
  std::thread m_thread;
};

}  // namespace ac
