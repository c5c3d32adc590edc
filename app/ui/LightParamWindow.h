#pragma once

#include <QDialog>

#include <string>

class BakeManager;
class QCheckBox;
class QLineEdit;

// Makes a model a light for the bake (dialog 302): the light's energy, cone
// angle, particles, bounces, colour and range; the check "设置为灯" keeps the
// settings, a clear check removes them.
class LightParamWindow : public QDialog
{
public:
    static constexpr int kId = 302;
    enum Control { IDC_ENERGY = 1005, IDC_ANGLE = 1006, IDC_PARTICLES = 1007, IDC_BOUNCES = 1008,
                   IDC_COLOUR = 1009, IDC_RANGE = 1010, IDC_LIGHT = 1011 };

    LightParamWindow(BakeManager* frontEnd, const std::string& nodeName, QWidget* parent);

    void OnOK();

    float energy = 1.0f;
    float angle = 180.0f;
    int particleCount = 10000;
    int bounces = 10;
    std::string colour = "1.0 1.0 1.0 1.0";
    float range = 10000.0f;
    std::string nodeName;
    int light = 0;

private:
    QLineEdit* addEdit(int id, const char* label);
    void showFields();

    BakeManager* frontEnd_;
};
