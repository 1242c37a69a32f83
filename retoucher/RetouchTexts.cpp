/*
 * Turns text numbers and labels into the fixed words, marks and icon names of the retouching
 * windows. Four plain switches do the look-up and keep no state, so calls may come in any order.
 * SavedText builds on RetoucherText, and RetoucherGlyph falls back to RetoucherLabel, so a changed
 * word there shows up in both places. A value without an entry gives an empty string, not an
 * error, and the caller has to allow for that.
 */
#include "retoucher/RetouchTexts.h"

#include <QDir>
#include <QGuiApplication>

namespace ac::retouch {

// Takes a plain int rather than TextId, so a number from outside the enum can be passed and ends
// in the default branch.
QString RetoucherText(int id) {
  switch (id) {
    case kTextDefaultFace: return QStringLiteral("MS UI Gothic");
    // A printf format that takes an int, a string and an int, in this order. RetoucherView feeds
    // it to QString::asprintf, so a changed placeholder needs the same change in the arguments
    // there.
    case kTextLoadError: return QStringLiteral("Load Error, status = %d\n%s(%d)");
    case kTextRedEyeHint:
      return QStringLiteral("赤目部分のみを正確に指定して下さい。\n修正後ははみ出していないか確認して下さい。");
    case kTextMemoryError:
      return QStringLiteral("Error251　メモリーに問題があります。\nパソコンを再起動後、再度行って下さい。\n\n"
                            "頻発する場合、プログラムを削除し、再度インストールを行って下さい。");
    case kTextSaved: return QStringLiteral("保存しました。");
    case kTextSaveFailed: return QStringLiteral("Error252　保存に失敗しました。\nサポートセンターにエラーNoをご連絡下さい。");
    case kTextPrintKG: return QStringLiteral("KG");
    case kTextPrint2L: return QStringLiteral("2L");
    case kTextPrintSQ15: return QStringLiteral("SQ15");
    case kTextPrintSQ21: return QStringLiteral("SQ21");
    case kTextPrintFree: return QStringLiteral("Free Size");
    case kTextNoExifDate: return QStringLiteral("EXIFデータに撮影日の情報がありません。");
    case kTextCannotOpen:
      return QStringLiteral("Error254　編集データを開けません。\nサポートセンターにエラーNoをご連絡下さい。");
    case kTextReadOnly: return QStringLiteral("読み取り専用ファイルです。");
    case kTextMonitorNote:
      return QStringLiteral("モニターの色感調節によりモニターで見える色と、 実際プリントされた写真の色感が違う場合がございます。");
    case kTextPrintA4: return QStringLiteral("A4");
    case kTextPrintSQ25: return QStringLiteral("SQ25");
    case kTextPrintB5: return QStringLiteral("B5");
    case kTextPrintA5: return QStringLiteral("A5");
    case kTextCannotRetouch:
      // The %1 here is a place for QString::arg, not for printf as in the load error text, so the
      // two kinds of text must not be filled in the same way.
      return QStringLiteral("写真「%1」を読み込めないため、レタッチできません。\n"
                            "写真のファイルが見つからないか、壊れています。\n"
                            "写真のファイルは何も変えずにそのまま残っています。");
    default: return {};
  }
}

// The path is joined on with + and not put in through a placeholder, so a percent sign in a file
// name stays as it is. toNativeSeparators changes only how the path is shown, not the file that
// was written.
QString SavedText(const QString& path) {
  return RetoucherText(kTextSaved) + QStringLiteral("\n\n保存先：\n") + QDir::toNativeSeparators(path);
}

QString MessageCaption(const QString& windowTitle) {
  const QString name = QGuiApplication::applicationDisplayName();
  // The title is used only when the display name is empty, so a message box gets a caption as long
  // as one of the two is set.
  return name.isEmpty() ? windowTitle : name;
}

// The switch has no default on purpose of checking: a compiler that warns about unhandled enum
// values can then point at a label added to the enum but not here.
QString RetoucherLabel(Label label) {
  switch (label) {
    case Label::Trim: return QStringLiteral("トリミング");
    case Label::Color: return QStringLiteral("色調");
    case Label::Date: return QStringLiteral("日付");
    case Label::Text: return QStringLiteral("文字");
    case Label::RedEye: return QStringLiteral("赤目");
    case Label::Straight: return QStringLiteral("傾き");
    case Label::RotLeft: return QStringLiteral("左");
    case Label::RotRight: return QStringLiteral("右");
    case Label::ZoomIn: return QStringLiteral("＋");
    case Label::ZoomOut: return QStringLiteral("－");
    case Label::VFlip: return QStringLiteral("上下");
    case Label::RotFlip: return QStringLiteral("左右");
    case Label::SaveAs: return QStringLiteral("保存");
    case Label::Close: return QStringLiteral("閉じる");
    case Label::Save: return QStringLiteral("上書き保存");
    case Label::Apply: return QStringLiteral("適用");
    case Label::Init: return QStringLiteral("元に戻す");
    // Same word as RotLeft. Right shares its word with RotRight, and Center with VCenter, so a
    // label cannot be found again from its text; code must pass the enum value along.
    case Label::Left: return QStringLiteral("左");
    case Label::Center: return QStringLiteral("中");
    case Label::Right: return QStringLiteral("右");
    case Label::Top: return QStringLiteral("上");
    case Label::VCenter: return QStringLiteral("中");
    case Label::Bottom: return QStringLiteral("下");
    case Label::TextColour: return QStringLiteral("色");
    case Label::Bold: return QStringLiteral("B");
    case Label::Italic: return QStringLiteral("I");
    case Label::Underline: return QStringLiteral("U");
    case Label::Red: return QStringLiteral("赤");
    case Label::White: return QStringLiteral("白");
    case Label::Black: return QStringLiteral("黒");
    case Label::Warmer: return QStringLiteral("暖かく");
    case Label::Cooler: return QStringLiteral("冷たく");
    case Label::TrimHint:
      return QStringLiteral("赤枠の内側が印刷されます。枠を小さくしすぎると、注文かごで「推奨しません」の印が付きます。");
    case Label::ToolGroups: return QStringLiteral("編集");
    case Label::FrameTitle: return QStringLiteral("Picture Edit Frame");
  }
  // Reached only by a value outside the enum, for instance one cast from an int.
  return {};
}

// Gives marks of one character for the tools that have one. A label without its own mark keeps its
// full word, so the result may be longer: Date gives the two characters of its label, while ZoomIn
// gives a single sign.
QString RetoucherGlyph(Label label) {
  switch (label) {
    case Label::Trim: return QStringLiteral("✂");
    case Label::Color: return QStringLiteral("色");
    case Label::Text: return QStringLiteral("文");
    case Label::RedEye: return QStringLiteral("目");
    case Label::Straight: return QStringLiteral("傾");
    case Label::RotLeft: return QStringLiteral("↺");
    case Label::RotRight: return QStringLiteral("↻");
    case Label::VFlip: return QStringLiteral("⇕");
    case Label::RotFlip: return QStringLiteral("⇔");
    default: return RetoucherLabel(label);
  }
}

// The result is a bare name without folder or ending. It has to match the name of the picture in
// the resources, so renaming one side means renaming the other.
QString RetoucherIconName(Label label) {
  switch (label) {
    case Label::Trim: return QStringLiteral("retouch-trim");
    case Label::Color: return QStringLiteral("retouch-color");
    case Label::Text: return QStringLiteral("retouch-text");
    case Label::RedEye: return QStringLiteral("retouch-redeye");
    case Label::Straight: return QStringLiteral("retouch-straight");
    case Label::RotLeft: return QStringLiteral("retouch-rotleft");
    case Label::RotRight: return QStringLiteral("retouch-rotright");
    case Label::ZoomIn: return QStringLiteral("retouch-zoomin");
    case Label::ZoomOut: return QStringLiteral("retouch-zoomout");
    case Label::VFlip: return QStringLiteral("retouch-vflip");
    case Label::RotFlip: return QStringLiteral("retouch-rotflip");
    case Label::Left: return QStringLiteral("retouch-left");
    case Label::Center: return QStringLiteral("retouch-center");
    case Label::Right: return QStringLiteral("retouch-right");
    case Label::Top: return QStringLiteral("retouch-top");
    case Label::VCenter: return QStringLiteral("retouch-vcenter");
    case Label::Bottom: return QStringLiteral("retouch-bottom");
    case Label::TextColour: return QStringLiteral("retouch-textcolour");
    case Label::Bold: return QStringLiteral("retouch-bold");
    case Label::Italic: return QStringLiteral("retouch-italic");
    case Label::Underline: return QStringLiteral("retouch-underline");
    // Date, the save, close and apply buttons, and the colour words, among others, end here. The
    // caller tells them by the empty name and shows the words instead.
    default: return {};
  }
}

}  // namespace ac::retouch
