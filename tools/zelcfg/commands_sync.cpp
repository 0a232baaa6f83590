// "sync ADDR [contacts] [calendar] [notes] [email]": a synchronisation with the phone, its
// progress per type and a line per object, then the code it ended with; Ctrl-C aborts it.
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/kernel/clock.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/pim_command_support.h"
#include "tools/zelcfg/terminal_text.h"

namespace zelcfg {
namespace {

using namespace orvapiM;

constexpr char kUsage[] = "usage: zelcfg sync ADDR [contacts] [calendar] [notes] [email]";
// A phone that stays silent this long is given up on.
constexpr ULONGLONG kMaxSyncMs = 600000;

const char* DataTypeName(std::int32_t type) {
  switch (type) {
    case 0: return "contacts";
    case 1: return "calendar";
    case 2: return "notes";
  }
  return "e-mail";
}

struct SyncReports {
  std::mutex lock;
  std::deque<std::string> lines;  // object lines
  struct Progress {
    std::int32_t type, current, total;
  };
  std::deque<Progress> progress;
  bool ended = false;
  std::string end;
  std::int32_t error = 0;
};

int RunSync(CommandContext& context) {
  if (context.args.empty() || context.args.size() > 5) return Fail(context, kExitUsage, kUsage);
  bool contacts = context.args.size() == 1, calendar = context.args.size() == 1, notes = false, email = false;
  for (size_t i = 1; i < context.args.size(); ++i) {
    const std::string& a = context.args[i];
    if (a == "contacts") contacts = true;
    else if (a == "calendar") calendar = true;
    else if (a == "notes") notes = true;
    else if (a == "email") email = true;
    else return Fail(context, kExitUsage, "sync: '" + a + "' is none of contacts, calendar, notes, email");
  }
  int exit = kExitOk;
  auto config = OpenPimDevice(context, "sync", &exit);
  if (!config) return exit;
  SyncReports reports;
  config->SetOnSyncProgressCallback(
      [&](BDAddress, std::int32_t type, std::int32_t current, std::int32_t total, std::int32_t, const UserData&) {
        std::lock_guard<std::mutex> hold(reports.lock);
        reports.progress.push_back({type, current, total});
      },
      {});
  config->SetOnSyncObjectCallback(
      [&](BDAddress, std::int32_t, std::int32_t, const std::u16string& name, const UserData&) {
        std::lock_guard<std::mutex> hold(reports.lock);
        reports.lines.push_back(zel::text::Utf16ToUtf8(name));
      },
      {});
  const auto ended = [&](const char* how) {
    return [&reports, how](BDAddress, std::int32_t error, const UserData&) {
      std::lock_guard<std::mutex> hold(reports.lock);
      reports.ended = true;
      reports.end = how;
      reports.error = error;
    };
  };
  config->SetOnSyncSynchronizeCallback(ended("finished"), {});
  config->SetOnSyncAbortCallback(ended("aborted"), {});

  const ZEL_CONFIG_RETCODE started = config->StartPIMSync(notes, contacts, email, calendar);
  if (started != CONFIG_SUCCESS)
    return Fail(context, kExitFailure, "sync: " + ResultWithExtended(started, config->m_dwExtendedError));
  ProgressLine bar(context.out);
  const auto show = [&] {
    std::deque<SyncReports::Progress> progress;
    std::deque<std::string> lines;
    {
      std::lock_guard<std::mutex> hold(reports.lock);
      progress.swap(reports.progress);
      lines.swap(reports.lines);
    }
    while (!progress.empty() || !lines.empty()) {
      if (!progress.empty()) {
        const auto& p = progress.front();
        bar.Update(DataTypeName(p.type), static_cast<std::uint32_t>(p.current), static_cast<std::uint32_t>(p.total));
        progress.pop_front();
      }
      if (!lines.empty()) {
        bar.Break();
        context.out << "  " << PrintableText(lines.front()) << "\n";
        lines.pop_front();
      }
    }
  };
  const ULONGLONG deadline = GetTickCount64() + kMaxSyncMs;
  RunPumping(
      [&] {
        // The worker only waits: the callbacks end the synchronisation.
        while (GetTickCount64() < deadline) {
          {
            std::lock_guard<std::mutex> hold(reports.lock);
            if (reports.ended) return;
          }
          Sleep(10);
        }
      },
      show, [&] { config->AbortPIMSync(); });
  show();
  bar.Break();
  std::string end;
  std::int32_t error = 0;
  {
    std::lock_guard<std::mutex> hold(reports.lock);
    end = reports.ended ? reports.end : "no answer";
    error = reports.error;
  }
  config->Uninitialize();
  context.out << "sync " << end << zel::text::FormatA(" (0x%08x)", static_cast<std::uint32_t>(error)) << "\n";
  return end == "finished" && error == 0 ? kExitOk : kExitFailure;
}

constexpr Command kSyncCommands[] = {
    {"sync", "synchronise a phone's objects with the PIMs: ADDR [contacts] [calendar] [notes] [email]", RunSync, true},
};

}  // namespace

std::span<const Command> SyncCommands() { return kSyncCommands; }

}  // namespace zelcfg
