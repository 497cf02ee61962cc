#pragma once
// Settings of the modem line that the program keeps beside the system profile, in
// "velantra.ini" with the main window's placement: section [Line], key
// IdleHangUpMinutes (minutes without a request before the line is hung up; 0 never).
namespace app {

// The minutes saved, or the default (5) when none are saved or the value is not a whole
// number from 0 to 1440.
int LoadIdleHangUpMinutes();

} // namespace app
