#pragma once
// The AI prompt and URL-check runs as the cell edits use them: whether a typed text is a
// complete prompt or check, and starting the run of the cells just written. The AI subsystem supplies the real one;
// NoCellRunServices is a store without local models or URL checks. One per store, owned by it; main thread only.

#include "Model/CellAddress.h"

#include <QList>
#include <QString>

namespace zavovoz {

class StatusLine;

class CellRunServices {
public:
    virtual ~CellRunServices() = default;
    // Whether the raw text is an AI prompt formula that parses whole.
    virtual bool parsesAIPrompt(const QString& text) const = 0;
    // Whether the raw text is a URL-check formula that parses whole.
    virtual bool parsesCheckURL(const QString& text) const = 0;
    // `noJobText` goes to the status line when the addresses yield nothing to run.
    virtual void startLocalAIRun(const QList<CellAddress>& addresses, const QString& noJobText) = 0;
    virtual void startCheckURLRun(const QList<CellAddress>& addresses, const QString& noJobText) = 0;
    // Stops the running URL check, if any, and marks its pending cells cancelled.
    virtual void cancelCheckURLRun() { }
};

class NoCellRunServices final : public CellRunServices {
public:
    explicit NoCellRunServices(StatusLine& status)
        : m_status(status)
    {
    }
    // Only the outer shape: the prefix, a closing parenthesis and something between.
    bool parsesAIPrompt(const QString& text) const override;
    bool parsesCheckURL(const QString& text) const override;
    // No model can run: says so.
    void startLocalAIRun(const QList<CellAddress>& addresses, const QString& noJobText) override;
    // Nothing checks URLs here; the cell stays as typed.
    void startCheckURLRun(const QList<CellAddress>&, const QString&) override { }

private:
    StatusLine& m_status;
};

} // namespace zavovoz
