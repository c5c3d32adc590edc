#pragma once

// What the bake dialog shows of a bake's progress, widget-free. Counts
// arrive as bus messages stamped with their bake's serial; the bus delivers
// a batch newest first, so counts may come after the end or after the next
// start: those of another serial, or while no bake runs, are dropped.
class BakeProgress
{
public:
    // A new bake: counts and the shown percentage start afresh.
    void start(int serial);
    // The bake ended or stopped: later counts change nothing.
    void stop() { running_ = false; }
    bool running() const { return running_; }
    int serial() const { return serial_; }

    // Adds a count of message id 1009 (texels added) or 1007 (texels done).
    // True when the display changes; then shown() is the new percentage.
    bool add(int id, int count, int serial);
    float shown() const { return shown_; }

private:
    bool running_ = false;
    int serial_ = 0;
    double added_ = 0, done_ = 0;
    float shown_ = -1;
};
