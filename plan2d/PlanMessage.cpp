/*
 * Sends plan messages through one process-wide hook held in a function-local static, or to stderr
 * as "caption: text" when no hook is set.
 */
#include "plan2d/PlanMessage.h"

#include <iostream>
#include <utility>

namespace {

PlanMessageHook& hook()
{
    static PlanMessageHook h;
    return h;
}

} // namespace

void setPlanMessageHook(PlanMessageHook h) { hook() = std::move(h); }

void showPlanMessage(const std::string& text, const std::string& caption)
{
    if (hook())
        hook()(text, caption);
    else
        std::cerr << caption << ": " << text << '\n';
}
