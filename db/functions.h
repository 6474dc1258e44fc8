// The runtime's database functions (work areas, records, fields, indexes,
// locks), registered in a host by their names.
#pragma once

namespace dosgfx {
class Host;
}

namespace dosgfx::db {

// Registers the functions with one set of work areas for the host, closed
// when the host goes.
void register_database(Host& host);

}  // namespace dosgfx::db
