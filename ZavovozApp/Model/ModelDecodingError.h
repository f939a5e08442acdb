#pragma once
// The failure of decoding a model value from JSON: a required key missing, a value of the
// wrong JSON type, or a value outside its known forms. The description names the key or
// value that failed. Thrown by every fromJson of the model; any thread.

#include "Support/ZavovozError.h"

#include <QString>

namespace zavovoz {

class ModelDecodingError : public ZavovozError {
public:
    enum class Kind {
        keyNotFound, // a required key is missing (or null)
        typeMismatch, // a present value has the wrong JSON type
        dataCorrupted, // a value of the right type outside its known forms
    };

    // The message names the failing key or value, e.g. "type: unknown value \"date\"".
    explicit ModelDecodingError(const QString& message, Kind kind = Kind::dataCorrupted);

    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

} // namespace zavovoz
