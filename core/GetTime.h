// The engine clock.
#pragma once

// Seconds since the first call, from the high-resolution counter, in extended
// precision; callers keep it as a float, which stays precise because the
// origin is the program's start rather than the machine's.
long double GetTime();
