#include "AutomationEditor/AutomationDateTimeText.h"

#include <QLocale>
#include <QRegularExpression>

namespace zavovoz {

QString AutomationDateTimeText::dateAtTime(const QDateTime& time)
{
    const QLocale locale;
    const QDateTime local = time.toLocalTime();
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    // The seconds with the separator before them.
    static const QRegularExpression seconds(QStringLiteral("[:.]?s{1,2}"));
    timeFormat.remove(seconds);
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(" at ")
        + locale.toString(local.time(), timeFormat);
}

} // namespace zavovoz
