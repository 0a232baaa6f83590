// The PIM layer's file operations on wide paths: C streams, temporary files, copies and
// removal, and the small line and number writers of the change log. Results: 0 success, 1 failure.
#pragma once

#include <cstdio>

#include "platform/base/win_types.h"

// Opens the file with a C stream mode ("rb", "r", "w", ...).
int FILE_Open(FILE** stream, LPCWSTR path, const char* mode);
int FILE_Close(FILE* stream, LPCWSTR path);
// A new, created, unique temporary file (prefix "zel") in the temporary folder; out holds
// MAX_PATH characters and is empty on failure.
int FILE_TempFilename(LPWSTR out);
int FILE_Copy(LPCWSTR existingPath, LPCWSTR newPath);  // replaces an existing target
int FILE_Remove(LPCWSTR path);
bool FILE_Exists(LPCWSTR path);  // exists and is not a folder
// Logs the failed rename and returns 1.
int FILE_ReportRename(LPCWSTR oldPath, LPCWSTR newPath);
// Appends every byte of the file to the stream; 1 when it cannot be opened.
int FILE_AppendFile(FILE* stream, LPCWSTR path);
int FILE_PutChar(FILE* stream, int c);  // nonzero on failure
int FILE_PutLine(FILE* stream, const char* text);  // the text and "\n"
int FILE_PutNumber(FILE* stream, ULONG number);  // right-aligned in ten positions, then "\n"
// A decimal number from a line of at most 11 characters; 1 at the end of the file.
int FILE_ReadULong(ULONG* out, FILE* stream);
int FILE_Tell(long* out, FILE* stream);
int FILE_GetChar(int* out, FILE* stream);  // 1 at the end of the file
int FILE_Rewind(FILE* stream);
int FILE_SeekEnd(FILE* stream);
int FILE_Seek(FILE* stream, long position);
// Cuts the text at its first line feed and at its first carriage return.
void FILE_StripEol(char* text);
// Whether the upper-case name and parameters of the line (the text before ":") contain text.
bool ParamsContain(const char* line, const char* text);
