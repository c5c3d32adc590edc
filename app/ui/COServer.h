#pragma once

class QWidget;

// Where the side panels report their auto-hide moves.
class COServer
{
public:
    virtual ~COServer() = default;
    virtual void onPanelMove(QWidget* panel, bool down) = 0;
};
