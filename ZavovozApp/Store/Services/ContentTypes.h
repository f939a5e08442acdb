#pragma once
// The file content types the store imports and exports: CSV, XLSX and XLSM, each with its
// file name extension and MIME type, and the list the import panels offer (in that order).
// Built once per process on first use; values, any thread.

#include <QList>
#include <QString>

namespace zavovoz {

struct ContentType {
    QString extension; // lower case, no dot
    QString mimeType;

    friend bool operator==(const ContentType&, const ContentType&) = default;
};

class ContentTypes {
public:
    static const ContentType& csv();
    static const ContentType& xlsx();
    static const ContentType& xlsm();
    // CSV, XLSX, XLSM.
    static const QList<ContentType>& importable();
};

} // namespace zavovoz
