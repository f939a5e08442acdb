#pragma once
// Base of every typed error. Subclasses carry their case and associated values; the
// description is the fixed English sentence of that case.

#include <QByteArray>
#include <QString>
#include <exception>

namespace zavovoz {

class ZavovozError : public std::exception {
public:
    explicit ZavovozError(QString description);
    ~ZavovozError() override;

    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

} // namespace zavovoz
