#pragma once

#include <QAbstractButton>
#include <QPixmap>

#include <string>

// A picture button with a tooltip: three pictures (normal, pressed, focused)
// loaded from files, and a tip shown under the title "注意:" while the
// pointer rests on it.
class TootipButton : public QAbstractButton
{
public:
    static constexpr int kTipDurationMs = 23552;

    explicit TootipButton(QWidget* parent);

    // Pictures by file name; a file that cannot be read leaves that picture empty.
    void loadBitmaps(const std::string& normal, const std::string& pressed, const std::string& focus);
    // "" gives no tooltip.
    void setTipText(const std::string& tip);
    const std::string& tipText() const { return tip_; }
    const std::string& normalFile() const { return normalFile_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QPixmap load(const std::string& file);

    QPixmap normal_, pressed_, focus_;
    std::string normalFile_;
    std::string tip_;
};
