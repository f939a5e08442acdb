#pragma once
// Qt's decoders drop a cut sequence at the end of a buffer without reporting it; where a
// wrong guess would lose text, bytes count as UTF-8 only when they read back the same.

#include <QByteArray>
#include <QString>

#include <optional>

namespace zavovoz {

// The bytes as UTF-8 only when every sequence is whole and valid.
std::optional<QString> strictUTF8(const QByteArray& bytes);

} // namespace zavovoz
