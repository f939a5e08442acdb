#pragma once
// The gzip form of large request bodies: one gzip member around a raw DEFLATE stream, with
// the fixed header (no name, time 0, system 255), the CRC-32 and the length. Any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace zavovoz::cloud {

// The gzip form of `input`, or none when the stream does not fit in 2n + 1,024 bytes.
std::optional<QByteArray> gzipCompressed(QByteArrayView input);
// The CRC-32 of RFC 1952 (0 for no bytes).
quint32 crc32Of(QByteArrayView input);
// The first destination size the compressor tries for `n` input bytes.
qint64 gzipInitialCapacity(qint64 n);

} // namespace zavovoz::cloud
