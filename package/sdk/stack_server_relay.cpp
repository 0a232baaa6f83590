// The stack server's down and resume as the registered window messages the package's
// programs broadcast; posted, so the windows' threads handle them in their own loops.
#include <mutex>

#include "package/sdk/orv_api.h"
#include "platform/window/injection.h"
#include "platform/window/message_queue.h"
#include "sim/stack_server.h"

namespace zel::package {

void InstallStackServerRelay() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    sim::TheStackServer().SubscribeState([](bool running) {
      const UINT message = RegisterWindowMessageW(running ? u"WM_Stackserver_Resume" : u"WM_Stackserver_Down");
      zel::window::InjectBroadcast(message, 0, 0, zel::window::Delivery::Post);
    });
  });
}

}  // namespace zel::package
