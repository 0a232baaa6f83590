// CBtnIncrementDlgCmd: a job step that moves the progress bar to (1 - position / total) x 100
// percent, then runs the next command.
#pragma once

#include "ftp/ftp_command.h"

class CBtnIncrementDlgCmd final : public CBtnFtpCommand {
 public:
  CBtnIncrementDlgCmd(DWORD dwTotal, DWORD dwPosition)
      : CBtnFtpCommand(nullptr), m_dwTotal(dwTotal), m_dwPosition(dwPosition) {}
  bool Execute() override;

  DWORD GetTotal() const { return m_dwTotal; }
  DWORD GetPosition() const { return m_dwPosition; }

 private:
  DWORD m_dwTotal;
  DWORD m_dwPosition;
};
