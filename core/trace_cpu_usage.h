// CCPUUsage: the idle test the trace registry monitor runs before it starts, so that it does
// not add work while the machine is busy starting up.
#pragma once

#include "platform/base/win_types.h"

class CCPUUsage {
 public:
  // hStopEvent (optional, not owned): when it is signalled the checks end at once with false.
  explicit CCPUUsage(HANDLE hStopEvent = nullptr);
  virtual ~CCPUUsage() = default;

  // Fills the last three arguments from the general settings: the start-up figures when
  // bInitValues is true, else the later ones. False when any of them is zero; the arguments
  // then hold what was read and the caller uses its own defaults.
  static bool ReadCfgValues(bool bInitValues, DWORD& dwWaitTimeInSecs, DWORD& dwCPUThresholdValue,
                            DWORD& dwCPUPollValue);

  // Repeats CheckIfItCanBeStarted until it answers true or dwWaitTimeInSecs whole seconds have
  // passed; returns the last answer (false when the wait time is 0). It also ends, with false,
  // when the times cannot be read or the stop event is signalled. dwLatestCPUUsage gets the
  // last average in percent.
  bool CheckForStartBasedOnCPUUsage(DWORD dwWaitTimeInSecs, DWORD dwCPUThresholdValue, DWORD dwCPUPollValue,
                                    DWORD& dwLatestCPUUsage);

  // Takes kSamplesPerCheck samples, one poll interval apart, and answers whether their average
  // (in dwLatestCPUUsage) is at most the threshold.
  bool CheckIfItCanBeStarted(DWORD& dwLatestCPUUsage);

  static constexpr int kSampleSlots = 10;
  static constexpr int kSamplesPerCheck = 5;

  DWORD m_dwSamples[kSampleSlots];
  DWORD m_dwWaitTimeInSecs;
  DWORD m_dwCPUThresholdValue;
  DWORD m_dwCPUPollValue;

 private:
  // kNotMeasured: the times could not be read or the stop event was signalled.
  enum class Outcome { kIdle, kBusy, kNotMeasured };
  Outcome Measure(DWORD& dwLatestCPUUsage);
  // Waits one poll interval; false when the stop event ended the wait.
  bool WaitPollInterval() const;

  HANDLE m_hStopEvent;
};
