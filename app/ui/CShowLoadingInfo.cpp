/*
 * A non-modal frameless dialog holding one label in a vertical layout, shown without blocking
 * other windows.
 */
#include "app/ui/CShowLoadingInfo.h"

#include <QLabel>
#include <QVBoxLayout>

CShowLoadingInfo::CShowLoadingInfo(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName("CShowLoadingInfo");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("正在加载中，请稍等片刻！", this));
}
