#pragma once
// How a field type is shown: its title and the names of its preferred and fallback symbols.
// The UI draws systemImageName when it has it, else fallbackSystemImageName, else
// "questionmark.square". A value; copy freely, any thread.

#include <QString>

namespace zavovoz {

struct SheetColumnTypePresentation {
    QString title;
    QString systemImageName;
    QString fallbackSystemImageName;

    SheetColumnTypePresentation() = default;
    // Without a fallback name the fallback is systemImageName.
    SheetColumnTypePresentation(QString title, QString systemImageName, QString fallbackSystemImageName = {});

    friend bool operator==(const SheetColumnTypePresentation&, const SheetColumnTypePresentation&) = default;
};

size_t qHash(const SheetColumnTypePresentation& presentation, size_t seed = 0) noexcept;

} // namespace zavovoz
