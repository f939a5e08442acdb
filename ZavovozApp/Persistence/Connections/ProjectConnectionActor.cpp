#include "Persistence/Connections/ProjectConnectionActor.h"

namespace zavovoz {

ProjectConnectionActor::ProjectConnectionActor(QString path, SqliteConnection writeConnection)
    : m_path(std::move(path))
    , m_writeConnection(std::move(writeConnection))
    , m_writeGate(ProjectWriteGateRegistry::gate(m_path))
{
    // One thread that never expires keeps the work serial and the connection on one thread.
    m_executor.setMaxThreadCount(1);
    m_executor.setExpiryTimeout(-1);
}

ProjectConnectionActor::~ProjectConnectionActor() { m_executor.waitForDone(); }

} // namespace zavovoz
