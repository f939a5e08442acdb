#pragma once
// The desktop clipboard behind the stores' Copy, Cut and Paste: writes text/plain, and
// text/html when the copy has an HTML form, in one change; reads both back and counts the
// changes of the clipboard (not of the X11 selection). One per process; main thread (QClipboard).

#include "Store/Services/Clipboard.h"

#include <QObject>
#include <memory>

namespace zavovoz {

class SystemClipboard final : public Clipboard {
public:
    SystemClipboard();
    ~SystemClipboard() override;

    bool setContents(const QString& plainText, const QString& html) override;
    std::optional<QString> plainText() const override;
    std::optional<QString> html() const override;
    quint64 changeCount() const override { return m_changeCount; }

private:
    // Ends the connection to the application's clipboard with this object.
    std::unique_ptr<QObject> m_connections;
    quint64 m_changeCount = 0;
};

} // namespace zavovoz
