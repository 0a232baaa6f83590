// The user's send-to targets, HKEY_CURRENT_USER "Software\Veltrix\BTConfig\SendTo" \ the
// target's name: whether each is installed, and the picture options of the browser target.
#pragma once

#include "config/settings_base.h"
#include "platform/base/win_types.h"

class CBTSendToCfg : public CBTCfg {
 public:
  explicit CBTSendToCfg(LPCWSTR szTargetName);
  CBTSendToCfg(const CBTSendToCfg& scCfg) = default;

  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  // Level group: "Installed" only (not the key).
  using CBTCfg::CopyCfg;
  using CBTCfg::IsEqualCfg;
  using CBTCfg::operator!=;
  using CBTCfg::operator==;
  using CBTCfg::operator=;
  virtual bool IsEqualCfg(const CBTSendToCfg& scCfg) const;
  virtual void CopyCfg(const CBTSendToCfg& scCfg);
  virtual bool operator!=(const CBTSendToCfg& scCfg) const { return !IsEqualCfg(scCfg); }
  virtual bool operator==(const CBTSendToCfg& scCfg) const { return IsEqualCfg(scCfg); }
  virtual CBTSendToCfg& operator=(const CBTSendToCfg& scCfg) {
    CopyCfg(scCfg);
    return *this;
  }

  DWORD m_dwInstalled = 0;
};

// "InternetExplorer": also the picture options, read and written after "Installed".
// No level group of its own: compared and copied as a CBTSendToCfg.
class CBTSendToIExplorerCfg : public CBTSendToCfg {
 public:
  CBTSendToIExplorerCfg();

  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  DWORD m_dwSendPictures = 1;
  DWORD m_dwPromptForPictures = 0;
};

// The other targets: only "Installed", each under its own name.
class CBTSendToNotesCfg : public CBTSendToCfg {
 public:
  CBTSendToNotesCfg() : CBTSendToCfg(u"Notes") {}
};
class CBTSendToAccessCfg : public CBTSendToCfg {
 public:
  CBTSendToAccessCfg() : CBTSendToCfg(u"Access") {}
};
class CBTSendToVisio2002Cfg : public CBTSendToCfg {
 public:
  CBTSendToVisio2002Cfg() : CBTSendToCfg(u"Visio2002") {}
};
class CBTSendToPowerPointCfg : public CBTSendToCfg {
 public:
  CBTSendToPowerPointCfg() : CBTSendToCfg(u"PowerPoint") {}
};
class CBTSendToExcelCfg : public CBTSendToCfg {
 public:
  CBTSendToExcelCfg() : CBTSendToCfg(u"Excel") {}
};
class CBTSendToProjectCfg : public CBTSendToCfg {
 public:
  CBTSendToProjectCfg() : CBTSendToCfg(u"Project") {}
};
class CBTSendToWordCfg : public CBTSendToCfg {
 public:
  CBTSendToWordCfg() : CBTSendToCfg(u"Word") {}
};
class CBTSendToOutlookCfg : public CBTSendToCfg {
 public:
  CBTSendToOutlookCfg() : CBTSendToCfg(u"Outlook") {}
};
