// The SDK's OBEX file-transfer records: its result codes, folder kinds and callback types.
// The operations themselves are members of COrvAPI (orv_api.h).
#pragma once

#include "platform/base/win_types.h"

using OrvFtpRc = DWORD;

// Answer results a file-transfer server gives.
inline constexpr DWORD ORV_ERROR_FTP_FORBIDDEN = 0x81000108;  // the device refuses the request
inline constexpr DWORD ORV_ERROR_FTP_NOT_FOUND = 0x81000111;  // no such folder or file there

// The file-transfer service class (OBEX file transfer).
inline constexpr WORD ORV_FTP_SERVICE_UUID16 = 0x1106;

// The SDK's FtpFolder value of a change-folder response: where the step went.
enum FtpFolder : DWORD { FTP_FOLDER_CHILD = 0, FTP_FOLDER_PARENT = 1, FTP_FOLDER_ROOT = 2 };

// Open, close, abort, create-folder and delete responses.
using tORV_FTP_RESPONSE_CB = void (*)(void* pUserData, DWORD hConnection, DWORD result);
// pszFolderName: the folder entered by a step into a child, else empty.
using tORV_FTP_CHANGE_FOLDER_CB = void (*)(void* pUserData, DWORD hConnection, DWORD result, FtpFolder eFolder,
                                           LPCWSTR pszFolderName);
// The folder-listing document (wide, not terminated inside the count) and its length.
using tORV_FTP_FOLDER_LISTING_CB = void (*)(void* pUserData, DWORD hConnection, LPCWSTR pszListing,
                                            DWORD cchListing, DWORD result);
// Put and get responses: the remote name of the file.
using tORV_FTP_FILE_RESPONSE_CB = void (*)(void* pUserData, DWORD hConnection, DWORD result, LPCWSTR pszName);
using tORV_FTP_PROGRESS_CB = void (*)(void* pUserData, DWORD hConnection, DWORD dwBytesDone, DWORD dwBytesTotal,
                                      DWORD result);
