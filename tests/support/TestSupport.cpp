/*
 * Gives the tests their throwaway folders and disks, file reading and writing, picture measures
 * and runs of other programs. The pieces lean on each other: SmallDisk carries a folder's files
 * over its mount with ReadFile and WriteFile, and DrawnFromFontFileAtWidth draws with
 * DrawnFromFontFile and cuts with InkRect. ChildProgram keeps one child's process number, pipe and
 * exit status, and learns of its end in Running, which Wait repeats. RunUnderXvfb starts this same
 * test program again on a display of its own. Failures come back as values (false, -1, empty
 * bytes, a flag left false), so the caller has to look at them.
 */
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDirIterator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

namespace ac::test {

QString FixturePath(const QString& rel) { return QStringLiteral(ALBUMCRAFT_FIXTURES) + u'/' + rel; }

TempFolder::TempFolder() : m_dir(QDir::tempPath() + QStringLiteral("/albumcraft-test-XXXXXX")) {}

namespace {
// FillLeaving and MakeRoom find the same file through this name, so the second undoes the first.
constexpr char kFiller[] = ".disk-filler";
}  // namespace

// The order matters: the mount hides what the folder held, so every file is read into memory
// before it and written onto the new disk after it. When the mount fails the folder has only been
// read and stays as it was.
SmallDisk::SmallDisk(const QString& folder, qint64 bytes) : m_strPath(QDir(folder).absolutePath()) {
  QDir().mkpath(m_strPath);
  // What the folder holds, to be copied onto the new disk.
  std::vector<std::pair<QString, QByteArray>> held;
  // Hidden brings in dot files as well. Only files are listed, so an empty subfolder does not
  // reappear on the mounted disk.
  QDirIterator it(m_strPath, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    held.emplace_back(QDir(m_strPath).relativeFilePath(path), ReadFile(path));
  }
  const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
  m_bMounted = ::mount("albumcraft-test", QFile::encodeName(m_strPath).constData(), "tmpfs", 0, options.constData()) == 0;
  if (!m_bMounted) return;
  for (const auto& [rel, bytesHeld] : held) WriteFile(QDir(m_strPath).filePath(rel), bytesHeld);
}

SmallDisk::~SmallDisk() {
  // MNT_DETACH takes the disk out of the tree at once even while a file on it is still open, where
  // a plain unmount would fail as busy.
  if (m_bMounted) ::umount2(QFile::encodeName(m_strPath).constData(), MNT_DETACH);
}

// Counts the blocks an ordinary user may still take, in units of the fragment size: 25 blocks of
// 4096 give 102400 bytes. -1 means the file system could not be asked.
qint64 SmallDisk::FreeBytes() const {
  struct statvfs st {};
  if (::statvfs(QFile::encodeName(m_strPath).constData(), &st) != 0) return -1;
  return qint64(st.f_bavail) * qint64(st.f_frsize);
}

bool SmallDisk::FillLeaving(qint64 room) {
  // Without the mount the folder lies on the machine's real disk, which must not be filled.
  if (!m_bMounted) return false;
  // Append lets a second call go on from the filler already there, so the room can be narrowed in
  // steps.
  QFile filler(QDir(m_strPath).filePath(QLatin1String(kFiller)));
  if (!filler.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  const QByteArray block(4096, 'f');
  while (FreeBytes() > room) {
    // A tmpfs hands out whole pages, so the free space falls in jumps. With 4096-byte pages, 8192
    // free and room 1000, the first write takes 4096, the second asks for 3096 and uses up the
    // last page, leaving 0. The flush is needed because bytes still in QFile's buffer do not lower
    // FreeBytes.
    const qint64 n = std::min<qint64>(block.size(), std::max<qint64>(1, FreeBytes() - room));
    if (filler.write(block.constData(), n) != n || !filler.flush()) break;
  }
  return FreeBytes() <= room;
}

void SmallDisk::MakeRoom() { QFile::remove(QDir(m_strPath).filePath(QLatin1String(kFiller))); }

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(bytes) == bytes.size();
}

// A file that cannot be opened and an empty file both give empty bytes, so a test that must tell
// them apart has to check existence itself.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

bool RoomSizesInCustomerUnits(const QString& text) {
  // The anchors make the whole rest of the line count, and a fraction needs exactly two digits:
  // "1.50 GB" passes, "1.5 GB" does not.
  static const QRegularExpression size(QStringLiteral("^[0-9]+(\\.[0-9]{2})? (バイト|KB|MB|GB)$"));
  for (const QString& label : {QStringLiteral("残り容量 : "), QStringLiteral("必要容量 : ")}) {
    const qsizetype at = text.indexOf(label);
    if (at < 0) return false;
    const qsizetype from = at + label.size();
    const qsizetype end = text.indexOf(u'\n', from);
    if (!size.match(text.mid(from, end < 0 ? -1 : end - from)).hasMatch()) return false;
  }
  return true;
}

QByteArray PngBytes(const QColor& colour, const QSize& size) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// 256 lies above the largest possible channel difference of 255, so no tolerance a caller compares
// with can hide a size mismatch. Both pictures are brought to ARGB32 first, since the scan lines
// are read as plain QRgb values.
int MaxChannelDiff(const QImage& a0, const QImage& b0) {
  if (a0.size() != b0.size()) return 256;
  const QImage a = a0.convertToFormat(QImage::Format_ARGB32);
  const QImage b = b0.convertToFormat(QImage::Format_ARGB32);
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      worst = std::max({worst, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                        std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
    }
  }
  return worst;
}

// A pixel counts once however many of its channels differ: 3 such pixels in a 10 x 10 picture give
// 0.03. Different sizes give 1.0, two empty pictures 0.0.
double DiffRatio(const QImage& a0, const QImage& b0, int tolerance) {
  if (a0.size() != b0.size()) return 1.0;
  const QImage a = a0.convertToFormat(QImage::Format_ARGB32);
  const QImage b = b0.convertToFormat(QImage::Format_ARGB32);
  long bad = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      const int d = std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                              std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
      if (d > tolerance) ++bad;
    }
  }
  const long total = long(a.width()) * a.height();
  return total ? double(bad) / double(total) : 0.0;
}

// Each glyph is placed by its own advance, with no kerning. At 100 pixels in a picture 150 high
// the pen starts at x 25 on baseline 120. A font that cannot be loaded leaves the picture plain
// white.
QImage DrawnFromFontFile(const QString& path, const QString& text, double pixelSize, QSize size) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  const QRawFont font(path, pixelSize, QFont::PreferNoHinting);
  if (!font.isValid()) return img;
  const QList<quint32> glyphs = font.glyphIndexesForString(text);
  QList<QPointF> at;
  QPointF pen(pixelSize / 4, size.height() * 0.8);
  for (const QPointF& advance : font.advancesForGlyphIndexes(glyphs)) {
    at.append(pen);
    pen += advance;
  }
  QGlyphRun run;
  run.setRawFont(font);
  run.setGlyphIndexes(glyphs);
  run.setPositions(at);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.drawGlyphRun({}, run);
  return img;
}

// The edges start crossed over (left at the width, right at -1), so a picture without ink is known
// by right still being negative and gives a null rectangle. Both corners are inclusive.
QRect InkRect(const QImage& img, int gray) {
  int l = img.width(), t = img.height(), r = -1, b = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < gray) l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
  return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

// Unhinted outlines grow evenly with the size, so one probe at 100 pixels is enough: ink 250 wide
// with 125 wanted means drawing again at 50. Rounding to whole pixels can leave the result
// slightly off width.
QImage DrawnFromFontFileAtWidth(const QString& path, const QString& text, int width) {
  const auto drawn = [&](double px) {
    const QImage img = DrawnFromFontFile(path, text, px, QSize(int(px * (text.size() + 1)), int(px * 1.5)));
    return img.copy(InkRect(img));
  };
  const QImage probe = drawn(100);
  return probe.isNull() ? probe : drawn(100.0 * width / probe.width());
}

ChildProgram::~ChildProgram() {
  // The Wait after the kill also collects the child, which would otherwise stay behind as a zombie
  // of the test program.
  if (m_pid > 0 && !m_ended) {
    ::kill(m_pid, SIGKILL);
    Wait(5000);
  }
  if (m_output >= 0) ::close(m_output);
}

// True means only that the fork worked. A program that cannot be executed shows later as exit code
// 127 from Wait. The path is used as given, without a search through PATH.
bool ChildProgram::Start(const QString& program, const QStringList& args, bool captureOutput) {
  // Everything the child needs is made before the fork: between fork and
  // exec it only calls what is safe in a copy of a process of many threads.
  std::vector<QByteArray> bytes{QFile::encodeName(program)};
  for (const QString& a : args) bytes.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& b : bytes) argv.push_back(b.data());
  argv.push_back(nullptr);
  // The child runs what its arguments name, whole: a share of this program
  // (a CTest entry's GoogleTest sharding) is this program's, and would
  // leave the child's tests to another share.
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with("GTEST_TOTAL_SHARDS=") || entry.starts_with("GTEST_SHARD_INDEX=") ||
        entry.starts_with("GTEST_SHARD_STATUS_FILE="))
      continue;
    envp.push_back(*e);
  }
  envp.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  // O_CLOEXEC closes both pipe ends in the child at the exec; the copy dup2 puts on standard
  // output does not carry the flag and stays open.
  if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  const pid_t pid = ::fork();
  if (pid < 0) {
    if (captureOutput) {
      ::close(pipeFds[0]);
      ::close(pipeFds[1]);
    }
    return false;
  }
  if (pid == 0) {
    if (captureOutput) ::dup2(pipeFds[1], STDOUT_FILENO);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  // The parent must let go of its writing end, or reading would never meet the end of the output.
  if (captureOutput) {
    ::close(pipeFds[1]);
    m_output = pipeFds[0];
  }
  m_pid = pid;
  m_ended = false;
  return true;
}

// A successful waitpid frees the process number for reuse, so m_ended is kept and the number is
// neither waited for nor signalled again.
bool ChildProgram::Running() {
  if (m_pid <= 0 || m_ended) return false;
  if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_ended = true;
  return !m_ended;
}

// Makes one read of at most 4096 bytes, so longer output takes repeated calls. Empty can mean
// nothing in time, the end of the output or no capture.
QByteArray ChildProgram::ReadOutput(int timeoutMs) {
  QByteArray out;
  if (m_output < 0) return out;
  pollfd p{m_output, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return out;
  char buffer[4096];
  const ssize_t n = ::read(m_output, buffer, sizeof buffer);
  if (n > 0) out.append(buffer, n);
  return out;
}

void ChildProgram::Signal(int signal) {
  if (m_pid > 0 && !m_ended) ::kill(m_pid, signal);
}

// Looks at least once, so a timeout of 0 asks for the present state. A child that was never
// started also gives -1.
int ChildProgram::Wait(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Running()) {
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (m_pid <= 0) return -1;
  return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -2;
}

XvfbRun RunUnderXvfb(const QString& filter, const QStringList& extra, int ms) {
  XvfbRun run;
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
  run.found = !xvfb.isEmpty();
  if (!run.found) return run;
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The platform has to be set here because TestMain.cpp puts in offscreen only where none is set,
  // and takes DISPLAY away only under offscreen.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  for (const QString& variable : extra) {
    const qsizetype eq = variable.indexOf(u'=');
    if (eq > 0)
      env.insert(variable.left(eq), variable.mid(eq + 1));
    else
      env.remove(variable);
  }
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1366x768x24"),
                     QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + filter});
  run.started = child.waitForStarted(10000);
  if (!run.started) return run;
  run.ended = child.waitForFinished(ms);
  if (!run.ended) {
    child.kill();
    child.waitForFinished(5000);
  }
  run.out = child.readAll();
  run.exitCode = child.exitCode();
  return run;
}

}  // namespace ac::test
