#pragma once
// Work on a picture split into bands of rows, done side by side by a few
// threads kept for the whole process (asleep between pictures). The calling
// thread takes bands too, so no band waits for a thread the machine has not
// run yet; each band is done by one thread.

#include <functional>

namespace VorIRI {

class RowBands {
public:
    // The threads that may help a caller (none on a single core).
    static int helpers();

    // Calls work(first row, row after the last) once for each of `bands`
    // bands splitting rows top to bottom - 1 evenly (empty ones left out),
    // and returns when every call has returned.
    static void run(int top, int bottom, int bands, const std::function<void(int, int)>& work);
};

} // namespace VorIRI
