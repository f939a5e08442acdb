#pragma once
// The desktop clipboard behind the stores' Copy, Cut and Paste: writes text/plain, and
// text/html when the copy has an HTML form, in one change; reads the plain text back. One per
// process; main thread (QClipboard).

#include "Store/Services/Clipboard.h"

namespace zavovoz {

class SystemClipboard final : public Clipboard {
public:
    bool setContents(const QString& plainText, const QString& html) override;
    std::optional<QString> plainText() const override;
};

} // namespace zavovoz
