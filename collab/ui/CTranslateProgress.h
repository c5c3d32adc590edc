#pragma once

#include <functional>
#include <string>

#include <QDialog>

#include "collab/ITransferRows.h"
#include "collab/TransferRowTable.h"

class QTimer;
class QTreeWidget;

/// The transfer list "上传下载进度显示对话框": one row per queued resource with
/// its progress as a number and a bar, refreshed every 200 ms from the values
/// the transfer service leaves in the row table. "关闭" only hides it.
class CTranslateProgress : public QDialog, public collab::ITransferRows {
public:
    enum { IDD = 266, IDC_LIST = 1062, IDC_CLOSE = 1003 };
    /// Makes the list control (the program's report list with its bar column).
    using ListFactory = std::function<QTreeWidget*(QWidget* parent)>;

    /// The process-wide list, made on first use (parent and factory of the first call).
    static CTranslateProgress* getInstance(QWidget* parent = nullptr, ListFactory makeList = nullptr);

    CTranslateProgress(QWidget* parent, ListFactory makeList);

    void showList() override;
    bool hasRow(const std::string& name) const override { return table_.hasRow(name); }
    void addTransferRow(const std::string& name, const std::string& label, bool download, float progress) override;
    void setRowProgress(const std::string& name, float value) override { table_.setRowProgress(name, value); }
    void setRowLabel(const std::string& name, const std::string& text) override { table_.setRowLabel(name, text); }
    void setRowFailed(const std::string& name, const std::string& text) override { table_.setRowFailed(name, text); }

    /// Timer 1: changed rows write their cells.
    void OnTimer();
    /// Also run on every tick (the service's time limits).
    void setTickHook(std::function<void()> hook) { tickHook_ = std::move(hook); }

    QTreeWidget* list() const { return list_; }
    const collab::TransferRowTable& table() const { return table_; }

private:
    void showCells(int item);

    collab::TransferRowTable table_;
    QTreeWidget* list_ = nullptr;
    QTimer* timer_ = nullptr;
    std::function<void()> tickHook_;
};
