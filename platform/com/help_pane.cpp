// The help pane stand-in: one reference-counted object per creation, one shared topic log.
#include "platform/com/help_pane.h"

#include <cstring>
#include <mutex>

#include "platform/base/win_error.h"
#include "platform/com/ref_counted.h"

namespace zel::com {
namespace {

// Supplies a help pane that displays nothing and instead appends each requested address to a
// process-wide list under a mutex. The objects hold only their reference count, so the topics
// outlive the object that logged them.
constexpr size_t kMaxTopics = 1024;

struct TopicLog {
  std::mutex lock;
  std::vector<std::u16string> topics;
};

TopicLog& Log() {
  static TopicLog log;
  return log;
}

bool SameId(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

class HelpPane final : public RefCounted<HelpPane, IHxHelpPane> {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (!SameId(riid, IID_IUnknown) && !SameId(riid, IID_IHxHelpPane)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    // This reference belongs to the caller, who must Release it.
    AddRef();
    *object = static_cast<IHxHelpPane*>(this);
    return S_OK;
  }
  HRESULT DisplayTask(BSTR bstrUrl) override {
    const UINT length = SysStringLen(bstrUrl);
    if (length == 0) return E_INVALIDARG;
    std::lock_guard<std::mutex> hold(Log().lock);
    // Once 1024 topics are held, new ones are dropped while the call still succeeds, so the
    // earliest are kept. Passing the length keeps any NUL inside the address.
    if (Log().topics.size() < kMaxTopics) Log().topics.emplace_back(bstrUrl, length);
    return S_OK;
  }

 private:
  friend class RefCounted<HelpPane, IHxHelpPane>;  // the last release deletes it
  ~HelpPane() = default;
};

}  // namespace

IUnknown* CreateHelpPane() { return new HelpPane(); }

std::vector<std::u16string> HelpPaneTopics() {
  std::lock_guard<std::mutex> hold(Log().lock);
  // The copy is made while the lock is still held, so later calls cannot change the caller's list.
  return Log().topics;
}

void ClearHelpPaneTopics() {
  std::lock_guard<std::mutex> hold(Log().lock);
  Log().topics.clear();
}

}  // namespace zel::com
