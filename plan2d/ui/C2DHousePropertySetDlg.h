#pragma once

#include <QDialog>

#include <array>
#include <functional>

class QColor;
class QLineEdit;

// The house property dialog (dialog 329): the thickness of new walls in
// metres and the red, green and blue of the wall pen and the opening pen.
// OK clamps the colours to 0..255 and puts 0.23 for a thickness outside
// 0..10 metres; it does not end the dialog while any text is no number.
class C2DHousePropertySetDlg : public QDialog
{
public:
    enum {
        IDD = 329, IDC_OPENING_COLOUR = 1001, IDC_WALL_COLOUR = 1002, IDC_THICKNESS = 1005,
        IDC_WALL_R = 1006, IDC_WALL_G = 1007, IDC_WALL_B = 1008,
        IDC_OPENING_R = 1009, IDC_OPENING_G = 1010, IDC_OPENING_B = 1011
    };
    // The colour chooser: true with the chosen colour, false when cancelled.
    using ColourChooser = std::function<bool(QColor& colour)>;

    explicit C2DHousePropertySetDlg(QWidget* parent = nullptr);

    // Wall pen red, green, blue, then opening pen red, green, blue.
    std::array<int, 6> colours{};
    float thickness = 0.f; // metres

    // Shows the members in the edits (the caller sets them first).
    void updateEdits();
    QLineEdit* edit(int id) const;

    void OnOK();
    void OnWallColour();
    void OnOpeningColour();

    // Replaces the platform colour dialog (tests); empty restores it.
    static void setColourChooser(ColourChooser chooser);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chooseColour(int first);

    std::array<QLineEdit*, 7> edits_{}; // six colour edits, then the thickness
};
