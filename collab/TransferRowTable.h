#pragma once

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "collab/ITransferRows.h"

namespace collab {

/// The transfer list without a window: the rows by resource name and the cell
/// texts of the list's items (label, bar column, progress "%f" of percent,
/// direction, or the failure of a transfer given up). The window shows `cells`
/// and calls `tick` from its 200 ms timer.
class TransferRowTable : public ITransferRows {
public:
    struct TransferRow {
        std::string label; // what names the row (its caption once known)
        bool download = false;
        int item = 0;
        float progress = 0.0f;
        bool changed = false;
        std::string statusLabel;
        std::string failure; // shown in place of the direction once given up
    };
    using Cells = std::array<std::string, 4>;

    /// Called when the list must be shown (the window sets it).
    void setShowHandler(std::function<void()> show) { show_ = std::move(show); }

    void showList() override;
    bool hasRow(const std::string& name) const override;
    void addTransferRow(const std::string& name, const std::string& label, bool download, float progress) override;
    void setRowProgress(const std::string& name, float value) override;
    void setRowLabel(const std::string& name, const std::string& text) override;
    void setRowFailed(const std::string& name, const std::string& text) override;

    /// The timer's step: every changed row writes its progress and status label
    /// into its item's cells; returns the items that changed.
    std::vector<int> tick();
    std::vector<Cells> cells() const;
    bool row(const std::string& name, TransferRow& out) const;
    /// False until the first row made the columns.
    bool columnsMade() const;

    /// Percent of a 0..1 value as the list writes it ("%f").
    static std::string percentText(float value);

private:
    mutable std::mutex mutex_;
    std::function<void()> show_;
    bool columnsMade_ = false;
    std::map<std::string, TransferRow> rows_;
    std::vector<Cells> cells_;
};

} // namespace collab
