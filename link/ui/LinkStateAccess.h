#pragma once
// The two readings of the shared link state that the pictures and status lines need.
namespace hostlink::ui {

// The raw state word, as the picture reads it (no clamping).
int LinkStateValue();
// The state as inquiry windows report it: 4 for any on-line value (written back), else as is.
int ModemStateForStatus();

} // namespace hostlink::ui
