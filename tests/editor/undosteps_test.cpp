// Undo and redo of every command family against the album file: a saved
// album is changed through the editor's own roads, undone, redone; after the
// undo the album file is byte for byte the one saved before the change, after
// the redo the one saved after it. The commands that make their change
// themselves do it when pushed, and one that fails leaves the album file as
// it was. Then the merging of a gesture's steps and the limits of the lists.
#include "editor/AlbumLoad.h"
#include "editor/Autosave.h"
#include "editor/Backgrounds.h"
#include "editor/BookResize.h"
#include "editor/ClipArt.h"
#include "editor/EditCommandIds.h"
#include "editor/EditKeys.h"
#include "editor/EditorState.h"
#include "editor/PageClipboard.h"
#include "editor/PageMirror.h"
#include "editor/PhotoEdit.h"
#include "editor/QrObjects.h"
#include "editor/TextObjects.h"
#include "editor/Recording.h"
#include "editor/commands/PageCommands.h"
#include "model/text/RichEditCtrlEx.h"
#include "platform/Prompter.h"
#include "services/xml/AlbumData.h"
#include "tests/editor/UndoBookFixture.h"
#include "tests/support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using ac::CommandId;
using ac::EditorState;

// The clipboard's laying for another book, which the page moves here never ask.
class NoLaying : public ac::IResizeHost {
public:
  void Download(const std::map<QString, QString>&) override { ADD_FAILURE() << "a page move fetches nothing"; }
  void FitText(CCartItem&, CTextObj&, int, int, const BookSettings&) override {
    ADD_FAILURE() << "a page move lays no text";
  }
};

class UndoSteps : public ac::test::UndoBookFixture<ac::NoWindowEditorHost> {
public:  // the cases of the tables reach the album through the fixture
  void SetUp() override {
    UndoBookFixture::SetUp();
    m_editor.SetFrame(RECT{0, 0, 3600, 1200});
    photoA = AddPhoto(Page(1), RECT{100, 100, 700, 500});
    photoB = AddPhoto(Page(1), RECT{400, 300, 1000, 700});  // overlaps A: drawing order matters
    frame = AddObject(Page(1), IMAGETYPE_PHOTO, RECT{2000, 100, 2400, 400});
    frame->CreateEmptyBrush();
    clip1 = AddClipArt(Page(1), RECT{2600, 600, 2900, 900});
    clip2 = AddClipArt(Page(1), RECT{3000, 600, 3300, 900});
    AddPhoto(Page(2), RECT{200, 200, 800, 600});
    ac::TextEditing texts(m_editor);
    text = texts.AddTextObject(QStringLiteral("abc"), QStringLiteral("MS UI Gothic"), 14, 1, 0x0000FF, false, false,
                               false, false);
    ac::QrEditing codes(m_editor);
    qr = codes.AddQRCode(QStringLiteral("https://example.invalid/a"));
    m_editor.ReleaseSelect();
    m_editor.RemoveAllActions();
    m_editor.MarkSaved();  // the album as saved
  }

  CImageObj* AddObject(CCartItem* page, std::uint32_t type, RECT rc) {
    auto obj = std::make_unique<CImageObj>();
    obj->m_dwImageType = type;
    obj->m_rtLayout = obj->m_rtImage = rc;
    return static_cast<CImageObj*>(page->AddObject(std::move(obj)));
  }
  // The check a page laid from a layout passes in the program.
  ac::LayoutCommand::PageCheck PageCheck() {
    return [this](CCartItem& page) { ac::CheckPageObjects(m_editor, page, m_engine); };
  }
  QString Picture(const char* format) {
    const QString path = m_tmp.File(QStringLiteral("p%1.%2").arg(m_pictures++).arg(QString::fromLatin1(format)));
    QImage picture(1200, 800, QImage::Format_RGB32);
    picture.fill(QColor(40 * m_pictures % 255, 120, 200));
    EXPECT_TRUE(picture.save(path, format));
    return path;
  }
  CImageObj* AddPhoto(CCartItem* page, RECT rc) {
    CImageObj* obj = AddObject(page, IMAGETYPE_PHOTO, rc);
    EXPECT_EQ(obj->SetBitmap(nullptr, 0, 0, Picture("jpg"), 3600, 1200, nullptr, 0, 0, page->m_PageType, 0), 1);
    return obj;
  }
  CImageObj* AddClipArt(CCartItem* page, RECT rc) {
    CImageObj* obj = AddObject(page, IMAGETYPE_CLIPART, rc);
    obj->m_strPath = Picture("png");
    obj->SetBitmapEdit(nullptr, obj->m_strPath);
    return obj;
  }
  // The album file as the editor writes it now.
  QByteArray Saved() {
    const QString path = m_tmp.File(QStringLiteral("album%1.xml").arg(m_saves++));
    EXPECT_EQ(ac::SaveAlbum(m_editor, path), 1);
    return ac::test::ReadFile(path);
  }
  void Select(CImageObj* obj) {
    m_editor.SetEditCartItem(Page(1));
    m_editor.SetEditLayout(obj);
  }

  ac::test::TempFolder m_tmp;
  CImageObj* photoA = nullptr;
  CImageObj* photoB = nullptr;
  CImageObj* frame = nullptr;
  CImageObj* clip1 = nullptr;
  CImageObj* clip2 = nullptr;
  CTextObj* text = nullptr;
  CQRCodeObj* qr = nullptr;
  int m_pictures = 0;
  int m_saves = 0;
  CRichEditCtrlEx m_engine;
};

ST_XML_PAGEDATA TwoFrames() {
  ST_XML_PAGEDATA layout;
  for (RECT r : {RECT{200, 200, 1200, 1000}, RECT{1800, 200, 3000, 1000}}) {
    auto f = std::make_unique<ST_XML_IMAGEDATA>();
    f->LayoutRect = r;
    layout.ImageList.push_back(std::move(f));
  }
  return layout;
}

// One change per command family, each through the road the user takes.
TEST_F(UndoSteps, EveryFamilyRoundTripsTheAlbumFile) {
  struct Case {
    const char* name;
    CommandId kind;  // the kind of the step recorded (the newest command)
    std::function<void(UndoSteps&)> change;
  };
  const Case cases[] = {
      // object changes; the key move puts A on top, so undo must restore the order
      {"held arrow key on a photo", CommandId::Move,
       [](UndoSteps& t) {
         t.Select(t.photoA);
         ac::KeyEditor keys(t.m_editor);
         for (int i = 0; i < 3; ++i) keys.KeyDown(ac::EditKey::Right, false, false);
         keys.KeyUp();
       }},
      {"quarter turn", CommandId::Rotate, [](UndoSteps& t) { t.Select(t.photoA); ac::PhotoEditor(t.m_editor).RotateImage(); }},
      {"mirror", CommandId::Flip, [](UndoSteps& t) { t.Select(t.photoB); ac::PhotoEditor(t.m_editor).FlipImageH(); }},
      {"typed size", CommandId::Resize,
       [](UndoSteps& t) { t.Select(t.photoA); ac::PhotoEditor(t.m_editor).ResizeImageStep(400, 300, t.photoA); }},
      {"crop", CommandId::Crop,
       [](UndoSteps& t) {
         t.Select(t.photoA);
         ac::PhotoEditor edit(t.m_editor);
         edit.runCropDialog = [](const ac::CropRequest&) { return std::optional<RECT>(RECT{10, 5, 60, 40}); };
         edit.Crop();
       }},
      // photo correction
      {"correction slider drag", CommandId::Correct,
       [](UndoSteps& t) {
         t.Select(t.photoA);
         ac::PhotoEditor edit(t.m_editor);
         for (int v : {105, 110, 120}) edit.SetCorrect(v, ac::kCorrectBrightness, false);
         edit.SetCorrect(125, ac::kCorrectBrightness, true);
       }},
      {"effect", CommandId::Correct,
       [](UndoSteps& t) { t.Select(t.photoB); ac::PhotoEditor(t.m_editor).SetEffectStep(t.photoB, 2); }},
      // text
      {"bold text", CommandId::Text,
       [](UndoSteps& t) {
         ac::TextEditing texts(t.m_editor);
         texts.SelectText(t.text);
         texts.SetTextBold(true);
       }},
      // photo set and clear
      {"photo taken out by the Delete key", CommandId::ClearPhoto,
       [](UndoSteps& t) {
         t.Select(t.photoA);
         ac::KeyEditor(t.m_editor).KeyDown(ac::EditKey::Delete, false, false);
       }},
      {"photo set into the empty frame", CommandId::SetPhoto,
       [](UndoSteps& t) {
         auto before = ac::SavedState(*t.frame);
         t.frame->SetBitmap(nullptr, 0, 0, t.Picture("jpg"), 3600, 1200, nullptr, 0, 0, PAGETYPE_SPREAD, 0);
         bool first = true;
         ac::RecordChange(t.m_editor, CommandId::SetPhoto, t.Page(1), t.frame, std::move(before), &first);
       }},
      // background
      {"background colour", CommandId::Background,
       [](UndoSteps& t) { ac::BackgroundEditor(t.m_editor).SetBackGroundColor(true, 0x00AA33, false); }},
      {"spread mirrored", CommandId::Move, [](UndoSteps& t) { ac::ReversePage(t.m_editor); }},
      // add and remove objects; a removed object comes back at its place
      {"stamp placed", CommandId::AddClipArt,
       [](UndoSteps& t) {
         ac::ClipArtEditing clips(t.m_editor);
         auto stamp = std::make_unique<CImageObj>();
         stamp->m_dwImageType = IMAGETYPE_CLIPART;
         stamp->m_rtLayout = stamp->m_rtImage = RECT{100, 800, 300, 1000};
         stamp->m_strPath = t.clip1->m_strPath;
         clips.PlaceStamp(t.Page(1), std::move(stamp), true);
       }},
      {"first clip art deleted", CommandId::DeleteClipArt,
       [](UndoSteps& t) {
         t.Select(t.clip1);
         ac::KeyEditor(t.m_editor).KeyDown(ac::EditKey::Delete, false, false);
       }},
      {"empty frame deleted", CommandId::DeleteImage,
       [](UndoSteps& t) {
         t.Select(t.frame);
         ac::KeyEditor(t.m_editor).KeyDown(ac::EditKey::Delete, false, false);
       }},
      {"text deleted", CommandId::DeleteText,
       [](UndoSteps& t) {
         ac::TextEditing texts(t.m_editor);
         texts.SelectText(t.text);
         texts.DeleteTextObject();
       }},
      {"QR code deleted", CommandId::DeleteQrCode,
       [](UndoSteps& t) {
         t.Select(t.qr);
         ac::QrEditing(t.m_editor).DeleteQRCode();
       }},
      // drawing order
      {"clip art to the front", CommandId::ZOrder,
       [](UndoSteps& t) {
         t.Select(t.clip1);
         t.m_editor.ChangeDrawingOrder(ac::kCmdBringToFront);
       }},
      // pages
      {"spread added", CommandId::InsertPage, [](UndoSteps& t) { t.m_editor.AddPage(); }},
      {"spread deleted", CommandId::DeletePage,
       [](UndoSteps& t) {
         t.m_editor.SetEditCartItem(t.Page(2));
         t.m_editor.DeletePage();
       }},
      {"spread moved", CommandId::MovePageInsert,
       [](UndoSteps& t) {
         NoLaying laying;
         ac::PageClipboard clipboard(t.m_editor, laying);
         ac::PageMoveBlock block{1, 3, t.Page(1), t.Page(3)};
         clipboard.OnUserPageMove(&block);
       }},
      // layout
      {"layout replaced", CommandId::ReplaceLayout,
       [](UndoSteps& t) {
         const ST_XML_PAGEDATA layout = TwoFrames();
         ac::BackgroundEditor(t.m_editor).ReplaceLayout(false, &layout);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh album for each case.
    TearDown();
    m_editor.RemoveAllActions();
    m_editor.SetEditLayout(nullptr);
    m_editor.SetEditText(nullptr);
    m_editor.SetHoverObject(nullptr);
    m_editor.SetEditCartItem(nullptr);
    m_editor.Document().ClearPages();
    SetUp();
    const QByteArray saved = Saved();
    ASSERT_FALSE(saved.isEmpty());
    c.change(*this);
    ASSERT_FALSE(m_editor.UndoLists().UndoActions().empty());
    EXPECT_EQ(m_editor.UndoLists().UndoActions().front()->Id(), c.kind);
    EXPECT_TRUE(m_editor.ModifyFlag());
    m_editor.ReleaseSelect();
    const QByteArray changed = Saved();
    EXPECT_NE(changed, saved) << "the change reaches the album file";
    m_editor.Undo();
    EXPECT_EQ(Saved(), saved) << "undo gives back the saved album";
    EXPECT_FALSE(m_editor.ModifyFlag()) << "at the saved state again";
    EXPECT_FALSE(m_editor.CanUndo());
    m_editor.Redo();
    EXPECT_EQ(Saved(), changed) << "redo makes the change again";
    EXPECT_TRUE(m_editor.ModifyFlag());
    m_editor.Undo();
    EXPECT_EQ(Saved(), saved) << "and undo once more";
  }
}

// A photo brought forward by its key move goes back behind the other one.
TEST_F(UndoSteps, UndoRestoresThePhotoOrderInsteadOfSortingIt) {
  ASSERT_EQ(Page(1)->m_ImageObjList.front().get(), photoA);
  Select(photoA);
  ac::KeyEditor keys(m_editor);
  keys.KeyDown(ac::EditKey::Down, false, false);
  keys.KeyUp();
  ASSERT_EQ(Page(1)->PositionOf(photoA), 2) << "moved photos come on top";
  m_editor.Undo();
  EXPECT_EQ(Page(1)->PositionOf(photoA), 0);
  EXPECT_EQ(Page(1)->PositionOf(photoB), 1);
  m_editor.Redo();
  EXPECT_EQ(Page(1)->PositionOf(photoA), 2);
}

TEST_F(UndoSteps, StepsOfOneGestureMergeIntoOne) {
  struct Case {
    const char* name;
    std::function<void(UndoSteps&)> gesture;
    std::size_t steps;  // undo steps it leaves
  };
  const Case cases[] = {
      {"slider drag of twenty steps", [](UndoSteps& t) {
         ac::PhotoEditor edit(t.m_editor);
         for (int v = 101; v <= 120; ++v) edit.SetCorrect(v, ac::kCorrectContrast, false);
         edit.SetCorrect(121, ac::kCorrectContrast, true);
       }, 1},
      {"two drags", [](UndoSteps& t) {
         ac::PhotoEditor edit(t.m_editor);
         edit.SetCorrect(110, ac::kCorrectContrast, false);
         edit.SetCorrect(111, ac::kCorrectContrast, true);
         edit.SetCorrect(90, ac::kCorrectContrast, false);
         edit.SetCorrect(80, ac::kCorrectContrast, true);
       }, 2},
      {"arrow key held for thirty repeats", [](UndoSteps& t) {
         ac::KeyEditor keys(t.m_editor);
         for (int i = 0; i < 30; ++i) keys.KeyDown(ac::EditKey::Left, false, false);
         keys.KeyUp();
       }, 1},
      {"two presses", [](UndoSteps& t) {
         ac::KeyEditor keys(t.m_editor);
         keys.KeyDown(ac::EditKey::Left, false, false);
         keys.KeyUp();
         keys.KeyDown(ac::EditKey::Left, false, false);
         keys.KeyUp();
       }, 2},
      {"a drag then a turn", [](UndoSteps& t) {
         ac::PhotoEditor edit(t.m_editor);
         edit.SetCorrect(110, ac::kCorrectContrast, false);
         edit.SetCorrect(115, ac::kCorrectContrast, true);
         edit.RotateImage();
       }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_editor.RemoveAllActions();
    Select(photoB);
    const QByteArray before = Saved();
    c.gesture(*this);
    EXPECT_EQ(ac::UndoStack::Groups(m_editor.UndoLists().UndoActions()), int(c.steps));
    for (std::size_t i = 0; i < c.steps; ++i) m_editor.Undo();
    EXPECT_FALSE(m_editor.CanUndo());
    EXPECT_EQ(Saved(), before);
  }
}

// A slider step that follows another command starts a step of its own: only
// an open step at the head takes later steps.
TEST_F(UndoSteps, OnlyTheOpenHeadMerges) {
  Select(photoA);
  ac::PhotoEditor edit(m_editor);
  edit.SetCorrect(110, ac::kCorrectSaturation, false);  // open
  m_editor.Undo();                                      // ends the gesture
  m_editor.Redo();
  edit.SetCorrect(120, ac::kCorrectSaturation, true);
  EXPECT_EQ(ac::UndoStack::Groups(m_editor.UndoLists().UndoActions()), 2);
}

TEST_F(UndoSteps, LimitsCountGroupsNotSteps) {
  m_editor.RemoveAllActions();
  Select(photoA);
  ac::PhotoEditor edit(m_editor);
  // Eleven drags of five steps: ten countable groups stay.
  for (int drag = 0; drag < 11; ++drag) {
    for (int s = 1; s <= 5; ++s) edit.SetCorrect(100 + drag * 5 + s, ac::kCorrectColorTemp, s == 5);
  }
  EXPECT_EQ(ac::UndoStack::CountableGroups(m_editor.UndoLists().UndoActions()), ac::kUndoGroupLimit);
  // Drawing-order and text groups come in addition, up to the total.
  for (int i = 0; i < 3; ++i) {
    Select(i % 2 ? clip2 : clip1);
    ASSERT_EQ(m_editor.ChangeDrawingOrder(ac::kCmdBringToFront), 1);
  }
  ac::TextEditing texts(m_editor);
  texts.SelectText(text);
  texts.SetTextItalic(true);
  const auto& list = m_editor.UndoLists().UndoActions();
  EXPECT_EQ(ac::UndoStack::CountableGroups(list), ac::kUndoGroupLimit);
  EXPECT_EQ(ac::UndoStack::Groups(list), ac::kUndoGroupLimit + 3 + 1) << "ten drags, three orders, a text";
  for (int i = 0; i < 2 * ac::kUndoTotalGroupLimit; ++i) texts.SetTextItalic(i % 2 == 0);
  EXPECT_EQ(ac::UndoStack::Groups(list), ac::kUndoTotalGroupLimit);
}

// A page move that cannot be made records nothing.
TEST_F(UndoSteps, RefusedPageMoveRecordsNothing) {
  NoLaying laying;
  ac::PageClipboard clipboard(m_editor, laying);
  ac::PageMoveBlock onItself{1, 0, Page(1), Page(0)};  // already right after its target
  EXPECT_EQ(clipboard.OnUserPageMove(&onItself), 0);
  ac::PageMoveBlock gone{1, 3, Page(1), nullptr};
  EXPECT_EQ(clipboard.OnUserPageMove(&gone), 0);
  EXPECT_FALSE(m_editor.CanUndo());
  EXPECT_FALSE(m_editor.ModifyFlag());
}

// A command pushed on its own, with no operation around it, makes its change:
// the album file changes, undo gives back the saved file byte for byte and
// redo the changed one.
TEST_F(UndoSteps, PushingACommandDoesItsChange) {
  const ST_XML_PAGEDATA layout = TwoFrames();
  struct Case {
    const char* name;
    CommandId kind;
    std::function<std::unique_ptr<ac::UndoCommand>(UndoSteps&)> make;
    std::function<void(UndoSteps&)> done;  // what the change left besides the file
  };
  const Case cases[] = {
      {"page deleted", CommandId::DeletePage,
       [](UndoSteps& t) { return ac::PageCommand::Deletion(t.Page(2), t.m_editor.ThumbIndexOf(t.Page(2))); },
       [](UndoSteps& t) {
         const auto& head = t.m_editor.UndoLists().UndoActions().front();
         EXPECT_EQ(t.m_editor.IndexOf(head->Page()), -1) << "out of the album";
         EXPECT_EQ(head->HeldPage(), head->Page()) << "held by the command";
         EXPECT_EQ(t.m_editor.Pages().size(), 3u);
       }},
      {"page moved", CommandId::MovePageInsert,
       [](UndoSteps& t) { return std::make_unique<ac::PageMoveCommand>(t.Page(1), t.Page(3)); },
       [](UndoSteps& t) {
         const auto& head = t.m_editor.UndoLists().UndoActions().front();
         EXPECT_EQ(t.m_editor.IndexOf(head->Page()), 3) << "after its target";
         EXPECT_EQ(head->ThumbIndex(), 3) << "its new thumbnail place";
       }},
      {"layout over two spreads", CommandId::ReplaceLayout,
       [&layout](UndoSteps& t) {
         return std::make_unique<ac::LayoutCommand>(&layout, std::vector<CCartItem*>{t.Page(1), t.Page(2)},
                                                    QSize(3600, 1200), t.PageCheck());
       },
       [](UndoSteps& t) {
         const auto* command =
             dynamic_cast<const ac::LayoutCommand*>(t.m_editor.UndoLists().UndoActions().front().get());
         ASSERT_TRUE(command);
         EXPECT_EQ(command->Reached(), (std::vector<CCartItem*>{t.Page(1), t.Page(2)}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    m_editor.RemoveAllActions();
    m_editor.ReleaseSelect();
    m_editor.SetEditCartItem(nullptr);
    m_editor.Document().ClearPages();
    SetUp();
    const QByteArray saved = Saved();
    std::unique_ptr<ac::UndoCommand> command = c.make(*this);
    command->SetGroupFirst(true);
    ASSERT_EQ(m_editor.PushCommand(std::move(command)), 1);
    ASSERT_EQ(m_editor.UndoLists().UndoActions().front()->Id(), c.kind);
    EXPECT_TRUE(m_editor.ModifyFlag());
    c.done(*this);
    const QByteArray changed = Saved();
    EXPECT_NE(changed, saved);
    m_editor.Undo();
    EXPECT_EQ(Saved(), saved) << "undo gives back the saved album";
    EXPECT_FALSE(m_editor.ModifyFlag());
    m_editor.Redo();
    EXPECT_EQ(Saved(), changed) << "redo makes the change again";
    m_editor.Undo();
    EXPECT_EQ(Saved(), saved);
  }
}

// A pushed command that cannot make its change leaves the album file byte for
// byte as it was, keeps nothing and leaves the album unmodified; it comes back
// to the caller when asked for.
TEST_F(UndoSteps, RefusedPushLeavesTheAlbumAsItWas) {
  const ST_XML_PAGEDATA layout = TwoFrames();
  std::unique_ptr<CCartItem> outsider = m_editor.NewPage();  // a page of no album
  outsider->m_PageType = PAGETYPE_SPREAD;
  CCartItem* stranger = outsider.get();
  struct Case {
    const char* name;
    std::function<std::unique_ptr<ac::UndoCommand>(UndoSteps&)> make;
  };
  const Case cases[] = {
      {"deletion of a page not in the album", [stranger](UndoSteps&) { return ac::PageCommand::Deletion(stranger, 2); }},
      {"addition pushed", [](UndoSteps& t) { return std::make_unique<ac::PageCommand>(t.Page(2), 2); }},
      {"move after a page not in the album",
       [stranger](UndoSteps& t) { return std::make_unique<ac::PageMoveCommand>(t.Page(2), stranger); }},
      // The first spread takes the layout, then a missing page stops it: the
      // first spread goes back as it was.
      {"layout stopped half way", [&layout](UndoSteps& t) {
         return std::make_unique<ac::LayoutCommand>(&layout, std::vector<CCartItem*>{t.Page(1), nullptr},
                                                    QSize(3600, 1200), t.PageCheck());
       }},
  };
  const QByteArray saved = Saved();
  const std::size_t steps = m_editor.UndoLists().UndoActions().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ac::UndoCommand> command = c.make(*this);
    const ac::UndoCommand* raw = command.get();
    command->SetGroupFirst(true);
    std::unique_ptr<ac::UndoCommand> refused;
    EXPECT_EQ(m_editor.PushCommand(std::move(command), &refused), 0);
    EXPECT_EQ(refused.get(), raw) << "handed back";
    EXPECT_EQ(Saved(), saved);
    EXPECT_EQ(m_editor.Pages().size(), 4u);
    EXPECT_EQ(m_editor.UndoLists().UndoActions().size(), steps) << "nothing kept";
    EXPECT_FALSE(m_editor.ModifyFlag());
    if (const auto* layoutStep = dynamic_cast<const ac::LayoutCommand*>(refused.get()))
      EXPECT_EQ(layoutStep->Reached(), std::vector<CCartItem*>{Page(1)}) << "the pages to put back";
  }
}

}  // namespace
