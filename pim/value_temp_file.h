// Keeps a BASE64 property value in a temporary file attached to the property.
#pragma once

#include "pim/osif_types.h"

// Writes the value in lines of at most 65 characters to a new "zel" temporary file and attaches
// it. 18; 1 when no temporary file can be made; 7 when it cannot be opened.
tOSIF_ERROR ValueToTempFile(const char* value, tagProp* prop);
