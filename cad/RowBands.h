#pragma once
// Work on a picture split into bands of rows, done side by side by a few
// threads kept for the whole process (asleep between pictures). The calling
// thread takes bands too, so no band waits for a thread the machine has not
// run yet; each band is done by one thread.

#include <functional>

class QImage;
class QPoint;
class QRect;

namespace VorIRI {

class RowBands {
public:
    // The threads that may help a caller (none on a single core).
    static int helpers();

    // Calls work(first row, row after the last) once for each of `bands`
    // bands splitting rows top to bottom - 1 evenly (empty ones left out),
    // and returns when every call has returned.
    static void run(int top, int bottom, int bands, const std::function<void(int, int)>& work);

    // The picture's pixels in `area` set to an opaque colour, as the
    // painter's fillRect does; false (nothing done) unless the picture has
    // 32-bit pixels of its own (not shared).
    static bool fill(QImage& picture, const QRect& area, unsigned red, unsigned green, unsigned blue);
    // The `to` sized part of `from` at `at` copied into `to` at (0, 0), as
    // the painter's copy does with CompositionMode_Source; false (nothing
    // done) unless both have the same 32-bit format, `to` has its pixels of
    // its own and the part lies within `from`.
    static bool copy(const QImage& from, const QPoint& at, QImage& to);
};

} // namespace VorIRI
