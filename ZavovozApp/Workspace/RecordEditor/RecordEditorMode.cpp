#include "Workspace/RecordEditor/RecordEditorMode.h"

#include "Support/UuidText.h"

#include <QStringList>

namespace zavovoz {

RecordEditorMode RecordEditorMode::edit(const QUuid& recordID)
{
    RecordEditorMode mode;
    mode.m_kind = Kind::edit;
    mode.m_recordID = recordID;
    return mode;
}

RecordEditorMode RecordEditorMode::create(const QMap<QUuid, QString>& initialValues)
{
    RecordEditorMode mode;
    mode.m_kind = Kind::create;
    mode.m_initialValues = initialValues;
    return mode;
}

QString RecordEditorMode::identityText() const
{
    if (m_kind == Kind::edit)
        return QStringLiteral("edit-") + UuidText::format(m_recordID);
    // Sorted by the upper-case text, which is not QUuid's own order.
    QStringList fields;
    for (auto it = m_initialValues.keyBegin(); it != m_initialValues.keyEnd(); ++it)
        fields.append(UuidText::format(*it));
    fields.sort();
    return QStringLiteral("create-") + fields.join(QLatin1Char('-'));
}

} // namespace zavovoz
