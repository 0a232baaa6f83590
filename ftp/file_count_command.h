// CBtnGetFileCount: adds the number of items below a folder to its job's file count, so that
// the progress of a delete or get knows how many there are.
#pragma once

#include "ftp/ftp_command.h"

class CBtnGetFileCount final : public CBtnFtpCommand {
 public:
  explicit CBtnGetFileCount(CFolderItem* pFolder) : CBtnFtpCommand(pFolder) {}
  bool Execute() override;
};
