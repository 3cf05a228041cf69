#pragma once

// The MIB reader and the library each declare a status event type named tonstatus (the reader's
// sender is the reader, the library's the library). The import uses both: the reader's alias is
// renamed here so that both headers fit in one translation unit. Aliases do not change the
// signatures they appear in.
#define tonstatus mibtonstatus
#include "mibfile.h"
#undef tonstatus
#include "oidfile.h"
