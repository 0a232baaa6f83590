// CBtnFtpCommand: one step of a remote-folder job, queued in a device's command queue manager.
// Execute starts one SDK request (or completes at once); its callback raises the next event.
#pragma once

#include <atomic>
#include <memory>

#include "platform/base/win_types.h"

class CBtnCommandStateMgr;
class CFolderItem;

class CBtnFtpCommand {
 public:
  explicit CBtnFtpCommand(CFolderItem* pTarget) : m_pTarget(pTarget) {}
  virtual ~CBtnFtpCommand() { m_pAlive->store(false); }
  CBtnFtpCommand(const CBtnFtpCommand&) = delete;
  CBtnFtpCommand& operator=(const CBtnFtpCommand&) = delete;

  // True when a request is under way or the command completed at once; false when it failed
  // or ended the job.
  virtual bool Execute() = 0;

  CFolderItem* GetTarget() const { return m_pTarget; }
  CBtnCommandStateMgr* GetManager() const { return m_pMgr; }
  void SetManager(CBtnCommandStateMgr* pMgr) { m_pMgr = pMgr; }
  // False once the command is deleted: a prompt runs without the manager's lock, and another
  // thread may end the job (and delete its commands) meanwhile.
  std::shared_ptr<const std::atomic<bool>> GetAliveFlag() const { return m_pAlive; }

 protected:
  CFolderItem* m_pTarget;
  CBtnCommandStateMgr* m_pMgr = nullptr;

 private:
  std::shared_ptr<std::atomic<bool>> m_pAlive = std::make_shared<std::atomic<bool>>(true);
};
