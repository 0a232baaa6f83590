// The low-energy and message-access members of a scenario device: "gatt" (its GATT server)
// and "messageStore" (the phone's messages behind its message-access service).
#pragma once

#include "sim/json_reader.h"
#include "sim/remote_device.h"

namespace sim {

// gatt: {"reachable": bool, "battery": 0-100 (a Find-Me tag's characteristics with that level),
//        "characteristics": [{"service", "uuid", "writable", "value": hex}]}
// messageStore: {"smsSupported": 0-2, "notifyEveryMs", "messages": [{"handle", "folder",
//        "sender", "time", "name", "status": 0/1, "text"}]}
bool ReadGattAndMessageStore(ObjectReader& reader, ReadProblem& problem, RemoteDevice* out);

}  // namespace sim
