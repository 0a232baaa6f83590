// Pairing requests, each heard on its own thread; outcomes handed to the world on collection.
#include "sim/pairing_desk.h"

namespace sim {

// Destroying a std::thread that is still joinable ends the program, so the request threads are
// joined first.
PairingDesk::~PairingDesk() { Reset(); }

void PairingDesk::SetAgent(Agent agent) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_agent = std::move(agent);
}

PairingTicket PairingDesk::Raise(PairingRequest request) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Reset does not restart the counter, so an old ticket never matches a newer request.
  const PairingTicket ticket = m_next++;
  Entry& entry = m_entries[ticket];
  entry.outcome.ticket = ticket;
  entry.outcome.request = request;
  // The thread waits for this lock before it looks at its entry.
  entry.thread = std::thread(&PairingDesk::Hear, this, ticket, request);
  return ticket;
}

void PairingDesk::Hear(PairingTicket ticket, PairingRequest request) {
  Agent agent;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The agent is copied so that it can run without the lock, which Answer takes when the agent
    // calls it.
    agent = m_agent;
    m_entries[ticket].outcome.agentThread = std::this_thread::get_id();
  }
  if (agent) agent(ticket, request);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries[ticket].finished = true;
  }
  m_finished.notify_all();
}

bool PairingDesk::Answer(PairingTicket ticket, PairingAnswer answer) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_entries.find(ticket);
  if (it == m_entries.end() || it->second.finished || it->second.outcome.answer) return false;
  it->second.outcome.answer = std::move(answer);
  return true;
}

std::optional<PairingOutcome> PairingDesk::Collect(PairingTicket ticket) {
  std::thread finishedThread;
  PairingOutcome outcome;
  bool first = false;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_entries.find(ticket);
    if (it == m_entries.end()) return std::nullopt;
    // The wait releases the lock, but requests raised meanwhile do not invalidate a map iterator.
    m_finished.wait(lock, [&] { return it->second.finished; });
    // Taking the thread out of the entry means that only one of several collectors joins it. The
    // others find nothing joinable.
    finishedThread = std::move(it->second.thread);
    first = !it->second.collected;
    it->second.collected = true;
    outcome = it->second.outcome;
  }
  if (finishedThread.joinable()) finishedThread.join();
  // The sink runs without the lock, so it can call methods such as Outcomes without deadlock.
  if (first && m_sink) m_sink(outcome);
  return outcome;
}

std::vector<PairingOutcome> PairingDesk::Outcomes() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<PairingOutcome> outcomes;
  for (const auto& [ticket, entry] : m_entries) outcomes.push_back(entry.outcome);
  return outcomes;
}

void PairingDesk::Reset() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Requests that have not yet copied the agent now end unanswered.
    m_agent = nullptr;
    for (auto& [ticket, entry] : m_entries)
      if (entry.thread.joinable()) threads.push_back(std::move(entry.thread));
  }
  // Joining happens without the lock because Hear needs it to finish. Entries are cleared only
  // afterwards, since Hear looks its entry up with operator[], which would create it anew.
  for (auto& t : threads) t.join();
  std::lock_guard<std::mutex> lock(m_mutex);
  m_entries.clear();
}

}  // namespace sim
