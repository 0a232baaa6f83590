// Pairing requests in flight. Each request is heard on a thread of its own (as the operating
// system's stack calls its handlers on its own threads) by the agent the platform layer
// installs; the agent answers through Answer while it runs. Collect waits for the request to
// end and hands its outcome to the world once, on the collecting thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "sim/pairing_request.h"

namespace sim {

class PairingDesk {
 public:
  using Agent = std::function<void(PairingTicket ticket, const PairingRequest& request)>;
  using OutcomeSink = std::function<void(const PairingOutcome& outcome)>;

  explicit PairingDesk(OutcomeSink sink) : m_sink(std::move(sink)) {}
  ~PairingDesk();
  PairingDesk(const PairingDesk&) = delete;
  PairingDesk& operator=(const PairingDesk&) = delete;

  // An empty agent means the machine does not listen: requests end unanswered.
  void SetAgent(Agent agent);
  // Starts hearing the request on a new thread and returns at once.
  PairingTicket Raise(PairingRequest request);
  // The first answer counts; false for an unknown ticket, a request already answered or one
  // whose agent has returned.
  bool Answer(PairingTicket ticket, PairingAnswer answer);
  // Waits until the agent has returned; the outcome goes to the sink on the first collection.
  // Must not be called from inside the agent. Empty for an unknown ticket.
  std::optional<PairingOutcome> Collect(PairingTicket ticket);
  // Every request raised so far, finished or not, oldest first.
  std::vector<PairingOutcome> Outcomes() const;
  // Waits for every request thread, then forgets requests and agent (outcomes uncollected go
  // nowhere). Must not be called from inside the agent.
  void Reset();

 private:
  struct Entry {
    PairingOutcome outcome;
    bool finished = false;
    bool collected = false;
    std::thread thread;
  };
  void Hear(PairingTicket ticket, PairingRequest request);

  OutcomeSink m_sink;
  mutable std::mutex m_mutex;
  std::condition_variable m_finished;
  Agent m_agent;
  std::map<PairingTicket, Entry> m_entries;
  PairingTicket m_next = 1;
};

}  // namespace sim
