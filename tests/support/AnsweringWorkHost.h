#pragma once
// The program's host of opening and saving the work with a test's answers
// on top: the members of open and save that the test sets take the place of
// the program's (its dialogs, the parameters taken from opened work), all
// else is the program's. It counts what the roads told the program.
#include "editor/WorkFile.h"

namespace ac::test {

class AnsweringWorkHost : public ac::IWorkHost {
public:
  explicit AnsweringWorkHost(ac::IWorkHost& program) : m_program(program) {}

  ac::OpenWorkHooks open;
  ac::SaveWorkHooks save;
  int opened = 0;          // WorkOpened
  int notOpened = 0;       // AlbumNotOpened
  int openAnswers = 0;     // OpenHooks (once per open road taken)

  ac::WorkLocation Work() const override { return m_program.Work(); }
  void SetWork(const ac::WorkLocation& location) override { m_program.SetWork(location); }
  ac::SaveWorkHooks SaveHooks(const ac::SaveWorkHooks& base) override {
    ac::SaveWorkHooks h = base;
    Over(h.now, save.now);
    Over(h.chooseFile, save.chooseFile);
    Over(h.writeThumbnails, save.writeThumbnails);
    Over(h.pack, save.pack);
    Over(h.showProgress, save.showProgress);
    Over(h.closeProgress, save.closeProgress);
    Over(h.busy, save.busy);
    return m_program.SaveHooks(h);
  }
  std::optional<ac::OpenWorkHooks> OpenHooks(const ac::OpenWorkHooks& base) override {
    ++openAnswers;
    ac::OpenWorkHooks h = base;
    Over(h.replaceParams, open.replaceParams);
    Over(h.afterParams, open.afterParams);
    Over(h.chooseFile, open.chooseFile);
    Over(h.showProgress, open.showProgress);
    Over(h.closeProgress, open.closeProgress);
    return m_program.OpenHooks(h);
  }
  ac::IAlbumLoadHost& AlbumLoadHost() override { return m_program.AlbumLoadHost(); }
  ac::BookSize BookSizeOf(int bookType, QChar coverCode) override { return m_program.BookSizeOf(bookType, coverCode); }
  ac::ParamFetch FetchParams(ST_DEFAULT_PARAM& params) override { return m_program.FetchParams(params); }
  QString FullDiskFolder() const override { return m_program.FullDiskFolder(); }
  void WorkOpened(const ac::WorkLocation& location) override {
    ++opened;
    m_program.WorkOpened(location);
  }
  void AlbumNotOpened() override {
    ++notOpened;
    m_program.AlbumNotOpened();
  }

private:
  template <typename F>
  static void Over(F& target, const F& answer) {
    if (answer) target = answer;
  }

  ac::IWorkHost& m_program;
};

}  // namespace ac::test
