/*
 * Builds keys from names by lowering the text, walking it by code point and joining the kept runs
 * with "_", then numbers repeats within a set of keys that the caller owns and passes again for
 * each name of a scope.
 */
#include "Assistant/ZadKeyText.h"

#include <QChar>
#include <QList>

namespace zavovoz {

namespace {

bool isKept(char32_t scalar, ZadKeyText::Kept kept)
{
    if (QChar::isLetterOrNumber(scalar))
        return true;
    if (kept == ZadKeyText::Kept::lettersAndNumbers)
        return false;
    const QChar::Category category = QChar::category(scalar);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

} // namespace

QString ZadKeyText::collapsed(const QString& text, Kept kept)
{
    const QString lower = text.toLower();
    QString result;
    result.reserve(lower.size());
    bool pendingSeparator = false;
    // Whole code points, so that a letter stored as a surrogate pair is judged as one character.
    const QList<uint> scalars = lower.toUcs4();
    for (const uint code : scalars) {
        const char32_t scalar = code;
        if (!isKept(scalar, kept)) {
            pendingSeparator = true;
            continue;
        }
        // Written only once another kept character follows: " Due -- Date!" gives "due_date".
        if (pendingSeparator && !result.isEmpty())
            result.append(QLatin1Char('_'));
        pendingSeparator = false;
        result.append(QString::fromUcs4(&scalar, 1));
    }
    return result;
}

QString ZadKeyText::unique(const QString& base, QSet<QString>& usedKeys)
{
    QString key = base;
    for (qint64 suffix = 2; usedKeys.contains(key); ++suffix)
        key = base + QLatin1Char('_') + QString::number(suffix);
    usedKeys.insert(key);
    return key;
}

} // namespace zavovoz
