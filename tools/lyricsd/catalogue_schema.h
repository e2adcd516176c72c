#pragma once
// The catalogue's tables in each dialect, created and upgraded by version number. The version
// is kept in the table schema_version; each step brings a catalogue from one version to the
// next inside one transaction, so several processes opening one database at once upgrade it
// once. A catalogue made before versions were kept (the tables of version 1 without
// schema_version) is taken as version 0: the steps of version 1 find their tables there.

#include "tools/lyricsd/sql_connection.h"

namespace velmora::lyricsd {

// The version this lyricsd writes and reads.
inline constexpr int catalogue_schema_version = 2;

// Brings the catalogue to catalogue_schema_version; refuses one of a newer version.
Stored<void> upgrade_schema(SqlConnection&);

// What each new connection sets up for itself before its statements are prepared: the
// temporary table that bulk loads go through.
Stored<void> set_up_connection(SqlConnection&);

} // namespace velmora::lyricsd
