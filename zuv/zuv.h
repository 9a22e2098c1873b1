// The whole public API of the zuv library: reading a package's header and directory, unpacking it or
// checking that it would unpack, writing packages, and the failures that all of them throw. Every header
// it includes may also be included alone; the library's other headers (*_internal.h) are not installed.
#pragma once

#include "zuv/common/bulk_allocator.h"
#include "zuv/common/entry_notices.h"
#include "zuv/common/errors.h"
#include "zuv/common/utf8_text.h"
#include "zuv/common/windows_1252.h"
#include "zuv/create/package_creation.h"
#include "zuv/create/package_sources.h"
#include "zuv/create/package_writer.h"
#include "zuv/create/text_arena.h"
#include "zuv/io/ansi_text.h"
#include "zuv/read/directory_walk.h"
#include "zuv/read/entry_table.h"
#include "zuv/read/name_pattern.h"
#include "zuv/read/package_entry.h"
#include "zuv/read/package_header.h"
#include "zuv/read/range_check.h"
#include "zuv/read/stored_name.h"
#include "zuv/unpack/output_paths.h"
#include "zuv/unpack/output_tree.h"
#include "zuv/unpack/package_tree.h"
#include "zuv/unpack/unpack.h"
