#pragma once
// Which process holds something, told apart from every other process that ever ran: the
// machine, the boot of it, the process number and the moment the process started (a number
// the system hands out again later belongs to a process that started later). And whether the
// process such an identity names is known to have ended. Reads /proc; any thread.

#include <QString>

namespace zavovoz {

class ProcessIdentity {
public:
    // The running process's identity as text.
    static QString current();
    // True only when the identity is this machine's and its process no longer runs: it ended
    // (a zombie has), the machine was started again since, or its number now belongs to a
    // process that started at another moment. An identity of another machine, or one that
    // does not read, may still be running: false.
    static bool hasEnded(const QString& identity);
};

} // namespace zavovoz
