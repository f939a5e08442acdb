#pragma once
// Whether a step or trigger form stands in its titled section panel (the builder's sidebar
// shows it alone, under the sidebar's own heading).

namespace zavovoz {

enum class AutomationSectionChrome { hidden, shown };

} // namespace zavovoz
