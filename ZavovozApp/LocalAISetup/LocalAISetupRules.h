#pragma once
// What the Local AI sheet decides from the installer, the load monitor and the stored active
// model: each card's facts, the active entry's residency text, the status line, the primary
// button's title, state, tooltip and action, and when Unload and Cancel show. Pure; any
// thread.

#include "AI/AppleIntelligenceAvailability.h"
#include "AI/LocalAIModelLoadState.h"
#include "AI/LocalModelManifest.h"
#include "AI/ModelInstallState.h"
#include "DesignSystem/ColorToken.h"

#include <QString>

#include <optional>

namespace zavovoz {

// The facts of the selected entry the sheet's footer reads.
struct LocalAISetupFacts {
    LocalModelManifest selected;
    ModelInstallState state;
    QString activeID;
    LocalAIModelLoadState loadState = LocalAIModelLoadState::unloaded();
    // The installer's availability of the selected entry (available unless it runs on the
    // system model).
    AppleIntelligenceAvailability selectedAvailability = AppleIntelligenceAvailability::available;
    bool selectedCompatible = false;
    bool selectedInstalled = false;
    // The installer's canRun of the selected entry.
    bool selectedCanRun = false;

    bool operator==(const LocalAISetupFacts&) const = default;
};

class LocalAISetupRules {
public:
    struct StatusLine {
        enum class Kind { none, warning, text, activeRow };
        Kind kind = Kind::none;
        QString text;
        ColorToken color;
        // The warning and active rows only.
        QString symbol;
    };

    enum class PrimaryAction { nothing, activateAndDismiss, dismiss, install };

    static bool isSystemEntry(const LocalModelManifest& entry);
    // Downloaded entries run here on the machines the model servers support.
    static bool isCompatible(const LocalModelManifest& entry);
    static std::optional<QString> incompatibilityReason(const LocalModelManifest& entry);
    // LiteRT-LM, the mock and the system model always; llama.cpp when this build has it; MLX
    // never. Whether the file is installed plays no part.
    static bool isRuntimePresent(const LocalModelManifest& entry);
    // The state is of this kind and carries the entry's id.
    static bool loadStateIs(const LocalAIModelLoadState& state, LocalAIModelLoadState::Kind kind, const QString& id);
    static bool isResident(const LocalAIModelLoadState& state, const QString& id);
    static QString activeDetail(const LocalModelManifest& entry, const LocalAIModelLoadState& state);
    static ColorToken loadStateColor(const LocalModelManifest& entry, const LocalAIModelLoadState& state);
    // The sheet's sentence of an availability ("Apple Intelligence is available." included).
    static QString availabilityText(AppleIntelligenceAvailability availability);

    static StatusLine statusLine(const LocalAISetupFacts& facts);
    static QString primaryButtonTitle(const LocalAISetupFacts& facts);
    static bool isPrimaryActionEnabled(const LocalAISetupFacts& facts);
    static QString primaryButtonHelp(const LocalAISetupFacts& facts);
    static PrimaryAction primaryAction(const LocalAISetupFacts& facts);
    static bool showsUnload(const LocalAISetupFacts& facts) { return isResident(facts.loadState, facts.selected.id); }
    static bool showsCancel(const LocalAISetupFacts& facts) { return facts.state.isInProgress(); }
};

} // namespace zavovoz
