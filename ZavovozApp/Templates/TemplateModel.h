#pragma once
// A built-in template in memory: the whole project document, with no record links inside it,
// and the links to write after the project exists, in writing order.
// A value; copy freely, any thread. Lives for one creation.

#include "Model/Workbook.h"
#include "Templates/TemplateLink.h"

#include <QList>

namespace zavovoz {

struct TemplateModel {
    Workbook workbook;
    QList<TemplateLink> links;
};

using SeededTemplateModel = TemplateModel;

} // namespace zavovoz
