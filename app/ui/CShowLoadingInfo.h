#pragma once

#include <QDialog>

// The loading box (dialog 308): no caption, one line of text, shown while a
// long load runs.
class CShowLoadingInfo : public QDialog
{
public:
    explicit CShowLoadingInfo(QWidget* parent);
};
