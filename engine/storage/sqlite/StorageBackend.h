#pragma once
// The native storage backend: each store is one SQLite file (see Database.h). The build
// puts this folder or ../web on the include path; the stores hold a StorageBackend.
#include "engine/storage/Database.h"

namespace engine {
using StorageBackend = Database;
}  // namespace engine
