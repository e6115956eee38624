// What a waiting table lock calls so that the window system can deliver
// its pending messages (table_locks.h installs it; the process state holds
// it).
#pragma once

namespace quillet::tables {

using PendingMessagesHook = void (*)();

}  // namespace quillet::tables
