#pragma once

#include <string>

namespace collab {

/// The transfer list as the service and the queue see it: one row per queued
/// resource. The window (CTranslateProgress) implements it; tests use the
/// headless table.
class ITransferRows {
public:
    /// The label of a queued row until its transfer names it.
    static constexpr const char* kWaitingLabel = "等待中....";

    virtual ~ITransferRows() = default;

    virtual void showList() = 0;
    virtual bool hasRow(const std::string& name) const = 0;
    virtual void addTransferRow(const std::string& name, const std::string& label, bool download, float progress) = 0;
    /// Stores the value and marks the row changed; nothing without a row.
    virtual void setRowProgress(const std::string& name, float value) = 0;
    /// Stores the status label without marking; nothing without a row.
    virtual void setRowLabel(const std::string& name, const std::string& text) = 0;
    /// Shows the failure text ("上传失败", "下载失败") in place of the row's
    /// direction, names a row still waiting by its resource, and marks the row
    /// changed (a failure is shown even when its progress does not move).
    virtual void setRowFailed(const std::string& name, const std::string& text) = 0;
};

} // namespace collab
