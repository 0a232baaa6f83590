// Shared by the text tests: pins the ANSI code page for a test and puts it back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "platform/text/code_page.h"

class AnsiCodePageScope {
 public:
  explicit AnsiCodePageScope(UINT cp) : saved_(GetACP()) { zel::text::SetAnsiCodePage(cp); }
  ~AnsiCodePageScope() { zel::text::SetAnsiCodePage(saved_); }
  AnsiCodePageScope(const AnsiCodePageScope&) = delete;
  AnsiCodePageScope& operator=(const AnsiCodePageScope&) = delete;

 private:
  UINT saved_;
};
