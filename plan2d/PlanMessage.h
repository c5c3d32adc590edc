#pragma once

#include <functional>
#include <string>

// The plan editor's message boxes go through one replaceable function, so a
// test or a tool answers them and nothing blocks. Without a hook the text
// goes to stderr.
using PlanMessageHook = std::function<void(const std::string& text, const std::string& caption)>;

// Installs the hook; an empty function brings back the stderr default.
void setPlanMessageHook(PlanMessageHook hook);
void showPlanMessage(const std::string& text, const std::string& caption);
