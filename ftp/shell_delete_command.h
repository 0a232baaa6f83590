// CBtnShellDeleteFileFolder: deletes a local file, or an emptied local folder, after it was
// moved to the device; then the job goes on.
#pragma once

#include "ftp/ftp_command.h"

class CBtnShellDeleteFileFolder final : public CBtnFtpCommand {
 public:
  explicit CBtnShellDeleteFileFolder(const WString& localPath) : CBtnFtpCommand(nullptr), m_localPath(localPath) {}
  // A folder is removed only when empty: whatever was not sent from it stays.
  bool Execute() override;

 private:
  WString m_localPath;
};
