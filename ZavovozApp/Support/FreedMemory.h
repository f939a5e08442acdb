#pragma once
// Memory the process freed goes back to the system. After a large piece of work (a workbook
// read, a column index built) the allocator keeps what it freed for the threads that freed it,
// tens of megabytes beside what stays; this hands it back. It walks the heap: call it off the
// main thread, once such work has ended. Does nothing where the C library cannot.
// Any thread.

namespace zavovoz {

class FreedMemory {
public:
    FreedMemory() = delete;

    static void giveBack();
};

} // namespace zavovoz
