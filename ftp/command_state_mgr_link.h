// What the folder tree needs of a device's command queue manager: the folder manager creates,
// asks and deletes it through this interface, which the command queue's manager implements
// and installs as the factory.
#pragma once

#include "platform/base/win_types.h"

class CDeviceFolderMgr;

class ICommandStateMgr {
 public:
  virtual ~ICommandStateMgr() = default;
  // The application state is idle (no job runs).
  virtual BOOL IsFtpIdle() = 0;
};

// Creates the manager of pOwner's queue, owned by pOwner from then on.
using PFN_CREATE_COMMAND_STATE_MGR = ICommandStateMgr* (*)(CDeviceFolderMgr* pOwner);

// Installed by the command queue at start-up; NULL (the default) leaves new folder managers
// without a command manager. Thread-safe.
void SetCommandStateMgrFactory(PFN_CREATE_COMMAND_STATE_MGR pfnCreate);
PFN_CREATE_COMMAND_STATE_MGR GetCommandStateMgrFactory();
