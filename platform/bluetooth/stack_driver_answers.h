// How the stack driver stand-in answers each request other than registration and event reads:
// from the world and its driver model, with the events the request brings about.
#pragma once

#include <vector>

#include "platform/base/win_types.h"

namespace zel::bluetooth::detail {

// The request's input has its exact length and `reply` its reply size, zero-filled. Returns a
// Win32 error (0: the reply stands).
DWORD AnswerStackDriverRequest(DWORD code, const std::vector<BYTE>& input, std::vector<BYTE>& reply);
// A fault that counts down: true (and one less left) while it is above 0; `true` stays on.
bool TakeCountedFault(const char* name);
// Forgets the security indexes handed out.
void ResetStackDriverAnswers();

}  // namespace zel::bluetooth::detail
