#pragma once
// Whether the program listening on a loopback port is the model server the worker started.
// The port is chosen free and then released before the server binds it, so another local
// program could take it first and receive the user's prompts.

#include <QtGlobal>

namespace zavovoz::worker {

// True when every socket listening where a connection to 127.0.0.1 at `port` can arrive
// belongs to the process `pid` or to one of its descendants (a launcher may run the server
// as its child). True as well when the system does not show its sockets, so the worker still
// runs where the process tables are hidden.
bool portListenersBelongTo(qint64 pid, quint16 port);

} // namespace zavovoz::worker
