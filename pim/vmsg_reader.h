// The message reader: vMessage 1.1 objects (SMS and e-mail with their envelope, embedded
// vCards and MIME body), one at a time, into tagvObject records (stores 3 to 6).
#pragma once

#include <cstdio>

#include "pim/osif_types.h"

class LineReader;
class RecordArena;

// Message property names and their token numbers.
enum tVMSG_TOKEN : int {
  VMSG_TOKEN_UNKNOWN = 0,
  VMSG_TOKEN_DATE = 1,
  VMSG_TOKEN_FROM = 2,
  VMSG_TOKEN_SUBJECT = 3,
  VMSG_TOKEN_MIME_VERSION = 4,
  VMSG_TOKEN_TO = 5,
  VMSG_TOKEN_CC = 6,
  VMSG_TOKEN_REPLY_TO = 7,
  VMSG_TOKEN_CONTENT_TYPE = 8,
  VMSG_TOKEN_CONTENT_TRANSFER_ENCODING = 9,
  VMSG_TOKEN_VERSION = 10,
  VMSG_TOKEN_X_IRMC_LUID = 11,
  VMSG_TOKEN_X_IRMC_STATUS = 12,
  VMSG_TOKEN_X_IRMC_TYPE = 13,
  VMSG_TOKEN_X_BT_FOLDER = 14,
  VMSG_TOKEN_BEGIN = 15,
  VMSG_TOKEN_END = 16,
  VMSG_TOKEN_BCC = 17,
  VMSG_TOKEN_IMPORTANCE = 18,
};

// Any letter case; 0 for any other name and for names of 512 characters or more.
int GetVMsgTokenId(const char* name);

// Reads every vMessage of the open stream, from its position on, and hands each to the callback
// with the store its folder names: X-BT-FOLDER (or IrMC's X-IRMC-BOX) "OUTBOX" 5, "SENTBOX" 4,
// "DRAFTS" 6, anything else or none 3. The record is released when the callback returns; a
// missing callback is allowed. 18, 19 when some message had warnings, 20 for no message, a
// refused one (the messages after it are still read) or a stream that cannot be read, 11 when
// out of memory.
tOSIF_ERROR OSIF_ParseVMsgs(FILE* file, tOSIF_OBJECT_CALLBACK callback, void* userData);
// The store of a read message, by its folder.
tOSIF_STOREID VMsgStoreOf(const tagvObject* object);

// Reads one vMessage after its BEGIN line; lists are built in the arena when one is given.
// Embedded vCards (the originator's, the recipients') are read into a record of their own and
// dropped. A refused message is read past up to its END.
tOSIF_ERROR ReadVMsg(LineReader& reader, tagvObject* object, RecordArena* arena = nullptr);
// Reads an envelope after its BEGIN line: recipients' vCards, nested envelopes, the body.
tOSIF_ERROR ReadVEnv(LineReader& reader, tagvObject* object, RecordArena* arena = nullptr);
// Reads a body after its BEGIN line: the RFC 822 header lines, then the content up to its END.
tOSIF_ERROR ReadVBody(LineReader& reader, tagvObject* object, RecordArena* arena = nullptr);
