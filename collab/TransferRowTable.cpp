/*
 * Keeps the transfer list's data apart from any window: rows_ maps each resource name to its row
 * state and its index into cells_, which holds four texts per list item. The ITransferRows setters
 * only change row state and set its changed mark; tick, run by the window's timer, copies each
 * marked row into its cells and returns the item indexes to redraw. Every member here locks mutex_
 * first.
 */
#include "collab/TransferRowTable.h"

#include <cstdio>

namespace collab {

std::string TransferRowTable::percentText(float value)
{
    char text[64];
    // The value is not clamped: 0.5 gives "50.000000" and 1.5 gives "150.000000".
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value) * 100.0);
    return text;
}

void TransferRowTable::showList()
{
    std::function<void()> show;
    {
        // The handler is copied under the lock and called after it is released, so a handler that
        // calls back into the table does not block on the non-recursive mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        show = show_;
    }
    if (show)
        show();
}

bool TransferRowTable::hasRow(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return rows_.count(name) != 0;
}

void TransferRowTable::addTransferRow(const std::string& name, const std::string& label, bool download,
                                      float progress)
{
    std::lock_guard<std::mutex> lock(mutex_);
    columnsMade_ = true;
    TransferRow row;
    row.label = label;
    row.download = download;
    // item is the index of the cell row appended below; a repeated name appends another cell row
    // and points the row at it, leaving the earlier cells as they were.
    row.item = static_cast<int>(cells_.size());
    row.progress = progress;
    row.statusLabel = label;
    // The cells are filled at once with the label, an empty bar column, the percent text and the
    // direction caption, so a new row shows without waiting for tick.
    cells_.push_back({label, std::string(), percentText(progress), download ? "下载" : "上传"});
    rows_[name] = row;
}

void TransferRowTable::setRowProgress(const std::string& name, float value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = rows_.find(name);
    if (it == rows_.end())
        return;
    it->second.progress = value;
    // Unknown names are ignored; the new value reaches the cells at the next tick.
    it->second.changed = true;
}

void TransferRowTable::setRowLabel(const std::string& name, const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = rows_.find(name);
    if (it != rows_.end())
        it->second.label = it->second.statusLabel = text;
}

void TransferRowTable::setRowFailed(const std::string& name, const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = rows_.find(name);
    if (it == rows_.end())
        return;
    // The failure takes the direction's column, which is always wide enough
    // to read it; a row not named yet shows its resource's name, not "waiting".
    const std::string& label = it->second.label;
    const bool named = !label.empty() && label != kWaitingLabel;
    it->second.statusLabel = named ? label : name;
    // tick writes the failure over the direction cell; once set, each later tick of this row
    // writes it there again.
    it->second.failure = text;
    it->second.changed = true;
}

std::vector<int> TransferRowTable::tick()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int> changed;
    for (auto& entry : rows_) {
        TransferRow& r = entry.second;
        if (!r.changed)
            continue;
        // Clearing the mark makes a row appear once in the result, however many setters ran since
        // the previous tick.
        r.changed = false;
        Cells& c = cells_[static_cast<std::size_t>(r.item)];
        c[2] = percentText(r.progress);
        c[0] = r.statusLabel;
        if (!r.failure.empty())
            c[3] = r.failure;
        changed.push_back(r.item);
    }
    return changed;
}

std::vector<TransferRowTable::Cells> TransferRowTable::cells() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A copy is returned, so the window draws without holding the lock.
    return cells_;
}

bool TransferRowTable::row(const std::string& name, TransferRow& out) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = rows_.find(name);
    if (it == rows_.end())
        return false;
    out = it->second;
    return true;
}

bool TransferRowTable::columnsMade() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return columnsMade_;
}

} // namespace collab
