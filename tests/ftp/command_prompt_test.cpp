// A job's prompts and message boxes are open without the command manager's lock: another
// thread that needs the manager meanwhile gets it at once, and an abort it makes ends the job,
// which the prompt's command then leaves alone.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "ftp/file_get.h"
#include "tests/ftp/file_put_support.h"

namespace {
using sim::FtpOp;
using Files = std::map<std::string, std::string>;
using zel::ftp_test::MeddlingPresenter;

class PromptWithoutLock : public zel::ftp_test::PutJobWorld {
 protected:
  void SetUp() override {
    Dir().Write("a.txt", "old");
    std::filesystem::create_directories(Dir().Path() / "Docs");
    PutJobWorld::SetUp();
    std::ofstream(Local("Downloads/a.txt"), std::ios::binary) << "local";
    ListTree(Root());
    ForgetServerCalls();
  }
  void TearDown() override {
    JoinOthers();
    m_bridge.onBox = nullptr;
    PutJobWorld::TearDown();
  }
  // Runs what on another thread from inside an open prompt and notes whether it finished
  // while the prompt was open. The wait only runs out when the thread is stuck behind a lock
  // that the prompt's thread holds; the thread is joined once the job ended.
  void WhileOpen(std::function<void()> what) {
    std::packaged_task<void()> task(std::move(what));
    std::future<void> done = task.get_future();
    m_others.emplace_back(std::move(task));
    m_nDoneWhileOpen += done.wait_for(std::chrono::seconds(10)) == std::future_status::ready ? 1 : 0;
  }
  void JoinOthers() {
    for (std::thread& thread : m_others) thread.join();
    m_others.clear();
  }
  bool Get(std::u16string_view name) {
    const bool fStarted = m_pMgr->ExecuteGetFileFolderCmd(Root(), {Item(name)}, zel::ftp_test::kDownloads, false);
    Settle();
    return fStarted;
  }

  std::vector<std::thread> m_others;
  int m_nDoneWhileOpen = 0;
};

TEST_F(PromptWithoutLock, AnotherThreadGetsTheManagerWhileAPromptOrMessageBoxIsOpen) {
  struct Case {
    const char* what;
    int button;  // the prompt's answer; 0: no prompt, a message box
    std::function<bool()> start;
  };
  const WString file = SendFile("a.txt", "new"), refused = SendFile("b.txt", "b");
  SendFile("Docs/x.txt", "x");
  const Case cases[] = {
      {"a send's file prompt", REPLACE_BUTTON_REPLACE, [&] { return Put({file}); }},
      {"a send's folder prompt", IDC_FOLDER_REPLACE_ALL, [&] { return Put({SendPath("Docs")}); }},
      {"a fetch's file prompt", REPLACE_BUTTON_REPLACE, [&] { return Get(u"a.txt"); }},
      {"the error box of a refused send",
       0,
       [&] {
         sim::TheRemoteFileServer().InjectFault("/b.txt", FtpOp::Put, {.answerResult = sim::kFtpForbidden});
         return Put({refused});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_nDoneWhileOpen = 0;
    const auto meddle = [&] { WhileOpen([&] { EXPECT_FALSE(m_pMgr->IsFtpIdle()); }); };
    auto presenter = std::make_shared<MeddlingPresenter>(meddle);
    if (c.button != 0) presenter->AnswerButton(c.button);
    zel::ui::ScopedPresenter scoped(presenter);
    m_bridge.onBox = c.button == 0 ? std::function<void()>(meddle) : nullptr;
    ASSERT_TRUE(c.start());
    JoinOthers();
    EXPECT_EQ(m_nDoneWhileOpen, 1);
    ExpectCleanEnd();
    sim::TheRemoteFileServer().ClearFaults();
  }
  EXPECT_EQ(RemoteFiles(), (Files{{"a.txt", "new"}, {"Docs/x.txt", "x"}}));
  EXPECT_EQ(ReadHost(Local("Downloads/a.txt")), "new");
}

TEST_F(PromptWithoutLock, AnAbortFromAnotherThreadDuringAPromptEndsTheJobAndThePromptsCommandDoesNothing) {
  struct Case {
    const char* what;
    std::function<bool()> start;
  };
  const WString file = SendFile("a.txt", "new");
  const Case cases[] = {
      {"send", [&] { return Put({file}); }},
      {"fetch", [&] { return Get(u"a.txt"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_nDoneWhileOpen = 0;
    ForgetServerCalls();
    auto presenter = std::make_shared<MeddlingPresenter>([&] { WhileOpen([&] { m_pMgr->ExecuteAbortFTPCmd(); }); });
    presenter->AnswerButton(REPLACE_BUTTON_REPLACE);  // given after the abort: it replaces nothing
    zel::ui::ScopedPresenter scoped(presenter);
    ASSERT_TRUE(c.start());
    JoinOthers();
    Settle();
    EXPECT_EQ(m_nDoneWhileOpen, 1);
    ExpectCleanEnd();
    EXPECT_EQ(m_pMgr->GetJobResult(), ERROR_CANCELLED);
    EXPECT_TRUE(sim::TheRemoteFileServer().Calls(FtpOp::Put).empty());
    EXPECT_TRUE(sim::TheRemoteFileServer().Calls(FtpOp::Get).empty());
  }
  EXPECT_EQ(RemoteFiles(), (Files{{"a.txt", "old"}}));
  EXPECT_EQ(ReadHost(Local("Downloads/a.txt")), "local");
}

}  // namespace
