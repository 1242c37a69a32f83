#pragma once
// The composition of an order off the user-interface thread: the cover and
// every page unit drawn at print size, written as checked JPEG files,
// uploaded in the order the service takes them, then the index sheet, the album XML and a
// masked copy of the log. Pages are drawn and encoded on several cores
// while the uploads keep their order.
//
// The worker gets everything at start (the job holds snapshots of the pages,
// never the editor's live pages) and reports through callbacks on its own
// thread; a window turns them into queued calls and never makes the worker
// wait for a paint. Pause and cancel are cooperative: the worker waits at
// its next check point while paused and unwinds at the next one after a
// cancel. No thread is ever terminated. The composition folder is deleted
// after a cancel or an error and kept after success.
#include "order/OrderFiles.h"
#include "order/Registration.h"
#include "order/Upload.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class CCartItem;
class IPageEditor;
class QPainter;

namespace ac {

// The pictures of a unit loading ahead of its drawing (see IOrderAlbum).
class IUnitPictures {
public:
  virtual ~IUnitPictures() = default;
  // Waits until the pictures are loaded, or until loading more must wait
  // for memory that only drawing gives back.
  virtual void WaitLoaded() = 0;
};

// The album as the worker draws it. Its members are called from several
// threads at once and must only read.
class IOrderAlbum {
public:
  virtual ~IOrderAlbum() = default;
  virtual int UnitCount() const = 0;
  // Starts loading the unit's pictures while the unit waits for a canvas;
  // null when there is nothing to load ahead. Dropping it stops the loading.
  virtual std::unique_ptr<IUnitPictures> LoadAhead(int unit) const = 0;
  // Draws the unit into a painter of size (page pixels, no zoom), taking the
  // pictures LoadAhead began (ahead may be null); false on failure. The
  // canvas still holds what was drawn on it before: every pixel is painted.
  virtual bool DrawUnit(int unit, QPainter& painter, QSize size, IUnitPictures* ahead) const = 0;
};

// Page-unit snapshots drawn with the page drawing. The editor is only asked
// for its read-only values and its cancel flag.
class CartItemAlbum : public IOrderAlbum {
public:
  CartItemAlbum(IPageEditor* editor, std::vector<std::shared_ptr<const CCartItem>> units);
  int UnitCount() const override { return int(m_units.size()); }
  std::unique_ptr<IUnitPictures> LoadAhead(int unit) const override;
  bool DrawUnit(int unit, QPainter& painter, QSize size, IUnitPictures* ahead) const override;

private:
  IPageEditor* m_editor;
  std::vector<std::shared_ptr<const CCartItem>> m_units;
};

// What the cover's print bands need (the guide tables' rows and the
// editor's spine values).
struct CoverDecor {
  double topMm = 0, bottomMm = 0;  // band heights of the cover (or hard-cover) row
  QString color;                   // "R,G,B" of the spine parts of the bands, soft cover
  struct SpineRow {
    int pageCount = 0;
    QString color;
  };
  std::vector<SpineRow> spineRows;  // hard cover
  int pageCount = 0;                // GetPageCount
  int printedSpineWidth = 0;        // GetPrintedSpineWidth; 0: the cover's spine width
  QString coverId;                  // GetCoverID; required for a hard cover
};

struct CompositionJob {
  OrderPlanInput plan;
  CoverDecor decor;
  QString folder;        // the composition folder
  UploadTarget target;
  QString albumXmlPath;  // uploaded after the pages
  QString logPath;       // the program's log: a masked copy goes up when it can be made and sent
  QString logFolder;     // where the masked copy is written
  QStringList secrets;   // identifiers masked in that copy
  std::shared_ptr<const IOrderAlbum> album;
  // Page units drawn at once, each on a print-size canvas of its own; 0:
  // one. A page's photos are decoded before it takes a canvas and its file
  // is encoded on the worker pool; it checks the file and makes its slide
  // after giving the canvas to the next one, so one canvas keeps the cores
  // busy; more only add memory.
  int threads = 0;
  // When set, the order is registered at the end on the worker (a repeat
  // order after its index copy), with TransNum filled in from the run.
  std::optional<OrderRegistration> registration;
};

// Failure texts of the composition, by their string-table numbers.
enum CompositionFailure : int {
  kCompNone = 0,
  kCompNoPages = 285,
  kCompCover = 253,
  kCompPage = 254,
  kCompIndex = 284,
  kCompAlbumXml = 384,
  kCompSession = 1,  // the session id cannot name files
  kCompCoverId = 2,  // a hard cover without its cover id
  kCompIncomplete = 3,  // a file of the plan did not go up (the order is not registered)
};

struct CompositionProgress {
  unsigned compDone = 0, compTotal = 0;
  unsigned sendDone = 0, sendTotal = 0;
  int stepKind = 0;  // 0 a composition step, 1 an upload started, 2 the index sheet, 3 an upload retried
};

struct CompositionResult {
  bool ok = false;
  bool cancelled = false;
  int failure = kCompNone;  // a CompositionFailure
  int uploadCode = kUploadOk;  // the failed upload's code (1 to 5), if an upload failed
  bool offline = false;        // the failed upload found the system offline: nothing was sent
  bool connectionLost = false; // the failed upload's connection failed on the way
  QString fileName;            // the failed file's name, for the message
  QString message;             // what went wrong, for the log only (a library's words may be in it)
  int transNum = 0;            // page units uploaded
  QStringList pageFiles;       // local paths of the page-unit files, album order
  QStringList uploaded;        // local paths of every file that went up, in order
  // A file of the order that could not be written (its errno, 0 when none,
  // and its path) when that stopped the order: a full disk is told as such.
  int writeError = 0;
  QString writeFile;
  // With a registration in the job: how it went (the files are kept either way).
  std::optional<RegistrationOutcome> registration;
};

struct CompositionCallbacks {
  std::function<void(const CompositionProgress&)> progress;
  std::function<void(int kind, const QImage& preview)> preview;  // a reduced copy of each drawn unit
  std::function<void(const CompositionResult&)> finished;
};

// The estimate of the remaining time: running maxima of the time per upload
// and per composition step (they only grow, so a fast step never makes the
// estimate jump down), times what is left of each.
class RemainingTime {
public:
  // elapsed and uploading in seconds since the start; -1 until both counts
  // have started.
  int Estimate(double elapsed, double uploading, const CompositionProgress& p);

private:
  double m_perUpload = 0, m_perStep = 0;
};

class CanvasPool;
struct CoverOutcome;
class WriteFailureWatch;

class CompositionWorker {
public:
  CompositionWorker(CompositionJob job, CompositionCallbacks callbacks);
  ~CompositionWorker();  // cancels and waits
  CompositionWorker(const CompositionWorker&) = delete;
  CompositionWorker& operator=(const CompositionWorker&) = delete;

  void Start();
  void Pause();
  void Resume();
  void Cancel();
  // Waits until the worker has ended (ms < 0: without limit); true when it has.
  bool Wait(int ms = -1);
  bool Finished() const { return m_finished.load(); }
  CompositionResult Result() const;
  // The upload records so far (for the remaining-time estimate).
  double UploadSeconds() const;

private:
  void Run();
  bool CheckPoint();  // false when the work must stop
  void Step(int kind);
  CoverOutcome MakeCover(CanvasPool& pool);
  bool SendCover(CoverOutcome& made, CompositionResult& r);
  // beforeUploads runs once the first units are under way, before any
  // page goes up (the cover's uploads); false stops the pages.
  bool ComposePages(CompositionResult& r, CanvasPool& pool, int firstTurn, const std::function<bool()>& beforeUploads);
  bool ComposeIndex(CompositionResult& r);
  bool SendTrailer(CompositionResult& r);
  // The masked copy of the log, sent after the album XML. It is no file of
  // the print: a log that cannot be copied (removed while the program ran)
  // or a copy the service does not take is logged and passed over.
  void SendLogCopy();
  UploadResult Send(const PlannedFile& file, const QString& path);
  // Records a failed upload of the file at path in r; returns false.
  static bool UploadFailed(CompositionResult& r, int failure, const UploadResult& up, const QString& path);
  // The local paths of every file the order must send, in their order (the
  // log's copy is not among them).
  QStringList PlannedPaths() const;
  // Keeps the first write that failed on any of the worker's threads.
  void KeepWriteFailure(const WriteFailureWatch& watch);

  CompositionJob m_job;
  CompositionCallbacks m_cb;
  std::thread m_thread;
  std::atomic<bool> m_cancel{false};
  std::atomic<bool> m_finished{false};
  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_paused = false;
  CompositionResult m_result;
  CompositionProgress m_progress;
  std::vector<std::unique_ptr<WorkStatus>> m_status;
  QStringList m_uploaded;  // what went up (the worker's thread only)
  int m_writeError = 0;    // the first failed write (under m_mutex)
  QString m_writeFile;
  // The index sheet's thumbnail of each page file, taken from the page's
  // check (the sheet needs no second decode of the pages).
  std::vector<QImage> m_thumbnails;
};

// The canvas of the whole cover print: the artwork drawn at the margins on
// black, then the bands (soft cover) or the edge strips, bands and label
// (hard cover). beforeEdges, when set, is shown the artwork alone (for the
// derived pictures) before the edges and bands are drawn; the picture it
// gets shares the canvas's memory and must not be kept. Null image when the
// drawing failed or the spine does not fit.
// canvas, when of the cover canvas's size, is drawn on instead of a new one
// (pass the only reference to it, or it is copied).
// ahead: the cover's pictures loading ahead (IOrderAlbum::LoadAhead), or null.
QImage DrawCoverCanvas(const CompositionJob& job, const std::function<void(const QImage& artwork)>& beforeEdges,
                       QString* error, QImage canvas = QImage(), IUnitPictures* ahead = nullptr);
// A page's thumbnail on the index sheet, from the page file's picture at a
// reduced size that covers the thumbnail (nearest pixels, as the sheet has
// always drawn them); stored at 24 bits. Null when reduced is smaller than
// the thumbnail.
QImage IndexThumbnail(const QImage& reduced, QSize thumb);
// The index sheet drawn from the page files; null on failure. thumbnails,
// when given, holds IndexThumbnail of each page file (null entries are
// decoded from the file).
QImage DrawIndexSheet(const CompositionJob& job, const QStringList& pageFiles, const std::atomic<bool>& stop,
                      QString* error, const std::vector<QImage>* thumbnails = nullptr);

}  // namespace ac
