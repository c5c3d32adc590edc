/*
 * Edits the baked-light parameters of one named node. The constructor copies any LightParam the
 * BakeManager already holds into the fields and ticks the light box, then builds six line edits
 * and a check box and fills them. OnOK reads and range-checks each number and parses the colour
 * text. It then either hands a new LightParam to the BakeManager or removes the node's existing
 * one, and accepts the dialog. The controls are found by their control ids as object names, so
 * construction, showFields and OnOK must use the same ids.
 */
#include "app/ui/LightParamWindow.h"

#include "plan2d/ui/PlanDialogNumbers.h"
#include "platform/corelane/StringUtil.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogButtons.h"
#include "scene3d/BakeManager.h"
#include "scene3d/BakeParameters.h"

#include <OgreStringConverter.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A number outside its range is refused as a text that is no number.
bool refuseOutOfRange(QLineEdit& edit)
{
    win::messageBox("请输入一个数字。");
    // Focus and selection put the user straight back on the refused text to retype it.
    edit.setFocus();
    edit.selectAll();
    return false;
}

template <typename T>
bool readChecked(QLineEdit& edit, T& value, bool (*ok)(double))
{
    // Every field is read as a float, even for an int target, and the cast truncates it; for
    // example, 2.7 particles becomes 2.
    float v = 0;
    if (!PlanDialogNumbers::readFloat(edit, v))
        return false;
    // A null predicate skips the range check; a failure gives the same message as a non-number.
    if (ok && !ok(v))
        return refuseOutOfRange(edit);
    value = static_cast<T>(v);
    return true;
}

} // namespace

LightParamWindow::LightParamWindow(BakeManager* frontEnd, const std::string& name, QWidget* parent)
    : QDialog(parent), nodeName(name), frontEnd_(frontEnd)
{
    setObjectName(QString::number(kId));
    setWindowTitle(QString::fromUtf8("设置为灯"));
    if (frontEnd_)
        if (const LightParam* p = frontEnd_->getLightParam(name)) {
            energy = p->energy;
            angle = p->angle;
            // LightParam holds an unsigned count; the dialog keeps it as an int for the text
            // field.
            particleCount = static_cast<int>(p->particleCount);
            bounces = p->bounces;
            range = p->range;
            // The colour is kept as Ogre's string form, and OnOK parses that same text back.
            colour = Ogre::StringConverter::toString(p->colour);
            light = 1;
        }
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    setLayout(layout);
    // The order of the pairs is the order of the form's rows.
    for (auto [id, label] : {std::pair<int, const char*>{IDC_ENERGY, "能量"}, {IDC_ANGLE, "角度"},
                             {IDC_PARTICLES, "粒子数目"}, {IDC_BOUNCES, "反射次数"}, {IDC_COLOUR, "颜色"},
                             {IDC_RANGE, "范围"}}) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(id));
        form->addRow(QString::fromUtf8(label), edit);
    }
    auto* check = new QCheckBox(QString::fromUtf8("设置为灯"), this);
    check->setObjectName(QString::number(IDC_LIGHT));
    form->addRow(check);
    // The OK button runs OnOK, which calls done only on success, so refused input keeps the dialog
    // open.
    layout->addWidget(makeOkCancel(*this, [this] { OnOK(); }));
    showFields();
}

void LightParamWindow::showFields()
{
    auto edit = [this](int id) { return findChild<QLineEdit*>(QString::number(id)); };
    PlanDialogNumbers::showFloat(*edit(IDC_ENERGY), energy);
    PlanDialogNumbers::showFloat(*edit(IDC_ANGLE), angle);
    edit(IDC_PARTICLES)->setText(QString::number(particleCount));
    edit(IDC_BOUNCES)->setText(QString::number(bounces));
    edit(IDC_COLOUR)->setText(QString::fromStdString(colour));
    PlanDialogNumbers::showFloat(*edit(IDC_RANGE), range);
    findChild<QCheckBox*>(QString::number(IDC_LIGHT))->setChecked(light != 0);
}

void LightParamWindow::OnOK()
{
    auto edit = [this](int id) { return findChild<QLineEdit*>(QString::number(id)); };
    float e = 0, a = 0, r = 0;
    int particles = 0, b = 0;
    // The || chain stops at the first refused field, which keeps the focus, and the later fields
    // are not read.
    if (!readChecked(*edit(IDC_ENERGY), e, &BakeParameters::factorOk) ||
        !readChecked(*edit(IDC_ANGLE), a, &BakeParameters::angleOk) ||
        !readChecked(*edit(IDC_PARTICLES), particles, &BakeParameters::particlesOk) ||
        !readChecked(*edit(IDC_BOUNCES), b, &BakeParameters::bouncesOk) ||
        !readChecked(*edit(IDC_RANGE), r, &BakeParameters::radiusOk))
        return;
    energy = e;
    angle = a;
    particleCount = particles;
    colour = edit(IDC_COLOUR)->text().toStdString();
    bounces = b;
    range = r;
    // Three or four numbers; anything else is refused, not taken as black.
    const yake::math::Color c =
        yake::StringUtil::parseColor(edit(IDC_COLOUR)->text().toStdString(), yake::math::Color(-1, -1, -1, -1));
    // A parse failure returns the default, whose alpha of −1 no accepted colour can have.
    if (c.a < 0) {
        refuseOutOfRange(*edit(IDC_COLOUR));
        return;
    }
    light = findChild<QCheckBox*>(QString::number(IDC_LIGHT))->isChecked() ? 1 : 0;
    if (frontEnd_) {
        if (light) {
            auto* p = new LightParam;
            p->energy = energy;
            // Alpha is always stored as 1, whatever the colour text gave.
            p->colour = Ogre::ColourValue(c.r, c.g, c.b, 1.0f);
            p->particleCount = static_cast<unsigned int>(particleCount);
            p->angle = angle;
            p->bounces = bounces;
            p->range = range;
            p->name = nodeName;
            frontEnd_->setLightParam(p);
        } else {
            // With the box cleared, any light already set for this node is removed.
            frontEnd_->removeLightParam(nodeName);
        }
    }
    done(QDialog::Accepted);
}
