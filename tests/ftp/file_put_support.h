// A fixture for the put job: the phone and drive C of FileJobWorld, a "C:\Send" folder to send
// from, a scripted presenter for the prompts, and readers of the phone's host directory.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ftp/file_put.h"
#include "ftp/folder_replace_dlg.h"
#include "ftp/replace_prompt.h"
#include "platform/ui/presenter.h"
#include "platform/ui/scripted_presenter.h"
#include "tests/ftp/file_get_support.h"

namespace zel::ftp_test {

// A presenter that runs something on the prompt's thread while the prompt is open, as a
// message the modal prompt pumps would (the progress window's cancel, another job's entry).
class MeddlingPresenter : public zel::ui::ScriptedPresenter {
 public:
  explicit MeddlingPresenter(std::function<void()> meddle) : m_meddle(std::move(meddle)) {}
  zel::ui::DialogAnswer Show(const zel::ui::DialogModel& model) override {
    m_meddle();
    return ScriptedPresenter::Show(model);
  }

 private:
  std::function<void()> m_meddle;
};

class PutJobWorld : public FileJobWorld {
 protected:
  void SetUp() override {
    FileJobWorld::SetUp();
    std::filesystem::create_directories(Local("Send"));
  }
  // Writes C:\Send\<relative> (folders made as needed) and returns its Windows path.
  WString SendFile(const std::string& relative, const std::string& content) {
    const std::filesystem::path host = Local("Send/" + relative);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << content;
    return SendPath(relative);
  }
  static WString SendPath(const std::string& relative) {
    WString path = u"C:\\Send";
    if (!relative.empty()) path += u"\\";
    for (char c : relative) path += c == '/' ? u'\\' : static_cast<char16_t>(c);
    return path;
  }
  // Lists the root (the tree the conflict checks see), then sends and waits for the end.
  bool Put(const std::vector<WString>& paths, bool fMove = false, CFolderItem* pTarget = nullptr) {
    const bool fStarted = m_pMgr->ExecutePutFileFolderCmd(pTarget ? pTarget : Root(), paths, fMove);
    Settle();
    return fStarted;
  }
  // Every file below the phone's folder: "/"-separated relative path to its content.
  std::map<std::string, std::string> RemoteFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir().Path()))
      if (entry.is_regular_file())
        files[std::filesystem::relative(entry.path(), Dir().Path()).generic_string()] = ReadHost(entry.path());
    return files;
  }
  std::map<std::string, std::string> LocalSendFiles() const {
    std::map<std::string, std::string> files;
    const std::filesystem::path root = m_drive.Path() / "Send";
    if (!std::filesystem::exists(root)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
      if (entry.is_regular_file())
        files[std::filesystem::relative(entry.path(), root).generic_string()] = ReadHost(entry.path());
    return files;
  }
  // The keep-both copies left in the private temporary folders.
  size_t TemporaryCopies() const {
    size_t n = 0;
    const std::filesystem::path temp = m_drive.Path() / "Users/user/AppData/Local/Temp";
    if (!std::filesystem::exists(temp)) return 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp))
      if (entry.is_regular_file()) ++n;
    return n;
  }
  // The task dialogs (conflict prompts) shown so far.
  std::vector<zel::ui::DialogModel> Prompts(zel::ui::DialogKind kind = zel::ui::DialogKind::TaskDialog) const {
    std::vector<zel::ui::DialogModel> prompts;
    for (const auto& record : m_presenter->Shown())
      if (record.model.kind == kind) prompts.push_back(record.model);
    return prompts;
  }
  std::shared_ptr<zel::ui::ScriptedPresenter> m_presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  zel::ui::ScopedPresenter m_scopedPresenter{m_presenter};
};

// The user clicks the button, with the "for next conflicts" check box ticked or not.
inline zel::ui::DialogAnswer Click(int button, bool fForAll = false) {
  zel::ui::DialogAnswer answer;
  answer.button = button;
  answer.verification = fForAll;
  return answer;
}

// Makes every conflict prompt fail as a task dialog that cannot be shown does.
class ScopedFailingPrompt {
 public:
  ScopedFailingPrompt() : m_previous(SetReplacePromptDialog(&Fail)) {}
  ~ScopedFailingPrompt() { SetReplacePromptDialog(m_previous); }
  ScopedFailingPrompt(const ScopedFailingPrompt&) = delete;
  ScopedFailingPrompt& operator=(const ScopedFailingPrompt&) = delete;

 private:
  static HRESULT Fail(const TASKDIALOGCONFIG*, int*, int*, BOOL*) { return E_FAIL; }
  PFN_REPLACE_PROMPT_DIALOG m_previous;
};

}  // namespace zel::ftp_test
