#pragma once
// The browser's storage backend: each store is a prefix in the page's localStorage (see
// WebStorage.h). The build puts this folder or ../sqlite on the include path; the stores
// hold a StorageBackend.
#include "engine/storage/WebStorage.h"

namespace engine {
using StorageBackend = WebStorage;
}  // namespace engine
