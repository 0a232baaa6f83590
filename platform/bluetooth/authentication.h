// Internal to platform/bluetooth: the authentication registrations and the handler the world's
// pairing requests reach.
#pragma once

namespace zel::bluetooth::detail {

// Forgets every registration (a fresh machine) and makes the world's pairing requests come here.
void InstallPairingAgent();

}  // namespace zel::bluetooth::detail
