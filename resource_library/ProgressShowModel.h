#pragma once
#include "resource_library/IProgressRateBase.h"

#include <string>

// The texts of the progress window, without the window: a dialog shows
// firstLine() and secondLine() after each call (changed() tells it when).
class ProgressShowModel : public IProgressRateBase {
public:
    void reset() override;
    void setTotal(int total) override;
    void step() override;
    void hide() override;

    int total() const { return total_; }
    int done() const { return done_; }
    const std::string& firstLine() const { return firstLine_; }
    const std::string& secondLine() const { return secondLine_; }
    bool hidden() const { return hidden_; }

    // "%0.2f" of done / total * 100; 0.00 while the total is 0.
    static std::string percentText(int done, int total);

protected:
    // Called after every change of the texts or of the hidden state.
    virtual void changed() {}

private:
    int total_ = 0;
    int done_ = 0;
    std::string firstLine_;
    std::string secondLine_;
    bool hidden_ = true;
};
