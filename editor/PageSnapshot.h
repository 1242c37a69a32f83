#pragma once
// A deep copy of the album's pages for the workers that draw them (order
// composition, preview) while the user goes on editing. The copy holds the
// pages' records and picture paths but no bitmaps of the screen: output
// drawing decodes each picture from its file. The copies' owner is a frozen
// copy of the editor's values, so a worker never reads the editor itself;
// only the cancel flag is shared.
#include "editor/EditorState.h"

#include <atomic>
#include <memory>
#include <vector>

namespace ac {

class PageSnapshot : public IPageEditor {
public:
  // Copies every page of the editor (on the GUI thread).
  explicit PageSnapshot(const EditorState& editor);
  // Copies only the given pages of the editor, in the order given.
  PageSnapshot(const EditorState& editor, const std::vector<const CCartItem*>& pages);
  ~PageSnapshot() override;

  const std::vector<std::unique_ptr<CCartItem>>& Pages() const { return m_Pages; }
  // The cancel flag the editor's cancel sets; shared with the workers.
  std::shared_ptr<std::atomic<bool>> CancelFlag() const { return m_pCancel; }

  float GetZoom() const override { return 1.0f; }
  float GetFitZoom() const override { return 1.0f; }
  float GetRequestZoom() const override { return 1.0f; }
  const BookSettings& GetBookSettings() const override { return m_Book; }
  CObjControl* GetEditLayout() const override { return nullptr; }
  const CObjControl* GetInPlaceText() const override { return nullptr; }  // a copy has no in-place editor
  void ShowProgress(const QString&, const QString&, int) override {}
  void StepProgress(int) override {}
  void CloseProgress() override {}
  QSize GetPageSize() const override { return m_PageSize; }
  QSize GetCoverSize() const override { return m_CoverSize; }
  bool IsCancelRequested() const override { return m_pCancel->load(); }

private:
  std::vector<std::unique_ptr<CCartItem>> m_Pages;
  BookSettings m_Book;
  QSize m_PageSize, m_CoverSize;
  std::shared_ptr<std::atomic<bool>> m_pCancel;
};

// A copy of one page owned by owner: records, paths, spine, title and the
// paste position the clipboard keeps on it; no bitmaps.
std::unique_ptr<CCartItem> CopyPageRecords(const CCartItem& page, IPageEditor* owner);

}  // namespace ac
