#include "Support/PrivateFolder.h"

#include <QFile>
#include <sys/stat.h>

namespace zavovoz {

bool PrivateFolder::create(const QString& path)
{
    // mkdir never follows a symbolic link in the last component and the umask only takes
    // permissions away, so the folder is new, ours and closed to everyone else.
    return !path.isEmpty() && ::mkdir(QFile::encodeName(path).constData(), S_IRWXU) == 0;
}

} // namespace zavovoz
