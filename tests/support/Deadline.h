// Turns a hang into a failure. The work runs on a thread of its own; the test
// waits for it only so long. Past that, `release` is called again and again
// until the work ends (it must end whatever the work waits for), so that the
// thread can be joined and the next case can run.
#pragma once

#include <chrono>
#include <functional>
#include <string>

// False when `work` did not end within `limit`.
bool FinishesWithin(std::chrono::milliseconds limit, const std::function<void()>& work,
                    const std::function<void()>& release);

// Ends a wait in the open of a FIFO for reading by opening it once for
// writing (and closing it: the reader then meets the end of the stream).
void OpenFifoForWriting(const std::string& path);
