// The commands a file-action job ends with: the fetched local copy of a remote file is opened
// with its default program, printed, or attached to a new mail.
#pragma once

#include "ftp/ftp_command.h"

// The local copy of the remote file pFile: the local copy folder followed by its display
// name; FALSE when there is no copy folder or the name is no plain file name.
BOOL GetLocalCopyPath(CFolderItem* pFile, WString* pPath);
// "mailto:?attach=" and the path, percent-encoded so that no character of a file name can add
// a field of its own to the mail.
WString MakeMailtoWithAttachment(const WString& path);

class CBtnFileOpen final : public CBtnFtpCommand {
 public:
  explicit CBtnFileOpen(CFolderItem* pFile) : CBtnFtpCommand(pFile) {}
  bool Execute() override;
};

class CBtnFileEmail final : public CBtnFtpCommand {
 public:
  explicit CBtnFileEmail(CFolderItem* pFile) : CBtnFtpCommand(pFile) {}
  bool Execute() override;
};

class CBtnFilePrint final : public CBtnFtpCommand {
 public:
  explicit CBtnFilePrint(CFolderItem* pFile) : CBtnFtpCommand(pFile) {}
  bool Execute() override;
};
