// The file-conflict prompt of a transfer: a task dialog of command links offering to replace
// the file in the destination, to leave it, or (with a free name) to keep both. The send and
// the fetch both show it; each says which file is where.
#pragma once

#include "platform/base/win_types.h"
#include "platform/ui/task_dialog.h"

class CFolderItem;

// What the prompt answers (the manager keeps the last answer as its answer for all).
inline constexpr DWORD REPLACE_PROMPT_FAILED = 0;     // the dialog could not be shown
inline constexpr DWORD REPLACE_PROMPT_REPLACE = 1;    // button 1000
inline constexpr DWORD REPLACE_PROMPT_SKIP = 2;       // button 1001
inline constexpr DWORD REPLACE_PROMPT_KEEP_BOTH = 4;  // button 1002
inline constexpr DWORD REPLACE_PROMPT_CANCEL = 8;
inline constexpr DWORD REPLACE_PROMPT_FOR_ALL = 0x80;  // added: the check box was ticked

inline constexpr int REPLACE_BUTTON_REPLACE = 1000;
inline constexpr int REPLACE_BUTTON_SKIP = 1001;
inline constexpr int REPLACE_BUTTON_KEEP_BOTH = 1002;

// Texts of the prompt (resource strings; the English text when the string is missing).
inline constexpr UINT IDS_REPLACE_COPY = 11900;
inline constexpr UINT IDS_REPLACE_MOVE = 11901;
inline constexpr UINT IDS_REPLACE_DONT_COPY = 11902;
inline constexpr UINT IDS_REPLACE_DONT_MOVE = 11903;
inline constexpr UINT IDS_REPLACE_SIZE_LINE = 11904;
inline constexpr UINT IDS_REPLACE_DATE_LINE = 11905;
inline constexpr UINT IDS_REPLACE_KEEP_BOTH_COPY = 11906;
inline constexpr UINT IDS_REPLACE_KEEP_BOTH_MOVE = 11907;
inline constexpr UINT IDS_REPLACE_TITLE_COPY = 11908;
inline constexpr UINT IDS_REPLACE_TITLE_MOVE = 11909;
inline constexpr UINT IDS_REPLACE_CONTENT = 11910;
inline constexpr UINT IDS_REPLACE_INSTRUCTION = 11911;
inline constexpr UINT IDS_REPLACE_FOR_ALL = 11912;

// One file as a button shows it.
struct ReplacePromptFile {
  WString path;      // cut to fit the button
  WString sizeText;  // empty: no size line
  WString modified;  // a display time; empty: no date line
};

// A remote item: its full path without the trailing "\" (over 75 characters: the first 72 and
// "..."), its size in bytes, its modified (else created) time.
ReplacePromptFile DescribeRemoteFile(CFolderItem* pItem);
// A local file: its path (over 75 characters: the first 71 and "..."), and, when it can be
// found, its size in bytes and last-write time.
ReplacePromptFile DescribeLocalFile(const WString& path);

struct ReplacePromptRequest {
  HWND hwndParent = nullptr;
  ReplacePromptFile destination;  // button 1000: the file that would be replaced
  ReplacePromptFile source;       // button 1001: the file that would not be transferred
  WString newName;                // the keep-both name; empty: no keep-both button
  DWORD dwFileCount = 1;          // not 1: the "for next conflicts" check box is offered
  bool fMove = false;
};

// Modal. One of the REPLACE_PROMPT_* results: 1, 2 or 4 (each plus 0x80 with the check box
// ticked), 8 for cancel, 0 when the dialog failed.
DWORD ShowReplacePrompt(const ReplacePromptRequest& request);

// The task dialog the prompt shows, TaskDialogIndirect unless replaced; returns the one before.
// NULL puts TaskDialogIndirect back. Tests put in a failing one to see that a prompt that
// cannot be shown changes nothing.
using PFN_REPLACE_PROMPT_DIALOG = HRESULT (*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
PFN_REPLACE_PROMPT_DIALOG SetReplacePromptDialog(PFN_REPLACE_PROMPT_DIALOG pfnDialog);
