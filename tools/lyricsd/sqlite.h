#pragma once
// lyricsd's catalogue keeps its songs in SQLite through the shared RAII layer.

#include "common/sqlite/database.h"

namespace velmora::lyricsd {

using sqlite::Database;
using sqlite::Statement;

} // namespace velmora::lyricsd
