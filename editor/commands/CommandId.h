#pragma once
// The one list of undo command kinds. The numbers are the ones the editor's
// log lines print ("nAction : %d"), so a log reads the same across versions.
//
// Families (editor/commands/):
//   object changes   Move Rotate Flip Resize Frame MovePicture Crop  (ObjectChangeCommand)
//   photo correction Correct                                          (CorrectionCommand)
//   text             Text                                             (TextCommand)
//   photo set/clear  SetPhoto ClearPhoto                               (PhotoSlotCommand)
//   background       Background                                       (BackgroundCommand)
//   add/remove       AddText DeleteText AddClipArt DeleteClipArt
//                    AddImage DeleteImage AddQrCode DeleteQrCode       (ObjectListCommand)
//   drawing order    ZOrder                                           (DrawingOrderCommand)
//   pages            InsertPage DeletePage                            (PageCommand; a deletion is pushed)
//   page move        MovePageInsert / MovePageRemove                  (PageMoveCommand, pushed)
//   layout replace   ReplaceLayout                                    (LayoutCommand, pushed)
//   saved marker     Saved                                            (SavedMarker)
//   book change      ChangeBook                                       (BookChangeCommand, pushed)
namespace ac {

enum class CommandId : int {
  Move = 2,
  Rotate = 3,
  Flip = 4,
  Resize = 5,
  Correct = 6,
  Frame = 7,
  Text = 8,
  MovePicture = 9,
  Crop = 10,
  DeletePage = 11,
  InsertPage = 12,
  DeleteText = 13,
  AddText = 14,
  DeleteClipArt = 15,
  AddClipArt = 16,
  DeleteImage = 17,
  AddImage = 18,
  ClearPhoto = 19,
  SetPhoto = 20,
  Background = 21,
  ReplaceLayout = 22,
  Saved = 23,
  MovePageRemove = 24,  // a page move while undone (the page is back at its first place)
  MovePageInsert = 25,  // a page move while done
  ZOrder = 26,
  AddQrCode = 27,
  DeleteQrCode = 28,
  ChangeBook = 29,  // the book and its album exchanged for another product's
};

// A step counts toward the limit of kept steps unless it is a text change,
// the saved marker or a drawing-order change: those stay in addition.
constexpr bool IsCountable(CommandId id) {
  return id != CommandId::Text && id != CommandId::Saved && id != CommandId::ZOrder;
}

// Kinds that keep the object's record from before the change and exchange
// it with the live one in both directions.
constexpr bool IsStateKind(CommandId id) {
  const int n = int(id);
  return (n >= int(CommandId::Move) && n <= int(CommandId::Crop)) || id == CommandId::ClearPhoto ||
         id == CommandId::SetPhoto || id == CommandId::Background;
}

// Kinds that put an object on a page or take it off.
constexpr bool IsObjectListKind(CommandId id) {
  const int n = int(id);
  return (n >= int(CommandId::DeleteText) && n <= int(CommandId::AddImage)) || id == CommandId::AddQrCode ||
         id == CommandId::DeleteQrCode;
}

}  // namespace ac
