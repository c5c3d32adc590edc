#include "app/ui/TransferCommands.h"

#include <fstream>
#include <memory>

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "app/ui/CDomivoApp.h"
#include "app/ui/CListCtrlEx.h"
#include "app/ui/CMainFrame.h"
#include "collab/FileTransferServiceHolder.h"
#include "collab/ResourceMagTransferLibrary.h"
#include "collab/ui/CTranslateProgress.h"
#include "platform/win/MessageBox.h"
#include "resource_library/INetSubject.h"
#include "resource_library/ResourceMag.h"
#include "scene3d/ISceneMag.h"

namespace {

collab::FileTransferServiceHolder* holder_ = nullptr;

// A list of the items by caption, several may be chosen.
std::vector<std::string> chooseFromList(QWidget* parent, const std::string& title,
                                        const std::vector<std::pair<std::string, std::string>>& items)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromStdString(title));
    auto* list = new QListWidget(&dialog);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const auto& item : items) {
        auto* row = new QListWidgetItem(QString::fromStdString(item.second.empty() ? item.first : item.second), list);
        row->setData(Qt::UserRole, QString::fromStdString(item.first));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    std::vector<std::string> chosen;
    if (dialog.exec() == QDialog::Accepted)
        for (auto* row : list->selectedItems())
            chosen.push_back(row->data(Qt::UserRole).toString().toStdString());
    return chosen;
}

TransferChooser& chooser()
{
    static TransferChooser c = chooseFromList;
    return c;
}

// The description list has arrived (or ended without one): choose and queue.
class DownloadChooser : public INetSubject {
public:
    explicit DownloadChooser(CMainFrame& frame) : frame_(frame) {}
    void update() override
    {
        std::vector<std::pair<std::string, std::string>> items;
        std::ifstream in(holder_->service().descriptionListPath(), std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            auto tab = line.find('\t');
            auto tab2 = tab == std::string::npos ? tab : line.find('\t', tab + 1);
            if (tab == std::string::npos || tab == 0)
                continue;
            items.emplace_back(line.substr(0, tab), tab2 == std::string::npos ? std::string() : line.substr(tab2 + 1));
        }
        for (const auto& name : chooser()(&frame_, "下载资源", items))
            holder_->queueDownload(name);
    }

private:
    CMainFrame& frame_;
};

} // namespace

collab::FileTransferServiceHolder* transferHolder()
{
    return holder_;
}

void setTransferChooser(TransferChooser c)
{
    chooser() = c ? std::move(c) : TransferChooser(chooseFromList);
}

void createTransfer(CMainFrame& frame)
{
    if (holder_)
        return;
    auto* list = CTranslateProgress::getInstance(&frame, [](QWidget* parent) {
        auto* l = new CListCtrlEx(parent);
        l->setProgressColumn(1);
        return l;
    });
    static collab::ResourceMagTransferLibrary library;
    holder_ = &collab::FileTransferServiceHolder::getInstance(&library, list);
    holder_->setUserMessage([](const std::string& text) { win::messageBox(text); });
    list->setTickHook([] { holder_->service().checkTimeouts(collab::IFileTransferService::Clock::now()); });

    frame.hooks().queueDownload = [](const std::string& name) { holder_->queueDownload(name); };
    frame.setCommandHandler(CMainFrame::ID_UPLOAD_RESOURCE, [&frame] {
        std::vector<std::pair<std::string, std::string>> items;
        ResourceMag* mag = ResourceMag::Instance();
        for (const auto& entry : mag->registry().descFiles())
            items.emplace_back(entry.first, mag->resourceCaption(entry.first));
        for (const auto& name : chooser()(&frame, "上传资源", items))
            holder_->queueUpload(name);
    });
    static std::unique_ptr<DownloadChooser> subject;
    subject = std::make_unique<DownloadChooser>(frame);
    frame.setCommandHandler(CMainFrame::ID_DOWNLOAD_RESOURCE,
                            [] { holder_->service().downloadResources(subject.get()); });
}

void installTransfer(CDomivoApp& app)
{
    auto before = app.hooks().onLogInOk;
    app.hooks().onLogInOk = [before](CMainFrame& frame) {
        if (before)
            before(frame);
        createTransfer(frame);
    };
}

void linkTransferToScene(ISceneMag& scenes)
{
    scenes.setFetchResourceHook([](const std::string& name) {
        if (!holder_)
            return;
        holder_->service().addWaitingFetch(name);
        holder_->service().requestResource(name);
    });
}
