#pragma once

#include "bake/BakeListener.h"
#include "bus/MessageData.h"
#include "scene3d/BakeParameters.h"
#include "scene3d/BakeProgress.h"
#include "scene3d/BakeProgressFeed.h"

#include <QDialog>
#include <QElapsedTimer>

#include <map>
#include <memory>
#include <string>

class BakeManager;
class CDomivoApp;
class CMainFrame;
class QLineEdit;

// The light-map bake dialog (dialog 250): the bake's parameters, "开始" to
// bake the whole scene, its progress, and afterwards "更新" (retune) and
// "保存" (rewrite the light maps). Makes the bake front end when the 3D side
// announces its world; listens to the baker, whose calls arrive on its
// threads and only go on to the bus.
class BakeSetting : public QDialog, public bake::BakeListener
{
public:
    static constexpr int kId = 250;
    enum Control {
        IDC_RED = 1044, IDC_GREEN = 1045, IDC_BLUE = 1046, IDC_SIZE = 1022, IDC_GLOBAL = 1047,
        IDC_CORRECTION = 1023, IDC_RADIUS = 1028, IDC_AO_FACTOR = 1024, IDC_HEMISPHERE = 1025,
        IDC_CIRCLE = 1026, IDC_ARC = 1027, IDC_THREADS = 1048, IDC_STATUS = 1049, IDC_PROGRESS = 1043,
        IDC_UPDATE = 1053, IDC_SAVE = 1060
    };

    explicit BakeSetting(CMainFrame* frame);
    ~BakeSetting() override;

    // Shows the dialog modally (the size box back on 128).
    int showModal();

    void OnStart();
    void OnExit();
    void OnUpdateLightMap();
    void OnSaveLightMap();

    int onCollection(MessagePtr message);
    int onProgress(MessagePtr message);
    int onBakeEnd(MessagePtr message);
    int onLightSettings(MessagePtr message);
    void registerMessages();

    bool outPutMessage(const std::string& text) override;
    bool outDebugInfo(const std::string&) override { return true; }
    bool addTris(int) override { return true; }
    bool reconstructTris(int) override { return true; }
    bool addLightPoint(int count) override;
    bool processLightPoint(int count) override;

    BakeManager* frontEnd() const { return frontEnd_.get(); }
    // A bake runs, or its results are still being made ready to show.
    bool baking() const { return baking_ || finishing_; }
    const BakeParameters& parameters() const { return params_; }
    const std::map<std::string, std::string>* paramMap() const { return paramMap_.get(); }
    QString statusText() const;
    // Progress messages posted in the last bake.
    long long progressBatches() const { return feed_.batches(); }

private:
    void initControls();
    // Fields from the controls; false (field focused) when one is refused.
    bool readFields();
    void showFields();
    void showProgress(float percent);
    void bakeOver();
    // After 1010: the light maps' textures a few at a time between frames,
    // then the end of the bake as one step (the results shown, "100%").
    void finishStep();
    void finish();
    QLineEdit* edit(int id) const;

    CMainFrame* frame_;
    BakeParameters params_;
    std::unique_ptr<BakeManager> frontEnd_;
    std::unique_ptr<std::map<std::string, std::string>> paramMap_;
    bool baking_ = false;
    bool finishing_ = false; // 1010 received, the results not yet shown
    QElapsedTimer stepTime_;         // since the last texture step
    unsigned long stepFrames_ = 0;   // frames drawn before it
    int serial_ = 0;
    BakeProgress progress_;
    BakeProgressFeed feed_;
};

// Makes the bake dialog after the log-in (chained with the other hooks).
void installBakeSetting(CDomivoApp& app);
