#pragma once
// The one way the page model reports a picture found not whole (its state:
// services/image/PictureVerdict.h). The model never tells the customer
// itself: a picture found not whole (a photo, a clip art, a background, a
// metafile or one of its picture records) is handed to the listener the
// editor installs, which chooses the words and tells each file once.
#include "services/image/PictureVerdict.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace ac {

// Which kind of picture the state is of: the customer knows each by
// another name and is told of each in its own words.
enum class PictureKind : std::uint8_t { Photo, ClipArt, Background, Metafile };

// One picture found not whole on some road.
struct PictureReport {
  QString path;  // the file read (a work copy, the catalogue's file)
  QString name;  // the name the customer knows it by; empty: the file's name
  PictureKind kind = PictureKind::Photo;
  PictureState state = PictureState::Unreadable;
};

// Filled in by the editor (editor/PictureTeller.h).
class IPictureStateListener {
public:
  virtual ~IPictureStateListener() = default;
  // Pictures found not whole together (a page's load hands them all at
  // once). Called on the thread that found them (page drawing runs on
  // workers too).
  virtual void OnPictureStates(const std::vector<PictureReport>& reports) = 0;
};

// The listener of the process (null: none; what is found then goes to the
// log only). The program installs the editor's once, before any page is
// drawn; it must outlive every drawing.
void SetPictureStateListener(IPictureStateListener* listener);
IPictureStateListener* PictureStateListener();
// The keeper of the process (null: none): the editor's, which sets each
// report's state on the pictures of the open albums that hold its file
// (editor/PictureStates.h). Handed every report before the listener.
void SetPictureStateKeeper(IPictureStateListener* keeper);
// Logs each report and hands them to the keeper and the listener; empty: nothing.
void ReportPictureStates(const std::vector<PictureReport>& reports);
void ReportPictureState(const PictureReport& report);

// While one stands, a report made on its thread of its file without a name
// takes its name: a metafile's playback knows only the file it plays, the
// object whose picture it plays the name the customer knows it by.
class PictureNamed {
public:
  PictureNamed(const QString& path, const QString& name);
  ~PictureNamed();
  PictureNamed(const PictureNamed&) = delete;
  PictureNamed& operator=(const PictureNamed&) = delete;

private:
  const PictureNamed* m_outer;
  QString m_path;
  QString m_name;
  friend void ReportPictureStates(const std::vector<PictureReport>& reports);
};

}  // namespace ac
