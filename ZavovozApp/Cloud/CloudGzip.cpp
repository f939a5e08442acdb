#include "Cloud/CloudGzip.h"

#include <array>
#include <zlib.h>

namespace zavovoz::cloud {

namespace {

const std::array<quint32, 256>& crcTable()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> values {};
        for (quint32 byte = 0; byte < 256; ++byte) {
            quint32 value = byte;
            for (int step = 0; step < 8; ++step)
                value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
            values[byte] = value;
        }
        return values;
    }();
    return table;
}

// Raw DEFLATE of `input` into `capacity` bytes; none when it does not fit.
std::optional<QByteArray> deflateInto(QByteArrayView input, qint64 capacity)
{
    z_stream stream {};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    QByteArray output(capacity, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = uInt(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = uInt(capacity);
    const int result = deflate(&stream, Z_FINISH);
    const qint64 written = qint64(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END || written <= 0)
        return std::nullopt;
    output.truncate(written);
    return output;
}

void appendLittleEndian(QByteArray& bytes, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xFF));
}

} // namespace

quint32 crc32Of(QByteArrayView input)
{
    const auto& table = crcTable();
    quint32 value = 0xFFFFFFFFu;
    for (const char byte : input)
        value = (value >> 8) ^ table[(value ^ quint8(byte)) & 0xFF];
    return ~value;
}

qint64 gzipInitialCapacity(qint64 n) { return std::max<qint64>(64, n + (n <= 32'768 ? 64 : n / 512)); }

std::optional<QByteArray> gzipCompressed(QByteArrayView input)
{
    const qint64 n = input.size();
    for (qint64 capacity = gzipInitialCapacity(n); capacity <= 2 * n + 1'024; capacity *= 2) {
        if (auto stream = deflateInto(input, capacity)) {
            QByteArray output = QByteArray::fromHex("1f8b08000000000000ff");
            output += *stream;
            appendLittleEndian(output, crc32Of(input));
            appendLittleEndian(output, quint32(quint64(n) & 0xFFFFFFFFu));
            return output;
        }
    }
    return std::nullopt;
}

} // namespace zavovoz::cloud
