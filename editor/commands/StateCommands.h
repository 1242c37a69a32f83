#pragma once
// The commands that keep an object's whole record from before the change:
// undoing and redoing exchange the live record with the kept one, so one
// command serves both directions. The families differ in what follows the
// exchange: which picture is rebuilt, whether the photo drawing order is
// touched, what else the change affected (use counts, the page background).
//
// A photo's place in its page's drawing order is put back exactly: the
// command notes the order when it is recorded (before the change) and again
// at each step, so undo restores the order before and redo the order after.
#include "editor/commands/UndoCommand.h"
#include "model/page/ObjControl.h"

#include <memory>

namespace ac {

class StateCommand : public UndoCommand {
public:
  // live: the object on the page; before: its record before the change.
  StateCommand(CommandId id, CCartItem* page, CObjControl* live, std::unique_ptr<CObjControl> before);
  ~StateCommand() override;

  bool Undo(IUndoContext& context) override { return Exchange(context, true); }
  bool Redo(IUndoContext& context) override { return Exchange(context, false); }
  // An open step of one gesture takes over the next step on the same object:
  // the record before the gesture stays, the later record is dropped.
  bool MergeWith(const UndoCommand& next) override;

  CObjControl* Object() const override { return m_pLive; }
  const CObjControl* Kept() const override { return m_pKept.get(); }

protected:
  // What follows the exchange of the records (undo true when undoing).
  virtual void AfterExchange(IUndoContext& context, bool undo) = 0;
  // Whether a photo in a slot needs its drawing order settled when no exact
  // order is known.
  virtual bool Reorders() const { return false; }
  CImageObj* LiveImage() const;

  CObjControl* m_pLive;
  std::unique_ptr<CObjControl> m_pKept;

private:
  bool Exchange(IUndoContext& context, bool undo);
  PhotoOrder m_orderBefore;  // the page's photo order before the change
  PhotoOrder m_orderAfter;   // and after it (known from the first undo on)
};

// Moving, turning, flipping, resizing, masking, cropping an object and
// moving the picture in its frame.
class ObjectChangeCommand : public StateCommand {
public:
  using StateCommand::StateCommand;

protected:
  void AfterExchange(IUndoContext& context, bool undo) override;
  bool Reorders() const override { return m_id != CommandId::Crop; }
};

// One colour correction or effect of a photo; a slider drag is one gesture.
class CorrectionCommand : public StateCommand {
public:
  CorrectionCommand(CCartItem* page, CObjControl* live, std::unique_ptr<CObjControl> before)
      : StateCommand(CommandId::Correct, page, live, std::move(before)) {}

protected:
  void AfterExchange(IUndoContext& context, bool undo) override;
};

// A text's content, format, place or turn.
class TextCommand : public StateCommand {
public:
  TextCommand(CCartItem* page, CObjControl* live, std::unique_ptr<CObjControl> before)
      : StateCommand(CommandId::Text, page, live, std::move(before)) {}

protected:
  void AfterExchange(IUndoContext& /*context*/, bool /*undo*/) override {}
};

// A photo set into its slot or taken out of it; the photo list's use marks follow.
class PhotoSlotCommand : public StateCommand {
public:
  using StateCommand::StateCommand;

protected:
  void AfterExchange(IUndoContext& context, bool undo) override;
  bool Reorders() const override { return true; }
};

// One half's background (colour or picture) of a page.
class BackgroundCommand : public StateCommand {
public:
  BackgroundCommand(CCartItem* page, CObjControl* background, std::unique_ptr<CObjControl> before)
      : StateCommand(CommandId::Background, page, background, std::move(before)) {}

protected:
  void AfterExchange(IUndoContext& context, bool undo) override;
};

// The command of a state kind; null for any other kind.
std::unique_ptr<StateCommand> MakeStateCommand(CommandId id, CCartItem* page, CObjControl* live,
                                               std::unique_ptr<CObjControl> before);

// A copy of the object's record in a new object of the same kind (QR code,
// background, picture or text); bitmaps and picture files are not copied.
// Null for an object of no page kind.
std::unique_ptr<CObjControl> CopyObjectState(const CObjControl& obj);

// Gives to the face check's state of from (both pictures): the record's copy
// leaves it out, yet the album file shows it.
void KeepFaceCheck(const CObjControl& from, CObjControl* to);

// Whether the object is a photo frame holding a photo.
bool CarriesPhoto(const CObjControl* obj);

// Builds the picture of an object whose record was just exchanged or that
// came back onto its page: a QR code its symbol, an empty frame its brush,
// any other picture from its file.
void ReloadPicture(const IUndoContext& context, CImageObj* image);

}  // namespace ac
