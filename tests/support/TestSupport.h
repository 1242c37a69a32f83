#pragma once
// Helpers shared by the tests.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

namespace ac::test {

// tests/fixtures/<rel>
QString FixturePath(const QString& rel);
// A fresh folder removed at the end of the test.
class TempFolder {
public:
  TempFolder();
  QString Path() const { return m_dir.path(); }
  QString File(const QString& rel) const { return m_dir.filePath(rel); }

private:
  QTemporaryDir m_dir;
};

// A disk of its own that really runs full: a file system (tmpfs) of about
// `bytes` mounted on folder (made when missing). What the folder held is
// copied onto it first and is in view again once it is unmounted, at the
// end. Mounting needs root: Mounted() tells whether it took place.
class SmallDisk {
public:
  SmallDisk(const QString& folder, qint64 bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return m_bMounted; }
  QString Path() const { return m_strPath; }
  // Fills the disk with a file of its own until at most `room` bytes are
  // free; false when it cannot.
  bool FillLeaving(qint64 room);
  // Removes that file again.
  void MakeRoom();
  qint64 FreeBytes() const;

private:
  QString m_strPath;
  bool m_bMounted = false;
};

// Writes bytes to a file, creating folders; true on success.
bool WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);
// A PNG file of one colour.
QByteArray PngBytes(const QColor& colour, const QSize& size);

// Whether a too-little-room message gives both its sizes ("残り容量 : ",
// "必要容量 : ") in the units the customer reads everywhere: "512 バイト",
// "3 KB", "200 MB", "1.50 GB".
bool RoomSizesInCustomerUnits(const QString& text);

// Largest difference of any channel over all pixels (images of one size), or
// 256 when the sizes differ.
// Another program run by a test, started with fork and exec. QProcess of
// Qt 6.4 starts its child with a clone that shares this process's memory
// until the exec, which ThreadSanitizer takes for a fork of a process of
// many threads: it then refuses every later thread of the test.
class ChildProgram {
public:
  ChildProgram() = default;
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;
  ~ChildProgram();  // kills the child if it still runs

  // Starts program with args, in this program's environment less its
  // GoogleTest share; its standard output comes to ReadOutput when
  // captureOutput is set. False when it could not be started.
  bool Start(const QString& program, const QStringList& args, bool captureOutput = false);
  bool Running();
  // What the child has written so far, waiting up to timeoutMs for more.
  QByteArray ReadOutput(int timeoutMs);
  void Signal(int signal);
  // The exit code once the child has ended within timeoutMs; -1 when it
  // did not end in time, -2 when it ended through a signal.
  int Wait(int timeoutMs);

private:
  int m_pid = -1;
  int m_output = -1;
  int m_status = 0;
  bool m_ended = false;
};

int MaxChannelDiff(const QImage& a, const QImage& b);
// Share of pixels (0..1) whose channels differ by more than tolerance.
double DiffRatio(const QImage& a, const QImage& b, int tolerance);
// A line of text drawn straight from a font file, black on white: its glyphs
// at their advances, unhinted, the baseline at 0.8 of the picture's height.
// The picture of a file's own face, to compare a drawing of that face with.
QImage DrawnFromFontFile(const QString& path, const QString& text, double pixelSize, QSize size);
// The bounding box of a picture's ink: the pixels darker than the gray level.
QRect InkRect(const QImage& img, int gray = 160);
// The text drawn from a font file at the size that makes its ink width pixels
// wide, cut to its ink: the file's face beside a drawing of a text's ink.
QImage DrawnFromFontFileAtWidth(const QString& path, const QString& text, int width);

// This test program run again under xvfb-run (a display of its own, 1366 x
// 768, the xcb platform), only the tests filter names, with the variables of
// extra ("NAME=value") added to the environment and those named alone
// ("NAME") taken out of it; waited for at most ms. What only a real
// display shows (a window's stacking, a web engine) is tested in such a run.
struct XvfbRun {
  bool found = false;    // xvfb-run is installed
  bool started = false;
  bool ended = false;    // within ms (else it is killed)
  int exitCode = -1;
  QByteArray out;        // its output and errors
};
XvfbRun RunUnderXvfb(const QString& filter, const QStringList& extra, int ms);

}  // namespace ac::test

// GoogleTest prints QString values readably in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
