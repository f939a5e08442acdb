#include "CloudSignIn/ZavovozCloudInlineMessage.h"

#include "CloudSignIn/ZavovozCloudStatusStages.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zavovoz {

ZavovozCloudInlineMessage::ZavovozCloudInlineMessage(const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QLabel* head
        = cloudStageLabel(title, 14, QFont::Normal, cloudStageColors::primaryText, StageTextAlignment::leading, this);
    head->setObjectName(QStringLiteral("title"));
    QLabel* body = cloudStageLabel(
        detail, 13, QFont::Normal, cloudStageColors::secondaryText, StageTextAlignment::leading, this);
    body->setObjectName(QStringLiteral("detail"));
    layout->addWidget(head);
    layout->addWidget(body);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

} // namespace zavovoz
