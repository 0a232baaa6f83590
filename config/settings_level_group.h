// The level group a settings class declares when it adds fields of its own to comparison and
// copy: IsEqualCfg, CopyCfg and the three operators, all taking the class's own type, with
// the outer levels' operations kept visible beside them.
#pragma once

// Inside the class body; Outer is the direct base. IsEqualCfg and CopyCfg are defined by the
// class, the operators call them virtually, as at every level.
#define CFG_LEVEL_GROUP(Class, Outer)                                              \
  using Outer::IsEqualCfg;                                                         \
  using Outer::CopyCfg;                                                            \
  using Outer::operator!=;                                                         \
  using Outer::operator==;                                                         \
  using Outer::operator=;                                                          \
  virtual bool IsEqualCfg(const Class& scCfg) const;                               \
  virtual void CopyCfg(const Class& scCfg);                                        \
  virtual bool operator!=(const Class& scCfg) const { return !IsEqualCfg(scCfg); } \
  virtual bool operator==(const Class& scCfg) const { return IsEqualCfg(scCfg); }  \
  virtual Class& operator=(const Class& scCfg) {                                   \
    CopyCfg(scCfg);                                                                \
    return *this;                                                                  \
  }

// In the source file of a class whose own values are listed by OwnValues(): GetAll and PutAll
// handle the base's values first, then the class's own; the first failure is the result.
#define CFG_DEFINE_OWN_VALUE_IO(Class, Base)                \
  DWORD Class::GetAll(HKEY hKey) {                          \
    zel::config::CfgResult result;                          \
    result += Base::GetAll(hKey);                           \
    result += zel::config::GetCfgValues(hKey, OwnValues()); \
    return result.code();                                   \
  }                                                         \
  DWORD Class::PutAll(HKEY hKey) {                          \
    zel::config::CfgResult result;                          \
    result += Base::PutAll(hKey);                           \
    result += zel::config::PutCfgValues(hKey, OwnValues()); \
    return result.code();                                   \
  }

// The group of such a class: the level Chain (the direct base, or a level further out where
// the group skips one) and then the class's own values.
#define CFG_DEFINE_OWN_GROUP(Class, Chain)                                                          \
  bool Class::IsEqualCfg(const Class& scCfg) const {                                                \
    return Chain::IsEqualCfg(scCfg) && zel::config::CfgValuesEqual(OwnValues(), scCfg.OwnValues()); \
  }                                                                                                 \
  void Class::CopyCfg(const Class& scCfg) {                                                         \
    if (this == &scCfg) return;                                                                     \
    Chain::CopyCfg(scCfg);                                                                          \
    zel::config::CopyCfgValues(OwnValues(), scCfg.OwnValues());                                     \
  }

// In the source file of a class whose values are all listed by Values(): GetAll and PutAll.
#define CFG_DEFINE_VALUE_IO(Class)                                                  \
  DWORD Class::GetAll(HKEY hKey) { return zel::config::GetCfgValues(hKey, Values()); } \
  DWORD Class::PutAll(HKEY hKey) { return zel::config::PutCfgValues(hKey, Values()); }
