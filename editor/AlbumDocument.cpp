/*
 * Holds the open album's pages, record, cover identifier and file path, and tells registered
 * listeners when pages or path change. InsertPage and TakePageAt are silent: the caller makes its
 * moves and then calls NotifyPagesChanged, so several moves can be told as one. Replacing the
 * album or its path is told at once, after the members hold their new values. The work copy
 * functions leave the pages alone; CopyPhotoFile gathers the paths it could not read until
 * TakeUnreadableCopies hands them over.
 */
#include "editor/AlbumDocument.h"
#include "model/emf/DrawEMF.h"
#include "model/emf/MetafileCheck.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/System.h"
#include "services/files/FileOps.h"
#include "services/image/ImageFile.h"
#include "services/image/ImageFormat.h"
#include "services/image/DecodeLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace ac {

AlbumDocument::AlbumDocument() = default;

AlbumDocument::~AlbumDocument() {
  m_listeners.clear();  // nobody is told about a document going away
  m_pages.clear();
  ReleaseTemplateData(&m_record);
}

// Walks a snapshot, so a listener that adds or removes listeners during its call cannot invalidate
// the loop. Each pointer is looked up in the live list before it is used: one removed earlier in
// the round is skipped, and one added during it is first told in the next round.
template <typename Call>
void AlbumDocument::Tell(Call call) {
  // A listener may stop listening while it is told.
  const std::vector<IAlbumDocumentListener*> listeners = m_listeners;
  for (IAlbumDocumentListener* l : listeners)
    if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end()) call(*l);
}

CCartItem* AlbumDocument::InsertPage(std::size_t index, std::unique_ptr<CCartItem> page) {
  // Taken before the move empties page; it stays valid as long as the page object lives.
  CCartItem* raw = page.get();
  m_pages.insert(m_pages.begin() + std::ptrdiff_t(std::min(index, m_pages.size())), std::move(page));
  return raw;
}

std::unique_ptr<CCartItem> AlbumDocument::TakePageAt(std::size_t index) {
  if (index >= m_pages.size()) return nullptr;
  std::unique_ptr<CCartItem> taken = std::move(m_pages[index]);
  // The move left a null entry; erasing it shifts every later page down by one index.
  m_pages.erase(m_pages.begin() + std::ptrdiff_t(index));
  return taken;
}

void AlbumDocument::ClearPages() {
  if (m_pages.empty()) return;
  m_pages.clear();
  Tell([](IAlbumDocumentListener& l) { l.OnAlbumReplaced(); });
}

void AlbumDocument::SetFilePath(const QString& path) {
  if (path == m_filePath) return;
  m_filePath = path;
  Tell([&path](IAlbumDocumentListener& l) { l.OnFilePathChanged(path); });
}

void AlbumDocument::SwapAlbum(AlbumDocument& other) {
  std::swap(m_pages, other.m_pages);
  std::swap(m_record, other.m_record);
  std::swap(m_coverID, other.m_coverID);
  const bool pathChanged = m_filePath != other.m_filePath;
  std::swap(m_filePath, other.m_filePath);
  // Told after all four members are swapped, so a listener that reads the document back finds the
  // new album complete.
  Tell([](IAlbumDocumentListener& l) { l.OnAlbumReplaced(); });
  if (pathChanged) Tell([this](IAlbumDocumentListener& l) { l.OnFilePathChanged(m_filePath); });
}

void AlbumDocument::SwapPages(AlbumDocument& other) {
  std::swap(m_pages, other.m_pages);
  Tell([](IAlbumDocumentListener& l) { l.OnAlbumReplaced(); });
}

void AlbumDocument::AddListener(IAlbumDocumentListener* listener) {
  if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
    m_listeners.push_back(listener);
}

void AlbumDocument::RemoveListener(IAlbumDocumentListener* listener) {
  m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void AlbumDocument::NotifyPagesChanged() {
  Tell([](IAlbumDocumentListener& l) { l.OnPagesChanged(); });
}

void AlbumDocument::NotifyPageEdited(CCartItem* page) {
  if (!page) return;
  Tell([page](IAlbumDocumentListener& l) { l.OnPageEdited(page); });
}

std::optional<QString> AlbumDocument::MakeWorkCopy(const QString& source, const QString& target,
                                                   const IPhotoCopyLimits* limits, bool* unreadable) {
  if (unreadable) *unreadable = false;
  const QString folder = QFileInfo(target).path();
  if (!QDir().mkpath(folder)) {
    // Saved before logging, which may itself change errno.
    const int error = errno;
    AC_LOG("folder not made : %s (%s)", folder, ErrorText(error));
    if (IsDiskFullError(error)) {
      // told once: here, or by the step that copies several photos
      const bool watched = WriteFailuresWatched();
      WriteFailureWatch::Note(error, folder);
      // The parent is named because the folder itself could not be made: for /work/a/images it is
      // /work/a.
      if (!watched) TellWorkCopyDiskFull(QFileInfo(folder).absolutePath(), error);
    }
    return std::nullopt;
  }
  // A metafile goes over as it is: its picture records must be whole, as
  // any other picture file must (one cut short would be printed with a band
  // where its picture ends).
  if (const auto head = ReadPhotoFile(source, 64); head && DetectImageRawFormat(*head) == ImageFormat::EMF) {
    QString reason;
    if (CheckMetafileFileWhole(source, &reason) != PictureState::Whole) {
      AC_LOG("metafile not whole : %s (%s)", source, reason);
      TellPictureNotRead(source);
      return std::nullopt;
    }
  }
  // Starts as the wanted path and comes back as the name really written, so callers must use the
  // returned path, not target.
  QString copy = target;
  if (!::FileCopyToResize(source, copy, limits, unreadable)) {
    AC_LOG("FileCopyToResize Failed : %s", source);
    return std::nullopt;
  }
  return copy;
}

std::optional<QString> AlbumDocument::RestoreWorkCopy(const QString& source, const QString& target) {
  if (QFileInfo::exists(target) || !::IsExistFile(source)) return std::nullopt;
  const std::optional<QString> copy = MakeWorkCopy(source, target, nullptr);
  if (!copy) return std::nullopt;
  if (!QFile::rename(*copy, target)) {
    AC_LOG("work copy not renamed : %s -> %s", *copy, target);
    // Without this, a copy that no album records would stay in the folder.
    QFile::remove(*copy);
    return std::nullopt;
  }
  AC_LOG("work copy made again : %s", target);
  return target;
}

std::optional<QString> AlbumDocument::CopyPhotoFile(const QString& path) {
  const auto note = [&] {
    if (!m_unreadableCopies.contains(path)) m_unreadableCopies << path;
    return std::nullopt;
  };
  if (!::IsExistFile(path)) {
    AC_LOG("Not Exist File : %s", path);
    return note();
  }
  bool unreadable = false;
  // The photo is both source and target, which puts the copy in its own folder with its extension.
  std::optional<QString> copy = MakeWorkCopy(path, path, nullptr, &unreadable);
  // Other failures return nullopt without a note, so an empty list does not prove that the copy
  // was made.
  if (unreadable) return note();
  return copy;
}

QStringList AlbumDocument::TakeUnreadableCopies() { return std::exchange(m_unreadableCopies, {}); }

bool AlbumDocument::PhotoFileExists(const QString& path) { return ::IsExistFile(path); }

bool AlbumDocument::ReleasePhotoFile(const QString& path) {
  // True also covers a file that stays or is already gone; false means only a failed delete.
  // "a.TMP" goes on to the delete, "a.tmp.jpg" has the suffix "jpg" and stays.
  if (QFileInfo(path).suffix().toLower() != QStringLiteral("tmp") || !::IsExistFile(path)) return true;
  if (::FolderOperation(path, QString(), FO_DELETE_KIND, true)) return true;
  AC_LOG("FolderOperation Failed : %s", path);
  return false;
}

}  // namespace ac
