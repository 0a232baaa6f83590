// The current presenter.
#include "platform/ui/presenter.h"

#include <mutex>

#include "platform/ui/console_presenter.h"

namespace zel::ui {

namespace {
// Holds the one presenter of the process behind a lock and creates the console presenter on first
// need.
struct Current {
  std::mutex lock;
  std::shared_ptr<Presenter> presenter;
};
Current& TheCurrent() {
  static Current* current = new Current;  // outlives static destructors of callers
  return *current;
}
}  // namespace

std::shared_ptr<Presenter> SetPresenter(std::shared_ptr<Presenter> presenter) {
  auto& c = TheCurrent();
  std::lock_guard<std::mutex> g(c.lock);
  std::shared_ptr<Presenter> previous = std::move(c.presenter);
  c.presenter = std::move(presenter);
  return previous;
}

std::shared_ptr<Presenter> CurrentPresenter() {
  auto& c = TheCurrent();
  std::lock_guard<std::mutex> g(c.lock);
  // Created only when none is set, so passing null to SetPresenter brings it back. The caller gets
  // a shared reference, so replacing the presenter does not destroy one still showing a dialog.
  if (!c.presenter) c.presenter = std::make_shared<ConsolePresenter>();
  return c.presenter;
}

}  // namespace zel::ui
