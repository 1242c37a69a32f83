/*
 * Drives the photo adjustments from one static table: lookups by control id point into it, typed
 * values are checked against its ranges and reset values are compared by position. Values travel
 * in arrays matched to the table by index, so its order must agree with ReadPhotoValues and the
 * panel's title list.
 */
#include "panels/PhotoEditCore.h"

#include "model/page/ImageObj.h"
#include "platform/Log.h"
#include "services/core/StringTable.h"

namespace ac {

const std::array<Adjustment, 6>& Adjustments() {
  // Static, so the pointers and references that callers keep stay valid.
  static const std::array<Adjustment, 6> kTable{{
      {1061, 50, 150, 100, 1066, 1040, kCorrectBrightness},
      {1062, 50, 150, 100, 1067, 1041, kCorrectContrast},
      {1063, -100, 100, 0, 1068, 1042, kCorrectColorTemp},
      {1064, 0, 200, 100, 1069, 1043, kCorrectSaturation},
      {1065, 10, 100, 100, 1070, 1044, kCorrectTransparency},
      {1078, -100, 100, 0, 1081, 1047, kCorrectStraighten},
  }};
  return kTable;
}

namespace {
template <typename F>
const Adjustment* findAdjustment(F match) {
  for (const Adjustment& a : Adjustments())
    if (match(a)) return &a;
  return nullptr;
}
}  // namespace

const Adjustment* AdjustmentBySlider(int id) {
  return findAdjustment([id](const Adjustment& a) { return a.slider == id; });
}
const Adjustment* AdjustmentByEdit(int id) {
  return findAdjustment([id](const Adjustment& a) { return a.edit == id; });
}
const Adjustment* AdjustmentByReset(int id) {
  return findAdjustment([id](const Adjustment& a) { return a.resetButton == id; });
}

PhotoValues ReadPhotoValues(const CImageObj& obj) {
  PhotoValues v;
  v.width = obj.m_rtLayout.right - obj.m_rtLayout.left;
  v.height = obj.m_rtLayout.bottom - obj.m_rtLayout.top;
  v.effect = obj.m_nEffect;
  v.adjust = {obj.m_nBrightness, obj.m_nContrast, obj.m_nColorTemp, obj.m_nSaturation, obj.m_nTransparancy,
              obj.m_nStraight};
  v.hasPicture = obj.m_pbmSrc != nullptr && !obj.m_strPath.isEmpty();
  v.hasPhoto = !obj.m_strPath.isEmpty();
  return v;
}

std::optional<QString> CheckAdjustValue(const Adjustment& a, int value) {
  AC_LOG("nMin/nMax : %d~%d / pData : %d", a.minimum, a.maximum, value);
  // Both ends count as valid: for brightness 50 and 150 pass, 49 and 151 give the message.
  if (value >= a.minimum && value <= a.maximum) return std::nullopt;
  return LoadFormatString(355, a.minimum, a.maximum);
}

std::optional<int> ParseSize(const QString& text) {
  bool ok = false;
  // Spaces around the number are allowed; empty text and 12.5 fail in toInt, 9 and 10000 fail the
  // range.
  const int value = text.trimmed().toInt(&ok);
  if (!ok || value < 10 || value > 9999) return std::nullopt;
  return value;
}

std::array<bool, 6> ResetButtonsEnabled(const std::array<int, 6>& values) {
  std::array<bool, 6> live{};
  // Saturation at 100 gives false, at 101 true.
  for (size_t i = 0; i < values.size(); ++i) live[i] = values[i] != Adjustments()[i].reset;
  return live;
}

int SliderDrag::Apply(const Adjustment& a, int position, bool final) {
  if (!m_editor) return 0;
  if (a.slider == 1078 && !final) AC_LOG("nPos : %d", position);
  // Set before the call, so Dragging() is already false while the editor works on the final
  // position.
  m_bDragging = !final;
  return m_editor->SetCorrect(position, a.correction, final ? 1 : 0);
}

}  // namespace ac
