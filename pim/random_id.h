// Random identifiers of the PIM layer (MIME boundaries and the like).
#pragma once

// Eight characters of "0123456789abcdefghijklmnopqrstuvwxyz" and a terminator (out holds 9).
void MakeRandomId(char* out);
