#pragma once
#include <functional>

// Saves a file after every change, or, while a batch is open, once when the
// outermost batch ends.
class DeferredSave {
public:
    void begin() { ++depth_; }
    // After a change: saves now, or marks the file for the batch's end.
    bool changed(const std::function<bool()>& save)
    {
        if (depth_ > 0) {
            dirty_ = true;
            return true;
        }
        return save();
    }
    // Ends one batch; the outermost saves when anything changed.
    bool end(const std::function<bool()>& save)
    {
        if (depth_ > 0 && --depth_ > 0)
            return true;
        const bool ok = !dirty_ || save();
        dirty_ = false;
        return ok;
    }

private:
    int depth_ = 0;
    bool dirty_ = false;
};
