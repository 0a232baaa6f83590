// The mutexes a thread owns, abandoned when it ends so their next waiter gets WAIT_ABANDONED.
#pragma once

namespace zel::kernel {

// Runs at the end of a CreateThread routine; other threads do it at their thread exit.
void AbandonMutexesOfCurrentThread();

}  // namespace zel::kernel
