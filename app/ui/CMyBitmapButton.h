#pragma once

#include "app/ui/TootipButton.h"

// The tool bar's button: a TootipButton as it is.
class CMyBitmapButton : public TootipButton
{
public:
    using TootipButton::TootipButton;
};
