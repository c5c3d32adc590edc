/*
 * Turns the bake's texel counts into the dialog's percentage and reports a change only when it
 * grows by more than a tenth of a point.
 */
#include "scene3d/BakeProgress.h"

#include "bus/MessageIds.h"

void BakeProgress::start(int serial)
{
    running_ = true;
    serial_ = serial;
    added_ = done_ = 0;
    shown_ = -1;
}

bool BakeProgress::add(int id, int count, int serial)
{
    if (!running_ || serial != serial_)
        return false;
    if (id == MSG_BAKE_TEXELS_DONE)
        done_ += count;
    else if (id == MSG_BAKE_TEXELS_ADDED)
        added_ += count;
    else
        return false;
    // Until texels are added the divisor is 1, so done counts alone hit the 100 cap.
    const double total = added_ < 1 ? 1 : added_;
    float percent = static_cast<float>(done_ / total * 100.0);
    if (percent > 100)
        percent = 100;
    // The first count after start only sets the baseline and never reports.
    if (shown_ < 0) {
        shown_ = percent;
        return false;
    }
    if (percent - shown_ <= 0.1f)
        return false;
    if (percent > 99.95f)
        percent = 100;
    shown_ = percent;
    return true;
}
